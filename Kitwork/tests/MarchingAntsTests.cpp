#include "Kitwork/NSView+MarchingAnts.h"

#include "Fundex/CALayer/Animation.h"
#include "Fundex/CALayer/SpecialLayers.h"
#include "ui/appearance/Appearance.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class OvalView : public ui::View, public MarchingAntsPathProvider {
public:
  using ui::View::View;
  std::optional<QPainterPath> marchingAntsPath() const override { return path; }
  std::optional<QPainterPath> path;
};

std::vector<ShapeLayer*> antsLayers(const ui::View& view) {
  std::vector<ShapeLayer*> found;
  for (const auto& sublayer : view.layer()->sublayers())
    if (sublayer->name() == QLatin1String(kMarchingAntsLayerKey))
      found.push_back(dynamic_cast<ShapeLayer*>(sublayer.get()));
  return found;
}

class MarchingAnts : public ::testing::Test {
protected:
  std::shared_ptr<OvalView> addView() {
    auto view = std::make_shared<OvalView>(QRectF(20, 20, 120, 80));
    view->setWantsLayer(true);
    window.contentView()->addSubview(view);
    return view;
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
};

TEST_F(MarchingAnts, AddsOneCrawlingOutlineOnly) {
  auto view = addView();
  addMarchingAntsAnimation(*view, ui::Color(QColor(Qt::red)), 6, 2);
  addMarchingAntsAnimation(*view, ui::Color(QColor(Qt::blue)), 6, 5);
  const auto layers = antsLayers(*view);
  ASSERT_EQ(layers.size(), 1u);
  ShapeLayer* ants = layers[0];
  EXPECT_EQ(ants->strokeColor(), QColor(Qt::red));
  EXPECT_EQ(ants->lineWidth(), 2);
  EXPECT_EQ(ants->lineDashPattern(), (std::vector<double>{6, 3}));
  auto* crawl = dynamic_cast<BasicAnimation*>(
      ants->animationForKey(QLatin1String(kMarchingAntsAnimationKey)));
  ASSERT_NE(crawl, nullptr);
  EXPECT_EQ(std::get<double>(*crawl->toValue), -9);
  EXPECT_TRUE(std::isinf(crawl->repeatCount));
  EXPECT_EQ(ants->animationForKey(QStringLiteral("fadeIn"))->duration, 0.1);
  window.orderFront();
  scene.advance(0.5);
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("marching-ants"));
  EXPECT_NE(ants->animationForKey(QLatin1String(kMarchingAntsAnimationKey)), nullptr);
}

TEST_F(MarchingAnts, UsesTheProvidersPathWhenItHasOne) {
  auto view = addView();
  QPainterPath oval;
  oval.addEllipse(QRectF(0, 0, 120, 80));
  view->path = oval;
  addMarchingAntsAnimation(*view, ui::Color(QColor(Qt::red)), 6, 2);
  EXPECT_EQ(antsLayers(*view)[0]->path(), oval);
}

TEST_F(MarchingAnts, PulseKeepsOrRemovesTheOutline) {
  window.orderFront();
  auto view = addView();
  addMarchingAntsAnimation(*view, ui::Color(QColor(Qt::red)), 6, 2);
  pulseAnts(*view, false);
  scene.advance(0.5);
  ASSERT_EQ(antsLayers(*view).size(), 1u);
  EXPECT_NE(antsLayers(*view)[0]->animationForKey(QStringLiteral("pulse")), nullptr);

  pulseAnts(*view, true);
  scene.advance(0.2);
  EXPECT_EQ(antsLayers(*view).size(), 1u);
  scene.advance(0.2);
  EXPECT_TRUE(antsLayers(*view).empty());
}

TEST_F(MarchingAnts, NothingWithoutALayerAndForeignLayersOfTheName) {
  ui::View plain(QRectF(0, 0, 50, 50));
  addMarchingAntsAnimation(plain, ui::Color(QColor(Qt::red)), 6, 2);
  EXPECT_EQ(plain.layer(), nullptr);
  pulseAnts(plain, true);
  removeMarchingAntsAnimation(plain);

  auto view = addView();
  auto foreign = std::make_shared<Layer>();
  foreign->setName(QLatin1String(kMarchingAntsLayerKey));
  view->layer()->addSublayer(foreign);
  addMarchingAntsAnimation(*view, ui::Color(QColor(Qt::red)), 6, 2);
  EXPECT_EQ(view->layer()->sublayers().size(), 1u);
  pulseAnts(*view, true);
  EXPECT_EQ(foreign->animationForKey(QStringLiteral("pulse")), nullptr);
  removeMarchingAntsAnimation(*view);
  EXPECT_TRUE(view->layer()->sublayers().empty());
}

} // namespace
