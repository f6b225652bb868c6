// View-based tables: only visible rows live and their cells come back from the reuse
// pool, selection by click with Command and Shift, type-select, diffable snapshots
// applied as removals, insertions and reloads, the scrolling position a table in its
// own scroll view reports.
#include "Fundex/Diffable/Diffing.h"
#include "ui/events/Event.h"
#include "ui/scroll/ScrollView.h"
#include "ui/tables/Cells.h"
#include "ui/tables/DiffableDataSource.h"
#include "ui/testing/Scene.h"

#include "basis/notify/NotificationCenter.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace ui;

const QString kCell = QStringLiteral("NameCell");

struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<QString> names;
  int made = 0;
  qsizetype numberOfRows(TableView&) override { return static_cast<qsizetype>(names.size()); }
  std::shared_ptr<View> viewFor(TableView& table, TableColumn*, qsizetype row) override {
    auto view = std::dynamic_pointer_cast<TableCellView>(table.makeView(kCell, this));
    view->setObjectValue(names[static_cast<size_t>(row)]);
    return view;
  }
  QString typeSelectString(TableView&, TableColumn*, qsizetype row) override {
    return names[static_cast<size_t>(row)];
  }
};

// A table of `count` rows of 20 points in a 200-point scroll view.
struct Fixture {
  std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(QRectF(0, 0, 300, 200));
  std::shared_ptr<TableView> table = std::make_shared<TableView>(QRectF(0, 0, 300, 200));
  Rows rows;

  explicit Fixture(int count) {
    for (int i = 0; i < count; ++i) rows.names.push_back(QStringLiteral("row %1").arg(i));
    table->setRowHeight(20);
    table->addTableColumn(std::make_shared<TableColumn>(QStringLiteral("name")));
    table->registerViewFactory(kCell, [this] {
      ++rows.made;
      return std::make_shared<TableCellView>();
    });
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    scroll->setDocumentView(table);
  }
  void scrollTo(double y) {
    scroll->contentView()->scrollToPoint(QPointF(0, y));
    scroll->reflectScrolledClipView(scroll->contentView());
  }
  Event click(qsizetype row, unsigned flags = 0, int count = 1) {
    Event event;
    event.type = Event::Type::leftMouseDown;
    event.modifierFlags = flags;
    event.clickCount = count;
    event.locationInWindow = table->convertPointTo(table->rectOfRow(row).center(), nullptr);
    return event;
  }
  QString text(qsizetype row) {
    auto* cell = dynamic_cast<TableCellView*>(table->viewAtColumn(0, row, false));
    return cell ? cell->objectValue().toString() : QString();
  }
};

TEST(TableView, OnlyVisibleRowsLiveAndCellsAreReused) {
  ui::testing::Scene scene;
  Fixture f(10000);
  EXPECT_EQ(f.table->frame().height(), 200000);
  EXPECT_EQ(f.table->visibleRowViews().size(), 10u);
  EXPECT_EQ(f.rows.made, 10);
  for (double y : {5.0, 1000.0, 50000.0, 199800.0}) {
    f.scrollTo(y);
    const auto rows = f.table->rowsInRect(f.scroll->documentVisibleRect());
    EXPECT_EQ(static_cast<qsizetype>(f.table->visibleRowViews().size()), rows.second - rows.first);
    EXPECT_EQ(f.text(rows.first), QStringLiteral("row %1").arg(rows.first));
    EXPECT_EQ(f.table->viewAtColumn(0, rows.first - 1, false), nullptr);
  }
  // Scrolling made at most one row's cells more than a screenful: the rest came back
  // from the pool.
  EXPECT_LE(f.rows.made, 11);
  EXPECT_EQ(f.table->rowAtPoint(QPointF(10, 199999)), 9999);
  EXPECT_EQ(f.table->rowAtPoint(QPointF(10, 200001)), -1);
}

