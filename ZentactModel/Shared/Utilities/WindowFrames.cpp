#include "WindowFrames.h"

#include "VantoCore/Geometry/Rectangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentact::WindowFrames {

namespace {

double right(const QRectF& r) {
  return r.x() + r.width();
}
double top(const QRectF& r) {
  return r.y() + r.height();
}

double intersectionArea(const QRectF& a, const QRectF& b) {
  const double width = std::min(right(a), right(b)) - std::max(a.x(), b.x());
  const double height = std::min(top(a), top(b)) - std::max(a.y(), b.y());
  return width > 0 && height > 0 ? width * height : 0.0;
}

QRectF screenForFrame(const QRectF& frame, const QList<QRectF>& screens, bool mustHoldFrame) {
  const QRectF* largestOverlap = nullptr;
  double largestArea = 0;
  const QRectF* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (const QRectF& screen : screens) {
    if (screen.width() == 0 || screen.height() == 0) continue;
    if (mustHoldFrame && (screen.width() < frame.width() || screen.height() < frame.height()))
      continue;
    const double area = intersectionArea(frame, screen);
    if (area > largestArea) {
      largestArea = area;
      largestOverlap = &screen;
    }
    const double distance = distanceSquaredFromFrameToVisibleScreenFrame(frame, screen);
    if (!nearest || distance < nearestDistance) {
      nearestDistance = distance;
      nearest = &screen;
    }
  }
  if (largestOverlap) return *largestOverlap;
  return nearest ? *nearest : QRectF();
}

} // namespace

double distanceSquaredFromFrameToVisibleScreenFrame(const QRectF& frame,
                                                    const QRectF& screenFrame) {
  const double cx = frame.x() + frame.width() / 2;
  const double cy = frame.y() + frame.height() / 2;
  const double nx = std::clamp(cx, screenFrame.x(), std::max(screenFrame.x(), right(screenFrame)));
  const double ny = std::clamp(cy, screenFrame.y(), std::max(screenFrame.y(), top(screenFrame)));
  return (cx - nx) * (cx - nx) + (cy - ny) * (cy - ny);
}

bool isIntrinsicallyValidPersistedFrame(const QRectF& frame) {
  for (double value : {frame.x(), frame.y(), frame.width(), frame.height()})
    if (!std::isfinite(value)) return false;
  return frame.width() > 0 && frame.height() > 0 && frame.width() <= kLargestPersistedFrameExtent &&
         frame.height() <= kLargestPersistedFrameExtent;
}

bool isFullscreenLikeFrame(const QRectF& frame, const QRectF& visibleWorkspace, double threshold) {
  return frame.width() >= visibleWorkspace.width() * threshold &&
         frame.height() >= visibleWorkspace.height() * threshold;
}

QRectF preferredVisibleScreenFrameForFrame(const QRectF& frame,
                                           const QList<QRectF>& visibleScreenFrames) {
  return screenForFrame(frame, visibleScreenFrames, false);
}

QRectF bestVisibleScreenFrameForFrame(const QRectF& frame,
                                      const QList<QRectF>& visibleScreenFrames) {
  return screenForFrame(frame, visibleScreenFrames, true);
}

bool shouldRestoreSavedFrame(const QRectF& frame, const QList<QRectF>& visibleScreenFrames,
                             double fullscreenOccupancyThreshold) {
  if (!isIntrinsicallyValidPersistedFrame(frame)) return false;
  const QRectF screen = bestVisibleScreenFrameForFrame(frame, visibleScreenFrames);
  if (screen.width() == 0 || screen.height() == 0) return false;
  return !isFullscreenLikeFrame(frame, screen, fullscreenOccupancyThreshold);
}

QRectF validatedRestoredFrameForSavedFrame(const QRectF& savedFrame, const QRectF& fallbackFrame,
                                           const QList<QRectF>& visibleScreenFrames,
                                           double fullscreenOccupancyThreshold) {
  if (!shouldRestoreSavedFrame(savedFrame, visibleScreenFrames, fullscreenOccupancyThreshold))
    return fallbackFrame;
  const QRectF screen = bestVisibleScreenFrameForFrame(savedFrame, visibleScreenFrames);
  QRectF frame = savedFrame;
  if (frame.x() < screen.x())
    frame.moveLeft(screen.x());
  else if (right(frame) > right(screen))
    frame.moveLeft(right(screen) - frame.width());
  if (frame.y() < screen.y())
    frame.moveTop(screen.y());
  else if (top(frame) > top(screen))
    frame.moveTop(top(screen) - frame.height());
  return frame;
}

bool shouldDiscardSavedFramePreference(const QRectF& savedFrame,
                                       const QList<QRectF>& visibleScreenFrames,
                                       double fullscreenOccupancyThreshold) {
  if (!isIntrinsicallyValidPersistedFrame(savedFrame)) return true;
  const QRectF screen = bestVisibleScreenFrameForFrame(savedFrame, visibleScreenFrames);
  if (screen.width() == 0 || screen.height() == 0) return false;
  return isFullscreenLikeFrame(savedFrame, screen, fullscreenOccupancyThreshold);
}

bool shouldPreserveFallbackFrameAsUserSized(const QRectF&, const QRectF&, const QList<QRectF>&,
                                            double) {
  return false;
}

QRectF topRightAnchoredFrameForFrameSize(const QSizeF& size, const QRectF& preferredFrame,
                                         const QList<QRectF>& visibleScreenFrames) {
  const QRectF screen = preferredVisibleScreenFrameForFrame(preferredFrame, visibleScreenFrames);
  if (screen.width() == 0 || screen.height() == 0) return QRectF(preferredFrame.topLeft(), size);
  const double x = std::max(right(screen) - size.width(), screen.x());
  const double y = std::max(top(screen) - size.height(), screen.y());
  return QRectF(x, y, size.width(), size.height());
}

QRectF screenFrameForFrame(const QRectF& frame, const std::optional<QRectF>& visibleScreenFrame) {
  return Rectangle::ConstrainedRectInRect(frame, visibleScreenFrame.value_or(QRectF()));
}

std::optional<QRectF> forcedOnScreenFrame(const QRectF& frame,
                                          const std::optional<QRectF>& visibleScreenFrame) {
  const QRectF onScreen = screenFrameForFrame(frame, visibleScreenFrame);
  if (onScreen == frame) return std::nullopt;
  return onScreen;
}

QRectF deadCenterFrame(const QRectF& frame, const QRectF& screenFrame) {
  return Rectangle::CenteredRectInRect(frame, screenFrame, true);
}

double titleBarHeight(double contentHeightOfHundredPointFrame) {
  return 100.0 - contentHeightOfHundredPointFrame;
}

QRectF titleBarAccessoryFrame(const QRectF& titleBarViewFrame, double closeButtonX,
                              const QSizeF& viewSize, double xOffset, double titleBarHeight) {
  const double x = right(titleBarViewFrame) - closeButtonX - viewSize.width() - xOffset;
  const double y = top(titleBarViewFrame) - viewSize.height() -
                   std::ceil((titleBarHeight - viewSize.height()) / 2.0);
  return QRectF(x, y, viewSize.width(), viewSize.height());
}

} // namespace zentact::WindowFrames
