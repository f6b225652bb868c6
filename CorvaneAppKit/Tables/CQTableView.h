#pragma once
// The kit's table for simple one-column lists: it builds its own scroll view around
// itself (transparent, header-less, one column "column"), and reports every movement of
// the visible area to didScroll, and the start, steps and end of a live scroll to
// liveScrollingChanged, each with offset = the visible area's origin y + its height and
// a rough position. The position reads the content bounds as they are: the origin at 0
// reports bottom and the visible area ending at the document's end reports top (with
// the table's flipped coordinates, a list showing its first rows reports bottom).
// Clients place scrollView() in their own hierarchy.
//
// Ownership: the scroll view holds the table as its document view; the table holds its
// scroll view strongly only until it is in a window (then the client's hierarchy owns
// it), so the two do not keep each other alive for ever.
//
// Main thread only.

#include "basis/notify/NotificationCenter.h"
#include "basis/notify/ObservationToken.h"
#include "ui/scroll/ScrollView.h"
#include "ui/tables/TableView.h"

#include <functional>
#include <memory>

namespace zentact {

enum class TableViewScrollingPosition { top, undetermined, bottom };

class CQTableView : public ui::TableView {
public:
  explicit CQTableView(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQTableView"); }

  bool hasFinishedCreatingView() const { return hasFinishedCreatingView_; }
  bool acceptsFirstMouseSetting = false;
  // Made with the table, holding it as its document view from the first call on.
  std::shared_ptr<ui::ScrollView> scrollView();
  void setScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);
  std::function<void(ui::ScrollView&, double offset, TableViewScrollingPosition)> didScroll;
  std::function<void(ui::ScrollView&, const QString& notification, double offset,
                     TableViewScrollingPosition)>
      liveScrollingChanged;

  // The handler of the four scroll notifications.
  void contentViewDidChangeBounds(const basis::Notification& notification);

  bool acceptsFirstMouse(const ui::Event*) const override { return acceptsFirstMouseSetting; }
  void viewDidMoveToWindow() override;
  void viewDidMoveToSuperview() override;

private:
  void setUpOnce();

  bool hasFinishedCreatingView_ = false;
  bool documentLinked_ = false;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ScrollView> ownedScrollView_;
  std::vector<basis::ObservationToken> observers_;
};

} // namespace zentact
