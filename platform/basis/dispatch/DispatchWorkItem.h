#pragma once
// basis::DispatchWorkItem: a block that can be cancelled before it starts.
//
// A work item is handed to a queue (async, asyncAfter) and runs there at most once.
// cancel() stops an item that has not started: it then never runs, and it counts as
// done at once (wait() returns, notify blocks are queued). An item that is running
// or has run is not affected, but isCancelled() reports true from then on.
//
// Thread-safety: every member may be called from any thread. The item owns its
// block until it has run or been cancelled, then releases it (so captured objects
// are let go even while somebody still holds the item).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace basis {

class DispatchQueue;

class DispatchWorkItem {
public:
  explicit DispatchWorkItem(std::function<void()> block);
  ~DispatchWorkItem();
  DispatchWorkItem(const DispatchWorkItem&) = delete;
  DispatchWorkItem& operator=(const DispatchWorkItem&) = delete;

  // Runs the block on the calling thread, unless it was cancelled or already ran.
  void perform();
  void cancel();
  bool isCancelled() const;
  // True once the block has run or the item was cancelled before it started.
  bool isDone() const;

  // Blocks until isDone(). A synchronous wait: it records a wait edge on the queue
  // the item was given to, and must not be called from that queue.
  void wait();
  // Queues block on queue once the item is done (at once if it already is).
  void notify(const DispatchQueue& queue, std::function<void()> block);

  // Set by the queue the item is handed to (for wait edges and self-wait checks).
  void setSubmittedQueue(std::uint64_t queueNode) { submittedQueue_.store(queueNode); }

private:
  void finish();
  struct State;
  std::unique_ptr<State> state_;
  std::atomic<std::uint64_t> submittedQueue_{0};
};

using WorkItemPtr = std::shared_ptr<DispatchWorkItem>;

} // namespace basis
