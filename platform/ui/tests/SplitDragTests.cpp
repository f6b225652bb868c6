// A three-pane split view built from constraints alone, as the kit's split view builds
// it: the centre pane's edges follow two offset constants at 491, the side panes are held
// at their minimum at 501 (250 while the offset is below it), and required constraints
// bound everything by the maximum sizes. A drag edits one constant per step.
#include "LayoutLogCapture.h"
#include "ui/layout/LayoutEngine.h"
#include "ui/view/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace ui;

struct SplitScene {
  std::shared_ptr<View> split = std::make_shared<View>(QRectF(0, 0, 300, 600));
  std::shared_ptr<View> first = std::make_shared<View>();
  std::shared_ptr<View> center = std::make_shared<View>();
  std::shared_ptr<View> second = std::make_shared<View>();
  std::map<QString, LayoutConstraintPtr> centerConstraints;
  double firstMinSize = 80, firstMaxSize = 250, centerMinSize = 80;

  SplitScene() {
    for (const auto& v : {center, first, second}) {
      v->setTranslatesAutoresizingMaskIntoConstraints(false);
      split->addSubview(v);
    }
    auto keep = [](LayoutConstraintPtr c, LayoutPriority p) {
      return c->withPriority(p)->activate();
    };
    // Vertical arrangement, first pane on top.
    keep(first->topAnchor().constraintEqualTo(split->topAnchor()), 1000);
    keep(first->leadingAnchor().constraintEqualTo(split->leadingAnchor()), 1000);
    keep(first->trailingAnchor().constraintEqualTo(split->trailingAnchor()), 1000);
    keep(first->bottomAnchor().constraintEqualTo(center->topAnchor()), 251);
    keep(first->heightAnchor().constraintGreaterThanOrEqualToConstant(firstMinSize), 1000);
    keep(first->heightAnchor().constraintLessThanOrEqualToConstant(firstMaxSize), 1000);
    auto& c = centerConstraints;
    c[QStringLiteral("leading")] =
        keep(center->leadingAnchor().constraintEqualTo(split->leadingAnchor()), 1000);
    c[QStringLiteral("trailing")] =
        keep(center->trailingAnchor().constraintEqualTo(split->trailingAnchor()), 1000);
    c[QStringLiteral("pos>=firstView.minSize")] = keep(
        center->topAnchor().constraintGreaterThanOrEqualTo(split->topAnchor(), firstMinSize), 501);
    c[QStringLiteral("top<=firstView.maxSize")] = keep(
        center->topAnchor().constraintLessThanOrEqualTo(split->topAnchor(), firstMaxSize), 1000);
    c[QStringLiteral("top")] =
        keep(center->topAnchor().constraintEqualTo(split->topAnchor(), 100), 491);
    c[QStringLiteral("bottom")] =
        keep(center->bottomAnchor().constraintEqualTo(split->bottomAnchor(), 0), 491);
    c[QStringLiteral("bottom<=0")] =
        keep(center->bottomAnchor().constraintLessThanOrEqualTo(split->bottomAnchor()), 1000);
    c[QStringLiteral("pos<=secondView.minSize")] =
        keep(center->bottomAnchor().constraintLessThanOrEqualTo(split->bottomAnchor(), 0), 501);
    c[QStringLiteral("minSize")] =
        keep(center->heightAnchor().constraintGreaterThanOrEqualToConstant(centerMinSize), 1000);
    keep(second->leadingAnchor().constraintEqualTo(split->leadingAnchor()), 1000);
    keep(second->trailingAnchor().constraintEqualTo(split->trailingAnchor()), 1000);
    keep(second->bottomAnchor().constraintEqualTo(split->bottomAnchor()), 1000);
    keep(second->topAnchor().constraintEqualTo(center->bottomAnchor()), 250);
    keep(second->heightAnchor().constraintGreaterThanOrEqualToConstant(0), 1000);
  }

  // Setting the leading offset: the minimum's priority by the offset, then the constant
  // rounded to one decimal place.
  void setLeadingOffset(double x) {
    centerConstraints[QStringLiteral("pos>=firstView.minSize")]->setPriority(
        firstMinSize > x ? 250 : 501);
    centerConstraints[QStringLiteral("top")]->setConstant(std::round(x * 10) / 10);
  }
  // Split view height − centre frame maxY (y grows upwards in the split view).
  double leadingFrameValue() const { return split->frame().height() - center->frame().bottom(); }
};

TEST(SplitDrag, MinimumPriorityFollowsTheOffsetAndTheMaximumStopsTheDrag) {
  LayoutLogCapture log;
  SplitScene scene;
  scene.split->layoutSubtreeIfNeeded();
  EXPECT_EQ(scene.leadingFrameValue(), 100);
  const auto& minimum = scene.centerConstraints[QStringLiteral("pos>=firstView.minSize")];
  struct Row {
    double offset;
    LayoutPriority minimumPriority;
    double frameValue;
  } rows[] = {
      {60, 250, 60},    // below the minimum: the minimum gives way to the drag
      {79.96, 250, 80}, // rounded to one place
      {80, 501, 80},    // at the minimum: it holds again
      {120.04, 501, 120},
  };
  for (const Row& row : rows) {
    scene.setLeadingOffset(row.offset);
    scene.split->layoutSubtreeIfNeeded();
    EXPECT_EQ(minimum->priority(), row.minimumPriority) << row.offset;
    EXPECT_DOUBLE_EQ(scene.leadingFrameValue(), row.frameValue) << row.offset;
  }

  // A drag from 120 downwards: each step edits one constant of the same engine, and the
  // pane stops at its maximum however far the pointer goes.
  LayoutEngine* engine = scene.split->currentLayoutEngine();
  ASSERT_NE(engine, nullptr);
  const double base = scene.leadingFrameValue();
  for (double distance = 10; distance <= 300; distance += 10) {
    scene.setLeadingOffset(base + distance);
    scene.split->layoutSubtreeIfNeeded();
    EXPECT_EQ(scene.split->currentLayoutEngine(), engine);
    // What the constraints allowed becomes the offset, as the drag reads it back.
    scene.setLeadingOffset(scene.leadingFrameValue());
    EXPECT_DOUBLE_EQ(scene.leadingFrameValue(), std::min(base + distance, scene.firstMaxSize));
  }
  EXPECT_EQ(scene.first->frame().height(), scene.firstMaxSize);
  EXPECT_TRUE(engine->unsatisfiedConstraints().empty());
  EXPECT_TRUE(log.messages.empty());
}

} // namespace
