#include "basis/dispatch/DispatchQueue.h"

#include "basis/dispatch/DispatchInternal.h"
#include "basis/dispatch/DispatchSemaphore.h"
#include "basis/dispatch/MainLoop.h"
#include "basis/dispatch/ThreadPool.h"
#include "basis/dispatch/TimerService.h"
#include "basis/dispatch/WaitGraph.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace basis {

namespace detail {

namespace {
thread_local std::vector<QueueImpl*> t_stack;

// A serial queue gives its worker back to the pool after this many blocks, so one
// busy queue cannot hold a thread (or the main loop) for ever.
constexpr int kDrainBatch = 64;

std::atomic<std::uint64_t> g_nextSpecificKey{1};

struct StackEntry {
  explicit StackEntry(QueueImpl* queue) { t_stack.push_back(queue); }
  ~StackEntry() { t_stack.pop_back(); }
};
} // namespace

std::uint64_t newSpecificKeyId() {
  return g_nextSpecificKey.fetch_add(1);
}

void Job::run() {
  if (item) {
    item->perform();
  } else if (block) {
    block();
  }
}

QueueImpl::QueueImpl(QString label_, Kind kind_, Root root_, std::shared_ptr<QueueImpl> target_)
    : label(std::move(label_)),
      kind(kind_),
      root(target_ ? target_->root : root_),
      target(std::move(target_)),
      node(waits::newNode(label)) {}

QueueImpl::~QueueImpl() {
  waits::forget(node);
}

void QueueImpl::enqueue(Job job, bool barrier) {
  if (kind == Kind::Global) {
    // Every block goes to the pool on its own (a barrier means nothing here).
    auto self = shared_from_this();
    ThreadPool::shared().submit([self, job = std::move(job)]() mutable {
      StackEntry entry(self.get());
      job.run();
    });
    return;
  }
  if (kind == Kind::Concurrent) {
    std::vector<Pending> startable;
    {
      std::lock_guard lock(mutex);
      pending.push_back(Pending{std::move(job), barrier});
      startable = takeStartableLocked();
    }
    startConcurrent(std::move(startable));
    return;
  }
  bool schedule = false;
  {
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    if (!scheduled) {
      scheduled = true;
      schedule = true;
    }
  }
  if (schedule) scheduleDrain();
}

std::vector<QueueImpl::Pending> QueueImpl::takeStartableLocked() {
  std::vector<Pending> startable;
  while (!pending.empty() && !barrierRunning) {
    if (pending.front().barrier) {
      if (running > 0) break; // the barrier waits for the blocks before it
      barrierRunning = true;
    } else {
      ++running;
    }
    startable.push_back(std::move(pending.front()));
    pending.pop_front();
  }
  return startable;
}

void QueueImpl::startConcurrent(std::vector<Pending> startable) {
  for (auto& item : startable) {
    auto self = shared_from_this();
    ThreadPool::shared().submit(
        [self, job = std::move(item.job), barrier = item.barrier]() mutable {
          {
            StackEntry entry(self.get());
            job.run();
          }
          self->unclaim(barrier);
        });
  }
}

bool QueueImpl::tryClaim(bool barrier) {
  if (target || root != Root::Pool || kind == Kind::Global) return false;
  std::lock_guard lock(mutex);
  if (kind == Kind::Serial) {
    if (scheduled) return false;
    scheduled = true;
    return true;
  }
  if (!pending.empty() || barrierRunning || (barrier && running > 0)) return false;
  if (barrier) {
    barrierRunning = true;
  } else {
    ++running;
  }
  return true;
}

void QueueImpl::unclaim(bool barrier) {
  if (kind == Kind::Concurrent) {
    std::vector<Pending> startable;
    {
      std::lock_guard lock(mutex);
      if (barrier) {
        barrierRunning = false;
      } else {
        --running;
      }
      startable = takeStartableLocked();
    }
    startConcurrent(std::move(startable));
    return;
  }
  bool more = false;
  {
    std::lock_guard lock(mutex);
    more = !jobs.empty();
    if (!more) scheduled = false;
  }
  if (more) ThreadPool::shared().submit([self = shared_from_this()] { self->drain(); });
}

void QueueImpl::scheduleDrain() {
  auto self = shared_from_this();
  auto run = [self] { self->drain(); };
  if (target) {
    target->enqueue(Job{std::move(run), nullptr, this});
  } else if (root == Root::Main) {
    MainLoop::postToInstalled(std::move(run));
  } else {
    ThreadPool::shared().submit(std::move(run));
  }
}

void QueueImpl::drain() {
  StackEntry entry(this);
  for (int ran = 0;; ++ran) {
    Job job;
    {
      std::lock_guard lock(mutex);
      if (jobs.empty()) {
        scheduled = false;
        return;
      }
      if (ran == kDrainBatch) break;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    job.run();
  }
  scheduleDrain(); // still scheduled: more jobs wait behind the batch
}

void QueueImpl::discardPending() {
  // Only the main queue and queues targeting it are discarded: both are serial.
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex);
    dropped.swap(jobs);
    scheduled = false;
  }
  for (auto& job : dropped)
    if (job.drainOf) job.drainOf->discardPending();
}

