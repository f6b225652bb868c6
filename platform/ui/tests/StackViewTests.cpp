// Stack views: the six distributions, alignment, spacing and insets, detaching hidden
// views, and a collapsing view built from a stack (zero height while its content keeps
// its own constraints).
#include "LayoutLogCapture.h"
#include "ui/containers/StackView.h"

#include "LayoutTestViews.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;
using Distribution = StackView::Distribution;

struct Scene {
  std::shared_ptr<View> root = std::make_shared<FlippedTestView>(QRectF(0, 0, 300, 200));
  std::shared_ptr<StackView> stack = std::make_shared<StackView>();
  std::vector<std::shared_ptr<SizedView>> labels;

  explicit Scene(std::vector<double> widths) {
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(stack);
    stack->leadingAnchor().constraintEqualTo(root->leadingAnchor())->activate();
    stack->trailingAnchor().constraintEqualTo(root->trailingAnchor())->activate();
    stack->topAnchor().constraintEqualTo(root->topAnchor())->activate();
    for (double width : widths) {
      labels.push_back(std::make_shared<SizedView>(QSizeF(width, 20)));
      stack->addArrangedSubview(labels.back());
    }
  }
  std::vector<QRectF> frames() {
    root->layoutSubtreeIfNeeded();
    std::vector<QRectF> result;
    for (const auto& label : labels) result.push_back(label->frame());
    return result;
  }
};

TEST(StackView, SixDistributionsAlongTheAxis) {
  const double third = 280.0 / 3;
  struct Row {
    Distribution distribution;
    std::vector<std::pair<double, double>> xAndWidth;
  } rows[] = {
      // The view that hugs least takes the room left.
      {Distribution::fill, {{0, 40}, {50, 60}, {120, 180}}},
      {Distribution::fillEqually, {{0, third}, {third + 10, third}, {2 * third + 20, third}}},
      {Distribution::fillProportionally,
       {{0, 280 * 40 / 180.0},
        {280 * 40 / 180.0 + 10, 280 * 60 / 180.0},
        {280 * 100 / 180.0 + 20, 280 * 80 / 180.0}}},
      {Distribution::equalSpacing, {{0, 40}, {100, 60}, {220, 80}}},
      {Distribution::equalCentering, {{0, 40}, {110, 60}, {220, 80}}},
      // Packed at the leading edge.
      {Distribution::gravityAreas, {{0, 40}, {50, 60}, {120, 80}}},
  };
  for (const Row& row : rows) {
    Scene scene({40, 60, 80});
    scene.stack->setSpacing(10);
    scene.stack->setDistribution(row.distribution);
    scene.stack->setHuggingPriority(150, LayoutOrientation::horizontal);
    scene.labels[2]->setContentHuggingPriority(200, LayoutOrientation::horizontal);
    const auto frames = scene.frames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_NEAR(frames[i].x(), row.xAndWidth[i].first, 1e-6) << int(row.distribution) << " " << i;
      EXPECT_NEAR(frames[i].width(), row.xAndWidth[i].second, 1e-6)
          << int(row.distribution) << " " << i;
      // Across the axis: the stack hugs its content and centres it.
      EXPECT_EQ(frames[i].y(), 0);
      EXPECT_EQ(frames[i].height(), 20);
    }
    EXPECT_EQ(scene.stack->frame().height(), 20);
  }
}

TEST(StackView, AlignmentInsetsAndCustomSpacingInAColumn) {
  Scene scene({40, 100, 60});
  scene.stack->setOrientation(LayoutOrientation::vertical);
  EXPECT_EQ(scene.stack->alignment(), LayoutAttribute::centerX);
  scene.stack->setEdgeInsets({5, 10, 15, 20});
  scene.stack->setCustomSpacing(2, scene.labels[0].get());
  scene.stack->setDistribution(Distribution::fill);
  struct Row {
    LayoutAttribute alignment;
    std::vector<double> x, width;
  } rows[] = {
      {LayoutAttribute::leading, {10, 10, 10}, {40, 100, 60}},
      {LayoutAttribute::trailing, {240, 180, 220}, {40, 100, 60}},
      {LayoutAttribute::centerX, {125, 95, 115}, {40, 100, 60}},
      {LayoutAttribute::width, {10, 10, 10}, {270, 270, 270}},
  };
  for (const Row& row : rows) {
    scene.stack->setAlignment(row.alignment);
    const auto frames = scene.frames();
    const double ys[] = {5, 27, 55};
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].x(), row.x[i]) << int(row.alignment) << " " << i;
      EXPECT_EQ(frames[i].width(), row.width[i]) << int(row.alignment) << " " << i;
      EXPECT_EQ(frames[i].y(), ys[i]) << i;
    }
    EXPECT_EQ(scene.stack->frame().height(), 5 + 20 + 2 + 20 + 8 + 20 + 15);
  }
}

