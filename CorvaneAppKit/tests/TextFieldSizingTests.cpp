// How a CQTextField measures itself: the width a wrapping field measures at (its
// preferred width, constraints, ancestors, the last resort), the two regimes of the
// intrinsic size, and what a frame change synchronises and invalidates.

#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"
#include "CorvaneAppKit/TextFields/CQTextField.h"

#include "Fundex/CALayer/SpecialLayers.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using zentact::CQTextField;

constexpr double kNoMetric = ui::View::kNoIntrinsicMetric;

// A multi-line wrapping field in a superview 300 points wide, placed by constraints.
struct ConstrainedField {
  std::shared_ptr<ui::View> container = std::make_shared<ui::View>(QRectF(0, 0, 300, 100));
  std::shared_ptr<CQTextField> field = std::make_shared<CQTextField>();
  ConstrainedField() {
    container->addSubview(field);
    field->setTranslatesAutoresizingMaskIntoConstraints(false);
  }
  double measuredWidth() const { return field->wrappedMeasurementBounds().width(); }
};

TEST(CQTextFieldSizing, AWrappingFieldMeasuresAtTheWidthItsConstraintsGive) {
  ui::testing::Scene scene;
  {
    ConstrainedField c;
    c.field->widthAnchor().constraintEqualTo(c.container->widthAnchor(), 0.5, 10)->activate();
    EXPECT_EQ(c.measuredWidth(), 160);
  }
  {
    ConstrainedField c;
    c.container->widthAnchor().constraintEqualTo(c.field->widthAnchor(), 2, 20)->activate();
    EXPECT_EQ(c.measuredWidth(), 140);
  }
  {
    ConstrainedField c;
    c.field->leadingAnchor().constraintEqualTo(c.container->leadingAnchor(), 12)->activate();
    c.field->trailingAnchor().constraintEqualTo(c.container->trailingAnchor(), -8)->activate();
    EXPECT_EQ(c.measuredWidth(), 280);
  }
  {
    ConstrainedField c;
    c.field->leadingAnchor().constraintEqualTo(c.container->leadingAnchor(), 12)->activate();
    EXPECT_EQ(c.measuredWidth(), 300) << "one edge alone gives no width: the superview's";
  }
}

TEST(CQTextFieldSizing, AWrappingFieldWithNothingToGoByMeasuresAt5000) {
  ui::testing::Scene scene;
  auto container = std::make_shared<ui::View>(QRectF(0, 0, 0, 0));
  auto field = std::make_shared<CQTextField>();
  container->addSubview(field);
  EXPECT_EQ(field->wrappedMeasurementBounds().width(), 5000);
  field->setPreferredMaxLayoutWidth(120);
  EXPECT_EQ(field->wrappedMeasurementBounds().width(), 120);
  field->setMaximumNumberOfLines(1);
  EXPECT_GT(field->wrappedMeasurementBounds().width(), 1e300) << "one line: unbounded";
}

TEST(CQTextFieldSizing, TheTwoRegimesOfTheIntrinsicSize) {
  ui::testing::Scene scene;
  CQTextField label(QRectF(0, 0, 100, 22));
  label.setEditable(false);
  label.cell()->setWraps(false);
  label.setStringValue(QStringLiteral("static"));
  EXPECT_EQ(label.intrinsicContentSize().width(), kNoMetric);

  CQTextField oneLine(QRectF(0, 0, 100, 22));
  oneLine.setMaximumNumberOfLines(1);
  oneLine.setStringValue(QStringLiteral("abc"));
  oneLine.preferredMinLayoutWidth = 80;
  EXPECT_EQ(oneLine.intrinsicContentSize().width(), 80);
  oneLine.preferredMinLayoutWidth = 1;
  const double cellWidth =
      oneLine.cell()->cellSizeForBounds(oneLine.wrappedMeasurementBounds()).width();
  EXPECT_EQ(oneLine.intrinsicContentSize().width(), std::ceil(cellWidth));

  CQTextField empty(QRectF(0, 0, 100, 22));
  empty.zeroHeightWhenEmptyOrHidden = true;
  empty.setMinimumIntrinsicHeightFloor(30);
  EXPECT_EQ(empty.intrinsicContentSize(), QSizeF(0, 30));
  empty.setHidden(true);
  EXPECT_EQ(empty.intrinsicContentSize(), QSizeF(0, 0));
}

