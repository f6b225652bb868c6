#include "Kitwork/NSCollectionView+Reusable.h"

#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class ChipItem : public ui::CollectionViewItem {
public:
  ChipItem() { setView(std::make_shared<ui::View>()); }
};
class NamedCell : public ui::TableCellView {
public:
  static QString reuseIdentifier() { return QStringLiteral("Named"); }
};
class PlainCell : public ui::TableCellView {};

// Three items of 50 × 50, ten points apart, in one row.
class Chips : public ui::CollectionViewDataSource {
public:
  qsizetype count = 3;
  qsizetype numberOfItems(ui::CollectionView&, qsizetype) override { return count; }
  std::shared_ptr<ui::CollectionViewItem> itemFor(ui::CollectionView& collection,
                                                  const IndexPath& path) override {
    return dequeueReusableCell<ChipItem>(collection, path);
  }
};

class MouseInItems : public ::testing::Test {
protected:
  MouseInItems() {
    registerCellType<ChipItem>(*collection);
    ui::FlowLayout flow;
    flow.itemSize = QSizeF(50, 50);
    flow.sectionInset = ui::EdgeInsets{0, 0, 0, 0};
    collection->setLayoutSettings(flow);
    collection->setDataSource(&chips);
    window.contentView()->addSubview(collection);
    window.orderFront();
    collection->reloadData();
    window.layoutIfNeeded();
  }
  ~MouseInItems() override { mouseLocationProvider() = saved; }
  // Puts the pointer at a point of the collection view.
  void pointAt(QPointF point) {
    const QPointF screen = collection->convertPointTo(point, nullptr) + window.frame().topLeft();
    mouseLocationProvider() = [screen] { return screen; };
  }

  ui::testing::Scene scene;
  std::function<QPointF()> saved = mouseLocationProvider();
  ui::Window window{QRectF(100, 100, 400, 300), ui::Window::kTitled};
  std::shared_ptr<ui::CollectionView> collection =
      std::make_shared<ui::CollectionView>(QRectF(0, 0, 400, 300));
  Chips chips;
};

TEST_F(MouseInItems, PlaceByQuartersAndHalves) {
  const QRectF frame = collection->frameForItemAtIndexPath(IndexPath{0, 1});
  using P = MouseInItemPosition;
  struct Row {
    double dx, dy;
    P horizontal, vertical;
  };
  const double q = frame.width() / 4;
  for (const Row& row : {Row{-q - 1, -5, P::start, P::start}, Row{-q, 5, P::middle, P::middle},
                         Row{q - 0.5, 0, P::middle, P::middle}, Row{q, -1, P::end, P::start}}) {
    pointAt(frame.center() + QPointF(row.dx, row.dy));
    const auto found = itemAtMousePosition(*collection, 0);
    ASSERT_TRUE(found) << row.dx;
    EXPECT_EQ(found->position, (MouseInItemPositionPair{row.horizontal, row.vertical})) << row.dx;
    EXPECT_EQ(found->item, collection->itemAtIndexPath(IndexPath{0, 1}));
    EXPECT_EQ(indexPathOfItemAtMousePosition(*collection, 0)->indexPath, (IndexPath{0, 1}));
  }
  pointAt(QPointF(390, 290)); // between and below the items
  EXPECT_FALSE(itemAtMousePosition(*collection, 0));
  EXPECT_FALSE(indexPathOfItemAtMousePosition(*collection, 0));
  chips.count = 0;
  collection->reloadData();
  pointAt(frame.center());
  EXPECT_FALSE(itemAtMousePosition(*collection, 0));
}

TEST(ReusableCells, RegisteredUnderTheirOwnNames) {
  ui::testing::Scene scene;
  EXPECT_EQ(reuseIdentifier<ChipItem>(), QStringLiteral("ChipItem"));
  EXPECT_EQ(reuseIdentifier<NamedCell>(), QStringLiteral("Named"));
  ui::TableView table;
  registerCellType<NamedCell>(table);
  EXPECT_TRUE(table.hasViewFactory(QStringLiteral("Named")));
  auto first = dequeueReusableCell<NamedCell>(table, IndexPath{0, 0});
  auto second = dequeueReusableCell<NamedCell>(table, IndexPath{3, 7});
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
}

TEST(ReusableCellsDeathTest, MakingAnUnregisteredCellStops) {
  EXPECT_DEATH(
      {
        ui::testing::Scene scene;
        ui::TableView table;
        dequeueReusableCell<PlainCell>(table, IndexPath{0, 0});
      },
      "Failed to dequeue a cell with identifier PlainCell matching type PlainCell");
}

class SectionTitle : public ui::View {};

TEST(ReusableCells, SupplementaryViewsByTheirClass) {
  ui::testing::Scene scene;
  ui::CollectionView collection;
  const QString header = QLatin1String(ui::kCollectionElementKindSectionHeader);
  registerSupplementaryViewType<SectionTitle>(collection, header);
  auto made = dequeueReusableSupplementaryView<SectionTitle>(collection, header, IndexPath{2, 0});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->identifier(), QStringLiteral("SectionTitle"));
}

TEST(ReusableCellsDeathTest, MakingAnUnregisteredSupplementaryViewStops) {
  EXPECT_DEATH(
      {
        ui::testing::Scene scene;
        ui::CollectionView collection;
        dequeueReusableSupplementaryView<SectionTitle>(
            collection, QLatin1String(ui::kCollectionElementKindSectionFooter), IndexPath{0, 0});
      },
      "Failed to dequeue a supplementary view with identifier SectionTitle matching "
      "type SectionTitle");
}

} // namespace
