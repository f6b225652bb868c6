// Collection views: the flow layout, items at points, only visible items alive and
// reused, diffable snapshots applied by index path, and putting the focus back after a
// reload the way a kit's collection view does it.
#include "ui/scroll/ScrollView.h"
#include "ui/tables/DiffableDataSource.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

const QString kItem = QStringLiteral("Chip");

// Sections of item counts; each item's represented object is "s.i".
struct Counts : CollectionViewDataSource {
  std::vector<qsizetype> counts;
  int made = 0;
  qsizetype numberOfSections(CollectionView&) override {
    return static_cast<qsizetype>(counts.size());
  }
  qsizetype numberOfItems(CollectionView&, qsizetype section) override {
    return counts[static_cast<size_t>(section)];
  }
  std::shared_ptr<CollectionViewItem> itemFor(CollectionView& view,
                                              const IndexPath& path) override {
    auto item = view.makeItem(kItem, path);
    item->setRepresentedObject(QStringLiteral("%1.%2").arg(path.section).arg(path.item));
    return item;
  }
};

struct Fixture {
  std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(QRectF(0, 0, 230, 100));
  std::shared_ptr<CollectionView> collection =
      std::make_shared<CollectionView>(QRectF(0, 0, 230, 100));
  Counts source;
  Fixture(std::vector<qsizetype> counts) {
    source.counts = std::move(counts);
    // 50-point items, 10 apart, insets of 10: three to a row in 230 points.
    collection->setLayoutSettings({QSizeF(50, 50), 10, 10, EdgeInsets{10, 10, 10, 10}});
    collection->registerItemFactory(kItem, [this] {
      ++source.made;
      return std::make_shared<CollectionViewItem>();
    });
    collection->setDataSource(&source);
    scroll->setDocumentView(collection);
  }
};

TEST(CollectionView, FlowLayoutPlacesItemsInRowsPerSection) {
  ui::testing::Scene scene;
  Fixture f({4, 2});
  EXPECT_EQ(f.collection->frameForItemAtIndexPath({0, 0}), QRectF(10, 10, 50, 50));
  EXPECT_EQ(f.collection->frameForItemAtIndexPath({0, 2}), QRectF(130, 10, 50, 50));
  EXPECT_EQ(f.collection->frameForItemAtIndexPath({0, 3}), QRectF(10, 70, 50, 50));
  // The second section starts below the first's bottom inset and its own top inset.
  EXPECT_EQ(f.collection->frameForItemAtIndexPath({1, 1}), QRectF(70, 140, 50, 50));
  EXPECT_EQ(f.collection->frame().height(), 200);
  EXPECT_EQ(f.collection->indexPathForItemAtPoint(QPointF(100, 165)), IndexPath(1, 1));
  EXPECT_EQ(f.collection->indexPathForItemAtPoint(QPointF(65, 20)), std::nullopt);
  EXPECT_EQ(f.collection->frameForItemAtIndexPath({2, 0}), QRectF());
}

