#include "Kitwork/NSView+Confetti.h"

#include "Fundex/CALayer/EmitterLayer.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

std::vector<EmitterLayer*> emittersOf(const ui::View& view) {
  std::vector<EmitterLayer*> found;
  for (const auto& sublayer : view.layer()->sublayers())
    if (auto* emitter = dynamic_cast<EmitterLayer*>(sublayer.get())) found.push_back(emitter);
  return found;
}

class Confetti : public ::testing::Test {
protected:
  Confetti() {
    view->setWantsLayer(true);
    window.contentView()->addSubview(view);
    window.orderFront();
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 300), ui::Window::kTitled};
  std::shared_ptr<ui::View> view = std::make_shared<ui::View>(QRectF(0, 0, 400, 300));
};

TEST(ConfettiType, RawValues) {
  EXPECT_EQ(confettiTypeFromRawValue(3), ConfettiType::triangle);
  EXPECT_FALSE(confettiTypeFromRawValue(5));
  EXPECT_FALSE(confettiTypeFromRawValue(-1));
  for (int raw = 0; raw <= 4; ++raw)
    EXPECT_FALSE(confettiImage(*confettiTypeFromRawValue(raw)).isNull()) << raw;
}

TEST_F(Confetti, AddBuildsFiveCellsNotYetEmitting) {
  addConfetti(*view, ConfettiType::star, 20);
  const auto found = emittersOf(*view);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->birthRate(), 0);
  const auto& cells = found[0]->emitterCells();
  ASSERT_EQ(cells.size(), 5u);
  for (const EmitterCell& cell : cells) EXPECT_EQ(cell.birthRate, 10);
  EXPECT_NEAR(cells[0].color.redF(), 0.95, 0.01);
  EXPECT_NEAR(cells[4].color.blueF(), 0.55, 0.01);
  EXPECT_FALSE(cells[0].contents.isNull());
  EXPECT_EQ(found[0]->emitterPosition(), QPointF(200, -300));

  ui::View plain(QRectF(0, 0, 10, 10));
  addConfetti(plain, ConfettiType::star, 20);
  startConfetti(plain);
  stopConfetti(plain, true);
  repositionConfetti(plain);
  removeConfetti(plain);
  EXPECT_EQ(plain.layer(), nullptr);
}

TEST_F(Confetti, BurstFadesAndRepeatsOnceForAllEmitters) {
  addConfetti(*view, ConfettiType::confetti, 20);
  addConfetti(*view, ConfettiType::diamond, 20);
  startConfetti(*view, true);
  const auto found = emittersOf(*view);
  scene.advance(1);
  EXPECT_GT(found[0]->particles().size(), 0u);
  EXPECT_GT(found[1]->particles().size(), 0u);
  EXPECT_LT(found[0]->presentedBirthRate(), 1);
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("confetti"));
  scene.advance(4.5);
  EXPECT_EQ(found[0]->presentedBirthRate(), 0);
  // Twelve seconds after the fade the next burst starts (once, not once per emitter).
  scene.advance(11);
  EXPECT_EQ(found[0]->presentedBirthRate(), 0);
  scene.advance(1.5);
  EXPECT_GT(found[0]->presentedBirthRate(), 0.5);
  EXPECT_NE(found[1]->animationForKey(QStringLiteral("extinguish")), nullptr);
}

TEST_F(Confetti, OneBurstWithoutRepeatAndStopsCancelRestarts) {
  addConfetti(*view, ConfettiType::confetti, 20);
  EmitterLayer* emitter = emittersOf(*view)[0];
  startConfetti(*view, false);
  scene.advance(20); // past the fade and the 12 seconds a restart would wait
  EXPECT_EQ(emitter->presentedBirthRate(), 0);

  // A stop once the restart is pending cancels it.
  startConfetti(*view, true);
  scene.advance(6);
  stopConfetti(*view, false);
  scene.advance(20);
  EXPECT_EQ(emitter->presentedBirthRate(), 0);
  EXPECT_EQ(emitter->animationForKey(QStringLiteral("extinguish")), nullptr);

  // A stop during the fade also cancels the restart the fade's end would schedule.
  startConfetti(*view, true);
  scene.advance(2);
  stopConfetti(*view, false);
  scene.advance(30);
  EXPECT_EQ(emitter->animationForKey(QStringLiteral("extinguish")), nullptr);

  auto foreign = std::make_shared<EmitterLayer>();
  view->layer()->addSublayer(foreign);
  removeConfetti(*view);
  EXPECT_TRUE(emittersOf(*view).empty());
}

} // namespace
