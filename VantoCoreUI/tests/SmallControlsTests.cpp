#include "VantoCoreUI/Controls/SmallControls.h"

#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(SmallControls, TabContentLetsClicksThroughButNotItsControls) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto behind = std::make_shared<ui::View>(QRectF(0, 0, 300, 200));
  window.contentView()->addSubview(behind);
  auto tabs = std::make_shared<ClickThruTabView>(QRectF(0, 0, 300, 200));
  tabs->setTabViewType(ui::TabView::Type::noTabsNoBorder);
  window.contentView()->addSubview(tabs);
  auto content = std::make_shared<ui::View>();
  auto item = std::make_shared<ui::TabViewItem>(QStringLiteral("one"));
  item->setView(content);
  tabs->addTabViewItem(item);
  auto button = std::make_shared<ui::Button>(QRectF(10, 10, 60, 24));
  content->addSubview(button);
  window.layoutIfNeeded();
  EXPECT_EQ(window.contentView()->hitTest(QPointF(200, 150)), behind.get());
  EXPECT_EQ(
      window.contentView()->hitTest(button->convertPointTo(QPointF(5, 5), window.contentView())),
      button.get());
}

TEST(SmallControls, MenuTrackingButtonReportsAtItsCentre) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto button = std::make_shared<MenuTrackingButton>(QRectF(20, 30, 80, 20));
  window.contentView()->addSubview(button);
  std::vector<QPointF> reported;
  button->showMenuOnClick = [&](const ui::Event& e) { reported.push_back(e.locationInWindow); };
  ui::Event down;
  down.type = ui::Event::Type::leftMouseDown;
  down.window = &window;
  down.locationInWindow = QPointF(22, 32);
  button->mouseDown(down);
  down.type = ui::Event::Type::rightMouseDown;
  button->rightMouseDown(down);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], button->convertPointTo(button->bounds().center(), nullptr));
}

TEST(SmallControls, LabelsAndTravelTimes) {
  ui::testing::Scene scene;
  auto label = newLabel(QStringLiteral("Plain"));
  EXPECT_FALSE(label->isEditable());
  EXPECT_EQ(label->lineBreakMode(), ui::LineBreakMode::clipping);
  auto wrapping = newWrappingLabel(QStringLiteral("Wraps"));
  EXPECT_EQ(wrapping->lineBreakMode(), ui::LineBreakMode::wordWrapping);
  EXPECT_EQ(wrapping->stringValue(), QStringLiteral("Wraps"));
  EXPECT_FALSE(travelTimeFormatter()
                   .string(25.4, basis::MeasureFormatter::Unit::minute)
                   .contains(QLatin1Char('.')));
}

} // namespace