TEST(StackView, HiddenViewsLeaveTheTreeAndComeBack) {
  Scene scene({40, 60, 80});
  scene.stack->setSpacing(10);
  scene.stack->setDistribution(Distribution::fill);
  scene.labels[2]->setContentHuggingPriority(200, LayoutOrientation::horizontal);
  auto tie = scene.labels[1]->widthAnchor().constraintEqualTo(scene.root->widthAnchor(), 0.2, 0);
  tie->setPriority(260);
  tie->activate();
  scene.labels[1]->setHidden(true);
  EXPECT_EQ(scene.labels[1]->superview(), nullptr);
  EXPECT_EQ(scene.stack->arrangedSubviews().size(), 3u);
  EXPECT_FALSE(tie->isActive()); // it tied the detached view to the tree
  EXPECT_EQ(scene.frames()[2].x(), 50);
  scene.labels[1]->setHidden(false);
  EXPECT_EQ(scene.labels[1]->superview(), scene.stack.get());
  EXPECT_EQ(scene.frames()[2].x(), 120);
  // Without detaching, a hidden view keeps its place.
  scene.stack->setDetachesHiddenViews(false);
  scene.labels[0]->setHidden(true);
  EXPECT_EQ(scene.frames()[1].x(), 50);
  // Leaving the stack as a subview ends the arrangement too.
  scene.labels[2]->removeFromSuperview();
  EXPECT_EQ(scene.stack->arrangedSubviews().size(), 2u);
}

TEST(StackView, BuilderSettingsReadBackExactly) {
  // A vertical stack as the view builder makes it, and flexible compression.
  StackView stack;
  EXPECT_EQ(stack.orientation(), LayoutOrientation::horizontal);
  EXPECT_EQ(stack.distribution(), Distribution::gravityAreas);
  stack.setOrientation(LayoutOrientation::vertical);
  stack.setDistribution(Distribution::fill);
  stack.setContentHuggingPriority(750, LayoutOrientation::vertical);
  stack.setContentHuggingPriority(750, LayoutOrientation::horizontal);
  EXPECT_EQ(stack.distribution(), Distribution::fill);
  EXPECT_EQ(stack.contentHuggingPriority(LayoutOrientation::vertical), 750);
  EXPECT_EQ(stack.contentHuggingPriority(LayoutOrientation::horizontal), 750);
  View view;
  view.setContentCompressionResistancePriority(499, LayoutOrientation::horizontal);
  view.setContentCompressionResistancePriority(499, LayoutOrientation::vertical);
  EXPECT_EQ(view.contentCompressionResistancePriority(LayoutOrientation::horizontal), 499);
  EXPECT_EQ(view.contentCompressionResistancePriority(LayoutOrientation::vertical), 499);
}

// A view that collapses to zero height: its content is the only arranged view of a stack
// that detaches hidden views; collapsing activates a required zero height and hides the
// content, so that the content's ties to the view no longer hold it open.
class Collapsing : public FlippedTestView {
public:
  std::shared_ptr<StackView> stack = std::make_shared<StackView>();
  std::shared_ptr<View> content = std::make_shared<View>();
  std::shared_ptr<LayoutConstraint> zeroHeight;