TEST(CQTextFieldSizing, AnEmptySingleLineFieldTakesItsPlaceholdersWidth) {
  ui::testing::Scene scene;
  CQTextField field(QRectF(0, 0, 0, 22));
  field.cell()->setWraps(false);
  field.setPlaceholderString(QStringLiteral("Placeholder text"));
  const QSizeF platform = field.TextField::intrinsicContentSize();
  const QSizeF size = field.nonWrappingIntrinsicSize(QSizeF(4, platform.height()));
  EXPECT_EQ(size.width(),
            *CQTextField::measuredWidth(QStringLiteral("Placeholder text"), field.font()));
  field.setStringValue(QStringLiteral("text"));
  EXPECT_EQ(field.nonWrappingIntrinsicSize(QSizeF(50, 17)), QSizeF(50, 17))
      << "a usable platform size with text stays as it is";
  EXPECT_EQ(CQTextField::measuredWidth(QString(), field.font()), 2);
}

TEST(CQTextFieldSizing, AFrameChangeSynchronisesThePreferredWidthBeyondHalfAPoint) {
  ui::testing::Scene scene;
  CQTextField field(QRectF(0, 0, 100, 40));
  field.setFrameSize(QSizeF(200, 40));
  EXPECT_EQ(field.preferredMaxLayoutWidth(), 200);
  field.setFrameSize(QSizeF(200.3, 40));
  EXPECT_EQ(field.preferredMaxLayoutWidth(), 200);
  field.setFrameSize(QSizeF(200.5, 40));
  EXPECT_EQ(field.preferredMaxLayoutWidth(), 200.5);
}

TEST(CQTextFieldSizing, TheBorderFollowsFramesFromEitherSetter) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 320, 120), ui::Window::kTitled);
  auto field = std::make_shared<CQTextField>(QRectF(10, 10, 100, 22));
  window.contentView()->addSubview(field);
  field->setFrame(QRectF(10, 10, 150, 30));
  EXPECT_EQ(field->borderLayer()->frame(), QRectF(-1, -1, 152, 32));
  EXPECT_EQ(field->preferredMaxLayoutWidth(), 150);
  field->setFrameSize(QSizeF(120, 30));
  EXPECT_EQ(field->borderLayer()->frame(), QRectF(-1, -1, 122, 32));
}

} // namespace

namespace {

// A subclass that counts the invalidations the field hands to its row and calls back into
// the field, as a container that re-measures at once would.
struct CountingRow : zentact::CQFlowLayoutView {
  using CQFlowLayoutView::CQFlowLayoutView;
  int invalidations = 0;
  CQTextField* callsBack = nullptr;
  void invalidateFlowLayoutMetrics() override {
    ++invalidations;
    if (callsBack) callsBack->invalidateIntrinsicContentSize();
    CQFlowLayoutView::invalidateFlowLayoutMetrics();
  }
};

TEST(CQTextFieldSizing, InsideAFlowRowTheRowHearsEachInvalidationOnce) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 400, 200), ui::Window::kTitled);
  auto row = std::make_shared<CountingRow>(QRectF(0, 0, 400, 100));
  auto field = std::make_shared<CQTextField>(QRectF(0, 0, 120, 22));
  window.contentView()->addSubview(row);
  row->addArrangedSubview(field);
  row->callsBack = field.get();
  field->setFrameSize(QSizeF(180, 22));
  EXPECT_NE(field->preferredMaxLayoutWidth(), 180) << "no preferred width inside a row";
  row->invalidations = 0;
  field->invalidateIntrinsicContentSize();
  EXPECT_EQ(row->invalidations, 1) << "forwarded exactly once, though the row calls back";
  field->setStringValue(QStringLiteral("typed while the row settles"));
  EXPECT_GE(row->invalidations, 2);

  window.makeKeyAndOrderFront();
  field->beginEditing(false, false, true);
  ASSERT_NE(field->activeFieldEditor(), nullptr);
  row->invalidations = 0;
  const QSizeF before = field->frame().size();
  field->activeFieldEditor()->insertText(QStringLiteral("!"));
  EXPECT_GE(row->invalidations, 1);
  EXPECT_NE(field->frame().size(), before) << "the row placed the field during the keystroke";
}

} // namespace
