#include "VantoCore/Utilities/MiscCategories+MainQueue.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/MainLoop.h"

namespace zentact {

namespace {
bool onMain() {
  return basis::DispatchQueue::isMainQueue() || basis::DispatchQueue::isMainThread();
}
} // namespace

void runOnMainQueueWithoutDeadlocking(const std::function<void()>& block) {
  if (onMain())
    block();
  else
    basis::DispatchQueue::main().sync(block);
}

void runAsyncOnMainQueueWithoutDeadlocking(std::function<void()> block) {
  if (onMain())
    block();
  else
    basis::DispatchQueue::main().async(std::move(block));
}

void runAsyncOnMainQueue(std::function<void()> block) {
  basis::DispatchQueue::main().async(std::move(block));
}

void runAsyncOnMainQueueWithDelay(float delay, std::function<void()> block) {
  basis::DispatchQueue::main().asyncAfter(static_cast<double>(delay), std::move(block));
}

void runAsyncOnMainQueueWithArtificialDelay(std::function<void()> block) {
  runAsyncOnMainQueueWithDelay(0.01f, std::move(block));
}

bool isMainQueue() {
  return basis::DispatchQueue::isMainQueue();
}

void sleepOrLoopBriefly() {
  constexpr double kBriefly = 0.001;
  if (basis::DispatchQueue::isMainThread()) {
    if (auto loop = basis::MainLoop::installed()) {
      loop->runBriefly(kBriefly);
      return;
    }
  }
  // Off the main thread a pause on the installed clock, which a test clock moves.
  basis::sleepBlocking(kBriefly);
}

} // namespace zentact
