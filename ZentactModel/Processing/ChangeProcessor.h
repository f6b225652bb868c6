#pragma once
// ChangeProcessor: collects additions and deletions from a producer, waits until the
// producer has been quiet for the debounce interval, then hands everything collected to
// its delegate in one asynchronous call. A deletion cancels pending changes of the same
// element; a full refresh replaces everything pending; the first delivery of every
// processor is a full refresh.
//
// Elements: any type for which changeProcessorUniqueIdentifier(element) gives its
// identity as text; equal identifiers (under Unicode canonical equivalence) are one
// element. Text is its own identifier.
//
// Threads: the processor behaves as an actor. Its state is touched only on its own
// serial queue (unownedExecutor()); every operation is a basis::Task that moves there
// first and, when awaited from another task, hands back to the awaiter's queue. While a
// delivery awaits the delegate, other operations still run (new enqueues, a woken
// debounce task). With serialised delivery a new delivery waits until the delegate has
// returned (isProcessing guards it); without it, deliveries may overlap.
//
// Ownership: the delegate is held weakly; a debounce task holds the processor weakly,
// so a released processor delivers nothing more (its pending changes are lost).

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/Task.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/text/Normalization.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cmath>
#include <concepts>
#include <memory>
#include <optional>

namespace zentact {

inline QString changeProcessorUniqueIdentifier(const QString& text) {
  return text;
}

template <class T>
concept ChangeProcessorIdentifier = requires(const T& element) {
  { changeProcessorUniqueIdentifier(element) } -> std::convertible_to<QString>;
};

template <ChangeProcessorIdentifier AdditionT, ChangeProcessorIdentifier DeletionT>
class ChangeProcessorDelegate {
public:
  using Addition = AdditionT;
  using Deletion = DeletionT;
  virtual ~ChangeProcessorDelegate() = default;
  virtual basis::Task<void> processChanges(QList<Addition> additions, QList<Deletion> deletions,
                                           bool isFullRefresh) = 0;
};

template <ChangeProcessorIdentifier Addition, ChangeProcessorIdentifier Deletion>
class ChangeProcessor : public std::enable_shared_from_this<ChangeProcessor<Addition, Deletion>> {
public:
  using Delegate = ChangeProcessorDelegate<Addition, Deletion>;
  struct Snapshot {
    QList<Addition> additions;
    QList<Deletion> deletions;
    bool isFullRefresh = false;
  };

  // The interval must be finite, not negative, and its count of nanoseconds must fit 64
  // bits; anything else throws basis::InvalidArgument.
  static std::shared_ptr<ChangeProcessor> make(QString name, std::weak_ptr<Delegate> delegate,
                                               double debounceInterval,
                                               bool serializesDelegateDelivery) {
    if (!std::isfinite(debounceInterval) || debounceInterval < 0 ||
        debounceInterval * 1e9 >= 18446744073709551615.0)
      throw basis::InvalidArgument(QStringLiteral("ChangeProcessor: bad debounce interval"));
    return std::shared_ptr<ChangeProcessor>(new ChangeProcessor(
        std::move(name), std::move(delegate), debounceInterval, serializesDelegateDelivery));
  }

  const QString& name() const { return name_; }
  double debounceInterval() const { return debounceInterval_; }
  bool serializesDelegateDelivery() const { return serializes_; }
  const basis::DispatchQueue& unownedExecutor() const { return queue_; }

  basis::Task<void> enqueueChanges(QList<Addition> additions, QList<Deletion> deletions,
                                   bool isFullRefresh) {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    self->enqueueLocked(std::move(additions), std::move(deletions), isFullRefresh);
  }
  basis::Task<Snapshot> takeChangeSnapshot() {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    co_return self->takeSnapshotLocked();
  }
  basis::Task<bool> hasUnprocessedChanges() {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    co_return self->hasUnprocessedLocked();
  }
  basis::Task<bool> processing() {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    co_return self->isProcessing_;
  }
  basis::Task<void> setProcessing(bool on) {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    self->isProcessing_ = on;
  }
  basis::Task<void> startProcessing() { return setProcessing(true); }
  basis::Task<bool> claimProcessing() {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    if (self->isProcessing_) co_return false;
    self->isProcessing_ = true;
    co_return true;
  }
  basis::Task<void> endProcessing() {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    self->endProcessingLocked();
  }

private:
  ChangeProcessor(QString name, std::weak_ptr<Delegate> delegate, double interval, bool serializes)
      : serializes_(serializes),
        name_(std::move(name)),
        delegate_(std::move(delegate)),
        debounceInterval_(interval),
        queue_(QStringLiteral("ChangeProcessor.") + name_) {}