TEST(TableView, VariableHeightsFromTheDelegate) {
  struct Tall : Rows {
    double heightOfRow(TableView&, qsizetype row) override { return row % 2 ? 40 : -1; }
  };
  ui::testing::Scene scene;
  Fixture f(100);
  Tall tall;
  tall.names = f.rows.names;
  f.table->setDelegate(&tall);
  f.table->setDataSource(&tall);
  EXPECT_EQ(f.table->rectOfRow(3), QRectF(0, 80, 300, 40));
  EXPECT_EQ(f.table->frame().height(), 50 * 20 + 50 * 40);
  EXPECT_EQ(f.table->rowAtPoint(QPointF(1, 119)), 3);
  EXPECT_EQ(f.table->rowAtPoint(QPointF(1, 120)), 4);
}

// The making helper of the kit: the identifier is the type's name, the index path is
// not used, and a type that cannot be made stops the program.
template <class Cell>
std::shared_ptr<Cell> dequeueReusableCell(TableView& table, zentact::IndexPath, const QString& type,
                                          const void* owner) {
  auto cell = std::dynamic_pointer_cast<Cell>(table.makeView(type, owner));
  if (!cell) {
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("Failed to dequeue a cell with identifier ") + type +
                            QStringLiteral(" matching type ") + type + QStringLiteral(". ") +
                            QStringLiteral("Check that the reuseIdentifier is set properly in "
                                           "your XIB/Storyboard ") +
                            QStringLiteral("and that you registered the cell beforehand")));
    std::abort();
  }
  return cell;
}

TEST(TableView, MakeViewByIdentifierIgnoresIndexPathAndFailsLoudlyWhenUnregistered) {
  ui::testing::Scene scene;
  TableView table;
  QStringList made;
  table.registerViewFactory(QStringLiteral("ContactCell"), [&] {
    made << QStringLiteral("ContactCell");
    return std::make_shared<TableCellView>();
  });
  auto a =
      dequeueReusableCell<TableCellView>(table, {0, 0}, QStringLiteral("ContactCell"), nullptr);
  auto b = dequeueReusableCell<TableCellView>(table, {3, 7}, QStringLiteral("ContactCell"), &table);
  EXPECT_NE(a, b);
  EXPECT_EQ(made, QStringList({QStringLiteral("ContactCell"), QStringLiteral("ContactCell")}));
  EXPECT_EQ(a->identifier(), QStringLiteral("ContactCell"));
  EXPECT_DEATH(
      dequeueReusableCell<TableCellView>(table, {0, 0}, QStringLiteral("Missing"), nullptr),
      "Failed to dequeue a cell with identifier Missing matching type Missing\\. Check "
      "that the reuseIdentifier is set properly in your XIB/Storyboard and that you "
      "registered the cell beforehand");
}

