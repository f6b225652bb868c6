#include "Kitwork/NSView+Hierarchy.h"
#include "Kitwork/NSView+Scaling.h"
#include "Kitwork/NSView+TableView.h"

#include "basis/notify/NotificationCenter.h"
#include "ui/layout/VisualFormat.h"
#include "ui/scroll/ScrollView.h"
#include "ui/tables/OutlineView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

std::shared_ptr<ui::View> makeView(QRectF frame = QRectF(0, 0, 50, 50)) {
  return std::make_shared<ui::View>(frame);
}

TEST(ViewHierarchy, IdentifierAndSizes) {
  ui::testing::Scene scene;
  auto view = makeView(QRectF(5, 5, 50, 40));
  EXPECT_FALSE(identifierString(*view));
  setIdentifierString(*view, QStringLiteral("row"));
  EXPECT_EQ(identifierString(*view), QStringLiteral("row"));
  setIdentifierString(*view, std::nullopt);
  EXPECT_FALSE(identifierString(*view));

  std::vector<QSizeF> seen;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(ui::kViewFrameDidChangeNotification), view.get(),
      [&](const basis::Notification&) { seen.push_back(view->frame().size()); });
  setSize(*view, QSizeF(80, 90));
  EXPECT_EQ(seen, (std::vector<QSizeF>{{80, 40}, {80, 90}}));
  setHeight(*view, 10);
  EXPECT_EQ(view->frame(), QRectF(5, 5, 80, 10));
  EXPECT_EQ(width(*view), 80);
}

TEST(ViewHierarchy, SubviewsAncestorsAndScrollViews) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto a = makeView(), b = makeView(), c = makeView();
  addSubviews(*window.contentView(), {a});
  addSubviews(*a, {b});
  addSubviews(*b, {c});
  EXPECT_EQ(&farthestAncestor(*c), window.contentView());
  EXPECT_EQ(&farthestAncestor(*window.contentView()), window.contentView());
  auto detached = makeView();
  EXPECT_EQ(&farthestAncestor(*detached), detached.get());

  // The first subview holds a scroll view deep down; the second is one.
  auto root = makeView(), holder = makeView(), inner = makeView();
  auto deep = std::make_shared<ui::ScrollView>(QRectF(0, 0, 20, 20));
  auto shallow = std::make_shared<ui::ScrollView>(QRectF(0, 0, 20, 20));
  addSubviews(*root, {holder, shallow});
  addSubviews(*holder, {inner});
  addSubviews(*inner, {deep});
  EXPECT_EQ(embeddedScrollView(*root), deep.get());
  EXPECT_EQ(embeddedScrollView(*shallow), nullptr);
  EXPECT_EQ(enclosingView<ui::ScrollView>(*inner), nullptr);
  auto content = makeView();
  deep->setDocumentView(content);
  EXPECT_EQ(enclosingView<ui::ScrollView>(*content), deep.get());

  removeSubviews(*root);
  EXPECT_TRUE(root->subviews().empty());
}

TEST(ViewHierarchy, EnclosingTables) {
  ui::testing::Scene scene;
  auto outline = std::make_shared<ui::OutlineView>(QRectF(0, 0, 100, 100));
  auto table = std::make_shared<ui::TableView>(QRectF(0, 0, 100, 100));
  auto cell = makeView(), inner = makeView(), plainCell = makeView();
  outline->addSubview(cell);
  cell->addSubview(inner);
  table->addSubview(plainCell);
  EXPECT_EQ(enclosingTableView(*inner), outline.get());
  EXPECT_EQ(enclosingOutlineView(*inner), outline.get());
  EXPECT_EQ(enclosingTableView(*plainCell), table.get());
  EXPECT_EQ(enclosingOutlineView(*plainCell), nullptr);
  EXPECT_EQ(enclosingTableView(*table), nullptr);
}

TEST(ViewHierarchy, ConstraintsInOneCall) {
  ui::testing::Scene scene;
  auto root = makeView(QRectF(0, 0, 200, 100));
  auto child = makeView();
  root->addSubview(child);
  constrain(*root, {{QStringLiteral("child"), child.get()}}, QStringLiteral("H:|-10-[child]-10-|"));
  EXPECT_FALSE(child->translatesAutoresizingMaskIntoConstraints());
  constrain(*root, child.get(), ui::LayoutAttribute::height, nullptr,
            ui::LayoutAttribute::notAnAttribute, 1, 30);
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(child->frame().width(), 180);
  EXPECT_EQ(child->frame().height(), 30);
  EXPECT_THROW(constrain(*root, {{QStringLiteral("child"), child.get()}}, QStringLiteral("H:|-[")),
               ui::VisualFormatError);

  enableFlexibleCompression(*child);
  EXPECT_EQ(child->contentCompressionResistancePriority(ui::LayoutOrientation::horizontal), 499);
  EXPECT_EQ(child->contentCompressionResistancePriority(ui::LayoutOrientation::vertical), 499);
}

TEST(ViewScaling, ZoomIsAbsoluteAndClampedByTheScrollView) {
  ui::testing::Scene scene;
  auto scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 200, 200));
  scroll->setMinMagnification(0.25);
  scroll->setMaxMagnification(3);
  auto document = makeView(QRectF(0, 0, 400, 400));
  scroll->setDocumentView(document);
  setZoomScaleValue(*document, 4);
  EXPECT_DOUBLE_EQ(zoomScaleValue(*document), 3);
  setZoomScaleValue(*document, 0.1);
  EXPECT_DOUBLE_EQ(zoomScaleValue(*document), 0.25);

  auto free = makeView(QRectF(0, 0, 100, 100));
  setZoomScaleValue(*free, 2);
  setZoomScaleValue(*free, 1);
  EXPECT_DOUBLE_EQ(zoomScaleValue(*free), 1);
  setZoomScaleValue(*free, 5);
  EXPECT_DOUBLE_EQ(zoomScaleValue(*free), 5);
}

TEST(ViewScaling, SnapshotAndSizes) {
  ui::testing::Scene scene({ui::Screen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 2)});
  auto view = makeView(QRectF(0, 0, 100, 50));
  EXPECT_EQ(snapshotImage(*view)->size(), QSizeF(200, 100));
  EXPECT_EQ(snapshotImage(*makeView(QRectF()))->size(), QSizeF(0, 0));

  EXPECT_EQ(scaledToBackingScaleFactor(QSizeF(10, 5)), QSizeF(20, 10));
  EXPECT_EQ(scaledBy(QSizeF(10, 5), 0), QSizeF(0, 0));
  EXPECT_EQ(scaledSize(QSizeF(400, 200), 100, std::nullopt), QSizeF(100, 50));
  EXPECT_EQ(scaledSize(QSizeF(400, 200), 100, 20), QSizeF(40, 20));
  EXPECT_EQ(scaledSize(QSizeF(300, 100), 600, 600), QSizeF(300, 100));
  EXPECT_EQ(scaledSize(QSizeF(300, 100), std::nullopt, std::nullopt), QSizeF(300, 100));
}

} // namespace