  static QString identity(const auto& element) {
    return basis::normalized(changeProcessorUniqueIdentifier(element),
                             basis::NormalizationForm::NFC);
  }

  void enqueueLocked(QList<Addition> additions, QList<Deletion> deletions, bool isFullRefresh) {
    if (currentDebounceTask_) currentDebounceTask_->cancel();
    currentDebounceTask_.reset();
    if (isFullRefresh) {
      pendingAdditions_ = {};
      pendingDeletions_ = {};
      pendingRefreshIsFull_ = true;
    } else if (!deletions.isEmpty()) {
      QSet<QString> deleted;
      for (const auto& d : deletions) deleted.insert(identity(d));
      pendingAdditions_.removeIf([&](const auto& a) { return deleted.contains(identity(a)); });
      pendingDeletions_.removeIf([&](const auto& d) { return deleted.contains(identity(d)); });
    }
    hasPendingDelivery_ = true;
    pendingAdditions_.append(std::move(additions));
    pendingDeletions_.append(std::move(deletions));
    currentDebounceTask_ = basis::detach(waitThenDeliver(this->weak_from_this()));
  }

  Snapshot takeSnapshotLocked() {
    Snapshot snapshot{std::exchange(pendingAdditions_, {}), std::exchange(pendingDeletions_, {}),
                      pendingRefreshIsFull_};
    pendingRefreshIsFull_ = false;
    hasPendingDelivery_ = false;
    return snapshot;
  }

  bool hasUnprocessedLocked() const {
    if (serializes_) return hasPendingDelivery_;
    return !pendingAdditions_.isEmpty() || !pendingDeletions_.isEmpty();
  }

  void endProcessingLocked() {
    isProcessing_ = false;
    if (hasUnprocessedLocked()) enqueueLocked({}, {}, false);
  }

  // The body of a debounce task: it holds the processor weakly while it sleeps.
  static basis::Task<void> waitThenDeliver(std::weak_ptr<ChangeProcessor> weak) {
    double interval = 0.5;
    if (auto processor = weak.lock()) interval = processor->debounceInterval_;
    const double nanoseconds = std::floor(interval * 1e9);
    try {
      co_await basis::sleepFor(nanoseconds / 1e9);
    } catch (const basis::CancellationError&) {
      co_return;
    }
    if (co_await basis::isCancelled()) co_return;
    auto processor = weak.lock();
    if (!processor) co_return;
    co_await processor->deliverPendingChanges();
  }

  basis::Task<void> deliverPendingChanges() {
    auto self = this->shared_from_this();
    co_await basis::resumeOn(queue_);
    if (serializes_) {
      currentDebounceTask_.reset();
      if (!hasPendingDelivery_ || isProcessing_) co_return;
      isProcessing_ = true;
    }
    Snapshot snapshot = takeSnapshotLocked();
    auto delegate = delegate_.lock();
    if (!delegate) {
      if (serializes_) endProcessingLocked();
      co_return;
    }
    co_await delegate->processChanges(std::move(snapshot.additions), std::move(snapshot.deletions),
                                      snapshot.isFullRefresh);
    delegate.reset();
    if (serializes_) endProcessingLocked();
  }

  QList<Addition> pendingAdditions_;
  QList<Deletion> pendingDeletions_;
  bool pendingRefreshIsFull_ = true;
  bool hasPendingDelivery_ = false;
  const bool serializes_;
  bool isProcessing_ = false;
  std::optional<basis::TaskHandle<void>> currentDebounceTask_;
  const QString name_;
  const std::weak_ptr<Delegate> delegate_;
  const double debounceInterval_;
  basis::DispatchQueue queue_;
};

} // namespace zentact
