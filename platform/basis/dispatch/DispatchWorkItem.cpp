#include "basis/dispatch/DispatchWorkItem.h"

#include "basis/dispatch/DispatchInternal.h"
#include "basis/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace basis {

namespace {
enum : int { kPending, kRunning, kDone };
}

struct DispatchWorkItem::State {
  std::atomic<int> phase{kPending};
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable doneChanged;
  std::function<void()> block;
  std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
  std::vector<detail::ParkedWait*> waiters;
};

DispatchWorkItem::DispatchWorkItem(std::function<void()> block)
    : state_(std::make_unique<State>()) {
  state_->block = std::move(block);
}

DispatchWorkItem::~DispatchWorkItem() = default;

void DispatchWorkItem::perform() {
  int expected = kPending;
  if (!state_->phase.compare_exchange_strong(expected, kRunning)) return;
  std::function<void()> block;
  {
    std::lock_guard lock(state_->mutex);
    block = std::move(state_->block);
  }
  if (block) block();
  block = nullptr;
  finish();
}

void DispatchWorkItem::cancel() {
  state_->cancelled.store(true);
  int expected = kPending;
  if (!state_->phase.compare_exchange_strong(expected, kRunning)) return;
  std::function<void()> dropped;
  {
    std::lock_guard lock(state_->mutex);
    dropped = std::move(state_->block);
  }
  dropped = nullptr; // captured objects go now, outside the lock
  finish();
}

void DispatchWorkItem::finish() {
  decltype(state_->notifications) notifications;
  {
    std::lock_guard lock(state_->mutex);
    state_->phase.store(kDone);
    notifications.swap(state_->notifications);
    for (auto* waiter : state_->waiters) waiter->release();
    state_->waiters.clear();
  }
  state_->doneChanged.notify_all();
  for (auto& [queue, block] : notifications) queue.async(std::move(block));
}

bool DispatchWorkItem::isCancelled() const {
  return state_->cancelled.load();
}

bool DispatchWorkItem::isDone() const {
  return state_->phase.load() == kDone;
}

void DispatchWorkItem::wait() {
  if (isDone()) return;
  std::vector<std::uint64_t> waitedOn;
  if (const auto node = submittedQueue_.load()) waitedOn.push_back(node);
  for (const auto* queue : detail::currentStack()) {
    for (auto n : queue->chainNodes()) {
      if (n == submittedQueue_.load()) {
        std::fprintf(
            stderr,
            "basis: work item wait from the queue it waits to run on: it would never return\n");
        std::abort();
      }
    }
  }
  detail::recordWait(waitedOn, "work item wait");
  std::unique_lock lock(state_->mutex);
  if (state_->phase.load() == kDone) return;
  detail::ParkedWait waiter;
  state_->waiters.push_back(&waiter);
  waiter.park(lock, state_->doneChanged);
}

void DispatchWorkItem::notify(const DispatchQueue& queue, std::function<void()> block) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->phase.load() != kDone) {
      state_->notifications.emplace_back(queue, std::move(block));
      return;
    }
  }
  queue.async(std::move(block));
}

} // namespace basis
