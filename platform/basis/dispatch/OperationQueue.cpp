#include "basis/dispatch/OperationQueue.h"

#include "basis/dispatch/DispatchInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace basis {

namespace detail {

struct OperationQueueState : std::enable_shared_from_this<OperationQueueState> {
  OperationQueueState(QString queueName, DispatchQueue queue, int max)
      : name(std::move(queueName)), executor(std::move(queue)), maxConcurrent(max) {}

  mutable std::mutex mutex;
  QString name;
  const DispatchQueue executor;
  int maxConcurrent;
  bool suspended = false;
  int running = 0;
  std::vector<OperationPtr> operations; // unfinished, in the order added

  int limit() const {
    if (maxConcurrent > 0) return maxConcurrent;
    // "As many as the pool runs": the pool's own width, so blocked waits never pile
    // up more threads than the cores can use.
    return std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
  }

  // Starts ready operations while the limit allows.
  void schedule() {
    std::vector<OperationPtr> toStart;
    {
      std::lock_guard lock(mutex);
      if (suspended || maxConcurrent == 0) return;
      for (auto& op : operations) {
        if (running >= limit()) break;
        if (op->phase_.load() != Operation::kPending || !op->isReady()) continue;
        op->phase_.store(Operation::kExecuting);
        ++running;
        toStart.push_back(op);
      }
    }
    auto self = shared_from_this();
    for (auto& op : toStart) {
      executor.async([self, op] {
        op->start();
        {
          std::lock_guard lock(self->mutex);
          --self->running;
          std::erase(self->operations, op);
        }
        self->schedule();
      });
    }
  }
};

} // namespace detail

// --- Operation

Operation::Operation() = default;
Operation::~Operation() = default;

bool Operation::isReady() const {
  if (phase_.load() != kPending) return false;
  if (cancelled_.load()) return true;
  std::lock_guard lock(mutex_);
  return std::all_of(dependencies_.begin(), dependencies_.end(),
                     [](const auto& d) { return d->isFinished(); });
}

void Operation::start() {
  // Queues mark the operation executing before they hand it over; a direct call
  // claims it here.
  int expected = kPending;
  phase_.compare_exchange_strong(expected, kExecuting);
  if (expected == kFinished) return;
  if (!cancelled_.load()) main();

  std::function<void()> completion;
  {
    std::lock_guard lock(mutex_);
    completion = std::move(completion_);
  }
  // Before the operation counts as finished, so whoever waits for it also sees
  // what the completion block did.
  if (completion) completion();
  std::vector<std::weak_ptr<Operation>> dependents;
  {
    std::lock_guard lock(mutex_);
    phase_.store(kFinished);
    dependents = dependents_;
    for (auto* waiter : waiters_) waiter->release();
    waiters_.clear();
  }
  finishedChanged_.notify_all();
  // Operations waiting on this one may now be ready in their own queues.
  for (auto& weak : dependents) {
    if (auto dependent = weak.lock()) {
      if (auto queue = dependent->queue_.lock()) queue->schedule();
    }
  }
}

void Operation::cancel() {
  cancelled_.store(true);
  if (auto queue = queue_.lock()) queue->schedule(); // cancelled means ready
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation) {
  {
    std::lock_guard lock(mutex_);
    if (std::find(dependencies_.begin(), dependencies_.end(), operation) != dependencies_.end())
      return;
    dependencies_.push_back(operation);
  }
  std::lock_guard lock(operation->mutex_);
  operation->dependents_.push_back(weak_from_this());
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
  {
    std::lock_guard lock(mutex_);
    std::erase(dependencies_, operation);
  }
  if (auto queue = queue_.lock()) queue->schedule();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
  std::lock_guard lock(mutex_);
  return dependencies_;
}

void Operation::setCompletionBlock(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  completion_ = std::move(block);
}

QString Operation::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void Operation::setName(const QString& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}

