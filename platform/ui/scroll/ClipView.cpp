#include "ui/scroll/ClipView.h"

#include "ui/view/ViewHost.h"

#include <QPainter>

#include <algorithm>

namespace ui {

ClipView::ClipView(const QRectF& frame) : View(frame) {
  setAutoresizingMask(kViewWidthSizable | kViewHeightSizable);
}

bool ClipView::isFlipped() const {
  return document_ && document_->isFlipped();
}

void ClipView::setDocumentView(std::shared_ptr<View> view) {
  if (view == document_) return;
  if (document_) document_->removeFromSuperview();
  document_ = view;
  if (document_) addSubview(document_);
  scrollToPoint(bounds().topLeft());
}

void ClipView::setDrawsBackground(bool draws) {
  if (draws == drawsBackground_) return;
  drawsBackground_ = draws;
  setNeedsDisplay();
}

void ClipView::setBackgroundColor(const Color& color) {
  background_ = color;
  setNeedsDisplay();
}

bool ClipView::isOpaque() const {
  return drawsBackground_ && background_.resolved(effectiveAppearance()).alpha() == 255;
}

void ClipView::draw(const QRectF& dirtyRect) {
  if (!drawsBackground_) return;
  if (QPainter* painter = currentPainter()) painter->fillRect(dirtyRect, background_.cgColor());
}

void ClipView::willRemoveSubview(View* subview) {
  View::willRemoveSubview(subview);
  if (subview == document_.get()) document_.reset();
}

QRectF ClipView::documentVisibleRect() const {
  if (!document_) return bounds();
  // The clip view's bounds are in the coordinates the document's frame is given in, and
  // both have the document's flippedness: only the document's own bounds remain.
  const QRectF frame = document_->frame();
  const QRectF inner = document_->bounds();
  const double sx = frame.width() > 0 ? inner.width() / frame.width() : 1;
  const double sy = frame.height() > 0 ? inner.height() / frame.height() : 1;
  const QRectF b = bounds();
  return QRectF(inner.left() + (b.left() - frame.left()) * sx,
                inner.top() + (b.top() - frame.top()) * sy, b.width() * sx, b.height() * sy);
}

QRectF ClipView::constrainBoundsRect(const QRectF& proposed) const {
  if (!document_) return QRectF(QPointF(0, 0), proposed.size());
  const QRectF doc = document_->frame();
  // Low and high ends of each axis may be passed by the inset on that side: the low y
  // end is the top of a flipped document and the bottom of an unflipped one.
  const double lowX = doc.left() - insets_.left;
  const double highX = doc.right() + insets_.right - proposed.width();
  const bool flipped = isFlipped();
  const double lowY = doc.top() - (flipped ? insets_.top : insets_.bottom);
  const double highY = doc.bottom() + (flipped ? insets_.bottom : insets_.top) - proposed.height();
  QRectF rect = proposed;
  rect.moveLeft(std::clamp(proposed.left(), lowX, std::max(lowX, highX)));
  rect.moveTop(std::clamp(proposed.top(), lowY, std::max(lowY, highY)));
  return rect;
}

void ClipView::scrollToPoint(const QPointF& point) {
  setBoundsOrigin(constrainBoundsRect(QRectF(point, bounds().size())).topLeft());
}

} // namespace ui
