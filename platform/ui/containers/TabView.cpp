#include "ui/containers/TabView.h"

#include "ui/appearance/Appearance.h"
#include "ui/events/Event.h"
#include "ui/view/ViewHost.h"

#include <QPainter>

#include <algorithm>

namespace ui {

void TabViewItem::setLabel(const QString& label) {
  label_ = label;
  if (tabView_) tabView_->setNeedsDisplay(true);
}

void TabViewItem::setView(std::shared_ptr<View> view) {
  view_ = std::move(view);
  if (tabView_ && tabView_->selected_ == this) tabView_->showSelected();
}

TabView::TabView(const QRectF& frame) : View(frame) {}

TabView::~TabView() {
  for (const auto& item : items_) item->tabView_ = nullptr;
}

void TabView::setTabViewType(Type type) {
  type_ = type;
  showSelected();
  setNeedsDisplay(true);
}

void TabView::addTabViewItem(std::shared_ptr<TabViewItem> item) {
  insertTabViewItem(std::move(item), numberOfTabViewItems());
}

void TabView::insertTabViewItem(std::shared_ptr<TabViewItem> item, int index) {
  if (!item || item->tabView_) return;
  item->tabView_ = this;
  index = std::clamp(index, 0, numberOfTabViewItems());
  items_.insert(items_.begin() + index, item);
  if (!selected_) selectTabViewItem(item.get());
  setNeedsDisplay(true);
}

void TabView::removeTabViewItem(TabViewItem* item) {
  const int index = indexOfTabViewItem(item);
  if (index < 0) return;
  const auto keep = items_[std::size_t(index)];
  items_.erase(items_.begin() + index);
  item->tabView_ = nullptr;
  if (selected_ == item) {
    selected_ = nullptr;
    if (!items_.empty()) {
      selectTabViewItemAtIndex(std::min(index, numberOfTabViewItems() - 1));
    } else {
      showSelected();
    }
  }
  setNeedsDisplay(true);
}

int TabView::indexOfTabViewItem(const TabViewItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

int TabView::indexOfTabViewItemWithIdentifier(const QString& identifier) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->identifier() == identifier) return int(i);
  return -1;
}

TabViewItem* TabView::tabViewItemAtIndex(int index) const {
  return index >= 0 && index < numberOfTabViewItems() ? items_[std::size_t(index)].get() : nullptr;
}

void TabView::selectTabViewItem(TabViewItem* item) {
  if (!item || item == selected_ || indexOfTabViewItem(item) < 0) return;
  if (delegate_ && !delegate_->shouldSelect(*this, item)) return;
  if (delegate_) delegate_->willSelect(*this, item);
  selected_ = item;
  showSelected();
  setNeedsDisplay(true);
  if (delegate_) delegate_->didSelect(*this, item);
}

void TabView::selectTabViewItemAtIndex(int index) {
  selectTabViewItem(tabViewItemAtIndex(index));
}

void TabView::selectTabViewItemWithIdentifier(const QString& identifier) {
  selectTabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier));
}

QRectF TabView::contentRect() const {
  QRectF rect = bounds();
  switch (type_) {
    case Type::topTabsBezelBorder:
      rect.setTop(rect.top() + kTabStripHeight);
      break;
    case Type::bottomTabsBezelBorder:
      rect.setBottom(rect.bottom() - kTabStripHeight);
      break;
    case Type::leftTabsBezelBorder:
      rect.setLeft(rect.left() + kTabStripHeight);
      break;
    case Type::rightTabsBezelBorder:
      rect.setRight(rect.right() - kTabStripHeight);
      break;
    case Type::noTabsBezelBorder:
    case Type::noTabsLineBorder:
      rect.adjust(1, 1, -1, -1);
      break;
    case Type::noTabsNoBorder:
      break;
  }
  return rect;
}

QRectF TabView::rectOfTab(int index) const {
  if (isTabless() || index < 0 || index >= numberOfTabViewItems()) return QRectF();
  // Tabs share the strip evenly.
  const QRectF b = bounds();
  const bool across = type_ == Type::topTabsBezelBorder || type_ == Type::bottomTabsBezelBorder;
  const double length = (across ? b.width() : b.height()) / numberOfTabViewItems();
  switch (type_) {
    case Type::topTabsBezelBorder:
      return QRectF(b.left() + index * length, b.top(), length, kTabStripHeight);
    case Type::bottomTabsBezelBorder:
      return QRectF(b.left() + index * length, b.bottom() - kTabStripHeight, length,
                    kTabStripHeight);
    case Type::leftTabsBezelBorder:
      return QRectF(b.left(), b.top() + index * length, kTabStripHeight, length);
    default:
      return QRectF(b.right() - kTabStripHeight, b.top() + index * length, kTabStripHeight, length);
  }
}

void TabView::showSelected() {
  View* wanted = selected_ ? selected_->view().get() : nullptr;
  if (shown_ && shown_.get() != wanted) {
    shown_->removeFromSuperview();
    shown_.reset();
  }
  if (wanted) {
    shown_ = selected_->view();
    if (shown_->superview() != this) addSubview(shown_);
    shown_->setFrame(contentRect());
    shown_->setAutoresizingMask(kViewWidthSizable | kViewHeightSizable);
  }
}

void TabView::layout() {
  View::layout();
  if (shown_ && shown_->translatesAutoresizingMaskIntoConstraints())
    shown_->setFrame(contentRect());
}

void TabView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter) return;
  const QColor line = Color::separatorColor().cgColor();
  if (type_ != Type::noTabsNoBorder) {
    painter->setPen(line);
    painter->drawRect(contentRect().adjusted(0, 0, -1, -1));
  }
  for (int i = 0; i < numberOfTabViewItems(); ++i) {
    const QRectF tab = rectOfTab(i);
    if (items_[std::size_t(i)].get() == selected_)
      painter->fillRect(tab, Color::selectedContentBackgroundColor().cgColor());
    painter->setPen(Color::labelColor().cgColor());
    painter->drawText(tab, Qt::AlignCenter, items_[std::size_t(i)]->label());
  }
}

void TabView::mouseDown(const Event& event) {
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  for (int i = 0; i < numberOfTabViewItems(); ++i) {
    if (!rectOfTab(i).contains(point)) continue;
    selectTabViewItemAtIndex(i);
    return;
  }
  View::mouseDown(event);
}

} // namespace ui
