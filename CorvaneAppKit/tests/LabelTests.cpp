#include "CorvaneAppKit/Labels/CQLabel.h"
#include "CorvaneAppKit/Labels/CQMultilineLabel.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

namespace {

using zentact::CQLabel;
using zentact::CQLabelCell;

const QString kText = QStringLiteral("Ann Example Lindqvist");

QFont testFont() {
  QFont font;
  font.setPointSizeF(20);
  return font;
}

double scaledPointSize(const CQLabel& label) {
  const CQLabelCell* cell = dynamic_cast<const CQLabelCell*>(label.cell());
  const auto& styled = cell->cachedStyledString();
  if (!styled) return 0;
  const auto font =
      zentact::attributed::fontFromValue(styled->attribute(zentact::attributed::kFontAttribute, 0));
  return font ? font->pointSizeF() : 0;
}

TEST(CQLabel, IsAReadOnlyLabelThatNeverEditsOrTakesClicks) {
  ui::testing::Scene scene;
  ui::View behind(QRectF(0, 0, 200, 100));
  auto label = std::make_shared<CQLabel>(QRectF(10, 10, 100, 22));
  behind.addSubview(label);
  EXPECT_FALSE(label->isEditable());
  EXPECT_FALSE(label->isBezeled());
  EXPECT_FALSE(label->isBordered());
  EXPECT_FALSE(label->drawsBackground());
  EXPECT_TRUE(label->allowsVibrancy());
  EXPECT_EQ(label->maximumNumberOfLines(), 1);
  EXPECT_EQ(label->accessibilityRole(), QLatin1String(ui::kAccessibilityStaticTextRole));
  label->setEditable(true);
  EXPECT_FALSE(label->isEditable());
  EXPECT_EQ(behind.hitTest(QPointF(50, 20)), &behind);
  EXPECT_FALSE(label->acceptsFirstResponder());
  label->setSelectable(true);
  EXPECT_EQ(behind.hitTest(QPointF(50, 20)), label.get());
  EXPECT_TRUE(label->acceptsFirstResponder());
}

TEST(CQLabel, IntrinsicSizeIsCachedAndOnlyAChangedValueClearsIt) {
  ui::testing::Scene scene;
  CQLabel label(QRectF(0, 0, 100, 22));
  EXPECT_EQ(label.intrinsicContentSize(), QSizeF(0, 0));
  label.setStringValue(kText);
  label.setFont(testFont());
  const QSizeF fitting = label.cellSizeForBounds({});
  EXPECT_EQ(label.intrinsicContentSize(), QSizeF(fitting.width() + 1, fitting.height() + 1));
  EXPECT_TRUE(label.isCachedSizeValid());

  label.setStringValue(kText);
  label.setAttributedStringValue(label.attributedStringValue());
  label.setObjectValue(label.objectValue());
  label.setFont(testFont());
  label.setUsesSingleLineMode(false);
  EXPECT_TRUE(label.isCachedSizeValid());

  label.setStringValue(QStringLiteral("Ann"));
  EXPECT_LT(label.intrinsicContentSize().width(), fitting.width());
  label.setStringValue(QString());
  EXPECT_EQ(label.intrinsicContentSize(), QSizeF(0, 0));
  label.setAutoScaleFontToFit(0.5);
  EXPECT_EQ(label.intrinsicContentSize(), QSizeF(0, 0));
}

TEST(CQLabel, ShrinksItsFontsToFitButNotBelowTheFactor) {
  ui::testing::Scene scene;
  const double measured = std::ceil(zentact::attributed::measuredSize(kText, testFont()).width());
  struct Case {
    double widthShare; // the label's width as a share of measured + 8
    double pointSize;
    int options;
  };
  const Case cases[] = {{0.75, 20 * 0.75, 1}, {0.5, 10, 1}, {0.3, 10, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widthShare);
    ui::View superview(QRectF(0, 0, 1000, 1000));
    auto label = std::make_shared<CQLabel>(QRectF(0, 0, (measured + 8) * c.widthShare, 22));
    superview.addSubview(label);
    label->setStringValue(kText);
    label->setFont(testFont());
    label->setAutoScaleFontToFit(0.5);
    label->intrinsicContentSize();
    const auto* cell = dynamic_cast<const CQLabelCell*>(label->cell());
    ASSERT_TRUE(cell->cachedStyledString());
    EXPECT_NEAR(scaledPointSize(*label), c.pointSize, 0.01);
    EXPECT_EQ(cell->cachedDrawingOptions(), c.options);
  }
}

TEST(CQLabel, WithoutASuperviewTheFactorAlsoScalesVertically) {
  ui::testing::Scene scene;
  CQLabel label(QRectF(0, 0, 1000, 22));
  label.setStringValue(kText);
  label.setFont(testFont());
  label.setAutoScaleFontToFit(0.5);
  label.intrinsicContentSize();
  EXPECT_NEAR(scaledPointSize(label), 10, 0.01);
}

TEST(CQLabel, ResizingClearsThePreparedTextOnlyWhileShrinking) {
  ui::testing::Scene scene;
  ui::View superview(QRectF(0, 0, 1000, 1000));
  auto label = std::make_shared<CQLabel>(QRectF(0, 0, 100, 22));
  superview.addSubview(label);
  label->setStringValue(kText);
  label->setFont(testFont());
  label->intrinsicContentSize();
  label->setFrameSize(QSizeF(120, 22));
  EXPECT_TRUE(label->isCachedSizeValid());

  label->setAutoScaleFontToFit(0.5);
  label->intrinsicContentSize();
  const auto* cell = dynamic_cast<const CQLabelCell*>(label->cell());
  label->setBoundsOrigin(QPointF(5, 0));
  EXPECT_TRUE(cell->cachedStyledString());
  label->setFrameSize(QSizeF(80, 22));
  EXPECT_FALSE(cell->cachedStyledString());
}

TEST(CQLabel, DrawsBackgroundSurvivesArchiving) {
  ui::testing::Scene scene;
  for (const bool draws : {true, false}) {
    CQLabel original(QRectF(0, 0, 100, 22));
    original.setDrawsBackground(draws);
    basis::KeyedArchiver archiver;
    original.encode(archiver);
    basis::KeyedUnarchiver unarchiver(archiver.encodedData(), {});
    CQLabel decoded(unarchiver);
    EXPECT_EQ(decoded.drawsBackground(), draws);
    EXPECT_FALSE(decoded.isEditable());
  }
  // An archive of a plain field, without the label's key, decodes without a background.
  ui::TextField plain(QRectF(0, 0, 100, 22));
  basis::KeyedArchiver archiver;
  plain.encode(archiver);
  basis::KeyedUnarchiver unarchiver(archiver.encodedData(), {});
  EXPECT_FALSE(CQLabel(unarchiver).drawsBackground());
}

TEST(CQMultilineLabel, WrapsReadOnlyAndHoldsItsHeight) {
  ui::testing::Scene scene;
  zentact::CQMultilineLabel label(QRectF(0, 0, 100, 40));
  label.setEditable(true);
  EXPECT_FALSE(label.isEditable());
  EXPECT_FALSE(label.isSelectable());
  EXPECT_FALSE(label.acceptsFirstResponder());
  EXPECT_TRUE(label.cell()->wraps());
  EXPECT_FALSE(label.usesSingleLineMode());
  EXPECT_EQ(label.lineBreakMode(), ui::LineBreakMode::wordWrapping);
  EXPECT_EQ(label.contentHuggingPriority(ui::LayoutOrientation::vertical),
            ui::kLayoutPriorityRequired);
  EXPECT_EQ(label.contentCompressionResistancePriority(ui::LayoutOrientation::vertical),
            ui::kLayoutPriorityRequired);
}

} // namespace
