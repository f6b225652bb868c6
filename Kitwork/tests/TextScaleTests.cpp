#include "Kitwork/NSTextView+Scale.h"
#include "Kitwork/NSView+AnimatedProxy.h"
#include "Kitwork/NSView+Scaling.h"

#include "ui/animation/AnimationContext.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(TextScale, ZoomsWithinTheScrollViewsLimits) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 300), ui::Window::kTitled);
  auto scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 300, 300));
  scroll->setMaxMagnification(3);
  auto text = std::make_shared<ui::TextView>(QRectF(0, 0, 300, 600));
  text->setString(QStringLiteral("Line\n").repeated(40));
  scroll->setDocumentView(text);
  window.contentView()->addSubview(scroll);
  window.orderFront();

  setScale(*text, 2, QPointF(20, 40));
  EXPECT_DOUBLE_EQ(zoomScaleValue(*text), 2);
  setScaleKeepingVisibleArea(*text, 2); // in force already: nothing
  EXPECT_DOUBLE_EQ(zoomScaleValue(*text), 2);
  setScale(*text, 3, QPointF(20, 40));
  EXPECT_DOUBLE_EQ(zoomScaleValue(*text), 3);
  const QPointF origin = scroll->contentView()->bounds().topLeft();
  setScale(*text, 5, QPointF(20, 40)); // clamped back to 3: nothing moves
  EXPECT_DOUBLE_EQ(zoomScaleValue(*text), 3);
  EXPECT_EQ(scroll->contentView()->bounds().topLeft(), origin);
}

TEST(AnimatingContext, OnlyWithDurationAndImplicitAnimation) {
  ui::testing::Scene scene;
  EXPECT_FALSE(isInsideAnimatingContext());
  bool inside = false, withoutImplicit = true, zeroDuration = true;
  ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
    withoutImplicit = isInsideAnimatingContext();
    context.setAllowsImplicitAnimation(true);
    inside = isInsideAnimatingContext();
    context.setDuration(0);
    zeroDuration = isInsideAnimatingContext();
  });
  EXPECT_TRUE(inside);
  EXPECT_FALSE(withoutImplicit);
  EXPECT_FALSE(zeroDuration);
}

TEST(AnimatingContext, TheProxyAnimatesOnlyWhenAsked) {
  ui::testing::Scene scene;
  ui::View view(QRectF(0, 0, 10, 10));
  auto direct = animatedProxyIfNeeded(view);
  EXPECT_FALSE(direct.isAnimator());
  direct.setAlphaValue(0.5);
  EXPECT_DOUBLE_EQ(view.alphaValue(), 0.5); // at once

  animatedProxy(view, true).setFrameOrigin(QPointF(100, 0));
  EXPECT_EQ(view.frame().topLeft(), QPointF(0, 0)); // under way
  scene.advance(1);
  EXPECT_EQ(view.frame().topLeft(), QPointF(100, 0));

  bool animator = false;
  ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
    context.setAllowsImplicitAnimation(true);
    animator = animatedProxyIfNeeded(view).isAnimator();
  });
  EXPECT_TRUE(animator);

  auto width =
      ui::LayoutConstraint::make(&view, ui::LayoutAttribute::width, ui::LayoutRelation::equal,
                                 nullptr, ui::LayoutAttribute::notAnAttribute, 1, 10);
  animatedProxy(*width, false).setConstant(20);
  EXPECT_EQ(width->constant(), 20);
  animatedProxy(*width, true).setConstant(40);
  EXPECT_EQ(width->constant(), 20); // under way
  scene.advance(1);
  EXPECT_EQ(width->constant(), 40);
}

} // namespace