  Collapsing() {
    stack->setOrientation(LayoutOrientation::vertical);
    stack->setHuggingPriority(240, LayoutOrientation::horizontal);
    stack->setContentHuggingPriority(240, LayoutOrientation::horizontal);
    stack->setHuggingPriority(1000, LayoutOrientation::vertical);
    stack->setContentHuggingPriority(1000, LayoutOrientation::vertical);
    stack->setDetachesHiddenViews(true);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(stack);
    for (auto [a, b] : {std::pair{stack->topAnchor(), topAnchor()},
                        std::pair{stack->bottomAnchor(), bottomAnchor()}})
      a.constraintEqualTo(b)->activate();
    for (auto [a, b] : {std::pair{stack->leadingAnchor(), leadingAnchor()},
                        std::pair{stack->trailingAnchor(), trailingAnchor()}})
      a.constraintEqualTo(b)->activate();
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->addArrangedSubview(content);
    content->topAnchor().constraintEqualTo(topAnchor())->activate();
    content->leadingAnchor().constraintEqualTo(leadingAnchor())->activate();
    content->trailingAnchor().constraintEqualTo(trailingAnchor())->activate();
    content->bottomAnchor().constraintEqualTo(bottomAnchor())->activate();
    content->setContentHuggingPriority(1000, LayoutOrientation::vertical);
    zeroHeight = heightAnchor().constraintEqualToConstant(0)->withPriority(1000);
  }
  bool isCollapsed() const { return zeroHeight->isActive(); }
  void setCollapsed(bool collapsed) {
    content->setHidden(false);
    zeroHeight->setActive(collapsed);
    setAlphaValue(collapsed ? 0 : 1);
    content->setHidden(collapsed);
  }
};

TEST(StackView, CollapsingViewFitsToZeroWhileItsContentKeepsItsConstraints) {
  LayoutLogCapture log;
  auto collapsing = std::make_shared<Collapsing>();
  auto line = std::make_shared<View>();
  line->setTranslatesAutoresizingMaskIntoConstraints(false);
  collapsing->content->addSubview(line);
  auto own = {line->topAnchor().constraintEqualTo(collapsing->content->topAnchor(), 4),
              line->bottomAnchor().constraintEqualTo(collapsing->content->bottomAnchor(), -4),
              line->heightAnchor().constraintEqualToConstant(42)};
  for (const auto& c : own) c->activate();
  EXPECT_EQ(collapsing->fittingSize().height(), 50);
  collapsing->setCollapsed(true); // hide(animated: false)
  EXPECT_TRUE(collapsing->isCollapsed());
  EXPECT_EQ(collapsing->fittingSize().height(), 0);
  for (const auto& c : own) EXPECT_TRUE(c->isActive());
  EXPECT_EQ(collapsing->content->superview(), nullptr);
  collapsing->setCollapsed(false);
  EXPECT_FALSE(collapsing->isCollapsed());
  EXPECT_EQ(collapsing->fittingSize().height(), 50);
  EXPECT_TRUE(log.messages.empty()) << log.messages.front().toStdString();
}

} // namespace

namespace {

class BaselineView : public SizedView {
public:
  BaselineView(QSizeF size, double baseline) : SizedView(size), baseline_(baseline) {}
  double firstBaselineOffsetFromTop() const override { return baseline_; }

private:
  double baseline_;
};

TEST(StackView, BaselinesLineUpAndRightToLeftLeadsFromTheRight) {
  auto root = std::make_shared<FlippedTestView>(QRectF(0, 0, 300, 200));
  auto stack = std::make_shared<StackView>();
  stack->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(stack);
  stack->trailingAnchor().constraintEqualTo(root->trailingAnchor())->activate();
  stack->topAnchor().constraintEqualTo(root->topAnchor())->activate();
  auto small = std::make_shared<BaselineView>(QSizeF(40, 20), 12);
  auto large = std::make_shared<BaselineView>(QSizeF(60, 40), 30);
  stack->addArrangedSubview(small);
  stack->addArrangedSubview(large);
  stack->setAlignment(LayoutAttribute::firstBaseline);
  stack->setUserInterfaceLayoutDirection(View::UserInterfaceLayoutDirection::rightToLeft);
  root->setUserInterfaceLayoutDirection(View::UserInterfaceLayoutDirection::rightToLeft);
  root->layoutSubtreeIfNeeded();
  // Baselines at one height: the small view sits 18 lower than the large one.
  EXPECT_EQ(small->frame().y() + 12, large->frame().y() + 30);
  EXPECT_EQ(stack->frame().height(), 40);
  // The first arranged view leads from the right edge.
  EXPECT_EQ(small->frame().x(), 68);
  EXPECT_EQ(large->frame().x(), 0);
  // Right to left, the trailing edge is the left one.
  EXPECT_EQ(stack->frame(), QRectF(0, 0, 108, 40));
}

} // namespace
