#pragma once
// Changing a view through its animator only when asked to, or only when the caller is
// inside an animating context, so the same code moves a view at once or animates it.
// Main thread only.

#include "ui/layout/LayoutConstraint.h"
#include "ui/view/View.h"

namespace zentact {

// The receiver of a change: the view itself, or its animator.
class AnimatedProxy {
public:
  AnimatedProxy(ui::View& view, bool animating) : view_(view), animating_(animating) {}
  bool isAnimator() const { return animating_; }
  ui::View& view() const { return view_; }
  void setFrame(const QRectF& frame);
  void setFrameOrigin(const QPointF& origin);
  void setFrameSize(const QSizeF& size);
  void setBoundsOrigin(const QPointF& origin);
  void setAlphaValue(double alpha);

private:
  ui::View& view_;
  bool animating_;
};

// The receiver of a constraint's change: the constraint itself, or an animation of its
// constant with the current animation context.
class ConstraintAnimatedProxy {
public:
  ConstraintAnimatedProxy(ui::LayoutConstraint& constraint, bool animating)
      : constraint_(constraint), animating_(animating) {}
  bool isAnimator() const { return animating_; }
  void setConstant(double constant);

private:
  ui::LayoutConstraint& constraint_;
  bool animating_;
};

// The animator when animating, else the view (or constraint).
AnimatedProxy animatedProxy(ui::View& view, bool animating);
ConstraintAnimatedProxy animatedProxy(ui::LayoutConstraint& constraint, bool animating);
// The animator inside an animating context (isInsideAnimatingContext), else the view.
AnimatedProxy animatedProxyIfNeeded(ui::View& view);

} // namespace zentact
