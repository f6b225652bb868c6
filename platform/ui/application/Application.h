#pragma once
// Application-wide services of the windowing layer: bringing the application to the
// front, and the mark that its restorable state changed.

namespace ui {

// Raises the application's windows and activates its active window (else its first
// visible top-level window), so that a panel opened next is not hidden behind other
// applications. Main thread; does nothing without a QApplication or a visible window.
// The window manager may still refuse to give the focus away.
void activateApplication();

// Marks the application's restorable state as changed, so that it is written again
// the next time the state is saved. Any thread.
void invalidateRestorableState();
// Whether the restorable state was marked changed (saving it, which clears the mark,
// belongs to window restoration). Any thread.
bool isRestorableStateInvalidated();

} // namespace ui
