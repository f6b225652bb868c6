// Split, tab, box and effect views.
#include "basis/defaults/UserDefaults.h"
#include "basis/values/Value.h"
#include "ui/containers/Box.h"
#include "ui/containers/SplitView.h"
#include "ui/containers/TabView.h"
#include "ui/containers/VisualEffectView.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

struct Limits : SplitViewDelegate {
  bool canCollapseSubview(SplitView& split, View& subview) override {
    return &subview == split.arrangedSubviews().front().get();
  }
  double constrainMinCoordinate(SplitView&, double proposed, int divider) override {
    return divider == 0 ? proposed + 60 : proposed;
  }
  double constrainSplitPosition(SplitView&, double proposed, int) override {
    return double(long(proposed)); // whole points
  }
};

std::shared_ptr<SplitView> makeSplit() {
  auto split = std::make_shared<SplitView>(QRectF(0, 0, 302, 100));
  split->setVertical(true);
  split->setDividerStyle(SplitView::DividerStyle::thin);
  for (int i = 0; i < 3; ++i) split->addArrangedSubview(std::make_shared<View>());
  return split;
}

std::vector<double> widths(const SplitView& split) {
  std::vector<double> result;
  for (const auto& pane : split.arrangedSubviews()) result.push_back(pane->frame().width());
  return result;
}

TEST(SplitView, DividersMoveWithinLimitsCollapseAndShareResizes) {
  auto split = makeSplit();
  EXPECT_EQ(widths(*split), (std::vector<double>{100, 100, 100}));
  EXPECT_EQ(split->arrangedSubviews()[1]->frame().x(), 101);
  Limits limits;
  split->setDelegate(&limits);
  split->setPosition(140.7, 0);
  EXPECT_EQ(widths(*split), (std::vector<double>{140, 60, 100}));
  split->setPosition(45, 0); // above half the minimum of 60: held at it
  EXPECT_EQ(widths(*split), (std::vector<double>{60, 140, 100}));
  split->setPosition(20, 0); // below half: the first pane collapses
  EXPECT_TRUE(split->isSubviewCollapsed(split->arrangedSubviews()[0].get()));
  EXPECT_EQ(split->positionOfDivider(0), 0);
  EXPECT_EQ(widths(*split), (std::vector<double>{0, 200, 100}));
  split->setPosition(80, 0);
  EXPECT_FALSE(split->isSubviewCollapsed(split->arrangedSubviews()[0].get()));
  EXPECT_EQ(widths(*split), (std::vector<double>{80, 120, 100}));
  // A wider split view shares the new room in proportion.
  split->setFrameSize(QSizeF(602, 100));
  split->layoutSubtreeIfNeeded();
  EXPECT_EQ(widths(*split), (std::vector<double>{160, 240, 200}));
  // Collapsing by call gives the room to the neighbour and takes it back on expanding.
  split->setSubviewCollapsed(split->arrangedSubviews()[2].get(), true);
  EXPECT_EQ(widths(*split), (std::vector<double>{160, 440, 0}));
  split->setSubviewCollapsed(split->arrangedSubviews()[2].get(), false);
  EXPECT_EQ(widths(*split), (std::vector<double>{160, 240, 200}));
}

TEST(SplitView, AutosavedFramesComeBack) {
  const QString key = QStringLiteral("NSSplitView Subview Frames SplitTest");
  {
    auto split = makeSplit();
    split->setAutosaveName(QStringLiteral("SplitTest"));
    split->setPosition(50, 0);
    split->setSubviewCollapsed(split->arrangedSubviews()[2].get(), true);
  }
  const auto saved = basis::UserDefaults::standard()->arrayForKey(key);
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 3);
  EXPECT_EQ(*(*saved)[0].stringIf(),
            QStringLiteral("0.000000, 0.000000, 50.000000, 100.000000, NO"));
  EXPECT_TRUE((*saved)[2].stringIf()->endsWith(QStringLiteral(", YES")));
  auto restored = makeSplit();
  restored->setAutosaveName(QStringLiteral("SplitTest"));
  EXPECT_EQ(widths(*restored), (std::vector<double>{50, 250, 0}));
  EXPECT_TRUE(restored->isSubviewCollapsed(restored->arrangedSubviews()[2].get()));
}

TEST(TabView, SelectionSwapsTheViewAndTheDelegateMayRefuse) {
  TabView tabs(QRectF(0, 0, 300, 200));
  std::vector<std::shared_ptr<View>> pages;
  for (int i = 0; i < 3; ++i) {
    auto item = std::make_shared<TabViewItem>(QStringLiteral("page%1").arg(i));
    item->setLabel(QStringLiteral("Tab %1").arg(i + 1));
    if (i < 2) {
      pages.push_back(std::make_shared<View>());
      item->setView(pages.back());
    }
    tabs.addTabViewItem(item);
  }
  EXPECT_EQ(tabs.selectedTabViewItem(), tabs.tabViewItemAtIndex(0));
  EXPECT_EQ(pages[0]->superview(), &tabs);
  EXPECT_EQ(pages[0]->frame(),
            QRectF(0, TabView::kTabStripHeight, 300, 200 - TabView::kTabStripHeight));
  tabs.selectTabViewItemWithIdentifier(QStringLiteral("page1"));
  EXPECT_EQ(pages[0]->superview(), nullptr);
  EXPECT_EQ(pages[1]->superview(), &tabs);
  // An item without a view shows nothing.
  tabs.selectTabViewItemAtIndex(2);
  EXPECT_TRUE(tabs.subviews().empty());
  struct Refuse : TabViewDelegate {
    bool shouldSelect(TabView&, TabViewItem*) override { return false; }
  } refuse;
  tabs.setDelegate(&refuse);
  tabs.selectTabViewItemAtIndex(0);
  EXPECT_EQ(tabs.selectedTabViewItem(), tabs.tabViewItemAtIndex(2));
  tabs.setDelegate(nullptr);
  // Tabless: the page fills the view; removing the selected item selects a neighbour.
  tabs.setTabViewType(TabView::Type::noTabsNoBorder);
  tabs.selectTabViewItemAtIndex(1);
  EXPECT_EQ(pages[1]->frame(), QRectF(0, 0, 300, 200));
  tabs.removeTabViewItem(tabs.tabViewItemAtIndex(1));
  EXPECT_EQ(tabs.numberOfTabViewItems(), 2);
  EXPECT_EQ(tabs.selectedTabViewItem()->identifier(), QStringLiteral("page2"));
}

TEST(Box, ContentSitsInsideBorderTitleAndMarginsAndTheEffectIsTranslucent) {
  Box box(QRectF(0, 0, 200, 100));
  box.setTitle(QStringLiteral("Title"));
  EXPECT_EQ(box.contentView()->frame(), QRectF(6, 16 + 6, 188, 100 - 16 - 12));
  box.setBoxType(Box::BoxType::custom);
  box.setBorderWidth(0);
  box.setTitlePosition(Box::TitlePosition::noTitle);
  box.setContentViewMargins(QSizeF(0, 0));
  EXPECT_EQ(box.contentView()->frame(), QRectF(0, 0, 200, 100));
  box.setBoxType(Box::BoxType::separator);
  EXPECT_EQ(box.contentRect(), QRectF());

  VisualEffectView effect(QRectF(0, 0, 10, 10));
  effect.setState(VisualEffectView::State::active);
  EXPECT_LT(effect.fillColor().alphaF(), 1);
  effect.setState(VisualEffectView::State::inactive);
  EXPECT_GT(effect.fillColor().alphaF(), 0.9);
}

} // namespace
