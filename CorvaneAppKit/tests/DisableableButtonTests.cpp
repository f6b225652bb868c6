#include "CorvaneAppKit/Controls/CQDisableableButton.h"

#include "ui/events/Event.h"
#include "ui/image/Image.h"
#include "ui/responder/Responder.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class DisableableButton : public ::testing::Test {
protected:
  DisableableButton() {
    button->setAction(QStringLiteral("pressed:"));
    button->setTarget(&target);
    window.contentView()->addSubview(behind);
    window.contentView()->addSubview(button);
    window.makeKeyAndOrderFront();
  }
  ~DisableableButton() override { ui::ApplicationResponder::setFullKeyboardAccessEnabled(false); }

  void click() {
    ui::Event event;
    event.window = &window;
    event.locationInWindow = button->convertPointTo(QPointF(30, 10), nullptr);
    event.type = ui::Event::Type::leftMouseDown;
    window.sendEvent(event);
    event.type = ui::Event::Type::leftMouseUp;
    window.sendEvent(event);
  }
  void tab() {
    ui::Event event;
    event.window = &window;
    event.type = ui::Event::Type::keyDown;
    event.keyCode = ui::Event::kKeyTab;
    event.characters = QStringLiteral("\t");
    window.sendEvent(event);
  }
  bool focused() const { return window.firstResponder() == button.get(); }

  // Counts the button's actions.
  class Target : public ui::Responder {
  public:
    const ui::ActionTable& actionTable() const override {
      static const ui::ActionTable table(
          &ui::Responder::actionTable(),
          {{QStringLiteral("pressed:"),
            [](ui::Responder& r, const ui::ActionSender&) { ++static_cast<Target&>(r).actions; }}});
      return table;
    }
    int actions = 0;
  };

  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  std::shared_ptr<ui::View> behind = std::make_shared<ui::View>(QRectF(0, 0, 300, 200));
  std::shared_ptr<CQDisableableButton> button =
      std::make_shared<CQDisableableButton>(QRectF(20, 20, 80, 24));
  Target target;
};

TEST_F(DisableableButton, ByDefaultNeverTakesTheFocus) {
  ui::ApplicationResponder::setFullKeyboardAccessEnabled(true);
  click();
  EXPECT_EQ(target.actions, 1);
  EXPECT_FALSE(focused());
  tab();
  EXPECT_FALSE(focused());
  EXPECT_FALSE(button->canBecomeKeyView());
}

TEST_F(DisableableButton, TakesTheFocusOnlyByKeyboardWithFullKeyboardAccess) {
  button->setCanBecomeFirstResponder(true);
  EXPECT_FALSE(button->canBecomeKeyView());
  ui::ApplicationResponder::setFullKeyboardAccessEnabled(true);
  EXPECT_TRUE(button->canBecomeKeyView());
  click();
  EXPECT_FALSE(focused());
  tab();
  EXPECT_TRUE(focused());
  EXPECT_TRUE(button->isFirstResponder());

  // Switching focus off drops it and leaves the window with none.
  button->setCanBecomeFirstResponder(false);
  EXPECT_FALSE(focused());
  EXPECT_FALSE(button->isFirstResponder());
  EXPECT_EQ(window.firstResponder(), &window);

  // A click may set it when allowed; full keyboard access may be waived.
  button->setCanBecomeFirstResponder(true);
  button->mouseDownCanSetAsFirstResponder = true;
  ui::ApplicationResponder::setFullKeyboardAccessEnabled(false);
  button->becomeKeyOnlyWhenKeyboardIsFullAccess = false;
  click();
  EXPECT_TRUE(focused());
  button->setAlphaValue(0);
  EXPECT_FALSE(button->canBecomeKeyView());
}

TEST_F(DisableableButton, WithoutUserInteractionClicksGoThrough) {
  button->setCanBecomeFirstResponder(true);
  button->becomeKeyOnlyWhenKeyboardIsFullAccess = false;
  button->setUserInteractionEnabled(false);
  const QPointF centre = button->convertPointTo(QPointF(40, 12), window.contentView());
  EXPECT_EQ(window.contentView()->hitTest(window.contentView()->convertPointTo(centre, nullptr)),
            behind.get());
  click();
  EXPECT_EQ(target.actions, 0);
  EXPECT_FALSE(button->canBecomeKeyView());
  EXPECT_FALSE(button->acceptsFirstResponder());
  EXPECT_TRUE(button->isEnabled());
}

TEST(DisableableButtonLook, ADisabledButtonShowsItsImageUndimmed) {
  ui::testing::Scene scene;
  CQDisableableButton button(QRectF(0, 0, 40, 40));
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  button.setImage(ui::Image::fromBitmap(red));
  button.setImagePosition(ui::Button::ImagePosition::imageOnly);
  button.setEnabled(false);
  const QPointF centre = button.imageRectForBounds(button.bounds()).center();
  EXPECT_EQ(ui::testing::Scene::render(button).pixelColor(centre.toPoint()), QColor(Qt::red));
}

} // namespace
