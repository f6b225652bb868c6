#include "ui/animation/ViewAnimator.h"

#include "ui/animation/AnimationContext.h"
#include "ui/view/View.h"

namespace ui {

namespace {

thread_local bool applying = false;

// Animates one property of the view; a view that goes away stops its animations.
template <typename T, typename Apply>
void animateView(View& view, const char* key, const T& from, const T& to, Apply apply) {
  View* target = &view;
  AnimationContext::animate(target, QLatin1String(key), from, to,
                            [target, apply](const zentact::LayerValue& value) {
                              const bool outer = applying;
                              applying = true;
                              apply(*target, std::get<T>(value));
                              applying = outer;
                            });
}

} // namespace

bool ViewAnimator::isApplying() {
  return applying;
}

void ViewAnimator::setFrame(const QRectF& frame) {
  animateView(view_, "frame", view_.frame(), frame,
              [](View& v, const QRectF& f) { v.setFrame(f); });
}

void ViewAnimator::setFrameOrigin(const QPointF& origin) {
  setFrame(QRectF(origin, view_.frame().size()));
}

void ViewAnimator::setFrameSize(const QSizeF& size) {
  setFrame(QRectF(view_.frame().topLeft(), size));
}

void ViewAnimator::setBoundsOrigin(const QPointF& origin) {
  animateView(view_, "boundsOrigin", view_.bounds().topLeft(), origin,
              [](View& v, const QPointF& p) { v.setBoundsOrigin(p); });
}

void ViewAnimator::setAlphaValue(double alpha) {
  animateView(view_, "alphaValue", view_.alphaValue(), alpha,
              [](View& v, double a) { v.setAlphaValue(a); });
}

} // namespace ui
