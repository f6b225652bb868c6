#include "Kitwork/NSView+AnimatedProxy.h"

#include "Kitwork/NSTextView+Scale.h"
#include "ui/animation/AnimationContext.h"
#include "ui/animation/ViewAnimator.h"

namespace zentact {

void AnimatedProxy::setFrame(const QRectF& frame) {
  animating_ ? view_.animator().setFrame(frame) : view_.setFrame(frame);
}

void AnimatedProxy::setFrameOrigin(const QPointF& origin) {
  animating_ ? view_.animator().setFrameOrigin(origin) : view_.setFrameOrigin(origin);
}

void AnimatedProxy::setFrameSize(const QSizeF& size) {
  animating_ ? view_.animator().setFrameSize(size) : view_.setFrameSize(size);
}

void AnimatedProxy::setBoundsOrigin(const QPointF& origin) {
  animating_ ? view_.animator().setBoundsOrigin(origin) : view_.setBoundsOrigin(origin);
}

void AnimatedProxy::setAlphaValue(double alpha) {
  animating_ ? view_.animator().setAlphaValue(alpha) : view_.setAlphaValue(alpha);
}

void ConstraintAnimatedProxy::setConstant(double constant) {
  if (!animating_) {
    constraint_.setConstant(constant);
    return;
  }
  std::weak_ptr<ui::LayoutConstraint> weak = constraint_.weak_from_this();
  ui::AnimationContext::animate(&constraint_, QStringLiteral("constant"), constraint_.constant(),
                                constant, [weak](const LayerValue& value) {
                                  if (auto constraint = weak.lock())
                                    constraint->setConstant(std::get<double>(value));
                                });
}

ConstraintAnimatedProxy animatedProxy(ui::LayoutConstraint& constraint, bool animating) {
  return ConstraintAnimatedProxy(constraint, animating);
}

AnimatedProxy animatedProxy(ui::View& view, bool animating) {
  return AnimatedProxy(view, animating);
}

AnimatedProxy animatedProxyIfNeeded(ui::View& view) {
  return AnimatedProxy(view, isInsideAnimatingContext());
}

} // namespace zentact
