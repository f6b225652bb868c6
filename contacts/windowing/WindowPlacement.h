#pragma once
// Placing the application's windows: the visible frame a frame is pulled into, holding a
// window on screen, centring it on its screen, the title bar's height and an accessory
// view in the title bar. Main thread only.

#include <QRectF>

#include <memory>

namespace ui {
class View;
class Window;
} // namespace ui

namespace zentact::windowing {

// The title bar's height in points. The window manager draws the title bar outside
// the window's frame here, so a window's frame leaves its whole height to the content.
double titleBarHeight(const ui::Window& window);

// The frame moved, size kept, into the visible frame of the window's screen; with no
// screen, into the zero rectangle.
QRectF screenFrameForFrame(const ui::Window& window, const QRectF& frame);

// Pulls the window back into its screen's visible frame when it hangs over an edge
// (displayed at once, no animation); nothing when it lies there already.
void forceOnScreen(ui::Window& window);

// Centres the window in its screen's whole frame (not the visible frame) on whole
// points, without display and without animation. Nothing without a screen.
void deadCenter(ui::Window& window);

// Places the view at the top right of the window's title bar view, as far from its
// right edge as the close button sits from the left, moved left by the offset. False,
// with a warning, when the window has no title bar view of its own to hold it: the
// window manager draws title bars here, outside every window's views.
bool addViewToTitleBar(ui::Window& window, const std::shared_ptr<ui::View>& view, double xOffset);

} // namespace zentact::windowing