std::vector<const QueueImpl*> QueueImpl::chain() const {
  std::vector<const QueueImpl*> result;
  for (const QueueImpl* q = this; q; q = q->target.get()) result.push_back(q);
  return result;
}

std::vector<std::uint64_t> QueueImpl::chainNodes() const {
  std::vector<std::uint64_t> result;
  for (const QueueImpl* q : chain())
    if (q->inWaitRecord()) result.push_back(q->node);
  return result;
}

std::shared_ptr<QueueImpl> mainQueueImpl() {
  static auto* queue = new std::shared_ptr<QueueImpl>(std::make_shared<QueueImpl>(
      QStringLiteral("main"), QueueImpl::Kind::Serial, QueueImpl::Root::Main, nullptr));
  return *queue;
}

std::shared_ptr<QueueImpl> globalQueueImpl() {
  static auto* queue = new std::shared_ptr<QueueImpl>(std::make_shared<QueueImpl>(
      QStringLiteral("global"), QueueImpl::Kind::Global, QueueImpl::Root::Pool, nullptr));
  return *queue;
}

const std::vector<QueueImpl*>& currentStack() {
  return t_stack;
}

std::vector<std::uint64_t> heldNodes() {
  // A block of a concurrent queue does not hold it (others run beside it), so only
  // serial queues count here; waits on a concurrent queue are still recorded.
  std::vector<std::uint64_t> held;
  for (QueueImpl* queue : t_stack)
    for (const QueueImpl* q : queue->chain())
      if (q->kind == QueueImpl::Kind::Serial &&
          std::find(held.begin(), held.end(), q->node) == held.end())
        held.push_back(q->node);
  if (DispatchQueue::isMainThread()) {
    const auto mainNode = mainQueueImpl()->node;
    if (std::find(held.begin(), held.end(), mainNode) == held.end()) held.push_back(mainNode);
  }
  return held;
}

void checkNotHeld(const QueueImpl& waitedOn, const char* what) {
  // Walks the chains in place: this runs on every sync, so no lists are built.
  const QueueImpl* main = mainQueueImpl().get();
  for (const QueueImpl* q = &waitedOn; q; q = q->target.get()) {
    if (!q->inWaitRecord()) continue;
    bool held = q == main && DispatchQueue::isMainThread();
    for (const QueueImpl* running : t_stack)
      for (const QueueImpl* r = running; r && !held; r = r->target.get()) held = r == q;
    if (held) {
      std::fprintf(stderr,
                   "basis: %s onto queue \"%s\" from code already running on \"%s\": it would "
                   "never return\n",
                   what, waitedOn.label.toUtf8().constData(), q->label.toUtf8().constData());
      std::abort();
    }
  }
}

void recordWait(const std::vector<std::uint64_t>& waitedOn, const char* what) {
  if (waits::enabled()) waits::recordWait(heldNodes(), waitedOn, what);
}

void ParkedWait::park(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) {
  counted = ThreadPool::shared().willBlock();
  cv.wait(lock, [&] { return released; });
}

void ParkedWait::release() {
  if (released) return;
  released = true;
  if (counted) ThreadPool::shared().didUnblock();
}

} // namespace detail

using detail::QueueImpl;

DispatchQueue::DispatchQueue(std::shared_ptr<detail::QueueImpl> impl) : impl_(std::move(impl)) {}

DispatchQueue::DispatchQueue(const QString& label)
    : impl_(std::make_shared<QueueImpl>(label, QueueImpl::Kind::Serial, QueueImpl::Root::Pool,
                                        nullptr)) {}

DispatchQueue::DispatchQueue(const QString& label, const DispatchQueue& target)
    : impl_(std::make_shared<QueueImpl>(label, QueueImpl::Kind::Serial, QueueImpl::Root::Pool,
                                        target.impl_)) {}

DispatchQueue DispatchQueue::concurrent(const QString& label) {
  return DispatchQueue(std::make_shared<QueueImpl>(label, QueueImpl::Kind::Concurrent,
                                                   QueueImpl::Root::Pool, nullptr));
}

DispatchQueue DispatchQueue::main() {
  return DispatchQueue(detail::mainQueueImpl());
}
DispatchQueue DispatchQueue::global() {
  return DispatchQueue(detail::globalQueueImpl());
}

const QString& DispatchQueue::label() const {
  return impl_->label;
}
bool DispatchQueue::isSerial() const {
  return impl_->kind == QueueImpl::Kind::Serial;
}
std::uint64_t DispatchQueue::waitNode() const {
  return impl_->node;
}

void DispatchQueue::async(std::function<void()> block) const {
  impl_->enqueue(detail::Job{std::move(block), nullptr});
}

void DispatchQueue::asyncBarrier(std::function<void()> block) const {
  impl_->enqueue(detail::Job{std::move(block), nullptr}, true);
}

void DispatchQueue::async(const WorkItemPtr& item) const {
  item->setSubmittedQueue(impl_->node);
  impl_->enqueue(detail::Job{nullptr, item});
}