TEST(TableView, SelectionByClickCommandAndShift) {
  ui::testing::Scene scene;
  Fixture f(10);
  f.table->setAllowsMultipleSelection(true);
  int actions = 0, doubles = 0;
  f.table->setAction([&](TableView& t) { actions += t.clickedRow() >= 0; });
  f.table->setDoubleAction([&](TableView&) { ++doubles; });
  struct Step {
    qsizetype row;
    unsigned flags;
    std::set<qsizetype> selected;
  };
  const Step steps[] = {
      {2, 0, {2}},
      {5, Event::kShift, {2, 3, 4, 5}},
      {3, Event::kCommand, {2, 4, 5}},
      {8, Event::kCommand, {2, 4, 5, 8}},
      {0, Event::kShift, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, // from the anchor 8
      {6, 0, {6}},
  };
  for (const Step& step : steps) {
    f.table->mouseDown(f.click(step.row, step.flags));
    EXPECT_EQ(f.table->selectedRowIndexes(), step.selected) << "click on " << step.row;
    EXPECT_EQ(f.table->clickedRow(), step.row);
  }
  EXPECT_EQ(actions, 6);
  EXPECT_TRUE(f.table->rowViewAtRow(6, false)->isSelected());
  EXPECT_FALSE(f.table->rowViewAtRow(5, false)->isSelected());
  f.table->mouseDown(f.click(6, 0, 2));
  EXPECT_EQ(doubles, 1);

  f.table->setAllowsMultipleSelection(false);
  f.table->mouseDown(f.click(1, Event::kCommand));
  EXPECT_EQ(f.table->selectedRowIndexes(), std::set<qsizetype>({1}));
}

TEST(TableView, TypeSelectFindsTheRowStartingWithTheTypedText) {
  ui::testing::Scene scene;
  Fixture f(0);
  f.rows.names = {QStringLiteral("Ann"), QStringLiteral("Bea"), QStringLiteral("Ben"),
                  QStringLiteral("Cy")};
  f.table->reloadData();
  Event key;
  key.type = Event::Type::keyDown;
  key.characters = QStringLiteral("b");
  key.timestamp = 10;
  f.table->keyDown(key);
  EXPECT_EQ(f.table->selectedRow(), 1);
  key.characters = QStringLiteral("e");
  key.timestamp = 10.5;
  f.table->keyDown(key);
  EXPECT_EQ(f.table->selectedRow(), 1);
  key.characters = QStringLiteral("n");
  key.timestamp = 10.9;
  f.table->keyDown(key);
  EXPECT_EQ(f.table->selectedRow(), 2);
  key.characters = QStringLiteral("c");
  key.timestamp = 13; // a pause starts a new search
  f.table->keyDown(key);
  EXPECT_EQ(f.table->selectedRow(), 3);
}

TEST(TableView, InsertRemoveAndMoveKeepSelectionAndLiveRowsInStep) {
  ui::testing::Scene scene;
  Fixture f(5);
  f.table->selectRowIndexes({3}, false);
  auto* rowThree = f.table->rowViewAtRow(3, false);
  f.rows.names.insert(f.rows.names.begin() + 1, QStringLiteral("new"));
  f.table->insertRows({1});
  EXPECT_EQ(f.table->selectedRowIndexes(), std::set<qsizetype>({4}));
  EXPECT_EQ(f.table->rowViewAtRow(4, false), rowThree);
  EXPECT_EQ(f.text(1), QStringLiteral("new"));
  EXPECT_EQ(rowThree->frame().top(), 80);

  f.rows.names.erase(f.rows.names.begin() + 4);
  f.table->removeRows({4});
  EXPECT_TRUE(f.table->selectedRowIndexes().empty());
  EXPECT_EQ(f.table->numberOfRows(), 5);
  EXPECT_EQ(f.text(4), QStringLiteral("row 4"));
}

TEST(TableViewDiffableDataSource, ApplyTurnsTheDifferenceIntoRowChanges) {
  ui::testing::Scene scene;
  Fixture f(0);
  f.table->setDataSource(nullptr);
  int provided = 0;
  TableViewDiffableDataSource<QString, int> source(
      *f.table, [&](TableView& table, TableColumn*, qsizetype, const int& item) {
        ++provided;
        auto cell = std::dynamic_pointer_cast<TableCellView>(table.makeView(kCell, nullptr));
        cell->setObjectValue(QStringLiteral("item %1").arg(item));
        return cell;
      });
  TableViewDiffableDataSource<QString, int>::Snapshot snapshot;
  snapshot.appendSections({QStringLiteral("A"), QStringLiteral("B")});
  snapshot.appendItems({1, 2, 3}, QStringLiteral("A"));
  snapshot.appendItems({4, 5}, QStringLiteral("B"));
  source.apply(snapshot);
  EXPECT_EQ(f.table->numberOfRows(), 5);
  EXPECT_EQ(f.text(3), QStringLiteral("item 4"));
  f.table->selectRowIndexes({4}, false);

  auto* cellOfFive = f.table->viewAtColumn(0, 4, false);
  provided = 0;
  auto next = snapshot;
  next.deleteItems({2});
  next.appendItems({6}, QStringLiteral("A"));
  next.reloadItems({1});
  bool completed = false;
  source.apply(next, true, [&] { completed = true; });
  EXPECT_FALSE(completed) << "the completion waits for a later turn of the main queue";
  scene.drain();
  EXPECT_TRUE(completed);

  const QStringList expected = {QStringLiteral("item 1"), QStringLiteral("item 3"),
                                QStringLiteral("item 6"), QStringLiteral("item 4"),
                                QStringLiteral("item 5")};
  for (qsizetype row = 0; row < 5; ++row) EXPECT_EQ(f.text(row), expected[row]);
  // Only the inserted and the reloaded item were filled again; item 5 kept its cell and
  // its selection.
  EXPECT_EQ(provided, 2);
  EXPECT_EQ(f.table->viewAtColumn(0, 4, false), cellOfFive);
  EXPECT_EQ(f.table->selectedRowIndexes(), std::set<qsizetype>({4}));
  EXPECT_EQ(source.rowForItemIdentifier(6), 2);
  EXPECT_EQ(source.itemIdentifier(1), 3);

  EXPECT_THROW(next.appendItems({3}), basis::Exception);
}

// The rough position a kit's table reports from the content view's bounds.
enum class ScrollingPosition { top, undetermined, bottom };

TEST(TableView, AtRestAtTheFirstRowReportsBottomWithTheVisibleHeight) {
  ui::testing::Scene scene;
  Fixture f(100);
  // The kit's table goes without a header.
  f.table->setHeaderView(nullptr);
  std::vector<std::pair<double, ScrollingPosition>> reports;
  auto* clip = f.scroll->contentView();
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(kViewBoundsDidChangeNotification), clip, [&](const basis::Notification&) {
        const double y = clip->bounds().y(), h = clip->bounds().height();
        const double H = f.scroll->documentView()->bounds().height();
        reports.push_back({y + h, y == 0       ? ScrollingPosition::bottom
                                  : y + h == H ? ScrollingPosition::top
                                               : ScrollingPosition::undetermined});
      });
  f.scrollTo(20);
  f.scrollTo(0);
  f.scrollTo(1799);
  f.scrollTo(1800);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[1], std::make_pair(200.0, ScrollingPosition::bottom));
  EXPECT_EQ(reports[2].second, ScrollingPosition::undetermined);
  EXPECT_EQ(reports[3], std::make_pair(2000.0, ScrollingPosition::top));
  EXPECT_EQ(f.table->rowsInRect(f.scroll->documentVisibleRect()).first, 90);
}

} // namespace

