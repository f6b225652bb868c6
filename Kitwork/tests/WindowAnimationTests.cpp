#include "Kitwork/NSWindow+Animation.h"

#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

constexpr unsigned kStyle = ui::Window::kTitled | ui::Window::kClosable;

TEST(WindowFade, FadeInPresentsAtZeroAndReachesOne) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), kStyle);
  fadeIn(window);
  EXPECT_TRUE(window.isKeyWindow());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.alphaValue(), 0);
  scene.advance(0.1);
  EXPECT_GT(window.alphaValue(), 0);
  EXPECT_LT(window.alphaValue(), 1);
  scene.advance(0.2);
  EXPECT_EQ(window.alphaValue(), 1);
}

TEST(WindowFade, FadeOutClosesThenRestoresTheAlphaWhenAsked) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), kStyle);
  window.makeKeyAndOrderFront();
  window.setAlphaValue(0.8);
  fadeOut(window);
  scene.advance(0.1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_LT(window.alphaValue(), 0.8);
  scene.advance(0.3);
  EXPECT_FALSE(window.isVisible());
  EXPECT_DOUBLE_EQ(window.alphaValue(), 0.8);

  window.makeKeyAndOrderFront();
  int completions = 0;
  fadeOut(window, 0.25, std::nullopt, 0.2, false, CloseFunction::orderOut, [&] { ++completions; });
  scene.advance(0.5);
  EXPECT_FALSE(window.isVisible());
  EXPECT_DOUBLE_EQ(window.alphaValue(), 0.2);
  EXPECT_EQ(completions, 1);
}

TEST(WindowFade, NoCompletionForAWindowReleasedDuringTheFade) {
  ui::testing::Scene scene;
  int completions = 0;
  {
    ui::Window window(QRectF(100, 100, 300, 200), kStyle);
    fadeIn(window, 0.25, std::nullopt, 0, 1, PresentationFunction::orderFront,
           [&] { ++completions; });
    scene.advance(0.1);
  }
  {
    ui::Window window(QRectF(100, 100, 300, 200), kStyle);
    window.orderFront();
    fadeOut(window, 0.5, std::nullopt, 0, true, CloseFunction::close, [&] { ++completions; });
    scene.advance(0.1);
  }
  scene.advance(1);
  EXPECT_EQ(completions, 0);
}

TEST(WindowShake, MovesBothWaysAndEndsWhereItStarted) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(300, 300, 300, 200), kStyle);
  window.orderFront();
  const double x = window.frame().x();
  shake(window, 3, 0.5, 0.04);
  double least = x, most = x;
  for (int i = 0; i < 60; ++i) {
    scene.advance(0.01);
    least = std::min(least, window.frame().x());
    most = std::max(most, window.frame().x());
  }
  EXPECT_NEAR(least, x - 14, 1.5);
  EXPECT_NEAR(most, x + 14, 1.5);
  EXPECT_GE(least, x - 14);
  EXPECT_LE(most, x + 14);
  EXPECT_EQ(window.frame().x(), x);

  for (int shakes : {0, -2}) {
    shake(window, shakes, 0.5, 0.04);
    for (int i = 0; i < 6; ++i) {
      scene.advance(0.1);
      EXPECT_EQ(window.frame().x(), x);
    }
  }
}

TEST(WindowAnimationBehavior, OffUntilTheMainQueueRestoresIt) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), kStyle);
  window.setAnimationBehavior(1);
  int inside = -1;
  withAnimationDisabled(window, [&] { inside = window.animationBehavior(); });
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(window.animationBehavior(), 0);
  scene.drain();
  EXPECT_EQ(window.animationBehavior(), 1);
}

} // namespace
