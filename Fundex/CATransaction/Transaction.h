#pragma once
// Transactions of the layer model: a per-thread stack of nested transactions, each of
// which may switch implicit layer actions off or set the animation duration for the
// changes made while it is open. A setting holds from the innermost transaction that
// made it; outside any transaction the defaults hold (actions on, 0.25 seconds). Layer
// changes happen where the layers are updated (normally the main thread); each thread
// has its own stack.

#include <functional>

namespace zentact {

class Transaction {
public:
  static void begin();
  // Ends the innermost transaction; nothing happens without one.
  static void commit();
  static bool disableActions();
  static void setDisableActions(bool disable);
  static double animationDuration();
  static void setAnimationDuration(double seconds);
  // Depth of open transactions on this thread.
  static int depth();

  // Runs the body in a nested transaction with implicit actions off.
  static void disableAnimations(const std::function<void()>& body);
  // Runs the body in a nested transaction: with the duration when enabled, else with
  // implicit actions off (the duration is then not used).
  static void withAnimations(bool enabled, double duration, const std::function<void()>& body);
};

} // namespace zentact