void Operation::waitUntilFinished() {
  if (isFinished()) return;
  if (auto queue = queue_.lock(); queue && queue->executor == DispatchQueue::main()) {
    detail::checkNotHeld(*detail::mainQueueImpl(), "waitUntilFinished");
    detail::recordWait({queue->executor.waitNode()}, "operation wait");
  }
  std::unique_lock lock(mutex_);
  if (phase_.load() == kFinished) return;
  detail::ParkedWait waiter;
  waiters_.push_back(&waiter);
  waiter.park(lock, finishedChanged_);
}

// --- BlockOperation

BlockOperation::BlockOperation(std::function<void()> block) {
  blocks_.push_back(std::move(block));
}

void BlockOperation::addExecutionBlock(std::function<void()> block) {
  blocks_.push_back(std::move(block));
}

void BlockOperation::main() {
  if (blocks_.size() == 1) {
    blocks_.front()();
    return;
  }
  DispatchQueue::concurrentPerform(blocks_.size(), [this](std::size_t i) { blocks_[i](); });
}

// --- OperationQueue

OperationQueue::OperationQueue(const QString& name)
    : OperationQueue(name, DispatchQueue::global(), kDefaultMaxConcurrentOperationCount) {}

OperationQueue::OperationQueue(const QString& name, DispatchQueue executor, int maxConcurrent)
    : state_(std::make_shared<detail::OperationQueueState>(name, std::move(executor),
                                                           maxConcurrent)) {}

OperationQueue::~OperationQueue() = default;

OperationQueue& OperationQueue::main() {
  static auto* queue = new OperationQueue(QStringLiteral("main"), DispatchQueue::main(), 1);
  return *queue;
}

void OperationQueue::addOperation(const OperationPtr& operation) {
  {
    std::lock_guard opLock(operation->mutex_);
    if (!operation->queue_.expired() || operation->phase_.load() != Operation::kPending) {
      std::fprintf(stderr, "basis: an operation was added to a queue twice or after it started\n");
      std::abort();
    }
    operation->queue_ = state_;
  }
  {
    std::lock_guard lock(state_->mutex);
    state_->operations.push_back(operation);
  }
  state_->schedule();
}

void OperationQueue::addOperation(std::function<void()> block) {
  addOperation(BlockOperation::make(std::move(block)));
}

void OperationQueue::addOperations(const std::vector<OperationPtr>& operations,
                                   bool waitUntilFinished) {
  for (const auto& op : operations) addOperation(op);
  if (waitUntilFinished)
    for (const auto& op : operations) op->waitUntilFinished();
}

std::vector<OperationPtr> OperationQueue::operations() const {
  std::vector<OperationPtr> unfinished;
  std::lock_guard lock(state_->mutex);
  // A finished operation leaves the list a moment after it finishes; it no longer counts.
  for (const auto& op : state_->operations)
    if (!op->isFinished()) unfinished.push_back(op);
  return unfinished;
}

std::size_t OperationQueue::operationCount() const {
  return operations().size();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  {
    std::lock_guard lock(state_->mutex);
    state_->maxConcurrent = count < 0 ? kDefaultMaxConcurrentOperationCount : count;
  }
  state_->schedule();
}

bool OperationQueue::isSuspended() const {
  std::lock_guard lock(state_->mutex);
  return state_->suspended;
}

void OperationQueue::setSuspended(bool suspended) {
  {
    std::lock_guard lock(state_->mutex);
    state_->suspended = suspended;
  }
  state_->schedule();
}

QString OperationQueue::name() const {
  std::lock_guard lock(state_->mutex);
  return state_->name;
}

void OperationQueue::setName(const QString& name) {
  std::lock_guard lock(state_->mutex);
  state_->name = name;
}

void OperationQueue::cancelAllOperations() {
  for (const auto& op : operations()) op->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  for (auto ops = operations(); !ops.empty(); ops = operations())
    for (const auto& op : ops) op->waitUntilFinished();
}

} // namespace basis
