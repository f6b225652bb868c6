#pragma once
// CQDraggingPanGestureRecognizer: a pan recognizer that remembers where in its view the
// latest press happened, for its owner to read while handling the pan. Nothing resets
// the point when a gesture ends; the owner may write it. Main thread only.

#include "ui/events/GestureRecognizer.h"

namespace zentact {

class CQDraggingPanGestureRecognizer : public ui::PanGestureRecognizer {
public:
  using PanGestureRecognizer::PanGestureRecognizer;

  // In the recognizer's view's coordinates; (0, 0) before the first press.
  QPointF locationInViewWhenDraggingStarted;

  void mouseDown(const ui::Event& event) override {
    PanGestureRecognizer::mouseDown(event);
    locationInViewWhenDraggingStarted = locationInView(view());
  }
};

} // namespace zentact
