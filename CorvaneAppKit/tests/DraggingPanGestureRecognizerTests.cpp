#include "CorvaneAppKit/Collections/CQDraggingPanGestureRecognizer.h"

#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using ui::Event;
using Type = ui::Event::Type;

Event eventOf(Type type, QPointF at) {
  Event e;
  e.type = type;
  e.locationInWindow = at;
  return e;
}

TEST(DraggingPanGestureRecognizer, KeepsTheLatestPressInItsViewAcrossTheGesture) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 300, 200), ui::Window::kTitled);
  auto view = std::make_shared<ui::View>(QRectF(40, 20, 100, 100));
  window.contentView()->addSubview(view);
  window.makeKeyAndOrderFront();
  QPointF startSeenByAction;
  auto recognizer =
      std::make_shared<zentact::CQDraggingPanGestureRecognizer>([&](ui::GestureRecognizer& r) {
        startSeenByAction = static_cast<zentact::CQDraggingPanGestureRecognizer&>(r)
                                .locationInViewWhenDraggingStarted;
      });
  view->addGestureRecognizer(recognizer);
  EXPECT_EQ(recognizer->locationInViewWhenDraggingStarted, QPointF(0, 0));

  window.sendEvent(eventOf(Type::leftMouseDown, {52, 50})); // (12, 30) in the view
  window.sendEvent(eventOf(Type::leftMouseDragged, {70, 60}));
  EXPECT_EQ(recognizer->state(), ui::GestureRecognizer::State::began);
  EXPECT_EQ(startSeenByAction, QPointF(12, 30)) << "the owner reads it while handling the pan";
  window.sendEvent(eventOf(Type::leftMouseUp, {90, 60}));
  EXPECT_EQ(recognizer->locationInViewWhenDraggingStarted, QPointF(12, 30))
      << "nothing resets it when the gesture ends";

  window.sendEvent(eventOf(Type::leftMouseDown, {45, 25}));
  EXPECT_EQ(recognizer->locationInViewWhenDraggingStarted, QPointF(5, 5));
}

} // namespace
