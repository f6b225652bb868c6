#include "Fundex/CATransaction/Transaction.h"

#include "Fundex/CALayer/Animation.h"

#include <memory>
#include <optional>
#include <vector>

namespace zentact {
namespace {

// Animations still running of a transaction with a completion block; the block runs
// when the transaction is committed and the count is zero.
struct CompletionGroup {
  std::function<void()> block;
  int pending = 0;
  bool committed = false;
  void finishOne() {
    --pending;
    fireIfDone();
  }
  void fireIfDone() {
    if (!committed || pending > 0 || !block) return;
    auto run = std::move(block);
    block = nullptr;
    run();
  }
};

struct Settings {
  std::optional<bool> disableActions;
  std::optional<double> animationDuration;
  std::optional<TimingFunction> timingFunction;
  std::shared_ptr<CompletionGroup> completion;
};

std::vector<Settings>& stack() {
  thread_local std::vector<Settings> transactions;
  return transactions;
}

template <typename T>
T innermost(std::optional<T> Settings::*field, T fallback) {
  const auto& transactions = stack();
  for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
    if ((*it).*field) return *((*it).*field);
  }
  return fallback;
}

// Commits the transaction also when the body throws.
struct Scope {
  Scope() { Transaction::begin(); }
  ~Scope() { Transaction::commit(); }
};

} // namespace

void Transaction::begin() {
  stack().emplace_back();
}

void Transaction::commit() {
  if (stack().empty()) return;
  const auto group = stack().back().completion;
  stack().pop_back();
  if (group) {
    group->committed = true;
    group->fireIfDone();
  }
}

void Transaction::setCompletionBlock(std::function<void()> block) {
  if (stack().empty()) return;
  auto& group = stack().back().completion;
  if (!group) group = std::make_shared<CompletionGroup>();
  group->block = std::move(block);
}

std::function<void()> Transaction::enterCompletionGroup() {
  auto& transactions = stack();
  for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
    if (const auto group = it->completion) {
      ++group->pending;
      return [group] { group->finishOne(); };
    }
  }
  return {};
}

bool Transaction::disableActions() {
  return innermost(&Settings::disableActions, false);
}

// Without an open transaction a setting has nowhere to live; it is dropped, as it would
// end with the implicit transaction of the change anyway.
void Transaction::setDisableActions(bool disable) {
  if (!stack().empty()) stack().back().disableActions = disable;
}

double Transaction::animationDuration() {
  return innermost(&Settings::animationDuration, 0.25);
}

void Transaction::setAnimationDuration(double seconds) {
  if (!stack().empty()) stack().back().animationDuration = seconds;
}

std::optional<TimingFunction> Transaction::animationTimingFunction() {
  const auto& transactions = stack();
  for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
    if (it->timingFunction) return it->timingFunction;
  }
  return std::nullopt;
}

void Transaction::setAnimationTimingFunction(const TimingFunction& function) {
  if (!stack().empty()) stack().back().timingFunction = function;
}

int Transaction::depth() {
  return static_cast<int>(stack().size());
}

void Transaction::disableAnimations(const std::function<void()>& body) {
  Scope scope;
  setDisableActions(true);
  body();
}

void Transaction::withAnimations(bool enabled, double duration, const std::function<void()>& body) {
  Scope scope;
  if (enabled) {
    setAnimationDuration(duration);
  } else {
    setDisableActions(true);
  }
  body();
}

} // namespace zentact
