#include "ui/animation/AnimationContext.h"
#include "ui/layer/LayerPainter.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "Fundex/CALayer/Animation.h"
#include "Fundex/CALayer/EmitterLayer.h"
#include "Fundex/CALayer/Layer.h"
#include "Fundex/CALayer/SpecialLayers.h"
#include "Fundex/CATransaction/Transaction.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <limits>

#include <gtest/gtest.h>

namespace {

using ui::View;
using zentact::Layer;

// What a kit's styling property does with a colour: layer backing on, the colour
// set, and a border of width 0 brought to width 1.
void setBorderColor(View& view, std::optional<QColor> color) {
  view.setWantsLayer(true);
  Layer* layer = view.layer();
  layer->setBorderColor(color);
  if (color && layer->borderWidth() == 0) layer->setBorderWidth(1.0);
  if (!color && layer->borderWidth() > 0) layer->setBorderWidth(0);
}

class NonClippingLayer : public Layer {
public:
  bool masksToBounds() const override { return false; }
  void setMasksToBounds(bool) override {}
};

class NonClippingView : public View {
public:
  using View::View;
  std::shared_ptr<Layer> makeBackingLayer() override {
    return std::make_shared<NonClippingLayer>();
  }
};

TEST(LayerStyling, BorderShadowOpacityAndANonClippingLayer) {
  ui::testing::Scene scene;
  View fresh(QRectF(0, 0, 40, 40));
  EXPECT_EQ(fresh.layer(), nullptr);
  setBorderColor(fresh, QColor(Qt::red));
  EXPECT_TRUE(fresh.wantsLayer());
  ASSERT_NE(fresh.layer(), nullptr);
  EXPECT_EQ(fresh.layer()->borderColor(), QColor(Qt::red));
  EXPECT_EQ(fresh.layer()->borderWidth(), 1.0);

  fresh.layer()->setShadowOpacity(0.3f);
  EXPECT_EQ(fresh.layer()->shadowOpacity(), 0.3f);
  EXPECT_NE(double(fresh.layer()->shadowOpacity()), 0.3); // a 32-bit float, not a double
  EXPECT_EQ(fresh.layer()->valueForKey(QStringLiteral("shadowOpacity")),
            zentact::LayerValue(double(0.3f)));

  ui::Window window(QRectF(0, 0, 100, 100), ui::Window::kTitled);
  window.setBackgroundColor(QColor(Qt::white));
  auto view = std::make_shared<NonClippingView>(QRectF(20, 20, 40, 40));
  window.contentView()->addSubview(view);
  view->setWantsLayer(true);
  ASSERT_NE(dynamic_cast<NonClippingLayer*>(view->layer()), nullptr);
  view->layer()->setMasksToBounds(true);
  EXPECT_FALSE(view->layer()->masksToBounds());
  view->layer()->setBackgroundColor(QColor(Qt::gray));
  auto sub = std::make_shared<Layer>();
  sub->setFrame(QRectF(30, 30, 30, 30)); // 10 points past the view's top-right corner
  sub->setBackgroundColor(QColor(Qt::blue));
  view->layer()->addSublayer(sub);
  const QImage image = ui::testing::Scene::render(window);
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("layer-nonclipping"));
  // Window y up: the view spans 20 … 60, the sublayer 50 … 80 (image rows 20 … 50).
  EXPECT_EQ(image.pixelColor(75, 25), QColor(Qt::blue)); // outside the view
  EXPECT_EQ(image.pixelColor(55, 45), QColor(Qt::blue)); // inside it
  EXPECT_EQ(image.pixelColor(30, 70), QColor(Qt::gray));

  // A change of the sublayer repaints its part outside the view too (y down: rows 20 … 50).
  ui::testing::Scene::render(window);
  sub->setBackgroundColor(QColor(Qt::green));
  EXPECT_TRUE(window.host()->dirtyRect().contains(QRectF(50, 20, 30, 30)));

  // The same on a clipping layer stops at the bounds.
  auto clipping = std::make_shared<View>(QRectF(20, 20, 40, 40));
  view->removeFromSuperview();
  window.contentView()->addSubview(clipping);
  clipping->setWantsLayer(true);
  clipping->layer()->setMasksToBounds(true);
  clipping->layer()->addSublayer(sub);
  const QImage clipped = ui::testing::Scene::render(window);
  EXPECT_EQ(clipped.pixelColor(75, 25), QColor(Qt::white));
  EXPECT_EQ(clipped.pixelColor(55, 45), QColor(Qt::blue));
}

