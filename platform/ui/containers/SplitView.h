#pragma once
// ui::SplitView: panes side by side (vertical dividers) or stacked (horizontal ones),
// separated by dividers the user drags. The panes are the arranged subviews, placed by
// frame: a divider position is the pane edge before it, along the split axis from the
// top or leading edge (the view is flipped). A hidden pane is collapsed: it takes no
// room, and its divider sits at the edge.
//
// When the size changes the panes share the change in proportion to their sizes.
// Dragging a divider (or setPosition) keeps every pane within the delegate's limits,
// and a pane the delegate lets collapse collapses when dragged below half its minimum.
//
// Autosave: with an autosave name the pane frames and collapsed flags are kept in the
// standard user defaults under "NSSplitView Subview Frames <name>": an array with one
// string per pane, "x, y, width, height, collapsed" with the flag as YES or NO and
// numbers in C notation; they are restored when the name is set and saved after every
// change of the panes.
//
// Notifications (default centre, the split view as sender): will-resize and
// did-resize-subviews around every change of the panes.
//
// Threads: main thread only.

#include "ui/view/View.h"

#include <QColor>

namespace ui {

inline constexpr const char* kSplitViewWillResizeSubviewsNotification =
    "NSSplitViewWillResizeSubviewsNotification";
inline constexpr const char* kSplitViewDidResizeSubviewsNotification =
    "NSSplitViewDidResizeSubviewsNotification";

class SplitView;

// What a split view asks of its owner; every answer has the platform's default.
class SplitViewDelegate {
public:
  virtual ~SplitViewDelegate() = default;
  virtual bool canCollapseSubview(SplitView& split, View& subview) {
    (void)split;
    (void)subview;
    return false;
  }
  // The limits of a divider, given the split view's own (the proposed values).
  virtual double constrainMinCoordinate(SplitView& split, double proposed, int divider) {
    (void)split;
    (void)divider;
    return proposed;
  }
  virtual double constrainMaxCoordinate(SplitView& split, double proposed, int divider) {
    (void)split;
    (void)divider;
    return proposed;
  }
  virtual double constrainSplitPosition(SplitView& split, double proposed, int divider) {
    (void)split;
    (void)divider;
    return proposed;
  }
  virtual bool shouldHideDivider(SplitView& split, int divider) {
    (void)split;
    (void)divider;
    return false;
  }
};

class SplitView : public View {
public:
  enum class DividerStyle { thick = 1, thin = 2, paneSplitter = 3 };
  static constexpr const char* kAutosaveKeyPrefix = "NSSplitView Subview Frames ";

  explicit SplitView(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSSplitView"); }
  bool isFlipped() const override { return true; }

  // True: panes side by side.
  bool isVertical() const { return vertical_; }
  void setVertical(bool vertical);
  DividerStyle dividerStyle() const { return style_; }
  void setDividerStyle(DividerStyle style);
  virtual double dividerThickness() const;
  virtual QColor dividerColor() const;
  virtual void drawDividerInRect(const QRectF& rect);
  SplitViewDelegate* delegate() const { return delegate_; }
  void setDelegate(SplitViewDelegate* delegate) { delegate_ = delegate; }

  const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return subviews(); }
  void addArrangedSubview(std::shared_ptr<View> view);
  void removeArrangedSubview(View* view) { view->removeFromSuperview(); }

  bool isSubviewCollapsed(const View* view) const { return view->isHidden(); }
  // Collapses (hides) or expands a pane; an expanded pane gets back its last size.
  void setSubviewCollapsed(View* view, bool collapsed);
  double minPossiblePositionOfDivider(int divider) const;
  double maxPossiblePositionOfDivider(int divider) const;
  // The position of a divider: the leading or top edge of the divider.
  double positionOfDivider(int divider) const;
  virtual void setPosition(double position, int divider);
  // Fits the panes to the split view's size, sharing the difference in proportion.
  void adjustSubviews();
  QRectF dividerRect(int divider) const;

  QString autosaveName() const { return autosaveName_; }
  void setAutosaveName(const QString& name);

  void layout() override;
  void draw(const QRectF& dirtyRect) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void didAddSubview(View* subview) override;
  void willRemoveSubview(View* subview) override;

private:
  double length(const QRectF& rect) const { return vertical_ ? rect.width() : rect.height(); }
  double start(const QRectF& rect) const { return vertical_ ? rect.left() : rect.top(); }
  double axisLength() const { return length(bounds()); }
  double thicknessOf(int divider) const;
  // Places the panes one after another with the given lengths along the axis.
  void place(const std::vector<double>& lengths);
  std::vector<double> lengths() const;
  void save() const;
  bool restore();
  void announce(const char* name);

  bool vertical_ = false;
  DividerStyle style_ = DividerStyle::thick;
  SplitViewDelegate* delegate_ = nullptr;
  QString autosaveName_;
  std::vector<std::pair<const View*, double>> expandedLengths_;
  int draggedDivider_ = -1;
  double dragOffset_ = 0;
  QSizeF placedSize_;
  bool placing_ = false;
};

} // namespace ui
