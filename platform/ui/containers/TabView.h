#pragma once
// ui::TabView and ui::TabViewItem: pages of which one shows at a time. The selected
// item's view fills the content rectangle (below the tab strip, unless the type is
// tabless); selecting another item swaps the views. Clicking a tab in the strip selects
// it. A delegate may refuse a selection and hears of it before and after.
//
// Threads: main thread only.

#include "ui/view/View.h"

namespace ui {

class TabView;

class TabViewItem {
public:
  TabViewItem() = default;
  explicit TabViewItem(QString identifier) : identifier_(std::move(identifier)) {}

  const QString& label() const { return label_; }
  void setLabel(const QString& label);
  const QString& identifier() const { return identifier_; }
  void setIdentifier(const QString& identifier) { identifier_ = identifier; }
  // May be nullptr: the page is then empty.
  const std::shared_ptr<View>& view() const { return view_; }
  void setView(std::shared_ptr<View> view);
  TabView* tabView() const { return tabView_; }

private:
  friend class TabView;
  QString label_;
  QString identifier_;
  std::shared_ptr<View> view_;
  TabView* tabView_ = nullptr;
};

class TabViewDelegate {
public:
  virtual ~TabViewDelegate() = default;
  virtual bool shouldSelect(TabView& tabView, TabViewItem* item) {
    (void)tabView;
    (void)item;
    return true;
  }
  virtual void willSelect(TabView& tabView, TabViewItem* item) {
    (void)tabView;
    (void)item;
  }
  virtual void didSelect(TabView& tabView, TabViewItem* item) {
    (void)tabView;
    (void)item;
  }
};

class TabView : public View {
public:
  enum class Type {
    topTabsBezelBorder = 0,
    leftTabsBezelBorder = 1,
    bottomTabsBezelBorder = 2,
    rightTabsBezelBorder = 3,
    noTabsBezelBorder = 4,
    noTabsLineBorder = 5,
    noTabsNoBorder = 6,
  };
  static constexpr double kTabStripHeight = 24;

  explicit TabView(const QRectF& frame = QRectF());
  ~TabView() override;
  QString className() const override { return QStringLiteral("NSTabView"); }
  bool isFlipped() const override { return true; }

  Type tabViewType() const { return type_; }
  void setTabViewType(Type type);
  bool isTabless() const { return type_ >= Type::noTabsBezelBorder; }
  TabViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TabViewDelegate* delegate) { delegate_ = delegate; }

  const std::vector<std::shared_ptr<TabViewItem>>& tabViewItems() const { return items_; }
  int numberOfTabViewItems() const { return int(items_.size()); }
  void addTabViewItem(std::shared_ptr<TabViewItem> item);
  void insertTabViewItem(std::shared_ptr<TabViewItem> item, int index);
  void removeTabViewItem(TabViewItem* item);
  int indexOfTabViewItem(const TabViewItem* item) const;
  int indexOfTabViewItemWithIdentifier(const QString& identifier) const;
  TabViewItem* tabViewItemAtIndex(int index) const;

  TabViewItem* selectedTabViewItem() const { return selected_; }
  void selectTabViewItem(TabViewItem* item);
  void selectTabViewItemAtIndex(int index);
  void selectTabViewItemWithIdentifier(const QString& identifier);

  // Where the selected item's view goes.
  QRectF contentRect() const;
  QRectF rectOfTab(int index) const;

  void layout() override;
  void draw(const QRectF& dirtyRect) override;
  void mouseDown(const Event& event) override;

private:
  friend class TabViewItem;
  void showSelected();

  std::vector<std::shared_ptr<TabViewItem>> items_;
  TabViewItem* selected_ = nullptr;
  std::shared_ptr<View> shown_;
  Type type_ = Type::topTabsBezelBorder;
  TabViewDelegate* delegate_ = nullptr;
};

} // namespace ui