TEST(LayerPainting, RoundedBorderedShadowedAndMasked) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 160, 100), ui::Window::kTitled);
  window.setBackgroundColor(QColor(Qt::white));
  auto card = std::make_shared<View>(QRectF(20, 20, 60, 60));
  window.contentView()->addSubview(card);
  card->setWantsLayer(true);
  Layer* layer = card->layer();
  layer->setBackgroundColor(QColor(255, 200, 0));
  layer->setCornerRadius(12);
  layer->setBorderColor(QColor(Qt::black));
  layer->setBorderWidth(2);
  layer->setShadowOpacity(0.5f);
  layer->setShadowRadius(4);

  auto masked = std::make_shared<View>(QRectF(100, 20, 40, 60));
  window.contentView()->addSubview(masked);
  masked->setWantsLayer(true);
  masked->layer()->setBackgroundColor(QColor(Qt::darkGreen));
  auto mask = std::make_shared<zentact::ShapeLayer>();
  QPainterPath lowerHalf;
  lowerHalf.addRect(0, 0, 40, 30);
  mask->setPath(lowerHalf);
  masked->layer()->setMask(mask);

  const QImage image = ui::testing::Scene::render(window);
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("layer-rounded-masked"));
  EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 200, 0));    // inside
  EXPECT_NE(image.pixelColor(21, 21), QColor(255, 200, 0));    // corner: rounded off
  EXPECT_EQ(image.pixelColor(50, 21), QColor(Qt::black));      // border inside the top edge
  EXPECT_LT(image.pixelColor(50, 84).lightness(), 255);        // shadow below (offset −3, y up)
  EXPECT_EQ(image.pixelColor(120, 70), QColor(Qt::darkGreen)); // mask's lower half (y up)
  EXPECT_EQ(image.pixelColor(120, 30), QColor(Qt::white));

  layer->setMasksToBounds(true); // clips the shadow with everything else
  EXPECT_EQ(ui::testing::Scene::render(window).pixelColor(50, 84), QColor(Qt::white));
}

TEST(LayerPainting, ViewsDrawIntoAPdf) {
  ui::testing::Scene scene;
  auto card = std::make_shared<View>(QRectF(0, 0, 120, 80));
  card->setWantsLayer(true);
  card->layer()->setBackgroundColor(QColor(Qt::yellow));
  card->layer()->setCornerRadius(10);
  card->layer()->setShadowOpacity(0.5f);
  auto mask = std::make_shared<Layer>();
  mask->setFrame(QRectF(0, 0, 60, 80));
  mask->setBackgroundColor(QColor(Qt::black));
  card->layer()->setMask(mask);
  const QString path =
      QString::fromLocal8Bit(std::getenv("ZENTACT_HOME")) + QStringLiteral("/card.pdf");
  {
    QPdfWriter pdf(path);
    QPainter painter(&pdf);
    card->drawHierarchy(painter);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

class GradientImageView : public View {
public:
  using View::View;
  std::shared_ptr<Layer> makeBackingLayer() override {
    auto layer = std::make_shared<zentact::GradientLayer>();
    layer->setNeedsDisplayOnBoundsChange(true);
    return layer;
  }
};

TEST(LayerActions, NullActionsKeepAResizedGradientStill) {
  ui::testing::Scene scene;
  auto view = std::make_shared<GradientImageView>(QRectF(0, 0, 100, 50));
  view->setWantsLayer(true);
  auto* gradient = dynamic_cast<zentact::GradientLayer*>(view->layer());
  ASSERT_NE(gradient, nullptr);
  gradient->setColors(std::vector<QColor>{Qt::red, Qt::blue});
  // A layer without the view's answers animates a resize by default…
  gradient->setDelegate(nullptr);
  view->setFrameSize(QSizeF(120, 60));
  EXPECT_FALSE(gradient->animationKeys().empty());
  gradient->removeAllAnimations();
  // …and not with null actions for the keys a resize and a new image touch.
  Layer::Actions none;
  for (const char* key : {"onOrderIn", "onOrderOut", "sublayers", "contents", "bounds", "position"})
    none[QLatin1String(key)] = nullptr;
  gradient->setActions(none);
  view->setFrameSize(QSizeF(200, 80));
  EXPECT_TRUE(gradient->animationKeys().empty());
  EXPECT_EQ(gradient->bounds(), QRectF(0, 0, 200, 80));
  EXPECT_TRUE(gradient->needsDisplay());
  // The view's own answer suppresses everything outside an animation context.
  gradient->setActions({});
  gradient->setDelegate(view->backingLayerDelegate());
  view->setFrameSize(QSizeF(210, 90));
  EXPECT_TRUE(gradient->animationKeys().empty());
}

TEST(LayerActions, ImplicitAnimationsShowPresentationValuesAndComplete) {
  ui::testing::Scene scene;
  auto root = std::make_shared<Layer>();
  auto layer = std::make_shared<Layer>();
  layer->setOpacity(0.5); // outside a painted tree: no animation
  EXPECT_TRUE(layer->animationKeys().empty());
  int repaints = 0;
  root->setChangeObserver([&](Layer*) { ++repaints; });
  root->addSublayer(layer);
  layer->setOpacity(0.5); // unchanged: no animation
  EXPECT_TRUE(layer->animationKeys().empty());
  bool completed = false;
  zentact::Transaction::begin();
  zentact::Transaction::setAnimationDuration(1.0);
  zentact::Transaction::setCompletionBlock([&] { completed = true; });
  layer->setOpacity(0);
  zentact::Transaction::commit();
  EXPECT_EQ(layer->opacity(), 0); // the model value at once
  ASSERT_NE(layer->animationForKey(QStringLiteral("opacity")), nullptr);
  EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0.5);
  repaints = 0;
  scene.advance(0.5);
  EXPECT_GE(repaints, 29); // every frame repaints
  const double halfway = layer->presentation().opacity;
  EXPECT_GT(halfway, 0.0);
  EXPECT_LT(halfway, 0.5);
  EXPECT_FALSE(completed);
  scene.advance(0.5);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0);

  zentact::Transaction::disableAnimations([&] { layer->setOpacity(1); });
  EXPECT_TRUE(layer->animationKeys().empty());
}