void DispatchQueue::asyncAfter(double seconds, std::function<void()> block) const {
  asyncAfter(seconds, std::make_shared<DispatchWorkItem>(std::move(block)));
}

void DispatchQueue::asyncAfter(double seconds, const WorkItemPtr& item) const {
  if (std::isnan(seconds) || seconds <= 0) {
    async(item);
    return;
  }
  item->setSubmittedQueue(impl_->node);
  if (std::isinf(seconds)) return; // never due: only cancel() ends it
  detail::TimerService::shared().schedule(seconds, impl_, detail::Job{nullptr, item});
}

void DispatchQueue::syncRaw(const std::function<void()>& block, bool barrier) const {
  QueueImpl& q = *impl_;
  detail::checkNotHeld(q, "sync");
  if (q.kind == QueueImpl::Kind::Global) {
    // The global queue has no order to join: run here, as one of its threads would.
    detail::StackEntry entry(impl_.get());
    block();
    return;
  }
  if (detail::waits::enabled()) detail::recordWait(q.chainNodes(), "sync");
  // A queue of its own that could start the block now is claimed, and the block runs
  // on the calling thread: no hop to a worker and back.
  if (q.tryClaim(barrier)) {
    {
      detail::StackEntry entry(impl_.get());
      block();
    }
    q.unclaim(barrier);
    return;
  }
  std::mutex mutex;
  std::condition_variable cv;
  detail::ParkedWait wait;
  std::unique_lock lock(mutex);
  q.enqueue(detail::Job{[&] {
                          block();
                          std::lock_guard done(mutex);
                          wait.release();
                          cv.notify_one();
                        },
                        nullptr},
            barrier);
  wait.park(lock, cv);
}

void DispatchQueue::setSpecificRaw(std::uint64_t key, std::shared_ptr<void> value) const {
  std::lock_guard lock(impl_->specificsMutex);
  if (value) {
    impl_->specifics[key] = std::move(value);
  } else {
    impl_->specifics.erase(key);
  }
}

namespace {
std::shared_ptr<void> lookUp(const QueueImpl* queue, std::uint64_t key) {
  for (const QueueImpl* q : queue->chain()) {
    auto& mutableQ = const_cast<QueueImpl&>(*q);
    std::lock_guard lock(mutableQ.specificsMutex);
    if (auto it = q->specifics.find(key); it != q->specifics.end()) return it->second;
  }
  return nullptr;
}
} // namespace

std::shared_ptr<void> DispatchQueue::specificRaw(std::uint64_t key) const {
  return lookUp(impl_.get(), key);
}

std::shared_ptr<void> DispatchQueue::currentSpecificRaw(std::uint64_t key) {
  const auto& stack = detail::currentStack();
  return stack.empty() ? nullptr : lookUp(stack.back(), key);
}

bool DispatchQueue::isCurrent() const {
  const auto& stack = detail::currentStack();
  if (stack.empty()) return false;
  const auto chain = stack.back()->chain();
  return std::find(chain.begin(), chain.end(), impl_.get()) != chain.end();
}

std::optional<DispatchQueue> DispatchQueue::current() {
  const auto& stack = detail::currentStack();
  if (stack.empty()) return std::nullopt;
  return DispatchQueue(stack.back()->shared_from_this());
}

bool DispatchQueue::isMainQueue() {
  return main().isCurrent();
}

namespace {
// Static initialisation of the library runs on the process's first thread.
const std::thread::id g_processMainThread = std::this_thread::get_id();
} // namespace

bool DispatchQueue::isMainThread() {
  if (auto loop = MainLoop::installed()) return loop->isMainThread();
  return std::this_thread::get_id() == g_processMainThread;
}

void DispatchQueue::concurrentPerform(std::size_t iterations,
                                      const std::function<void(std::size_t)>& body) {
  if (iterations == 0) return;
  struct Shared {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable cv;
    std::size_t finished = 0;
    detail::ParkedWait caller;
  };
  auto shared = std::make_shared<Shared>();
  const std::size_t total = iterations;
  auto work = [shared, total, &body] {
    std::size_t done = 0;
    for (std::size_t i; (i = shared->next.fetch_add(1)) < total; ++done) body(i);
    if (done == 0) return;
    std::lock_guard lock(shared->mutex);
    shared->finished += done;
    if (shared->finished == total) {
      shared->caller.release();
      shared->cv.notify_all();
    }
  };
  // Helpers may start after every index is taken; they then touch only `shared`.
  const std::size_t helpers =
      std::min<std::size_t>(iterations - 1, std::max(1u, std::thread::hardware_concurrency()) - 1);
  for (std::size_t h = 0; h < helpers; ++h) detail::ThreadPool::shared().submit(work);
  work();
  std::unique_lock lock(shared->mutex);
  if (shared->finished != total) shared->caller.park(lock, shared->cv);
}

void sleepBlocking(double seconds) {
  if (!(seconds > 0)) return;
  auto done = std::make_shared<DispatchSemaphore>(0, QStringLiteral("sleepBlocking"));
  DispatchQueue::global().asyncAfter(seconds, [done] { done->signal(); });
  done->wait();
}

} // namespace basis
