#pragma once
// Typed views of the store contexts' notifications (will-save, did-save,
// objects-did-change), observation of one context with a block that receives the view,
// and the merge of one context's did-save into another.
//
// Observer blocks run synchronously on the posting thread: a private context's queue, or
// the main thread for a main-queue context. The views carry object IDs (the store's
// notifications carry URIs); the context resolves them on its own queue.

#include "basis/notify/NotificationCenter.h"
#include "basis/notify/ObservationToken.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace zentact {

class ContextDidSaveNotification {
public:
  // A notification of any other name is a programming error (aborts).
  explicit ContextDidSaveNotification(basis::Notification note);
  const basis::Notification& notification() const { return note_; }
  // The saving context; aborts ("Invalid notification object") when the sender is none.
  store::ManagedObjectContext& managedObjectContext() const;
  QList<store::ObjectID> insertedObjectIDs() const;
  QList<store::ObjectID> updatedObjectIDs() const;
  QList<store::ObjectID> deletedObjectIDs() const;
  QList<store::ObjectID> refreshedObjectIDs() const;
  // "<name> <context> inserted: {…} updated: {…} deleted: {…}".
  QString debugDescription() const;

private:
  QList<store::ObjectID> ids(const char* key) const;
  basis::Notification note_;
};

class ContextWillSaveNotification {
public:
  explicit ContextWillSaveNotification(basis::Notification note) : note_(std::move(note)) {}
  store::ManagedObjectContext& managedObjectContext() const;

private:
  basis::Notification note_;
};

class ObjectsDidChangeNotification {
public:
  explicit ObjectsDidChangeNotification(basis::Notification note) : note_(std::move(note)) {}
  store::ManagedObjectContext& managedObjectContext() const;
  QSet<store::ObjectID> insertedObjects() const { return ids("inserted"); }
  QSet<store::ObjectID> updatedObjects() const { return ids("updated"); }
  QSet<store::ObjectID> deletedObjects() const { return ids("deleted"); }
  QSet<store::ObjectID> refreshedObjects() const { return ids("refreshed"); }
  QSet<store::ObjectID> invalidatedObjects() const { return ids("invalidated"); }
  // Any value under "invalidatedAll".
  bool invalidatedAllObjects() const;

private:
  QSet<store::ObjectID> ids(const char* key) const;
  basis::Notification note_;
};

[[nodiscard]] basis::ObservationToken addContextDidSaveNotificationObserver(
    const store::ManagedObjectContextPtr& context,
    std::function<void(const ContextDidSaveNotification&)> block);
[[nodiscard]] basis::ObservationToken addContextWillSaveNotificationObserver(
    const store::ManagedObjectContextPtr& context,
    std::function<void(const ContextWillSaveNotification&)> block);
[[nodiscard]] basis::ObservationToken addObjectsDidChangeNotificationObserver(
    const store::ManagedObjectContextPtr& context,
    std::function<void(const ObjectsDidChangeNotification&)> block);

// Later, on the context's queue (nothing when the context is gone by then): merges the
// did-save, saves when asked and there are changes (a failed save raises
// DatabaseSaveError there), and hands the completion one object of this context per
// distinct object the notification names.
void performMergeChanges(const store::ManagedObjectContextPtr& context,
                         const ContextDidSaveNotification& note, bool canPerformSave,
                         std::function<void(QList<store::ManagedObjectPtr>)> completion);

} // namespace zentact
