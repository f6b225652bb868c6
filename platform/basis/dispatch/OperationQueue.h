#pragma once
// basis::Operation and basis::OperationQueue: units of work with dependencies, run by
// a queue with a cap on how many run at once.
//
// An operation starts once it is ready: every dependency has finished (or the
// operation was cancelled, which makes it ready at once). A queue starts ready
// operations in the order they were added, at most maxConcurrentOperationCount at a
// time (-1: as many as the pool runs), none while suspended. Normal queues run their
// operations on the global queue; OperationQueue::main() runs them one at a time on
// the main queue. A cancelled operation that has not started finishes without running
// main(); one that is running sees isCancelled() and may stop early. The completion
// block runs when the work is done, on the same thread, just before the operation
// counts as finished: waits and dependent operations see what it did.
//
// Dependencies may cross queues. An operation belongs to at most one queue and runs
// once; add dependencies before adding it to a queue.
//
// Thread-safety: every member of both classes may be called from any thread. A queue
// keeps its unfinished operations; an operation keeps its dependencies.

#include "basis/dispatch/DispatchQueue.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace basis {

namespace detail {
struct OperationQueueState;
struct ParkedWait;
} // namespace detail

class Operation : public std::enable_shared_from_this<Operation> {
public:
  Operation();
  virtual ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Runs the operation on the calling thread: main() unless cancelled, then finish.
  // Queues call it; call it directly only for an operation in no queue.
  void start();
  void cancel();

  bool isCancelled() const { return cancelled_.load(); }
  bool isExecuting() const { return phase_.load() == kExecuting; }
  bool isFinished() const { return phase_.load() == kFinished; }
  // Cancelled, or every dependency finished (and not yet started).
  bool isReady() const;

  void addDependency(const std::shared_ptr<Operation>& operation);
  void removeDependency(const std::shared_ptr<Operation>& operation);
  std::vector<std::shared_ptr<Operation>> dependencies() const;

  void setCompletionBlock(std::function<void()> block);
  QString name() const;
  void setName(const QString& name);

  // Blocks until the operation has finished. Aborts when that can never happen
  // (waiting on the main thread for an operation of the main operation queue).
  void waitUntilFinished();

protected:
  // The work. Long work checks isCancelled() now and then.
  virtual void main() = 0;

private:
  friend struct detail::OperationQueueState;
  friend class OperationQueue;
  enum : int { kPending, kExecuting, kFinished };

  mutable std::mutex mutex_;
  std::condition_variable finishedChanged_;
  std::atomic<int> phase_{kPending};
  std::atomic<bool> cancelled_{false};
  QString name_;
  std::vector<std::shared_ptr<Operation>> dependencies_;
  std::vector<std::weak_ptr<Operation>> dependents_;
  std::function<void()> completion_;
  std::weak_ptr<detail::OperationQueueState> queue_;
  std::vector<detail::ParkedWait*> waiters_;
};

using OperationPtr = std::shared_ptr<Operation>;

// Runs its blocks, all of them, possibly at the same time on several threads.
class BlockOperation final : public Operation {
public:
  explicit BlockOperation(std::function<void()> block);
  static std::shared_ptr<BlockOperation> make(std::function<void()> block) {
    return std::make_shared<BlockOperation>(std::move(block));
  }
  // Only before the operation starts.
  void addExecutionBlock(std::function<void()> block);

protected:
  void main() override;

private:
  std::vector<std::function<void()>> blocks_;
};

class OperationQueue {
public:
  static constexpr int kDefaultMaxConcurrentOperationCount = -1;

  explicit OperationQueue(const QString& name = QString());
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  // Runs its operations on the main queue, one at a time.
  static OperationQueue& main();

  void addOperation(const OperationPtr& operation);
  void addOperation(std::function<void()> block);
  void addOperations(const std::vector<OperationPtr>& operations, bool waitUntilFinished);

  // The operations not finished yet, in the order they were added.
  std::vector<OperationPtr> operations() const;
  std::size_t operationCount() const;

  int maxConcurrentOperationCount() const;
  void setMaxConcurrentOperationCount(int count);
  bool isSuspended() const;
  void setSuspended(bool suspended);
  QString name() const;
  void setName(const QString& name);

  void cancelAllOperations();
  // Blocks until every operation added so far (and any added meanwhile) has finished.
  void waitUntilAllOperationsAreFinished();

private:
  OperationQueue(const QString& name, DispatchQueue executor, int maxConcurrent);
  std::shared_ptr<detail::OperationQueueState> state_;
};

} // namespace basis
