#pragma once
// ui::Scroller: the bar along a scroll view's edge. Its value (0 … 1) and knob
// proportion follow the clip view; it draws a knob slot and a knob. Overlay scrollers
// take no room and, when the scroll view hides them automatically, show only while
// scrolling or briefly after flashScrollers(); legacy scrollers take their width and stay.
//
// Subclasses change the drawing (drawKnobSlot, drawKnob), the room taken
// (scrollerWidth) and the part rectangles (rectForPart).
//
// Threads: main thread only.

#include "ui/controls/ControlSize.h"
#include "ui/view/View.h"

namespace ui {

enum class ScrollerStyle { legacy = 0, overlay = 1 };

class Scroller : public View {
public:
  enum class Part { noPart = 0, decrementPage = 1, knob = 2, incrementPage = 3, knobSlot = 6 };

  explicit Scroller(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSScroller"); }

  // The room a scroller of this class takes for a control size and style.
  virtual double scrollerWidth(ControlSize size, ScrollerStyle style) const;
  // Whether the class can show as an overlay scroller.
  virtual bool isCompatibleWithOverlayScrollers() const { return true; }

  ScrollerStyle scrollerStyle() const { return style_; }
  virtual void setScrollerStyle(ScrollerStyle style);
  ControlSize controlSize() const { return controlSize_; }
  void setControlSize(ControlSize size) { controlSize_ = size; }
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  double knobProportion() const { return proportion_; }
  void setKnobProportion(double proportion);
  bool isVertical() const { return frame().height() >= frame().width(); }

  virtual QRectF rectForPart(Part part) const;
  // The part under a point in the scroller's own coordinates.
  Part testPart(const QPointF& point) const;

  // Dragging the knob, or clicking the slot to jump there, sets the value and tells the
  // enclosing scroll view, which scrolls to it.
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;
  virtual void drawKnobSlot(const QRectF& slotRect, bool highlight);
  virtual void drawKnob();

private:
  ScrollerStyle style_ = ScrollerStyle::overlay;
  ControlSize controlSize_ = ControlSize::regular;
  void trackTo(const QPointF& point);

  double value_ = 0;
  double proportion_ = 1;
  // Where in the knob the pointer holds it, along the scroller; negative while idle.
  double grab_ = -1;
};

} // namespace ui
