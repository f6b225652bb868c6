#include "Fundex/CATransaction/Transaction.h"

#include <optional>
#include <vector>

namespace zentact {
namespace {

struct Settings {
  std::optional<bool> disableActions;
  std::optional<double> animationDuration;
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
  if (!stack().empty()) stack().pop_back();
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
