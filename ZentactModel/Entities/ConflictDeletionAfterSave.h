#pragma once
// ConflictDeletionAfterSave: a conflict deletion that waits for the deciding context's
// next save. A sync run decides on its private context; deleting the record in the
// main-queue context before that context saved would let the run's save bring the record
// back (or fail), so the deletion is released by the did-save notice instead.
//
// The context holds its waiting objects (userInfo under kUserInfoKey, an array of them);
// each object holds its context and its observer weakly. Every waiting object of a
// context is released by the same next save and runs at most once; one whose context is
// gone, or that is released unfired, does nothing.
//
// Threads: registered on the context's queue; the action runs on the thread that saved
// (the context's queue for a private context).

#include "basis/notify/ObservationToken.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class ConflictDeletionAfterSave {
public:
  static QString userInfoKey() { return QStringLiteral("VantoModel.ConflictDeletionAfterSave"); }
  using Waiting = QList<std::shared_ptr<ConflictDeletionAfterSave>>;

  static void registerOn(const store::ManagedObjectContextPtr& context,
                         std::function<void()> action);
  // The objects waiting on the context (empty when none).
  static Waiting waitingOn(const store::ManagedObjectContext& context);

  ConflictDeletionAfterSave(const store::ManagedObjectContextPtr& context,
                            std::function<void()> action)
      : context_(context), action_(std::move(action)) {}

private:
  void contextDidSave();

  std::weak_ptr<store::ManagedObjectContext> context_;
  std::function<void()> action_;
  std::optional<basis::ObservationToken> saveObserver_;
};

} // namespace zentact
