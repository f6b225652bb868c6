#include "CorvaneAppKit/Base/CQGradientView.h"
#include "CorvaneAppKit/Base/CQNonClippingCustomView.h"

#include "Fundex/CALayer/Animation.h"
#include "Fundex/CATransaction/Transaction.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(GradientView, PassesClicksThroughUntilAskedNotTo) {
  ui::testing::Scene scene;
  CQGradientView view(QRectF(0, 0, 100, 100));
  EXPECT_EQ(view.hitTest(QPointF(50, 50)), nullptr);
  view.setPassThroughView(false);
  EXPECT_NE(view.hitTest(QPointF(50, 50)), nullptr);
  view.setHidden(true);
  EXPECT_EQ(view.hitTest(QPointF(50, 50)), nullptr);
}

TEST(GradientView, ColoursStopsAndCopying) {
  ui::testing::Scene scene;
  CQGradientView view(QRectF(0, 0, 100, 100), ui::Color(QColor(Qt::red)),
                      ui::Color(QColor(Qt::blue)));
  EXPECT_EQ(view.gradientColors(), (std::vector<QColor>{QColor(Qt::red), QColor(Qt::blue)}));
  EXPECT_FALSE(view.gradientStops());
  view.setGradientStops(std::vector<double>{0, 1});

  CQGradientView target(QRectF(0, 0, 10, 10));
  EXPECT_FALSE(target.gradientColors());
  target.copyFrom(view);
  EXPECT_EQ(target.gradientColors(), view.gradientColors());
  EXPECT_FALSE(target.gradientStops());
  view.setGradientColors(std::nullopt);
  EXPECT_FALSE(view.gradientColors());
}

TEST(GradientView, ResizingDoesNotAnimateTheGradient) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto view = std::make_shared<CQGradientView>(QRectF(0, 0, 100, 100), ui::Color(QColor(Qt::red)),
                                               ui::Color(QColor(Qt::blue)));
  window.contentView()->addSubview(view);
  window.orderFront();
  window.contentView()->layoutSubtreeIfNeeded();
  Transaction::begin();
  Transaction::setAnimationDuration(1);
  view->setFrameSize(QSizeF(200, 150));
  window.contentView()->layoutSubtreeIfNeeded();
  Transaction::commit();
  EXPECT_TRUE(view->gradientLayer().animationKeys().empty());
  EXPECT_EQ(view->gradientLayer().bounds().size(), QSizeF(200, 150));
  ui::testing::Scene::saveScreenshot(*view, QStringLiteral("gradient-view"));
}

TEST(GradientView, ParentGradientViewIsTheNearestAbove) {
  ui::testing::Scene scene;
  auto outer = std::make_shared<CQGradientView>(QRectF(0, 0, 100, 100));
  auto inner = std::make_shared<CQGradientView>(QRectF(0, 0, 50, 50));
  auto leaf = std::make_shared<ui::View>(QRectF(0, 0, 10, 10));
  outer->addSubview(inner);
  inner->addSubview(leaf);
  EXPECT_EQ(parentGradientView(*leaf), inner.get());
  EXPECT_EQ(parentGradientView(*inner), outer.get());
  EXPECT_EQ(parentGradientView(*outer), nullptr);
}

TEST(LayerViews, NonClippingAndShapeLayerBacking) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto nonClipping = std::make_shared<CQNonClippingCustomView>(QRectF(20, 20, 40, 40));
  auto shape = std::make_shared<CQShapeLayerView>(QRectF(100, 20, 40, 40));
  EXPECT_EQ(shape->shapeLayer(), nullptr);
  window.contentView()->addSubview(nonClipping);
  window.contentView()->addSubview(shape);

  auto* layer = dynamic_cast<NonClippingCALayer*>(nonClipping->layer());
  ASSERT_NE(layer, nullptr);
  layer->setMasksToBounds(true);
  EXPECT_FALSE(layer->masksToBounds());
  // A sublayer reaching out of the bounds is drawn in full.
  auto outside = std::make_shared<Layer>();
  outside->setFrame(QRectF(30, 30, 20, 20));
  outside->setBackgroundColor(QColor(Qt::green));
  layer->addSublayer(outside);

  ASSERT_NE(shape->shapeLayer(), nullptr);
  EXPECT_EQ(shape->shapeLayer(), shape->layer());
  QPainterPath path;
  path.addEllipse(QRectF(0, 0, 40, 40));
  shape->shapeLayer()->setPath(path);
  shape->shapeLayer()->setFillColor(QColor(Qt::blue));
  window.orderFront();
  const QImage image = ui::testing::Scene::render(window);
  // (65, 65) in the window's y-up content: inside the green square, outside the view.
  const double h = window.contentView()->frame().height();
  EXPECT_EQ(image.pixelColor(65, int(h - 65)), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(120, int(h - 40)), QColor(Qt::blue));
}

} // namespace
