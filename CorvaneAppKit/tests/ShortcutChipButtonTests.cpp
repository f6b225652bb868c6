#include "CorvaneAppKit/Controls/CQShortcutChipButton.h"

#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact;

namespace {

class ShortcutChip : public ::testing::Test {
protected:
  ShortcutChip() {
    window.contentView()->addSubview(chip);
    window.makeKeyAndOrderFront();
  }
  void layOut() {
    chip->setNeedsLayout();
    chip->layoutSubtreeIfNeeded();
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  std::shared_ptr<CQShortcutChipButton> chip =
      std::make_shared<CQShortcutChipButton>(QRectF(10, 10, 200, 22));
};

TEST_F(ShortcutChip, LaysOutTitleAndShortcutAndMeasuresThem) {
  EXPECT_EQ(chip->intrinsicContentSize(), QSizeF(18, 6));
  chip->setTitle(QStringLiteral("Open"));
  EXPECT_EQ(chip->accessibilityTitleText, QStringLiteral("Open"));
  const QSizeF title = chip->titleLabel().intrinsicContentSize();
  EXPECT_DOUBLE_EQ(chip->intrinsicContentSize().width(), std::ceil(title.width()) + 18);
  layOut();
  EXPECT_DOUBLE_EQ(chip->titleLabel().frame().x(), 9);

  chip->setShortcutText(QStringLiteral("K"));
  layOut();
  const double shortcutWidth = chip->shortcutLabel().intrinsicContentSize().width();
  EXPECT_DOUBLE_EQ(chip->shortcutLabel().frame().x(), 200 - 9 - shortcutWidth);
  // Narrower than its content: the shortcut follows the title instead of overlapping.
  chip->setFrameSize(QSizeF(20, 22));
  layOut();
  EXPECT_DOUBLE_EQ(chip->shortcutLabel().frame().x(), 9 + title.width() + 5);

  chip->setShortcutText(QString());
  EXPECT_TRUE(chip->shortcutLabel().isHidden());
  EXPECT_DOUBLE_EQ(chip->intrinsicContentSize().width(), std::ceil(title.width()) + 18);

  chip->setControlSize(ui::ControlSize::mini);
  EXPECT_DOUBLE_EQ(chip->titleLabel().font().pointSizeF(), 9);
  EXPECT_DOUBLE_EQ(chip->intrinsicContentSize().width(),
                   std::ceil(chip->titleLabel().intrinsicContentSize().width()) + 14);
}

TEST_F(ShortcutChip, ClicksAndAppearance) {
  EXPECT_EQ(chip->style(), CQTrackingView::Style::chipButton);
  EXPECT_EQ(chip->normalBackgroundColor()->resolved(ui::Appearance::light()),
            QColor::fromRgbF(0, 0, 0, 0.07f));
  EXPECT_EQ(chip->selectedBackgroundColor(), chip->mousePressedBackgroundColor());
  int clicks = 0;
  EXPECT_TRUE(chip->accessibilityPerformPress()); // no onClick: nothing happens
  chip->onClick = [&] { ++clicks; };
  chip->accessibilityPerformPress();
  chip->performClick();
  EXPECT_EQ(clicks, 2);

  window.setAppearance(ui::Appearance::dark());
  EXPECT_EQ(chip->normalBackgroundColor()->resolved(ui::Appearance::dark()),
            QColor::fromRgbF(1, 1, 1, 0.10f));
  chip->appliesStandardChipBackgroundColors = false;
  window.setAppearance(ui::Appearance::light());
  EXPECT_EQ(chip->normalBackgroundColor()->resolved(ui::Appearance::light()),
            QColor::fromRgbF(1, 1, 1, 0.10f));
}

} // namespace
