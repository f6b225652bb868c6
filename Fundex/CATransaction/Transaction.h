#pragma once
// Transactions of the layer model: a per-thread stack of nested transactions, each of
// which may switch implicit layer actions off or set the animation duration and timing
// curve for the changes made while it is open. A setting holds from the innermost transaction that
// made it; outside any transaction the defaults hold (actions on, 0.25 seconds). Layer
// changes happen where the layers are updated (normally the main thread); each thread
// has its own stack.
//
// A transaction may carry a completion block: it runs once the transaction has been
// committed and every animation added to a layer while it was open has ended (at the
// commit itself when there were none).

#include <functional>
#include <optional>

namespace zentact {

class TimingFunction;

class Transaction {
public:
  static void begin();
  // Ends the innermost transaction; nothing happens without one.
  static void commit();
  static bool disableActions();
  static void setDisableActions(bool disable);
  static double animationDuration();
  static void setAnimationDuration(double seconds);
  // The curve of the implicit animations made while it is open; none means the
  // default curve.
  static std::optional<TimingFunction> animationTimingFunction();
  static void setAnimationTimingFunction(const TimingFunction& function);
  // Depth of open transactions on this thread.
  static int depth();
  // Sets the completion block of the innermost transaction (dropped without one).
  static void setCompletionBlock(std::function<void()> block);
  // For animations being added: joins the innermost transaction's completion and
  // answers what to call when the animation ends (nothing to do without a
  // transaction that has a completion block).
  static std::function<void()> enterCompletionGroup();

  // Runs the body in a nested transaction with implicit actions off.
  static void disableAnimations(const std::function<void()>& body);
  // Runs the body in a nested transaction: with the duration when enabled, else with
  // implicit actions off (the duration is then not used).
  static void withAnimations(bool enabled, double duration, const std::function<void()>& body);
};

} // namespace zentact
