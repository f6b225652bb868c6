#pragma once
// ui::ViewAnimator: a view's animator proxy. Changes made through it animate with the
// current AnimationContext (duration 0.25 s outside any group) instead of jumping;
// the view itself takes each frame's value. Inside a group that allows implicit
// animation, setting a view's frame or alpha directly animates the same way; outside,
// a direct change stops a running animation of that property. Main thread only.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace ui {

class View;

class ViewAnimator {
public:
  explicit ViewAnimator(View& view) : view_(view) {}
  void setFrame(const QRectF& frame);
  void setFrameOrigin(const QPointF& origin);
  void setFrameSize(const QSizeF& size);
  void setBoundsOrigin(const QPointF& origin);
  void setAlphaValue(double alpha);
  // Whether an animation frame is being applied to a view now (its setters then
  // change the view at once).
  static bool isApplying();

private:
  View& view_;
};

} // namespace ui
