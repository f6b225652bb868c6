#include "CorvaneAppKit/Base/CQFadedContainerView.h"

#include "Fundex/CALayer/SpecialLayers.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

GradientLayer* mask(const CQFadedContainerView& view) {
  return dynamic_cast<GradientLayer*>(view.layer()->mask());
}

std::vector<double> rounded(const std::vector<double>& values) {
  std::vector<double> out;
  for (double v : values) out.push_back(std::round(v * 1e4) / 1e4);
  return out;
}

class FadedContainer : public ::testing::Test {
protected:
  std::shared_ptr<CQFadedContainerView> make(QSizeF size, FadedEdge edge, double fade = 25,
                                             ui::EdgeInsets insets = {}, bool shorter = false) {
    auto view =
        std::make_shared<CQFadedContainerView>(QRectF(QPointF(10, 10), size), fade, edge, insets);
    view->setUseShorterLengthGradient(shorter);
    window.contentView()->addSubview(view);
    return view;
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 300), ui::Window::kTitled};
};

TEST_F(FadedContainer, LocationsColoursAndDirections) {
  const QColor black(0, 0, 0), clear(0, 0, 0, 0);
  const std::vector<QColor> oneSide{black, black, clear, clear};
  const std::vector<QColor> twoSides{clear, black, black, clear};
  struct Case {
    QSizeF size;
    FadedEdge edge;
    ui::EdgeInsets insets;
    bool shorter;
    std::vector<double> locations;
    std::vector<QColor> colors;
  } cases[] = {
      {{200, 40}, FadedEdge::trailing, {}, false, {0, 0.875, 1, 1}, oneSide},
      {{100, 50}, FadedEdge::top, {}, false, {0, 0.5, 0.7, 1}, oneSide},
      {{100, 100}, FadedEdge::topAndBottom, {}, false, {0, 0.25, 0.75, 1}, twoSides},
      {{100, 100}, FadedEdge::topAndBottom, {}, true, {0.15, 0.25, 0.75, 0.85}, twoSides},
      {{100, 100}, FadedEdge::topAndBottom, {30, 0, 0, 0}, false, {0.05, 0.3, 0.75, 1}, twoSides},
      {{100, 100}, FadedEdge::top | FadedEdge::leading, {}, false, {0, 0, 0, 1}, oneSide},
      {{100, 100}, FadedEdge::top | FadedEdge::leading, {}, true, {0, 0, 0, 0.4}, oneSide},
  };
  for (const Case& c : cases) {
    auto view = make(c.size, c.edge, 25, c.insets, c.shorter);
    GradientLayer* gradient = mask(*view);
    ASSERT_NE(gradient, nullptr) << c.edge.rawValue;
    EXPECT_EQ(rounded(*gradient->locations()), c.locations) << c.edge.rawValue;
    EXPECT_EQ(*gradient->colors(), c.colors) << c.edge.rawValue;
    view->removeFromSuperview();
  }
}

TEST_F(FadedContainer, TrailingDirectionFollowsLayoutAndTextThatRunsIntoTheFade) {
  auto view = make({200, 40}, FadedEdge::trailing);
  EXPECT_EQ(mask(*view)->startPoint(), QPointF(0, 0.5));
  view->setSemanticsRTL(true);
  EXPECT_EQ(mask(*view)->startPoint(), QPointF(1, 0.5));
  EXPECT_EQ(mask(*view)->endPoint(), QPointF(0, 0.5));

  view->setSemanticsRTL(false);
  // A right-to-left line wider than the visible width minus the fade uses its own
  // direction; a short one does not.
  view->setFadedTextLine(CQFadedContainerView::FadedTextLine{100, true});
  EXPECT_EQ(mask(*view)->startPoint(), QPointF(0, 0.5));
  GradientLayer* before = mask(*view);
  view->setFadedTextLine(CQFadedContainerView::FadedTextLine{190, true});
  EXPECT_NE(mask(*view), before); // rebuilt for the flipped direction
  EXPECT_EQ(mask(*view)->startPoint(), QPointF(1, 0.5));
}

TEST_F(FadedContainer, UnchangedSettingsKeepTheGradientAndBadLengthsDropIt) {
  auto view = make({200, 40}, FadedEdge::trailing);
  GradientLayer* gradient = mask(*view);
  view->setFadedEdge(FadedEdge::trailing);
  view->setFadeLength(25, false, false);
  view->setFadeLengthForSides(25, 25, false);
  EXPECT_EQ(mask(*view), gradient);
  view->setFadeLengthForSides(10, 0, false); // adjusted in place
  EXPECT_EQ(mask(*view), gradient);
  EXPECT_EQ(view->origFadeLength(), 25);
  view->setFadeLengthForSides(-1, -1, false);
  EXPECT_EQ(view->layer()->mask(), nullptr);
  view->setFadeLength(25, true, false);
  ASSERT_NE(mask(*view), nullptr);
  view->removeFromSuperview();
  EXPECT_EQ(view->layer()->mask(), nullptr);
}

TEST_F(FadedContainer, TopFadeHidesTheTopOfTheContents) {
  auto view = make({100, 50}, FadedEdge::top);
  view->setFrameOrigin(QPointF(0, 0));
  view->layer()->setBackgroundColor(QColor(Qt::red));
  window.orderFront();
  const QImage image = ui::testing::Scene::render(*view);
  ui::testing::Scene::saveScreenshot(*view, QStringLiteral("faded-container-top"));
  // Image rows run top down: the top 15 points are clear, the bottom half opaque.
  EXPECT_EQ(image.pixelColor(50, 5).alpha(), 0);
  EXPECT_EQ(image.pixelColor(50, 45).alpha(), 255);
  EXPECT_GT(image.pixelColor(50, 20).alpha(), 0);
  EXPECT_LT(image.pixelColor(50, 20).alpha(), 255);
}

} // namespace