TEST(LayerAnimations, TimingKeyframesAndSprings) {
  ui::testing::Scene scene;
  struct Row {
    zentact::TimingFunction f;
    double x, y;
  };
  const Row rows[] = {
      {zentact::TimingFunction::linear(), 0.3, 0.3},
      {zentact::TimingFunction::easeInEaseOut(), 0.5, 0.5},
      {zentact::TimingFunction::easeIn(), 0.5, 0.3153},
      {zentact::TimingFunction::easeOut(), 0.5, 0.6847},
      {zentact::TimingFunction(0.25, 0.1, 0.25, 1), 1, 1},
  };
  for (const Row& row : rows) EXPECT_NEAR(row.f.valueAt(row.x), row.y, 1e-3) << row.x;

  auto layer = std::make_shared<Layer>();
  auto keyframes = std::make_shared<zentact::KeyframeAnimation>();
  keyframes->keyPath = QStringLiteral("position");
  keyframes->values = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
  keyframes->keyTimes = {0, 0.25, 1};
  keyframes->duration = 1;
  layer->addAnimation(keyframes, QStringLiteral("move"));
  scene.advance(0.25);
  EXPECT_EQ(layer->presentation().position, QPointF(10, 0));
  scene.advance(0.375);
  EXPECT_EQ(layer->presentation().position, QPointF(10, 5));

  // Fill modes: what a kept animation shows after its end and before its begin.
  struct FillRow {
    zentact::Animation::FillMode mode;
    double before, after;
  };
  const FillRow fills[] = {
      {zentact::Animation::FillMode::removed, 1, 1}, // the model value both times
      {zentact::Animation::FillMode::forwards, 1, 0.2},
      {zentact::Animation::FillMode::backwards, 0.8, 1},
      {zentact::Animation::FillMode::both, 0.8, 0.2},
  };
  for (const FillRow& row : fills) {
    auto faded = std::make_shared<Layer>();
    auto fade = std::make_shared<zentact::BasicAnimation>();
    fade->keyPath = QStringLiteral("opacity");
    fade->fromValue = 0.8;
    fade->toValue = 0.2;
    fade->duration = 1;
    fade->beginTime = zentact::currentMediaTime() + 1;
    fade->isRemovedOnCompletion = false;
    fade->fillMode = row.mode;
    faded->addAnimation(fade, QStringLiteral("fade"));
    EXPECT_DOUBLE_EQ(faded->presentation().opacity, row.before) << int(row.mode);
    scene.advance(2.5);
    EXPECT_DOUBLE_EQ(faded->presentation().opacity, row.after) << int(row.mode);
  }

  zentact::SpringAnimation spring;
  spring.fromValue = 0.0;
  spring.toValue = 100.0;
  spring.damping = 5; // under-damped: overshoots, then settles
  double peak = 0;
  for (double t = 0; t < 2; t += 0.01) peak = std::max(peak, spring.springFraction(t));
  EXPECT_GT(peak, 1.0);
  EXPECT_NEAR(spring.springFraction(spring.settlingDuration()), 1.0, 0.0011);
}

} // namespace

