#include "CorvaneAppKit/Tables/CQTableView.h"

#include "basis/notify/NotificationCenter.h"
#include "ui/scroll/ClipView.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(CQTableView, ReportsScrollsWithARoughPosition) {
  ui::testing::Scene scene;
  auto table = std::make_shared<CQTableView>(QRectF(0, 0, 200, 1000));
  auto scroll = table->scrollView();
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->documentView(), table.get());
  EXPECT_EQ(table->tableColumns().size(), 1u);
  EXPECT_EQ(table->headerView(), nullptr);
  scroll->setFrame(QRectF(0, 0, 200, 300));
  scroll->tile();
  table->setFrameSize(QSizeF(200, 1000));

  std::vector<std::pair<double, TableViewScrollingPosition>> scrolls;
  std::vector<QString> live;
  table->didScroll = [&](ui::ScrollView&, double offset, TableViewScrollingPosition position) {
    scrolls.emplace_back(offset, position);
  };
  table->liveScrollingChanged = [&](ui::ScrollView&, const QString& name, double,
                                    TableViewScrollingPosition) { live.push_back(name); };
  const double h = scroll->contentView()->bounds().height();
  struct Row {
    double y;
    TableViewScrollingPosition position;
  } rows[] = {
      {0, TableViewScrollingPosition::bottom},
      {1000 - h, TableViewScrollingPosition::top},
      {1000 - h - 1, TableViewScrollingPosition::undetermined},
  };
  for (const Row& row : rows) {
    scroll->contentView()->setBoundsOrigin(QPointF(0, row.y + 0.5));
    scroll->contentView()->setBoundsOrigin(QPointF(0, row.y));
    ASSERT_FALSE(scrolls.empty());
    EXPECT_DOUBLE_EQ(scrolls.back().first, row.y + h);
    EXPECT_EQ(scrolls.back().second, row.position) << row.y;
  }
  EXPECT_TRUE(live.empty()); // a programmatic scroll is no live scroll
  basis::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(ui::kScrollViewWillStartLiveScrollNotification), scroll.get());
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], QString::fromLatin1(ui::kScrollViewWillStartLiveScrollNotification));
  EXPECT_FALSE(table->acceptsFirstMouse(nullptr));
  table->acceptsFirstMouseSetting = true;
  EXPECT_TRUE(table->acceptsFirstMouse(nullptr));
}

} // namespace
