#pragma once
// A timer on the main queue: once after an interval, or again and again at it. It runs
// on the one timer service, so it fires inside a press's nested loop, under modal runs
// and on the test clock alike. Invalidation (or destruction) stops it for good.
// Main thread only.

#include <functional>
#include <memory>

namespace zentact {

class KitTimer {
public:
  static std::unique_ptr<KitTimer> scheduled(double interval, bool repeats,
                                             std::function<void()> block);
  ~KitTimer();
  KitTimer(const KitTimer&) = delete;
  KitTimer& operator=(const KitTimer&) = delete;

  void invalidate();
  bool isValid() const;
  double interval() const { return interval_; }

private:
  KitTimer() = default;
  void schedule();
  struct State;
  std::shared_ptr<State> state_;
  double interval_ = 0;
};

} // namespace zentact
