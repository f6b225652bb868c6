#include "ui/scroll/Scroller.h"

#include "ui/events/Event.h"
#include "ui/scroll/ScrollView.h"
#include "ui/view/ViewHost.h"

#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

constexpr double kMinimumKnobLength = 18;
constexpr double kKnobInset = 3;

} // namespace

Scroller::Scroller(const QRectF& frame) : View(frame) {}

double Scroller::scrollerWidth(ControlSize size, ScrollerStyle style) const {
  (void)style;
  switch (size) {
    case ControlSize::small:
      return 11;
    case ControlSize::mini:
      return 9;
    default:
      return 15;
  }
}

void Scroller::setScrollerStyle(ScrollerStyle style) {
  style_ = style;
  setNeedsDisplay(true);
}

void Scroller::setDoubleValue(double value) {
  value_ = std::clamp(value, 0.0, 1.0);
  setNeedsDisplay(true);
}

void Scroller::setKnobProportion(double proportion) {
  proportion_ = std::clamp(proportion, 0.0, 1.0);
  setNeedsDisplay(true);
}

QRectF Scroller::rectForPart(Part part) const {
  const QRectF slot = bounds();
  if (part == Part::knobSlot) return slot;
  if (part == Part::noPart || proportion_ >= 1) return QRectF();
  const bool vertical = isVertical();
  const double length = vertical ? slot.height() : slot.width();
  const double knob = std::min(length, std::max(kMinimumKnobLength, proportion_ * length));
  // The value runs from the top of a vertical scroller (y grows upwards here) and from
  // the left of a horizontal one.
  const double offset = value_ * (length - knob);
  QRectF knobRect = vertical
                        ? QRectF(slot.left(), slot.bottom() - offset - knob, slot.width(), knob)
                        : QRectF(slot.left() + offset, slot.top(), knob, slot.height());
  switch (part) {
    case Part::knob:
      return knobRect;
    case Part::decrementPage:
      return vertical
                 ? QRectF(slot.left(), knobRect.bottom(), slot.width(),
                          slot.bottom() - knobRect.bottom())
                 : QRectF(slot.left(), slot.top(), knobRect.left() - slot.left(), slot.height());
    case Part::incrementPage:
      return vertical ? QRectF(slot.left(), slot.top(), slot.width(), knobRect.top() - slot.top())
                      : QRectF(knobRect.right(), slot.top(), slot.right() - knobRect.right(),
                               slot.height());
    default:
      return QRectF();
  }
}

Scroller::Part Scroller::testPart(const QPointF& point) const {
  for (Part part : {Part::knob, Part::decrementPage, Part::incrementPage})
    if (rectForPart(part).contains(point)) return part;
  return bounds().contains(point) ? Part::knobSlot : Part::noPart;
}

void Scroller::mouseDown(const Event& event) {
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  const QRectF knob = rectForPart(Part::knob);
  if (knob.isEmpty()) return;
  // Along the scroller from its start (the top of a vertical one).
  const double along = isVertical() ? bounds().bottom() - point.y() : point.x() - bounds().left();
  const double knobStart =
      isVertical() ? bounds().bottom() - knob.bottom() : knob.left() - bounds().left();
  const double knobLength = isVertical() ? knob.height() : knob.width();
  // Inside the knob the pointer holds it where it is; in the slot the knob jumps so
  // that its middle comes under the pointer.
  grab_ = testPart(point) == Part::knob ? along - knobStart : knobLength / 2;
  trackTo(point);
}

void Scroller::mouseDragged(const Event& event) {
  if (grab_ < 0) return;
  trackTo(convertPointFrom(event.locationInWindow, nullptr));
}

void Scroller::mouseUp(const Event& event) {
  (void)event;
  grab_ = -1;
}

void Scroller::trackTo(const QPointF& point) {
  const QRectF knob = rectForPart(Part::knob);
  const double length = isVertical() ? bounds().height() : bounds().width();
  const double knobLength = isVertical() ? knob.height() : knob.width();
  const double along = isVertical() ? bounds().bottom() - point.y() : point.x() - bounds().left();
  const double travel = length - knobLength;
  if (travel <= 0) return;
  setDoubleValue((along - grab_) / travel);
  if (auto* scrollView = dynamic_cast<ScrollView*>(superview()))
    scrollView->scrollToScrollerValue(this);
}

void Scroller::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  if (style_ == ScrollerStyle::legacy) drawKnobSlot(rectForPart(Part::knobSlot), false);
  drawKnob();
}

void Scroller::drawKnobSlot(const QRectF& slotRect, bool highlight) {
  QPainter* painter = currentPainter();
  if (!painter) return;
  painter->fillRect(slotRect, highlight ? QColor(220, 220, 220) : QColor(245, 245, 245));
}

void Scroller::drawKnob() {
  QPainter* painter = currentPainter();
  const QRectF knob = rectForPart(Part::knob);
  if (!painter || knob.isEmpty()) return;
  const QRectF inner = knob.adjusted(kKnobInset, kKnobInset, -kKnobInset, -kKnobInset);
  const double radius = std::min(inner.width(), inner.height()) / 2;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(0, 0, 0, 110));
  painter->drawRoundedRect(inner, radius, radius);
  painter->restore();
}

} // namespace ui
