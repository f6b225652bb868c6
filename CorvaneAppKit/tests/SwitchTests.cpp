#include "CorvaneAppKit/Controls/CQSwitch.h"

#include "Fundex/CALayer/Animation.h"
#include "ui/events/Event.h"
#include "ui/responder/Responder.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

constexpr double kRestingKnob = (51 - 2) / 1.61803398875;

class Switch : public ::testing::Test {
protected:
  Switch() {
    control->setTarget(&target);
    control->setAction(QStringLiteral("toggled:"));
    window.contentView()->addSubview(control);
    window.makeKeyAndOrderFront();
  }

  // A mouse event at a point of the switch's own coordinates.
  void mouse(ui::Event::Type type, QPointF at) {
    ui::Event event;
    event.type = type;
    event.window = &window;
    event.locationInWindow = control->convertPointTo(at, nullptr);
    window.sendEvent(event);
  }
  void click(QPointF at = QPointF(25, 15)) {
    mouse(ui::Event::Type::leftMouseDown, at);
    mouse(ui::Event::Type::leftMouseUp, at);
  }
  QRectF knob() const { return control->knobLayer()->frame(); }

  class Target : public ui::Responder {
  public:
    const ui::ActionTable& actionTable() const override {
      static const ui::ActionTable table(
          &ui::Responder::actionTable(),
          {{QStringLiteral("toggled:"),
            [](ui::Responder& r, const ui::ActionSender&) { ++static_cast<Target&>(r).actions; }}});
      return table;
    }
    int actions = 0;
  };

  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 200, 100), ui::Window::kTitled};
  std::shared_ptr<CQSwitch> control = std::make_shared<CQSwitch>(QRectF(20, 20, 51, 31));
  Target target;
};

TEST_F(Switch, StartsOffAndAClickTurnsItOnWithAnOvershoot) {
  const Layer& track = *control->backgroundLayer();
  EXPECT_EQ(track.frame(), QRectF(0, 0, 51, 31));
  EXPECT_EQ(track.backgroundColor(), control->offColor());
  EXPECT_DOUBLE_EQ(track.cornerRadius(), 15.5);
  EXPECT_EQ(control->knobLayer()->backgroundColor(), QColor(Qt::white));
  EXPECT_NEAR(knob().width(), kRestingKnob, 1e-9);
  EXPECT_EQ(knob().topLeft(), QPointF(1, 1));
  EXPECT_DOUBLE_EQ(knob().height(), 29);

  mouse(ui::Event::Type::leftMouseDown, QPointF(25, 15));
  EXPECT_NEAR(knob().width(), 51 / 1.38, 1e-9); // pressed: the knob widens
  mouse(ui::Event::Type::leftMouseUp, QPointF(25, 15));
  EXPECT_TRUE(control->on());
  EXPECT_EQ(target.actions, 1);
  EXPECT_NEAR(knob().x(), 51 - kRestingKnob - 1, 1e-9);
  EXPECT_EQ(track.backgroundColor(), control->tintColor());
  bool overshoots = false;
  for (const auto& key : control->knobLayer()->animationKeys()) {
    const auto* animation = control->knobLayer()->animationForKey(key);
    overshoots |= animation->timingFunction == TimingFunction(0.25, 1.5, 0.5, 1.0);
  }
  EXPECT_TRUE(overshoots);
  scene.advance(0.5);
}

TEST_F(Switch, DragsDecideByTheMiddleAndShortOnesAreClicks) {
  // From the off knob to the right of the middle: on.
  mouse(ui::Event::Type::leftMouseDown, QPointF(10, 15));
  mouse(ui::Event::Type::leftMouseDragged, QPointF(40, 15));
  mouse(ui::Event::Type::leftMouseUp, QPointF(40, 15));
  EXPECT_TRUE(control->on());
  EXPECT_EQ(target.actions, 1);
  // From the on knob, ending right of the middle again: no change, no action.
  mouse(ui::Event::Type::leftMouseDown, QPointF(45, 15));
  mouse(ui::Event::Type::leftMouseDragged, QPointF(20, 15));
  mouse(ui::Event::Type::leftMouseDragged, QPointF(30, 15));
  mouse(ui::Event::Type::leftMouseUp, QPointF(30, 15));
  EXPECT_TRUE(control->on());
  EXPECT_EQ(target.actions, 1);
  // Less than 3 points is a click.
  mouse(ui::Event::Type::leftMouseDown, QPointF(45, 15));
  mouse(ui::Event::Type::leftMouseDragged, QPointF(43, 15));
  mouse(ui::Event::Type::leftMouseUp, QPointF(43, 15));
  EXPECT_FALSE(control->on());
  // A drag that starts outside the knob toggles like a click.
  mouse(ui::Event::Type::leftMouseDown, QPointF(45, 15));
  mouse(ui::Event::Type::leftMouseDragged, QPointF(5, 15));
  mouse(ui::Event::Type::leftMouseUp, QPointF(5, 15));
  EXPECT_TRUE(control->on());
  EXPECT_EQ(target.actions, 3);
}

TEST_F(Switch, CodeChangesSendNothingAndDisabledIgnoresTheMouse) {
  control->setOn(true);
  control->setOn(true);
  EXPECT_EQ(target.actions, 0);
  control->moveLeft();
  EXPECT_FALSE(control->on());
  EXPECT_EQ(target.actions, 1);
  control->moveLeft(); // already off
  EXPECT_EQ(target.actions, 1);

  control->setEnabled(false);
  EXPECT_DOUBLE_EQ(control->layer()->opacity(), 0.5);
  click();
  EXPECT_FALSE(control->on());
  control->setEnabled(true);
  EXPECT_DOUBLE_EQ(control->layer()->opacity(), 1);

  // The space bar works only for the first responder, which the switch never becomes
  // by itself.
  ui::Event space;
  space.type = ui::Event::Type::keyDown;
  space.keyCode = ui::Event::kKeySpace;
  EXPECT_FALSE(control->performKeyEquivalent(space));

  control->setTintColor(std::nullopt);
  control->setOn(true);
  EXPECT_FALSE(control->backgroundLayer()->backgroundColor());
}

TEST_F(Switch, ATrackNarrowerThanTheSwitchIsCentred) {
  control->setFrame(QRectF(20, 20, 60, 31));
  control->setShapeWidth(40);
  EXPECT_EQ(control->backgroundLayer()->frame(), QRectF(10, 0, 40, 31));
  EXPECT_NEAR(knob().x(), 10 + 1, 1e-9);
  scene.advance(1);
  // The track shows beside the knob, darker than the window around it.
  const QImage picture = ui::testing::Scene::render(window);
  auto lightnessAt = [&](double x) {
    const QPointF p = control->convertPointTo(QPointF(x, 15), nullptr);
    return picture.pixelColor(int(p.x()), picture.height() - 1 - int(p.y())).lightness();
  };
  EXPECT_LT(lightnessAt(45), lightnessAt(5));
  scene.saveScreenshot(window, QStringLiteral("cqswitch"));
}

} // namespace
