#include "CorvaneAppKit/Labels/CQMaskingLabel.h"

#include "Fundex/AttributedStrings/StyledText.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using zentact::CQMaskingLabel;

const QColor kOpaque(Qt::black);
const QColor kClear(Qt::transparent);

const QString kLong = QStringLiteral("A long name that does not fit in the label at all");

std::vector<QColor> colorsOf(const CQMaskingLabel& label) {
  const zentact::GradientLayer* mask = label.gradientMask();
  return mask && mask->colors() ? *mask->colors() : std::vector<QColor>{};
}

struct Fixture {
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 200), ui::Window::kTitled};
  std::shared_ptr<CQMaskingLabel> label = std::make_shared<CQMaskingLabel>(QRectF(0, 0, 100, 20));
  Fixture() { window.contentView()->addSubview(label); }
};

TEST(CQMaskingLabel, FadesTheEndThatDoesNotFitOnTheSideTheTextEnds) {
  struct Case {
    ui::TextAlignment alignment;
    QString text;
    bool fadeLeadingEdge;
    std::vector<QColor> colors; // empty: no mask
  };
  const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd ") + kLong;
  const Case cases[] = {
      {ui::TextAlignment::left, kLong, false, {kOpaque, kOpaque, kOpaque, kClear}},
      {ui::TextAlignment::left, kLong, true, {kClear, kOpaque, kOpaque, kClear}},
      {ui::TextAlignment::right, kLong, false, {kClear, kOpaque, kOpaque, kOpaque}},
      {ui::TextAlignment::center, kLong, true, {}},
      {ui::TextAlignment::natural, kLong, false, {kOpaque, kOpaque, kOpaque, kClear}},
      {ui::TextAlignment::natural, hebrew, false, {kClear, kOpaque, kOpaque, kOpaque}},
      {ui::TextAlignment::left, QStringLiteral("Ann"), false, {}},
      // Text that fits fades only its leading edge, on the interface's side.
      {ui::TextAlignment::natural,
       QString::fromUtf8("\u05e9"),
       true,
       {kClear, kOpaque, kOpaque, kOpaque}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.text + QString::number(static_cast<int>(c.alignment))).toStdString());
    Fixture f;
    f.label->setAlignment(c.alignment);
    f.label->setFadeLeadingEdge(c.fadeLeadingEdge);
    f.label->setStringValue(c.text);
    f.label->layout();
    EXPECT_EQ(colorsOf(*f.label), c.colors);
  }
}

TEST(CQMaskingLabel, FadeBandIsAtMostThreeTenthsOfTheWidth) {
  for (const auto& [width, share] : {std::pair{100.0, 0.25}, std::pair{50.0, 0.3}}) {
    Fixture f;
    f.label->setFrameSize(QSizeF(width, 20));
    f.label->setStringValue(kLong);
    f.label->layout();
    ASSERT_TRUE(f.label->gradientMask());
    const auto locations = *f.label->gradientMask()->locations();
    EXPECT_NEAR(locations[1], share, 1e-6);
    EXPECT_NEAR(locations[2], 1 - share, 1e-6);
  }
}

TEST(CQMaskingLabel, OverflowStartsWhenTheTextIsWiderThanTheBounds) {
  Fixture f;
  f.label->setStringValue(QStringLiteral("Ann Example"));
  const double textWidth =
      std::ceil(zentact::attributed::measuredSize(f.label->attributedStringValue()).width());
  f.label->setFrameSize(QSizeF(std::round(textWidth), 20));
  f.label->layout();
  EXPECT_FALSE(f.label->gradientMask());
  f.label->setFrameSize(QSizeF(std::round(textWidth) - 1, 20));
  f.label->layout();
  EXPECT_TRUE(f.label->gradientMask());
}

TEST(CQMaskingLabel, LosesItsMaskOutsideAWindowAndKeepsTheGradientForReuse) {
  Fixture f;
  f.label->setStringValue(kLong);
  f.label->layout();
  const zentact::GradientLayer* first = f.label->gradientMask();
  ASSERT_TRUE(first);
  f.label->removeFromSuperview();
  EXPECT_FALSE(f.label->gradientMask());
  f.window.contentView()->addSubview(f.label);
  EXPECT_EQ(f.label->gradientMask(), first);
}

TEST(CQMaskingLabel, ExtraFadeMovesTheMaskAndNarrowsTheRoom) {
  Fixture f;
  f.label->setStringValue(kLong);
  f.label->layout();
  f.label->setExtraFadeLength(10, false);
  ASSERT_TRUE(f.label->gradientMask());
  EXPECT_DOUBLE_EQ(f.label->gradientMask()->position().x(), 60);
  EXPECT_NEAR((*f.label->gradientMask()->locations())[1], 0.35, 1e-6);
}

TEST(CQMaskingLabel, IntrinsicWidthIsTheTextWidthRoundedPlusOne) {
  ui::testing::Scene scene;
  CQMaskingLabel label(QRectF(0, 0, 100, 20));
  const double fittingHeight = label.cellSizeForBounds({}).height();
  EXPECT_EQ(label.intrinsicContentSize(), QSizeF(0, fittingHeight));
  label.setStringValue(QStringLiteral("Ann"));
  const double width = zentact::attributed::widthOfString(QStringLiteral("Ann"), label.font()) + 4;
  EXPECT_EQ(label.intrinsicContentSize().width(), std::round(width) + 1);
}

} // namespace
