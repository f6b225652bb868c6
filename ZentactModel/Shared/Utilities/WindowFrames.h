#pragma once
// Where a window may be placed: whether a saved window frame can be restored on the
// screens attached now, which screen a frame belongs to, pulling a frame back onto its
// screen, anchoring a frame to a screen's top right corner, centring it, and where an
// accessory view sits in a title bar. The window binding (reading a window's screen and
// frame, setting it) belongs to the interface layer, which calls these.
//
// Frames are in screen coordinates with y growing upward (x, y is the bottom left
// corner). Screen frames are normally the visible frames of the attached screens; an
// empty one stands for no screen. Pure functions; any thread.

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace zentact::WindowFrames {

inline constexpr double kLargestPersistedFrameExtent = 10000.0;

// From the frame's centre to the nearest point of the screen frame; 0 inside it.
double distanceSquaredFromFrameToVisibleScreenFrame(const QRectF& frame, const QRectF& screenFrame);
// Finite, positive and at most 10,000 points wide and high.
bool isIntrinsicallyValidPersistedFrame(const QRectF& frame);
bool isFullscreenLikeFrame(const QRectF& frame, const QRectF& visibleWorkspace, double threshold);
// The screen with the largest overlap, else the nearest; the zero rectangle for none.
QRectF preferredVisibleScreenFrameForFrame(const QRectF& frame,
                                           const QList<QRectF>& visibleScreenFrames);
// The same among the screens large enough to hold the frame.
QRectF bestVisibleScreenFrameForFrame(const QRectF& frame,
                                      const QList<QRectF>& visibleScreenFrames);
bool shouldRestoreSavedFrame(const QRectF& frame, const QList<QRectF>& visibleScreenFrames,
                             double fullscreenOccupancyThreshold);
// The saved frame moved onto its screen when it may be restored, else the fallback.
QRectF validatedRestoredFrameForSavedFrame(const QRectF& savedFrame, const QRectF& fallbackFrame,
                                           const QList<QRectF>& visibleScreenFrames,
                                           double fullscreenOccupancyThreshold);
// Invalid or full-screen-like frames go; one no attached screen can hold stays until a
// larger screen is attached again.
bool shouldDiscardSavedFramePreference(const QRectF& savedFrame,
                                       const QList<QRectF>& visibleScreenFrames,
                                       double fullscreenOccupancyThreshold);
// Whether a fallback frame counts as sized by the user: never, whatever the frames.
bool shouldPreserveFallbackFrameAsUserSized(const QRectF& frame, const QRectF& defaultFrame,
                                            const QList<QRectF>& visibleScreenFrames,
                                            double fullscreenOccupancyThreshold);
QRectF topRightAnchoredFrameForFrameSize(const QSizeF& size, const QRectF& preferredFrame,
                                         const QList<QRectF>& visibleScreenFrames);

// The frame moved, size kept, into the visible frame of its window's screen (none: no
// screen, the zero rectangle).
QRectF screenFrameForFrame(const QRectF& frame, const std::optional<QRectF>& visibleScreenFrame);
// The frame a window held on screen gets; none when it already lies there.
std::optional<QRectF> forcedOnScreenFrame(const QRectF& frame,
                                          const std::optional<QRectF>& visibleScreenFrame);
// The frame centred in the screen's whole frame (not its visible frame), on whole points.
QRectF deadCenterFrame(const QRectF& frame, const QRectF& screenFrame);
// The title bar's height: 100 minus the content height the window's style (without a
// full-size content view) leaves in a 100 x 100 frame.
double titleBarHeight(double contentHeightOfHundredPointFrame);
// Where an accessory view of the size sits in the title bar view: as far from its right
// edge as the close button sits from the left, moved left by the offset, and centred in
// the title bar's height (rounded up), measured from the top.
QRectF titleBarAccessoryFrame(const QRectF& titleBarViewFrame, double closeButtonX,
                              const QSizeF& viewSize, double xOffset, double titleBarHeight);

} // namespace zentact::WindowFrames
