// Views in constraint layout: frames from the solver, wanted sizes with hugging and
// compression, fitting sizes, translated frames and autoresizing, the pass and its guard.
#include "LayoutLogCapture.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/layout/LayoutGuide.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include "LayoutTestViews.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

template <class T = View, class... Args>
std::shared_ptr<T> constrained(View& parent, Args&&... args) {
  auto view = std::make_shared<T>(std::forward<Args>(args)...);
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  parent.addSubview(view);
  return view;
}

TEST(LayoutView, FramesComeFromTheSolverInTheSuperviewsCoordinates) {
  for (bool flipped : {false, true}) {
    auto root = flipped ? std::make_shared<FlippedTestView>(QRectF(0, 0, 300, 100))
                        : std::make_shared<View>(QRectF(0, 0, 300, 100));
    auto field = constrained(*root);
    // field.width = superview.width × 0.5 + 10 in a superview 300 wide: 160.
    field->widthAnchor().constraintEqualTo(root->widthAnchor(), 0.5, 10)->activate();
    field->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 20)->activate();
    field->topAnchor().constraintEqualTo(root->topAnchor(), 10)->activate();
    field->heightAnchor().constraintEqualToConstant(30)->activate();
    root->layoutSubtreeIfNeeded();
    // 10 below the top: y 10 when flipped, else 100 − 10 − 30 from the bottom.
    EXPECT_EQ(field->frame(), QRectF(20, flipped ? 10 : 60, 160, 30)) << flipped;
    // A new superview size re-solves at the next pass.
    root->setFrameSize(QSizeF(500, 100));
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(field->frame().width(), 260);
  }
}

TEST(LayoutView, HuggingAndCompressionDecideWhoGivesWay) {
  auto root = std::make_shared<View>(QRectF(0, 0, 300, 50));
  auto a = constrained<SizedView>(*root, QSizeF(100, 20));
  auto b = constrained<SizedView>(*root, QSizeF(100, 20));
  a->leadingAnchor().constraintEqualTo(root->leadingAnchor())->activate();
  b->leadingAnchor().constraintEqualTo(a->trailingAnchor())->activate();
  auto trailing = b->trailingAnchor().constraintEqualTo(root->trailingAnchor())->activate();
  for (auto* v : {a.get(), b.get()})
    v->topAnchor().constraintEqualTo(root->topAnchor())->activate();
  // Room to spare: the one that hugs less stretches.
  b->setContentHuggingPriority(249, LayoutOrientation::horizontal);
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame().width(), 100);
  EXPECT_EQ(b->frame().width(), 200);
  EXPECT_EQ(a->frame().height(), 20);
  // Too little room: the one that resists less is squeezed.
  root->setFrameSize(QSizeF(150, 50));
  a->setContentCompressionResistancePriority(749, LayoutOrientation::horizontal);
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame().width(), 50);
  EXPECT_EQ(b->frame().width(), 100);
  // A changed wanted size takes effect at the next pass.
  b->setSize(QSizeF(40, 20));
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame().width(), 100);
  EXPECT_EQ(b->frame().width(), 50);
  trailing->setActive(false);
}

TEST(LayoutView, FittingSizeIsTheSmallestTheContentAllows) {
  auto root = std::make_shared<View>(QRectF(0, 0, 500, 500));
  auto box = constrained(*root);
  box->leadingAnchor().constraintEqualTo(root->leadingAnchor())->activate();
  box->topAnchor().constraintEqualTo(root->topAnchor())->activate();
  box->widthAnchor().constraintEqualTo(root->widthAnchor(), 0.8, 0)->withPriority(300)->activate();
  auto label = constrained<SizedView>(*box, QSizeF(80, 20));
  label->leadingAnchor().constraintEqualTo(box->leadingAnchor(), 10)->activate();
  label->trailingAnchor().constraintLessThanOrEqualTo(box->trailingAnchor(), -10)->activate();
  label->topAnchor().constraintEqualTo(box->topAnchor(), 10)->activate();
  label->bottomAnchor().constraintEqualTo(box->bottomAnchor(), -10)->activate();
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(box->frame().size(), QSizeF(400, 40));
  // Constraints to views outside the box (its width of 400) are left out.
  EXPECT_EQ(box->fittingSize(), QSizeF(100, 40));
  EXPECT_EQ(box->frame().size(), QSizeF(400, 40));
  EXPECT_EQ(std::make_shared<View>(QRectF(0, 0, 30, 30))->fittingSize(), QSizeF(0, 0));
}

TEST(LayoutView, TranslatedFramesAndAutoresizingMixWithConstraints) {
  auto root = std::make_shared<View>(QRectF(0, 0, 200, 100));
  auto sized = std::make_shared<View>(QRectF(10, 10, 180, 80));
  sized->setAutoresizingMask(View::kViewWidthSizable | View::kViewHeightSizable);
  root->addSubview(sized);
  auto follower = constrained(*root);
  follower->leadingAnchor().constraintEqualTo(sized->trailingAnchor(), 5)->activate();
  follower->topAnchor().constraintEqualTo(sized->topAnchor())->activate();
  follower->widthAnchor().constraintEqualToConstant(10)->activate();
  follower->heightAnchor().constraintEqualTo(sized->heightAnchor())->activate();
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(follower->frame(), QRectF(195, 10, 10, 80));
  root->setFrameSize(QSizeF(300, 150));
  EXPECT_EQ(sized->frame(), QRectF(10, 10, 280, 130));
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(follower->frame(), QRectF(295, 10, 10, 130));
}

TEST(LayoutView, PassesThatKeepChangingStopAtTheGuard) {
  LayoutLogCapture log;
  class Restless : public SizedView {
  public:
    Restless() : SizedView(QSizeF(10, 10)) {}
    void layout() override {
      ++layouts;
      setSize(QSizeF(frame().width() + 1, 10));
    }
    int layouts = 0;
  };
  auto root = std::make_shared<View>(QRectF(0, 0, 300, 100));
  auto restless = constrained<Restless>(*root);
  restless->leadingAnchor().constraintEqualTo(root->leadingAnchor())->activate();
  restless->topAnchor().constraintEqualTo(root->topAnchor())->activate();
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(restless->layouts, View::kMaxLayoutPasses);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_TRUE(log.messages[0].contains(QStringLiteral("did not settle")));
}

} // namespace

namespace {

TEST(LayoutView, WindowContentLayoutGuideSpansTheContentArea) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto content = std::make_shared<ui::View>();
  window.setContentView(content);
  auto box = constrained(*content);
  LayoutGuide* guide = window.contentLayoutGuide();
  EXPECT_EQ(window.contentLayoutGuide(), guide);
  box->topAnchor().constraintGreaterThanOrEqualTo(guide->topAnchor(), 10)->activate();
  box->leadingAnchor().constraintEqualTo(guide->leadingAnchor())->activate();
  box->trailingAnchor().constraintEqualTo(guide->trailingAnchor())->activate();
  box->heightAnchor().constraintEqualToConstant(20)->activate();
  window.frameView()->layoutSubtreeIfNeeded();
  EXPECT_EQ(box->frame(), QRectF(0, 200 - 10 - 20, 300, 20));
  window.setContentSize(QSizeF(400, 300));
  window.frameView()->layoutSubtreeIfNeeded();
  EXPECT_EQ(box->frame(), QRectF(0, 300 - 10 - 20, 400, 20));
}

} // namespace
