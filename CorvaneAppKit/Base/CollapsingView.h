#pragma once
// Views that collapse to zero height (CollapsingView) or width (HorizontallyCollapsingView)
// and expand again, with or without animation. The content view is the one arranged
// subview of a stack view that detaches hidden views: collapsing activates a required
// zero-size constraint and hides the content, so the content's own constraints no
// longer hold the view open. The layout is built in constructView(), so show and hide
// do nothing before the view was first placed in a hierarchy.
//
// Animated changes animate inside the caller's animation context. Main thread only.

#include "CorvaneAppKit/Base/CQBaseCustomView.h"

#include "ui/containers/StackView.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/window/ViewController.h"

namespace zentact {

class CollapsingViewBase : public CQBaseCustomView {
public:
  ui::StackView& internalStackView() const { return *internalStackView_; }
  ui::View& contentView() const { return *contentView_; }
  // The zero-size constraint; none before construction. Active means collapsed.
  const ui::LayoutConstraintPtr& zeroSizeConstraint() const { return zeroSizeConstraint_; }

  // Adds the view to the content view for the caller's own constraints.
  void addToContentView(std::shared_ptr<ui::View> view);
  bool isCollapsed() const;
  void show(bool animated) { changeState(false, animated); }
  void hide(bool animated) { changeState(true, animated); }
  // The content's natural size, measured with the collapse switched off.
  QSizeF calculateFittingSize();

  void constructView() override;

protected:
  CollapsingViewBase(const QRectF& frame, ui::LayoutOrientation axis);

private:
  void changeState(bool collapsed, bool animated);

  ui::LayoutOrientation axis_;
  std::shared_ptr<ui::StackView> internalStackView_;
  std::shared_ptr<ui::View> contentView_;
  ui::LayoutConstraintPtr zeroSizeConstraint_;
};

class CollapsingView : public CollapsingViewBase {
public:
  static constexpr const char* kWillMoveToWindowNotification =
      "CollapsingViewWillMoveToWindowNotification";
  explicit CollapsingView(const QRectF& frame = QRectF())
      : CollapsingViewBase(frame, ui::LayoutOrientation::vertical) {}
  QString className() const override { return QStringLiteral("CollapsingView"); }

  bool isFlipped() const override { return true; }
  // The view never holds focus itself: both questions go to the next responder.
  bool acceptsFirstResponder() const override;
  bool becomeFirstResponder() override;
  // Posts the notification with the new window under "window" (its address as an
  // integer, an identity to compare with); no user info without a window.
  void viewWillMoveToWindow(ui::Window* newWindow) override;
};

class HorizontallyCollapsingView : public CollapsingViewBase {
public:
  explicit HorizontallyCollapsingView(const QRectF& frame = QRectF())
      : CollapsingViewBase(frame, ui::LayoutOrientation::horizontal) {}
  QString className() const override { return QStringLiteral("HorizontallyCollapsingView"); }
  // Always clips; setting it changes nothing.
  bool clipsToBounds() const { return true; }
  void setClipsToBounds(bool) {}
};

// A view controller whose view is a CollapsingView, with show and hide that ask the
// controller first.
class CollapsingItemVC : public ui::ViewController {
public:
  // The view, which must be a CollapsingView.
  CollapsingView& collapsingView();
  virtual bool allowsVisibilityChange() const = 0;
  virtual bool animatesVisibilityChange() const = 0;
  virtual bool isCollapsed();
  virtual void show(bool animated);
  virtual void hide(bool animated);
  virtual void addToContentView(std::shared_ptr<ui::View> view);
  virtual void willCollapse(bool animated) = 0;
  virtual void willExpand(bool animated) = 0;
};

// A controller that shows and hides collapsing items (each change marks the item's
// restorable state changed).
class CollapsingItemsHostVC {
public:
  virtual ~CollapsingItemsHostVC() = default;
  virtual void toggleVisibility(CollapsingItemVC& item, bool animated);
  virtual bool isCollapsed(CollapsingItemVC& item) { return item.isCollapsed(); }
  virtual void show(CollapsingItemVC& item, bool animated);
  virtual void hide(CollapsingItemVC& item, bool animated);
};

} // namespace zentact