namespace {

TEST(SpecialLayers, DashPhaseAnimatesAndEmittersLiveOnTheClock) {
  ui::testing::Scene scene;
  auto root = std::make_shared<Layer>();
  root->setChangeObserver([](Layer*) {});
  auto ants = std::make_shared<zentact::ShapeLayer>();
  ants->setName(QStringLiteral("marchingAntsLayer"));
  ants->setLineDashPattern({6, 3});
  root->addSublayer(ants);
  auto crawl = std::make_shared<zentact::BasicAnimation>();
  crawl->keyPath = QStringLiteral("lineDashPhase");
  crawl->fromValue = 0.0;
  crawl->toValue = -9.0;
  crawl->duration = 1;
  crawl->repeatCount = std::numeric_limits<double>::infinity();
  ants->addAnimation(crawl, QStringLiteral("lineDashPhase"));
  scene.advance(2.5);
  const auto phase =
      ants->presentedValue(QStringLiteral("lineDashPhase"), zentact::currentMediaTime());
  EXPECT_NEAR(std::get<double>(phase), -4.5, 1e-6); // half way through the third round
  EXPECT_NE(ants->animationForKey(QStringLiteral("lineDashPhase")), nullptr); // never ends
  EXPECT_EQ(ants->lineDashPhase(), 0);

  auto emitter = std::make_shared<zentact::EmitterLayer>();
  emitter->setSeed(7);
  root->addSublayer(emitter);
  zentact::EmitterCell cell;
  cell.birthRate = 10;
  cell.lifetime = 1;
  cell.velocity = 100;
  cell.emissionLongitude = -3.141592653589793 / 2; // downwards
  emitter->setEmitterShape(zentact::EmitterLayer::Shape::line);
  emitter->setEmitterSize(QSizeF(100, 0));
  emitter->setEmitterPosition(QPointF(50, 100));
  emitter->setEmitterCells({cell});
  scene.advance(0.5);
  const auto born = emitter->particles().size();
  EXPECT_GE(born, 4u);
  EXPECT_LE(born, 5u);
  for (const auto& p : emitter->particles()) {
    EXPECT_GE(p.position.x(), 0);
    EXPECT_LE(p.position.x(), 100);
    EXPECT_LT(p.position.y(), 100); // falling
  }
  emitter->setBirthRate(0);
  scene.advance(1.1);
  EXPECT_TRUE(emitter->particles().empty()); // the last ones lived out
}

} // namespace

namespace {

TEST(LayerPainting, ContentsGravityTextAndShadowPaths) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  window.setBackgroundColor(QColor(Qt::white));
  auto pictureView = std::make_shared<View>(QRectF(0, 0, 100, 100));
  window.contentView()->addSubview(pictureView);
  pictureView->setWantsLayer(true);
  QImage wide(40, 20, QImage::Format_ARGB32_Premultiplied);
  wide.fill(Qt::red);
  for (int x = 0; x < 40; ++x) wide.setPixelColor(x, 0, Qt::blue); // its top row
  pictureView->layer()->setContents(wide);
  pictureView->layer()->setContentsGravity(zentact::ContentsGravity::resizeAspect);

  auto label = std::make_shared<zentact::TextLayer>();
  label->setFrame(QRectF(110, 10, 80, 30));
  label->setString(QStringLiteral("A rather long text"));
  label->setFontSize(14);
  label->setForegroundColor(Qt::black);
  label->setTruncationMode(zentact::TextLayer::Truncation::end);
  auto shadowed = std::make_shared<Layer>();
  shadowed->setFrame(QRectF(120, 60, 30, 30));
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, 30, 30));
  shadowed->setShadowPath(circle);
  shadowed->setShadowOpacity(1);
  shadowed->setShadowOffset(QSizeF(0, 0));
  auto holder = std::make_shared<View>(QRectF(0, 0, 200, 100));
  window.contentView()->addSubview(holder);
  holder->setWantsLayer(true);
  holder->layer()->addSublayer(label);
  holder->layer()->addSublayer(shadowed);

  const QImage image = ui::testing::Scene::render(window);
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("layer-gravity-text-shadowpath"));
  // 40 × 20 fitted into 100 × 100: 100 × 50, centred; upright (its top row on top).
  EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::white));
  EXPECT_GT(image.pixelColor(50, 26).blue(), image.pixelColor(50, 26).red()); // blue row on top
  EXPECT_LT(image.pixelColor(135, 25).lightness(), 200); // the circle's shadow, no background
  // A layer with neither background nor shadow path casts the shadow of its content.
  zentact::Transaction::disableAnimations([&] {
    label->setShadowOpacity(1);
    label->setShadowRadius(0);
    label->setShadowOffset(QSizeF(0, -20)); // 20 points down
  });
  const QImage withShadow = ui::testing::Scene::render(window);
  int darkBelow = 0;
  for (int x = 110; x < 190; ++x)
    for (int y = 80; y < 100; ++y) darkBelow += withShadow.pixelColor(x, y).lightness() < 128;
  EXPECT_GT(darkBelow, 0);
  bool inked = false; // some text was drawn (no font metrics asserted)
  for (int x = 110; x < 190 && !inked; ++x)
    for (int y = 60; y < 90 && !inked; ++y) inked = image.pixelColor(x, y).lightness() < 128;
  EXPECT_TRUE(inked);
}

} // namespace
