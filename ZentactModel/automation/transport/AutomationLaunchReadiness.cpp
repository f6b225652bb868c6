#include "AutomationLaunchReadiness.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/DispatchWorkItem.h"
#include "basis/time/Clock.h"

#include <cmath>

namespace zentact::automation {

namespace {
// The largest whole number of seconds whose nanoseconds fit an unsigned 64-bit count.
constexpr double kLongestWait = 18446744073.0;
} // namespace

struct AutomationLaunchReadiness::Waiter {
  Completion done;
  std::stop_token cancellation;
  basis::WorkItemPtr timeout;
  std::unique_ptr<std::stop_callback<std::function<void()>>> onCancel;

  // Resumes the parked request once; a normal release still honours a cancellation
  // that came meanwhile.
  void resume(std::optional<basis::Error> error) {
    if (timeout) timeout->cancel();
    onCancel.reset();
    if (!error && cancellation.stop_requested()) error = cancellationError();
    auto completion = std::move(done);
    completion(std::move(error));
  }
};

std::shared_ptr<AutomationLaunchReadiness> AutomationLaunchReadiness::create(
    basis::Error terminationError) {
  return std::shared_ptr<AutomationLaunchReadiness>(
      new AutomationLaunchReadiness(std::move(terminationError)));
}

AutomationLaunchReadiness::~AutomationLaunchReadiness() {
  for (auto& [id, waiter] : waiters_)
    if (waiter->timeout) waiter->timeout->cancel();
}

basis::Error AutomationLaunchReadiness::cancellationError() {
  return basis::Error::withDescription(QStringLiteral("ZentactAutomation.Cancellation"), 1,
                                       QStringLiteral("The request was cancelled."));
}

void AutomationLaunchReadiness::prepareForLaunch() {
  if (state_ == State::NotStarted) state_ = State::Waiting;
}

void AutomationLaunchReadiness::markAppReady() {
  if (state_ == State::NotStarted || state_ == State::Waiting) releaseAll(State::Ready);
}

void AutomationLaunchReadiness::markAppTerminated() {
  if (state_ != State::Terminated) releaseAll(State::Terminated);
}

void AutomationLaunchReadiness::releaseAll(State newState) {
  auto taken = std::move(waiters_);
  waiters_.clear();
  // The new state is in place before any waiter runs, so one that waits again sees it.
  state_ = newState;
  for (auto& [id, waiter] : taken)
    waiter->resume(newState == State::Ready ? std::nullopt
                                            : std::optional<basis::Error>(terminationError_));
}

void AutomationLaunchReadiness::failWaiter(const QUuid& id, const basis::Error& error) {
  if (state_ != State::Waiting) return;
  const auto it = waiters_.find(id);
  if (it == waiters_.end()) return;
  auto waiter = it->second;
  waiters_.erase(it);
  waiter->resume(error);
}

void AutomationLaunchReadiness::waitUntilReady(std::optional<basis::Date> deadline,
                                               std::optional<basis::Error> timeoutError,
                                               std::stop_token cancellation, Completion done) {
  if (cancellation.stop_requested()) return done(cancellationError());
  const basis::Error effectiveTimeout = timeoutError.value_or(terminationError_);
  std::optional<double> remaining;
  if (deadline) {
    const double interval = deadline->timeIntervalSince(basis::Clock::current().now());
    if (!std::isfinite(interval) || interval <= 0) return done(effectiveTimeout);
    remaining = interval;
  }
  if (state_ == State::Terminated) return done(terminationError_);
  if (state_ == State::Ready) return done(std::nullopt);

  const QUuid id = QUuid::createUuid();
  auto waiter = std::make_shared<Waiter>();
  waiter->done = std::move(done);
  waiter->cancellation = cancellation;
  const std::weak_ptr<AutomationLaunchReadiness> weak = weak_from_this();
  if (remaining) {
    // Whole nanoseconds, as a sleeping timer would count them.
    const double seconds = std::floor(std::min(*remaining, kLongestWait) * 1e9) / 1e9;
    waiter->timeout = std::make_shared<basis::DispatchWorkItem>([weak, id, effectiveTimeout] {
      if (const auto gate = weak.lock()) gate->failWaiter(id, effectiveTimeout);
    });
    basis::DispatchQueue::main().asyncAfter(seconds, waiter->timeout);
  }
  state_ = State::Waiting;
  waiters_.emplace(id, waiter);
  waiter->onCancel = std::make_unique<std::stop_callback<std::function<void()>>>(
      cancellation, std::function<void()>([weak, id] {
        basis::DispatchQueue::main().async([weak, id] {
          if (const auto gate = weak.lock()) gate->failWaiter(id, cancellationError());
        });
      }));
}

} // namespace zentact::automation
