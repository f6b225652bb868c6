#pragma once
// Animating whole windows: a block run with the window's own open and close animations
// off, a sideways shake, and fades in while presenting or out while closing. The shared
// timing functions are Fundex's TimingFunction (linear, easeIn, easeOut, easeInEaseOut,
// defaultCurve). Main thread only; completions run later on the main thread and are
// skipped when the window is gone by then.

#include "Fundex/CALayer/Animation.h"

#include <functional>
#include <optional>

namespace ui {
class Window;
}

namespace zentact {

// How a window is brought on screen or taken off it.
enum class PresentationFunction { makeKey, makeKeyAndOrderFront, orderFront, orderFrontRegardless };
enum class CloseFunction { orderOut, close, performClose };
void run(PresentationFunction function, ui::Window& window);
void run(CloseFunction function, ui::Window& window);

// The window's animation behaviour is off while the block runs and until the main queue
// gets to restoring it (the remembered value then overwrites any set in between).
void withAnimationDisabled(ui::Window& window, const std::function<void()>& block);

// Moves the window 350 × vigour points left and right, `numberOfShakes` times (none
// for 0 or fewer), over `duration` seconds in all, and back to where it was.
void shake(ui::Window& window, int numberOfShakes, double duration, double vigour);

// Sets the starting alpha, presents the window, animates the alpha to the target.
void fadeIn(ui::Window& window, double duration, std::optional<TimingFunction> timingFunction,
            double startingAlpha, double targetAlpha, PresentationFunction presentation,
            std::function<void()> completionHandler = {});
// 0.25 seconds, the default curve, 0 to 1, made key and ordered front.
void fadeIn(ui::Window& window);
// Animates the alpha to the target, then closes the window, then (when asked) puts the
// alpha back to what it was, so the window shows normally when ordered in again.
void fadeOut(ui::Window& window, double duration, std::optional<TimingFunction> timingFunction,
             double targetAlpha, bool resetAlphaAfterAnimation, CloseFunction close,
             std::function<void()> completionHandler = {});
// 0.25 seconds, the default curve, to 0, ordered out, alpha reset.
void fadeOut(ui::Window& window);

} // namespace zentact