namespace {

TEST(CellBasedTableSource, ColumnsShowTheirValuesWithTheirPrototypeCells) {
  ui::testing::Scene scene;
  auto table = std::make_shared<TableView>(QRectF(0, 0, 300, 100));
  auto holder = std::make_shared<View>(QRectF(0, 0, 300, 100));
  holder->addSubview(table);
  for (const char* id : {"name", "done"})
    table->addTableColumn(std::make_shared<TableColumn>(QString::fromLatin1(id)));
  const QStringList names = {"Ann", "Bo", "Cy"};
  CellBasedTableSource source([&] { return names.size(); },
                              [&](TableColumn& column, qsizetype row) -> QVariant {
                                if (column.identifier() == QLatin1String("done")) return row % 2;
                                return names[row];
                              });
  auto check = std::make_unique<ButtonCell>();
  check->setTitle(QStringLiteral("Done"));
  source.setPrototypeCell(QStringLiteral("done"), std::move(check));
  table->setDataSource(&source);
  auto* name = dynamic_cast<CellView*>(table->viewAtColumn(0, 1, false));
  auto* done = dynamic_cast<CellView*>(table->viewAtColumn(1, 1, false));
  ASSERT_TRUE(name && done);
  EXPECT_EQ(name->objectValue().toString(), QStringLiteral("Bo"));
  EXPECT_EQ(done->objectValue().toInt(), 1);
  EXPECT_NE(dynamic_cast<ButtonCell*>(&done->cell()), nullptr);
  EXPECT_NE(dynamic_cast<TextFieldCell*>(&name->cell()), nullptr);

  TextFieldCell text;
  text.setTextColor(Qt::darkGreen);
  text.setHighlighted(true);
  EXPECT_EQ(text.effectiveTextColor(), QColor(Qt::darkGreen));
  text.setBackgroundStyle(BackgroundStyle::emphasized);
  EXPECT_EQ(text.effectiveTextColor(), QApplication::palette().highlightedText().color());
}

} // namespace

