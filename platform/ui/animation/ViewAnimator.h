#pragma once
// ui::ViewAnimator: a view's animator proxy. Changes made through it animate with the
// current AnimationContext (duration 0.25 s outside any group) instead of jumping;
// the view itself takes each frame's value. Main thread only.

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

private:
  View& view_;
};

} // namespace ui
