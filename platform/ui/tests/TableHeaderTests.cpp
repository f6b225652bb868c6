// The table header: titles drawn with sort indicators, a click that sorts and tells the
// delegate, a drag at a column's edge that resizes it within its limits, and the header
// menu with the clicked column set.
#include "ui/menus/Menu.h"
#include "ui/tables/TableHeaderView.h"
#include "ui/tables/TableView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

struct HeaderLog : TableViewDelegate {
  std::vector<QString> calls;
  void didClickTableColumn(TableView&, TableColumn& column) override {
    calls.push_back("click " + column.identifier());
  }
  void columnDidResize(TableView&, TableColumn& column, double oldWidth) override {
    calls.push_back("resize " + column.identifier() + " from " + QString::number(oldWidth) +
                    " to " + QString::number(column.width()));
  }
};

struct HeaderScene {
  HeaderScene() {
    window = std::make_unique<Window>(QRectF(100, 100, 400, 200), Window::kTitled);
    table = std::make_shared<TableView>(QRectF(0, 0, 400, 150));
    for (const char* id : {"name", "mail", "note"}) {
      auto column = std::make_shared<TableColumn>(QString::fromLatin1(id));
      column->setTitle(QString::fromLatin1(id).toUpper());
      column->setSortKey(QString::fromLatin1(id));
      column->setMaxWidth(160);
      table->addTableColumn(column);
    }
    header = table->headerView();
    header->setFrame(QRectF(0, 150, 400, TableHeaderView::kHeight));
    window->contentView()->addSubview(table);
    window->contentView()->addSubview(header->weak_from_this().lock());
    table->setDelegate(&log);
  }
  Event at(Event::Type type, double x) const {
    Event event;
    event.type = type;
    event.locationInWindow = header->convertPointTo(QPointF(x, 10), nullptr);
    return event;
  }
  ui::testing::Scene scene;
  std::unique_ptr<Window> window;
  std::shared_ptr<TableView> table;
  TableHeaderView* header = nullptr;
  HeaderLog log;
};

TEST(TableHeaderView, AClickOnATitleSortsAndTellsTheDelegate) {
  HeaderScene s;
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->tableView(), s.table.get());
  const QRectF mail = s.header->headerRectOfColumn(1);
  EXPECT_EQ(s.header->columnAtPoint(mail.center()), 1);
  s.header->mouseDown(s.at(Event::Type::leftMouseDown, mail.center().x()));
  s.header->mouseDown(s.at(Event::Type::leftMouseDown, mail.center().x()));
  EXPECT_EQ(s.table->sortDescriptors().front().key, QStringLiteral("mail"));
  EXPECT_FALSE(s.table->sortDescriptors().front().ascending);
  EXPECT_EQ(s.table->sortIndicatorOfColumn(1), -1);
  EXPECT_EQ(s.table->clickedColumn(), 1);
  EXPECT_EQ(s.log.calls, (std::vector<QString>{"click mail", "click mail"}));
  ui::testing::Scene::saveScreenshot(*s.window, QStringLiteral("table-header"));
}

TEST(TableHeaderView, DraggingAColumnEdgeResizesItWithinItsLimits) {
  HeaderScene s;
  const double edge = s.header->headerRectOfColumn(0).right();
  EXPECT_EQ(s.header->resizableColumnAtPoint(QPointF(edge - 1, 5)), 0);
  s.window->postEvent(s.at(Event::Type::leftMouseDragged, edge + 20));
  s.window->postEvent(s.at(Event::Type::leftMouseDragged, edge + 30));
  s.window->postEvent(s.at(Event::Type::leftMouseUp, edge + 30));
  s.header->mouseDown(s.at(Event::Type::leftMouseDown, edge));
  EXPECT_EQ(s.table->tableColumns()[0]->width(), 130);
  // The next column moved along; no sort happened.
  EXPECT_EQ(s.table->rectOfColumn(1).x(), 130 + s.table->intercellSpacing().width());
  EXPECT_TRUE(s.table->sortDescriptors().empty());
  // Past the maximum the width stops there.
  const double wider = s.header->headerRectOfColumn(0).right();
  s.window->postEvent(s.at(Event::Type::leftMouseUp, wider + 500));
  s.header->mouseDown(s.at(Event::Type::leftMouseDown, wider));
  EXPECT_EQ(s.table->tableColumns()[0]->width(), 160);
  EXPECT_EQ(s.log.calls,
            (std::vector<QString>{"resize name from 100 to 130", "resize name from 130 to 160"}));
  // A column the user may not resize has no edge to drag.
  s.table->tableColumns()[1]->setAllowsUserResizing(false);
  EXPECT_EQ(s.header->resizableColumnAtPoint(QPointF(s.header->headerRectOfColumn(1).right(), 5)),
            -1);
}

TEST(TableHeaderView, TheMenuShowsWithTheClickedColumnSet) {
  HeaderScene s;
  auto menu = std::make_shared<Menu>();
  menu->addItem(QStringLiteral("Hide Column"), QString(), QString());
  s.header->setMenu(menu);
  int seenColumn = -2;
  Menu::setTestPicker([&](Menu&, const std::vector<MenuItem*>&) -> MenuItem* {
    seenColumn = s.table->clickedColumn();
    return nullptr;
  });
  s.header->rightMouseDown(
      s.at(Event::Type::rightMouseDown, s.header->headerRectOfColumn(2).center().x()));
  Menu::setTestPicker(nullptr);
  EXPECT_EQ(seenColumn, 2);
  EXPECT_EQ(s.table->clickedRow(), -1);
}

} // namespace

#include "ui/scroll/ScrollView.h"

namespace {

using namespace ui;

TEST(TableHeaderView, AScrollViewShowsTheHeaderAboveItsRowsAndScrollsItSideways) {
  ui::testing::Scene scene;
  auto scroll = std::make_shared<ScrollView>(QRectF(0, 0, 200, 200));
  auto table = std::make_shared<TableView>(QRectF(0, 0, 400, 600));
  for (const char* id : {"name", "mail", "note", "more"})
    table->addTableColumn(std::make_shared<TableColumn>(QString::fromLatin1(id)));
  scroll->setDocumentView(table);
  const std::shared_ptr<View> held = table->headerViewForEnclosingScrollView();
  TableHeaderView* header = table->headerView();
  ASSERT_EQ(header->superview(), scroll.get());
  // The scroll view is not flipped: the header takes its top.
  EXPECT_EQ(header->frame(),
            QRectF(0, 200 - TableHeaderView::kHeight, 200, TableHeaderView::kHeight));
  EXPECT_EQ(scroll->contentView()->frame().height(), 200 - TableHeaderView::kHeight);
  const double before = header->headerRectOfColumn(1).x();
  scroll->contentView()->scrollToPoint(QPointF(50, 0));
  scroll->reflectScrolledClipView(scroll->contentView());
  EXPECT_EQ(header->headerRectOfColumn(1).x(), before - 50);
  // Without a header the rows take the whole height.
  table->setHeaderView(nullptr);
  EXPECT_EQ(header->superview(), nullptr);
  EXPECT_EQ(scroll->contentView()->frame().height(), 200);
}

} // namespace
