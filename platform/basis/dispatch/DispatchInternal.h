#pragma once
// Internals shared by the dispatch sources (queues, work items, semaphores, timers,
// loops). Not for use outside basis/dispatch.

#include "basis/dispatch/DispatchQueue.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace basis::detail {

struct QueueImpl;

// One unit of queue work: a plain block or a work item (which may be cancelled).
struct Job {
  std::function<void()> block;
  WorkItemPtr item;
  QueueImpl* drainOf = nullptr; // set when the block drains a queue targeting this one
  void run();
};

struct QueueImpl : std::enable_shared_from_this<QueueImpl> {
  enum class Root { Pool, Main };
  // Serial: one block at a time, in order. Concurrent: blocks in order of start, many
  // at a time, except that a barrier block runs alone. Global: the pool itself.
  enum class Kind { Serial, Concurrent, Global };

  QueueImpl(QString label, Kind kind, Root root, std::shared_ptr<QueueImpl> target);
  ~QueueImpl();

  void enqueue(Job job, bool barrier = false);
  // Runs queued jobs in order (serial queues), called by the target or the root.
  void drain();
  // Drops every queued job, and those of the queues whose drains are queued here
  // (a test loop going away discards the main queue's leftovers).
  void discardPending();
  // For a sync that runs on the calling thread: claims the queue when the block could
  // start now (nothing queued before it, and nothing running that excludes it), and
  // gives it back afterwards. Only queues of their own on the pool can be claimed.
  bool tryClaim(bool barrier);
  void unclaim(bool barrier);
  // This queue and each queue it targets, innermost first.
  std::vector<const QueueImpl*> chain() const;
  // Nodes of the chain that take part in the wait record (not the global queue).
  std::vector<std::uint64_t> chainNodes() const;
  bool inWaitRecord() const { return kind != Kind::Global; }

  const QString label;
  const Kind kind;
  const Root root;
  const std::shared_ptr<QueueImpl> target;
  const std::uint64_t node;

  std::mutex mutex;
  std::deque<Job> jobs;   // serial queues: queued jobs
  bool scheduled = false; // serial queues: a drain is queued or running, or a sync runs inline
  struct Pending {
    Job job;
    bool barrier;
  };
  std::deque<Pending> pending; // concurrent queues: jobs not started yet
  int running = 0;             // concurrent queues: plain blocks running
  bool barrierRunning = false; // concurrent queues: a barrier block is running

  std::mutex specificsMutex;
  std::map<std::uint64_t, std::shared_ptr<void>> specifics;

private:
  void scheduleDrain();
  // Concurrent queues: takes the jobs that may start now (under mutex).
  std::vector<Pending> takeStartableLocked();
  void startConcurrent(std::vector<Pending> jobs);
};

std::shared_ptr<QueueImpl> mainQueueImpl();
std::shared_ptr<QueueImpl> globalQueueImpl();

// The queues the calling thread is running on (innermost last).
const std::vector<QueueImpl*>& currentStack();
// Wait nodes the calling thread holds: its serial queues with their target chains,
// and the main queue when on the main thread.
std::vector<std::uint64_t> heldNodes();
// Aborts when the calling thread holds a queue of waitedOn's chain: waiting would
// never end.
void checkNotHeld(const QueueImpl& waitedOn, const char* what);

// Records the wait edges of a synchronous wait that is about to start.
void recordWait(const std::vector<std::uint64_t>& waitedOn, const char* what);

// One thread's wait for a condition guarded by mutex. The waiter parks; whoever
// makes the condition true releases it under the same mutex, which is when the pool
// counts it busy again (see ThreadPool::willBlock).
struct ParkedWait {
  bool counted = false;
  bool released = false;
  // Waits on cv (with lock held on the guarding mutex) until released.
  void park(std::unique_lock<std::mutex>& lock, std::condition_variable& cv);
  // Call with the guarding mutex held; then notify cv.
  void release();
};

} // namespace basis::detail