namespace {

TEST(TableView, HeaderClicksSetAndFlipTheSortOrder) {
  ui::testing::Scene scene;
  struct Sorting : TableViewDelegate {
    int changes = 0;
    void sortDescriptorsDidChange(TableView&, const std::vector<TableSortDescriptor>&) override {
      ++changes;
    }
  } sorting;
  TableView table;
  table.setDelegate(&sorting);
  for (const char* id : {"name", "mail", "note"}) {
    auto column = std::make_shared<TableColumn>(QString::fromLatin1(id));
    if (QLatin1String(id) != QLatin1String("note")) column->setSortKey(QString::fromLatin1(id));
    table.addTableColumn(column);
  }
  using D = TableSortDescriptor;
  table.clickHeaderOfColumn(0);
  EXPECT_EQ(table.sortDescriptors(), std::vector<D>({{"name", true}}));
  table.clickHeaderOfColumn(0);
  EXPECT_EQ(table.sortDescriptors(), std::vector<D>({{"name", false}}));
  table.clickHeaderOfColumn(1);
  EXPECT_EQ(table.sortDescriptors(), std::vector<D>({{"mail", true}, {"name", false}}));
  table.clickHeaderOfColumn(2); // no key: nothing
  EXPECT_EQ(sorting.changes, 3);
  EXPECT_EQ(table.sortIndicatorOfColumn(1), 1);
  EXPECT_EQ(table.sortIndicatorOfColumn(0), 0);
}

} // namespace

namespace {

TEST(TableView, GroupRowsSpanAllColumnsAndAlternateRowsAreTinted) {
  ui::testing::Scene scene;
  struct Grouped : Rows {
    std::vector<TableColumn*> asked;
    bool isGroupRow(TableView&, qsizetype row) override { return row == 0; }
    std::shared_ptr<View> viewFor(TableView& table, TableColumn* column, qsizetype row) override {
      asked.push_back(column);
      return Rows::viewFor(table, column, row);
    }
  };
  Fixture f(0);
  f.table->addTableColumn(std::make_shared<TableColumn>(QStringLiteral("mail")));
  Grouped grouped;
  grouped.names = {"Group", "a", "b"};
  f.table->setDelegate(&grouped);
  f.table->setDataSource(&grouped);
  auto* group = f.table->rowViewAtRow(0, false);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isGroupRowStyle());
  EXPECT_EQ(group->numberOfColumns(), 1);
  EXPECT_EQ(group->viewAtColumn(0)->frame().width(), group->frame().width());
  EXPECT_EQ(f.table->rowViewAtRow(1, false)->numberOfColumns(), 2);
  EXPECT_EQ(grouped.asked.front(), nullptr);

  f.table->setUsesAlternatingRowBackgroundColors(true);
  EXPECT_FALSE(f.table->rowViewAtRow(0, false)->backgroundColor().isValid());
  EXPECT_TRUE(f.table->rowViewAtRow(1, false)->backgroundColor().isValid());
}