TEST(CollectionView, OnlyVisibleItemsLiveAndScrolledOutOnesAreReused) {
  ui::testing::Scene scene;
  Fixture f({300});
  EXPECT_EQ(f.collection->indexPathsForVisibleItems(),
            std::set<IndexPath>({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
  const int made = f.source.made;
  f.scroll->contentView()->scrollToPoint(QPointF(0, 3000));
  EXPECT_EQ(f.collection->visibleItems().size(), 6u);
  EXPECT_EQ(f.source.made, made) << "the items that left were reused";
  auto* item = f.collection->itemAtIndexPath({0, 150});
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->representedObject().toString(), QStringLiteral("0.150"));
  EXPECT_EQ(f.collection->indexPathForItem(item), IndexPath(0, 150));
  EXPECT_EQ(item->view()->Responder::nextResponder(), item);
  EXPECT_EQ(item->nextResponder(), f.collection.get());
}

TEST(CollectionViewDiffableDataSource, ApplyMovesItemsByIndexPath) {
  ui::testing::Scene scene;
  Fixture f({});
  f.collection->setDataSource(nullptr);
  int provided = 0;
  CollectionViewDiffableDataSource<int, QString> source(
      *f.collection, [&](CollectionView& view, const IndexPath& path, const QString& id) {
        ++provided;
        auto item = view.makeItem(kItem, path);
        item->setRepresentedObject(id);
        return item;
      });
  CollectionViewDiffableDataSource<int, QString>::Snapshot snapshot;
  snapshot.appendSections({1, 2});
  snapshot.appendItems({"a", "b", "c"}, 1);
  snapshot.appendItems({"d"}, 2);
  source.apply(snapshot);
  f.collection->selectItems({{1, 0}});
  const auto text = [&](IndexPath path) {
    auto* item = f.collection->itemAtIndexPath(path);
    return item ? item->representedObject().toString() : QString();
  };
  EXPECT_EQ(text({1, 0}), QStringLiteral("d"));

  auto* itemD = f.collection->itemAtIndexPath({1, 0});
  provided = 0;
  auto next = snapshot;
  next.deleteItems({"a"});
  next.appendItems({"e"}, 2);
  bool completed = false;
  source.apply(next, false, [&] { completed = true; });
  EXPECT_FALSE(completed);
  scene.drain();
  EXPECT_TRUE(completed);
  EXPECT_EQ(provided, 1);
  EXPECT_EQ(text({0, 0}), QStringLiteral("b"));
  EXPECT_EQ(text({1, 1}), QStringLiteral("e"));
  EXPECT_EQ(f.collection->itemAtIndexPath({1, 0}), itemD);
  EXPECT_EQ(f.collection->selectionIndexPaths(), std::set<IndexPath>({{1, 0}}));
  EXPECT_EQ(source.indexPathForItemIdentifier("c"), IndexPath(0, 1));

  // A moved item keeps its selection.
  auto moved = next;
  moved.deleteItems({"d"});
  moved.appendItems({"d"}, 1);
  source.apply(moved);
  EXPECT_EQ(source.indexPathForItemIdentifier("d"), IndexPath(0, 2));
  EXPECT_EQ(f.collection->selectionIndexPaths(), std::set<IndexPath>({{0, 2}}));

  // A change of sections lays everything out again.
  auto swapped = CollectionViewDiffableDataSource<int, QString>::Snapshot();
  swapped.appendSections({2, 1});
  swapped.appendItems({"d"}, 2);
  source.apply(swapped);
  EXPECT_EQ(text({0, 0}), QStringLiteral("d"));
  EXPECT_EQ(f.collection->numberOfSections(), 2);
  EXPECT_EQ(f.collection->numberOfItems(1), 0);
}

// What a kit's collection view asks of responders to put the focus back after a reload.
struct Record {
  QString identifier;
};
class Restorable {
public:
  virtual ~Restorable() = default;
  virtual std::optional<Record> firstResponderRestorationRecord() = 0;
  virtual bool applyFirstResponderRestoration(const Record& record) = 0;
};
Restorable* restorableParent(Responder* responder) {
  for (; responder; responder = responder->nextResponder())
    if (auto* restorable = dynamic_cast<Restorable*>(responder)) return restorable;
  return nullptr;
}

class FocusItem : public CollectionViewItem, public Restorable {
public:
  QString recordIdentifier;
  bool accepts = false;
  int asked = 0;
  std::optional<Record> firstResponderRestorationRecord() override {
    return Record{recordIdentifier};
  }
  bool applyFirstResponderRestoration(const Record&) override {
    ++asked;
    return accepts && view()->window()->makeFirstResponder(view());
  }
};

class FocusView : public View {
public:
  using View::View;
  bool acceptsFirstResponder() const override { return true; }
};

void reloadRestoringFocus(CollectionView& view) {
  std::optional<Record> saved;
  if (auto* restorable =
          view.window() ? restorableParent(view.window()->firstResponder()) : nullptr)
    saved = restorable->firstResponderRestorationRecord();
  view.reloadData();
  if (!saved) return;
  for (qsizetype s = 0; s < view.numberOfSections(); ++s)
    for (qsizetype i = 0; i < view.numberOfItems(s); ++i) {
      auto* item = view.itemAtIndexPath({s, i});
      auto* restorable = item ? restorableParent(item) : nullptr;
      const auto record = restorable ? restorable->firstResponderRestorationRecord() : std::nullopt;
      if (!record || record->identifier != saved->identifier) continue;
      if (restorable->applyFirstResponderRestoration(*saved)) return;
    }
}

TEST(CollectionView, AfterAReloadTheFirstItemThatRestoresFocusEndsTheSearch) {
  ui::testing::Scene scene;
  Window window(QRectF(0, 0, 300, 300), Window::kTitled);
  auto collection = std::make_shared<CollectionView>(QRectF(0, 0, 300, 300));
  window.contentView()->addSubview(collection);
  struct Source : CollectionViewDataSource {
    // Section 0: "x" (declines), "y", "x" (accepts); section 1: "x" (accepts).
    std::vector<std::shared_ptr<FocusItem>> items;
    qsizetype numberOfSections(CollectionView&) override { return 2; }
    qsizetype numberOfItems(CollectionView&, qsizetype section) override {
      return section == 0 ? 3 : 1;
    }
    std::shared_ptr<CollectionViewItem> itemFor(CollectionView&, const IndexPath& path) override {
      return items[static_cast<size_t>(path.section * 3 + path.item)];
    }
  } source;
  for (auto [id, accepts] : {std::pair{"x", false}, {"y", true}, {"x", true}, {"x", true}}) {
    auto item = std::make_shared<FocusItem>();
    item->setView(std::make_shared<FocusView>());
    item->recordIdentifier = QString::fromLatin1(id);
    item->accepts = accepts;
    source.items.push_back(item);
  }
  collection->setDataSource(&source);
  ASSERT_TRUE(window.makeFirstResponder(source.items[3]->view()));

  reloadRestoringFocus(*collection);
  EXPECT_EQ(window.firstResponder(), source.items[2]->view());
  EXPECT_EQ(source.items[0]->asked, 1);
  EXPECT_EQ(source.items[1]->asked, 0);
  EXPECT_EQ(source.items[3]->asked, 0) << "the search ended at the first that accepted";
}

} // namespace

namespace {

using namespace ui;

// What the pointer helpers of a kit read: the pointer's place outside the event stream,
// brought into the collection, and the mouse-in-rectangle rule at the frame's edges.
TEST(CollectionView, ThePointerOutsideTheEventStreamFindsTheItemUnderIt) {
  ui::testing::Scene scene;
  Window window(QRectF(100, 100, 300, 200), Window::kTitled);
  Fixture f({4});
  f.scroll->setFrame(QRectF(0, 0, 230, 200));
  window.contentView()->addSubview(f.scroll);
  // The pointer over the middle of the second item, in screen coordinates.
  const QRectF frame = f.collection->frameForItemAtIndexPath({0, 1});
  const QPointF inWindow = f.collection->convertPointTo(frame.center(), nullptr);
  Event::setTestMouseLocation(inWindow + window.frame().topLeft());
  const QPointF point =
      f.collection->convertPointFrom(window.mouseLocationOutsideOfEventStream(), nullptr);
  Event::setTestMouseLocation(std::nullopt);
  EXPECT_EQ(point, frame.center());
  EXPECT_EQ(f.collection->indexPathForItemAtPoint(point), (IndexPath{0, 1}));

  // A flipped view counts its top (minimum y) and left edges in, the others out; an
  // unflipped one its top (maximum y) and left edges.
  const QRectF rect(10, 10, 50, 50);
  View plain;
  const struct {
    QPointF point;
    bool flipped, plain;
  } rows[] = {{{10, 10}, true, false},
              {{10, 60}, false, true},
              {{60, 30}, false, false},
              {{30, 30}, true, true}};
  for (const auto& row : rows) {
    EXPECT_EQ(f.collection->mouseInRect(row.point, rect), row.flipped) << row.point.y();
    EXPECT_EQ(plain.mouseInRect(row.point, rect), row.plain) << row.point.y();
  }
}

// Headers titled by section over the counts.
struct WithHeaders : Counts {
  int headersMade = 0;
  std::shared_ptr<View> supplementaryViewFor(CollectionView& view, const QString& kind,
                                             const IndexPath& path) override {
    if (kind != QLatin1String(kCollectionElementKindSectionHeader)) return nullptr;
    auto header = view.makeSupplementaryView(kind, QStringLiteral("Title"), path);
    header->setTag(static_cast<int>(path.section));
    return header;
  }
};

TEST(CollectionView, SectionHeadersTakeTheirPlaceAndAreReused) {
  ui::testing::Scene scene;
  auto scroll = std::make_shared<ScrollView>(QRectF(0, 0, 230, 100));
  auto collection = std::make_shared<CollectionView>(QRectF(0, 0, 230, 100));
  WithHeaders source;
  source.counts = std::vector<qsizetype>(40, 3); // forty sections of one row
  FlowLayout flow{QSizeF(50, 50), 10, 10, EdgeInsets{10, 10, 10, 10}};
  flow.headerHeight = 20;
  collection->setLayoutSettings(flow);
  collection->registerItemFactory(kItem, [] { return std::make_shared<CollectionViewItem>(); });
  const QString header = QLatin1String(kCollectionElementKindSectionHeader);
  collection->registerSupplementaryFactory(header, QStringLiteral("Title"), [&] {
    ++source.headersMade;
    return std::make_shared<View>();
  });
  collection->setDataSource(&source);
  scroll->setDocumentView(collection);
  // Each section: header 20, inset 10, row 50, inset 10.
  EXPECT_EQ(collection->frameForSupplementaryElement(header, 1), QRectF(0, 90, 230, 20));
  EXPECT_EQ(collection->frameForItemAtIndexPath({1, 0}), QRectF(10, 120, 50, 50));
  EXPECT_EQ(collection->frame().height(), 40 * 90);
  EXPECT_EQ(collection->frameForSupplementaryElement(
                QLatin1String(kCollectionElementKindSectionFooter), 1),
            QRectF());
  View* first = collection->supplementaryViewForElementKind(header, {0, 0});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->frame(), QRectF(0, 0, 230, 20));
  EXPECT_EQ(first->identifier(), QStringLiteral("Title"));
  EXPECT_NE(collection->supplementaryViewForElementKind(header, {1, 0}), nullptr);
  const int made = source.headersMade;
  scroll->contentView()->scrollToPoint(QPointF(0, 20 * 90));
  EXPECT_EQ(collection->supplementaryViewForElementKind(header, {0, 0}), nullptr);
  View* far = collection->supplementaryViewForElementKind(header, {20, 0});
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->tag(), 20);
  EXPECT_EQ(source.headersMade, made) << "the headers that left were reused";
}

} // namespace
