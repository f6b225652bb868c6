#include "VantoCoreUI/Controls/SmallViews.h"

#include "ui/menus/Menu.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/text/TextView.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(BlankView, OpacityFollowsTheColour) {
  ui::testing::Scene scene;
  struct Row {
    std::optional<ui::Color> color;
    bool force, opaque;
  };
  const Row rows[] = {{std::nullopt, false, true},
                      {ui::Color(QColor(255, 0, 0)), false, true},
                      {ui::Color(QColor(255, 0, 0, 128)), false, false},
                      {ui::Color(), false, false}, // clear
                      {ui::Color(QColor(255, 0, 0)), true, false}};
  for (const Row& row : rows) {
    BlankView view;
    view.setColor(row.color);
    view.setForceNonOpaque(row.force);
    EXPECT_EQ(view.isOpaque(), row.opaque);
  }
  BlankView forced(QRectF(0, 0, 20, 20));
  forced.setColor(ui::Color(QColor(255, 0, 0)));
  forced.setForceNonOpaque(true);
  EXPECT_EQ(ui::testing::Scene::render(forced).pixelColor(10, 10).alpha(), 0);
  forced.setForceNonOpaque(false);
  EXPECT_EQ(ui::testing::Scene::render(forced).pixelColor(10, 10), QColor(255, 0, 0));
}

TEST(BlankView, AClickEndsTextEditing) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto blank = std::make_shared<BlankView>(QRectF(0, 0, 300, 200));
  auto field = ui::TextField::textFieldWithString(QStringLiteral("Ann"));
  field->setFrame(QRectF(10, 10, 120, 22));
  window.contentView()->addSubview(blank);
  window.contentView()->addSubview(field);
  window.makeKeyAndOrderFront();
  ui::Event click;
  click.type = ui::Event::Type::leftMouseDown;
  click.window = &window;
  click.locationInWindow = blank->convertPointTo(QPointF(250, 150), nullptr);
  blank->mouseDown(click);
  EXPECT_FALSE(blank->clickedInView()); // nothing was being edited
  field->selectText();
  ASSERT_NE(field->currentEditor(), nullptr);
  blank->mouseDown(click);
  EXPECT_TRUE(blank->clickedInView());
  EXPECT_EQ(field->currentEditor(), nullptr);
  EXPECT_EQ(window.firstResponder(), &window);
}

TEST(FlippedViews, FlagsAndTheReplacedClipView) {
  ui::testing::Scene scene;
  DXFlippedView view;
  EXPECT_FALSE(view.isFlipped());
  view.setIsFlipped(true);
  view.setFirstMouse(true);
  EXPECT_TRUE(view.isFlipped());
  EXPECT_TRUE(view.acceptsFirstMouse(nullptr));

  // The target's context menu stands in for the view's own while the target lives.
  auto own = std::make_shared<ui::Menu>();
  auto targetMenu = std::make_shared<ui::Menu>();
  view.setMenu(own);
  ui::Event click;
  EXPECT_EQ(view.menuForEvent(click), own.get());
  {
    auto target = std::make_shared<ui::View>();
    target->setMenu(targetMenu);
    view.setTargetView(target.get());
    EXPECT_EQ(view.menuForEvent(click), targetMenu.get());
  }
  EXPECT_EQ(view.targetView(), nullptr);
  EXPECT_EQ(view.menuForEvent(click), own.get());

  auto scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 100, 100));
  auto document = std::make_shared<ui::View>(QRectF(0, 0, 100, 400));
  scroll->setDocumentView(document);
  scroll->contentView()->setDrawsBackground(true);
  scroll->contentView()->setBackgroundColor(QColor(Qt::red));
  scroll->contentView()->setCopiesOnScroll(false);
  auto clip = DXFlippedClipView::replaceClipViewForView(*document);
  EXPECT_EQ(scroll->contentView(), clip.get());
  EXPECT_EQ(clip->documentView(), document.get());
  EXPECT_TRUE(clip->isFlipped());
  EXPECT_TRUE(clip->drawsBackground());
  EXPECT_EQ(clip->backgroundColor().cgColor(), QColor(Qt::red));
  EXPECT_FALSE(clip->copiesOnScroll());
  EXPECT_TRUE(clip->isOpaque());
  ui::View loose;
  auto uninstalled = DXFlippedClipView::replaceClipViewForView(loose);
  EXPECT_EQ(uninstalled->superview(), nullptr);
  EXPECT_EQ(uninstalled->frame(), QRectF());
}

TEST(BlockImage, DrawsAtTheDestinationSize) {
  ui::testing::Scene scene;
  QSizeF drawnAt;
  BlockImage image(QSizeF(10, 10), BlockImageRep::imageRepWithDrawBlock(
                                       [&](BlockImageRep& rep) { drawnAt = rep.size(); }));
  QImage canvas(100, 60, QImage::Format_ARGB32);
  QPainter painter(&canvas);
  image.draw(painter, QRectF(0, 0, 80, 40));
  EXPECT_EQ(drawnAt, QSizeF(80, 40));
  EXPECT_EQ(image.representation().size(), QSizeF(10, 10));
  EXPECT_EQ(image.image()->size(), QSizeF(10, 10));
  BlockImageRep empty;
  EXPECT_FALSE(empty.draw());
}

TEST(ColoredCells, CheckboxColoursShapesAndTextColours) {
  ui::testing::Scene scene;
  ColoredCheckboxCell cell;
  EXPECT_EQ(cell.color(), ColoredCheckboxCell::unsubscribedColor());
  cell.setColor(QColor(Qt::blue));
  EXPECT_EQ(cell.fillColor(), QColor(Qt::blue));
  cell.setEnabled(false);
  EXPECT_EQ(cell.fillColor(),
            QApplication::palette().color(QPalette::Inactive, QPalette::Highlight));
  EXPECT_DOUBLE_EQ(cell.cornerRadius(14), 4.2);
  cell.setRoundedCheckbox(true);
  EXPECT_DOUBLE_EQ(cell.cornerRadius(14), 7);
  cell.setObjectValue(1);
  EXPECT_EQ(cell.imageName(), QStringLiteral("sl_check_round_on"));
  cell.setObjectValue(-1);
  EXPECT_EQ(cell.imageName(), QStringLiteral("sl_check_mixed"));
  EXPECT_EQ(ColoredCheckboxCell::checkboxRectFromCellFrame(QRectF(0, 0, 20, 30)),
            QRectF(3, 8, 14, 14));

  ColoredTextFieldCell text;
  EXPECT_EQ(text.textColorForState(), QApplication::palette().color(QPalette::Text));
}

} // namespace
