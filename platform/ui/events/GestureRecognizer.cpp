#include "ui/events/GestureRecognizer.h"

#include "ui/view/View.h"

namespace ui {

namespace {

QPointF toView(const QPointF& inWindow, const View* view) {
  return view ? view->convertPointFrom(inWindow, nullptr) : inWindow;
}

} // namespace

GestureRecognizer::GestureRecognizer(Action action) : action_(std::move(action)) {}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled && isInGesture()) setState(State::cancelled);
}

void GestureRecognizer::setView(View* view) {
  const bool detaching = view_ && view != view_;
  view_ = view;
  if (detaching && isInGesture()) setState(State::cancelled);
}

QPointF GestureRecognizer::locationInView(const View* view) const {
  if (!latest_) return {};
  return toView(latest_->locationInWindow, view);
}

void GestureRecognizer::remember(const Event& event) {
  latest_ = event;
}

void GestureRecognizer::mouseDown(const Event& event) {
  remember(event);
}

void GestureRecognizer::mouseDragged(const Event& event) {
  remember(event);
}

void GestureRecognizer::mouseUp(const Event& event) {
  remember(event);
}

void GestureRecognizer::reset() {
  state_ = State::possible;
}

void GestureRecognizer::setState(State state) {
  state_ = state;
  if (state == State::possible || state == State::failed) return;
  // The action may detach or disable the recognizer; keep the callable alive for the call.
  if (const Action action = action_) action(*this);
}

QPointF PanGestureRecognizer::translationInView(const View* view) const {
  return locationInView(view) - toView(origin_, view);
}

void PanGestureRecognizer::setTranslation(const QPointF& translation, const View* view) {
  const QPointF originInView = locationInView(view) - translation;
  origin_ = view ? view->convertPointTo(originInView, nullptr) : originInView;
}

void PanGestureRecognizer::mouseDown(const Event& event) {
  GestureRecognizer::mouseDown(event);
  origin_ = event.locationInWindow;
  pressed_ = true;
}

void PanGestureRecognizer::mouseDragged(const Event& event) {
  if (!pressed_) return;
  GestureRecognizer::mouseDragged(event);
  if (isInGesture())
    setState(State::changed);
  else if (state() == State::possible && event.locationInWindow != origin_)
    setState(State::began);
}

void PanGestureRecognizer::mouseUp(const Event& event) {
  if (!pressed_) return;
  GestureRecognizer::mouseUp(event);
  pressed_ = false;
  if (isInGesture())
    setState(State::ended);
  else if (state() == State::possible)
    setState(State::failed);
}

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  pressed_ = false;
}

} // namespace ui