TEST(TableView, TheBackgroundFillsBelowTheLastRowOnlyWhenSet) {
  ui::testing::Scene scene;
  Fixture f(2);
  const auto belowRows = [&] {
    const QImage image = ui::testing::Scene::render(*f.table);
    return image.pixelColor(150, 150);
  };
  EXPECT_EQ(belowRows().alpha(), 0);
  f.table->setBackgroundColor(QColor(200, 10, 10));
  EXPECT_EQ(belowRows(), QColor(200, 10, 10));
}

} // namespace

#include "ui/controls/TextField.h"

namespace {

using namespace ui;

TEST(TableView, ASelectedRowTurnsItsCellsTextFieldsLight) {
  ui::testing::Scene scene;
  Rows rows;
  rows.names = {"a", "b", "c", "d", "e"};
  auto table = std::make_shared<TableView>(QRectF(0, 0, 300, 200));
  table->addTableColumn(std::make_shared<TableColumn>(QStringLiteral("name")));
  // Cells made with a title field, as a kit's cell views are.
  table->registerViewFactory(kCell, [] {
    auto cell = std::make_shared<TableCellView>();
    auto title = TextField::labelWithString(QString());
    cell->addSubview(title);
    cell->setTextField(title);
    return cell;
  });
  table->setDataSource(&rows);
  table->setDelegate(&rows);
  struct {
    std::shared_ptr<TableView> table;
  } f{table};
  const auto title = [&](qsizetype row) {
    auto* cell = dynamic_cast<TableCellView*>(f.table->viewAtColumn(0, row, true));
    return cell ? cell->textField() : nullptr;
  };
  ASSERT_NE(title(1), nullptr);
  ASSERT_NE(title(2), nullptr);
  f.table->selectRowIndexes({1}, false);
  EXPECT_EQ(title(1)->cell()->effectiveTextColor(),
            QApplication::palette().highlightedText().color());
  EXPECT_EQ(title(2)->cell()->backgroundStyle(), BackgroundStyle::normal);
  f.table->selectRowIndexes({2}, false);
  EXPECT_EQ(title(1)->cell()->backgroundStyle(), BackgroundStyle::normal);
  EXPECT_EQ(title(2)->cell()->backgroundStyle(), BackgroundStyle::emphasized);
  // A row made again while selected starts emphasized.
  f.table->reloadData({2});
  EXPECT_EQ(title(2)->cell()->backgroundStyle(), BackgroundStyle::emphasized);
}

} // namespace

namespace {

using namespace ui;

TEST(TableViewDiffableDataSource, TheSelectionFollowsAMovedItem) {
  ui::testing::Scene scene;
  Fixture f(0);
  f.table->setDataSource(nullptr);
  f.table->setAllowsMultipleSelection(true);
  TableViewDiffableDataSource<QString, int> source(
      *f.table, [&](TableView& table, TableColumn*, qsizetype, const int& item) {
        auto cell = std::dynamic_pointer_cast<TableCellView>(table.makeView(kCell, nullptr));
        cell->setObjectValue(QStringLiteral("item %1").arg(item));
        return cell;
      });
  TableViewDiffableDataSource<QString, int>::Snapshot snapshot;
  snapshot.appendSections({QStringLiteral("A")});
  snapshot.appendItems({1, 2, 3, 4, 5}, QStringLiteral("A"));
  source.apply(snapshot);
  f.table->selectRowIndexes({1, 3}, false); // items 2 and 4
  TableViewDiffableDataSource<QString, int>::Snapshot moved;
  moved.appendSections({QStringLiteral("A")});
  moved.appendItems({1, 3, 4, 5, 2}, QStringLiteral("A"));
  source.apply(moved);
  EXPECT_EQ(f.table->selectedRowIndexes(), std::set<qsizetype>({2, 4}));
  EXPECT_EQ(f.text(4), QStringLiteral("item 2"));
}

} // namespace
