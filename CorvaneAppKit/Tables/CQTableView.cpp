#include "CorvaneAppKit/Tables/CQTableView.h"

#include "basis/notify/NotificationCenter.h"
#include "ui/scroll/ClipView.h"

namespace zentact {

CQTableView::CQTableView(const QRectF& frame) : ui::TableView(frame) {
  setUpOnce();
}

void CQTableView::viewDidMoveToWindow() {
  ui::TableView::viewDidMoveToWindow();
  setUpOnce();
  if (window()) ownedScrollView_.reset();
}

std::shared_ptr<ui::ScrollView> CQTableView::scrollView() {
  auto scroll = scrollView_.lock();
  if (scroll && !documentLinked_) {
    documentLinked_ = true;
    scroll->setDocumentView(std::static_pointer_cast<ui::View>(shared_from_this()));
  }
  return scroll;
}

void CQTableView::setScrollView(const std::shared_ptr<ui::ScrollView>& scrollView) {
  scrollView_ = scrollView;
  ownedScrollView_ = scrollView;
}

void CQTableView::viewDidMoveToSuperview() {
  ui::TableView::viewDidMoveToSuperview();
  setUpOnce();
}

void CQTableView::setUpOnce() {
  if (hasFinishedCreatingView_) return;
  hasFinishedCreatingView_ = true;
  auto scroll = std::make_shared<ui::ScrollView>();
  auto column = std::make_shared<ui::TableColumn>(QStringLiteral("column"));
  column->setWidth(1);
  addTableColumn(column);
  setHeaderView(nullptr);
  setBackgroundColor(Qt::transparent);
  scroll->contentView()->setDrawsBackground(false);
  scroll->contentView()->setPostsBoundsChangedNotifications(true);
  auto& center = basis::NotificationCenter::defaultCenter();
  const auto handler = [this](const basis::Notification& n) { contentViewDidChangeBounds(n); };
  observers_.push_back(center.addObserver(QString::fromLatin1(ui::kViewBoundsDidChangeNotification),
                                          scroll->contentView(), handler));
  for (const char* name :
       {ui::kScrollViewWillStartLiveScrollNotification, ui::kScrollViewDidLiveScrollNotification,
        ui::kScrollViewDidEndLiveScrollNotification})
    observers_.push_back(center.addObserver(QString::fromLatin1(name), scroll.get(), handler));
  scrollView_ = scroll;
  ownedScrollView_ = scroll;
}

void CQTableView::contentViewDidChangeBounds(const basis::Notification& notification) {
  const auto scroll = scrollView_.lock();
  if (!scroll || !scroll->documentView()) return;
  const QRectF visible = scroll->contentView()->bounds();
  const double y = visible.top();
  const double h = visible.height();
  const double documentHeight = scroll->documentView()->bounds().height();
  const TableViewScrollingPosition position = y == 0 ? TableViewScrollingPosition::bottom
                                              : y + h == documentHeight
                                                  ? TableViewScrollingPosition::top
                                                  : TableViewScrollingPosition::undetermined;
  const double offset = y + h;
  const QString& name = notification.name;
  if (name == QLatin1String(ui::kViewBoundsDidChangeNotification)) {
    if (didScroll) didScroll(*scroll, offset, position);
  } else if (name == QLatin1String(ui::kScrollViewWillStartLiveScrollNotification) ||
             name == QLatin1String(ui::kScrollViewDidLiveScrollNotification) ||
             name == QLatin1String(ui::kScrollViewDidEndLiveScrollNotification)) {
    if (liveScrollingChanged) liveScrollingChanged(*scroll, name, offset, position);
  }
}

} // namespace zentact
