#include "basis/time/Clock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

namespace basis {

namespace {
std::mutex g_clockMutex;
// Never destroyed: threads that outlive main() (a session finishing its last task while
// the process exits) still read the clock after static destructors have run.
std::shared_ptr<Clock>& installed() {
  static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
  return *clock;
}
} // namespace

Clock& Clock::current() {
  return *currentShared();
}

std::shared_ptr<Clock> Clock::currentShared() {
  std::lock_guard lock(g_clockMutex);
  return installed();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(g_clockMutex);
  installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

Date Date::now() {
  return Clock::current().now();
}

Date SystemClock::now() const {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return Date::fromUnix(static_cast<double>(ns) / 1e9);
}

double SystemClock::monotonicNow() const {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<double>(ns) / 1e9;
}

std::chrono::steady_clock::time_point SystemClock::steadyTimePoint(double monotonicSeconds) {
  using namespace std::chrono;
  return steady_clock::time_point(
      duration_cast<steady_clock::duration>(duration<double>(monotonicSeconds)));
}

struct TestClock::State {
  mutable std::mutex mutex;
  double wall = 0;
  double monotonic = 0;
  int nextToken = 1;
  std::map<int, std::shared_ptr<Listener>> listeners;
};

TestClock::TestClock(Date start, double monotonicStart) : state_(std::make_unique<State>()) {
  state_->wall = start.secondsSinceReferenceDate();
  state_->monotonic = monotonicStart;
}

TestClock::~TestClock() = default;

Date TestClock::now() const {
  std::lock_guard lock(state_->mutex);
  return Date(state_->wall);
}

double TestClock::monotonicNow() const {
  std::lock_guard lock(state_->mutex);
  return state_->monotonic;
}

void TestClock::advance(double seconds) {
  moveMonotonic([seconds](double now) { return now + seconds; });
}

void TestClock::advanceTo(double monotonicTarget) {
  moveMonotonic([monotonicTarget](double) { return monotonicTarget; });
}

void TestClock::moveMonotonic(const std::function<double(double)>& target) {
  std::vector<std::shared_ptr<Listener>> toCall;
  {
    std::lock_guard lock(state_->mutex);
    const double to = target(state_->monotonic);
    if (to > state_->monotonic) {
      state_->wall += to - state_->monotonic;
      state_->monotonic = to;
    }
    for (auto& [token, listener] : state_->listeners) toCall.push_back(listener);
  }
  // Listeners run unlocked: the timer service reads the clock while it fires.
  for (auto& listener : toCall) (*listener)();
}

void TestClock::setWallTime(Date date) {
  std::lock_guard lock(state_->mutex);
  state_->wall = date.secondsSinceReferenceDate();
}

int TestClock::addAdvanceListener(Listener listener) {
  std::lock_guard lock(state_->mutex);
  const int token = state_->nextToken++;
  state_->listeners.emplace(token, std::make_shared<Listener>(std::move(listener)));
  return token;
}

void TestClock::removeAdvanceListener(int token) {
  std::lock_guard lock(state_->mutex);
  state_->listeners.erase(token);
}

ScopedTestClock::ScopedTestClock(Date start)
    : clock_(std::make_shared<TestClock>(start)), previous_(Clock::currentShared()) {
  Clock::setCurrent(clock_);
}

ScopedTestClock::~ScopedTestClock() {
  Clock::setCurrent(previous_);
}

} // namespace basis
