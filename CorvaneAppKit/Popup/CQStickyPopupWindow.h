#pragma once
// A borderless panel that sticks to a view of another window: a child window of the
// view's window that keeps its top-left corner at a point derived from the pinned view
// while the view moves, scrolls or resizes and while its window resizes or changes
// full-screen state, stays inside the host window's content area and the screen's
// visible area, and watches the application's mouse-downs and Escape presses so its
// delegate can decide what a click outside means. It never closes itself on an outside
// click: it reports and lets the delegate act.
//
// Keys: with closeOnSpacebar, Space (key code 49) is reported as a close request; with
// closeOnCMDEnter, Command-Return (36) and Command-W (13) are reported as the Command
// report. Both are taken before the pop-up dispatches them, and reported on the main
// queue after the current event.
//
// Child windows follow their parent on X11; elsewhere the window system may place them
// itself. Main thread only.

#include "CorvaneAppKit/Tracking/CQInputEnvironment.h"
#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "basis/notify/ObservationToken.h"
#include "ui/window/Panel.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zentact {

class CQStickyPopupWindow;

// Every member is optional: the default answers none (the pop-up then acts as when a
// delegate does not respond).
class CQStickyPopupWindowDelegate {
public:
  virtual ~CQStickyPopupWindowDelegate() = default;
  // True consumes the event.
  virtual std::optional<bool> popupWindowShouldHandleOutsideClick(CQStickyPopupWindow&,
                                                                  const ui::Event&,
                                                                  bool clickedPinnedView,
                                                                  ui::View* foundHit) {
    (void)clickedPinnedView, (void)foundHit;
    return std::nullopt;
  }
  virtual void popupWindowDidBecomeKey(CQStickyPopupWindow&) {}
  virtual void popupWindowDidResignKey(CQStickyPopupWindow&) {}
  virtual void popupWindowShouldCloseForKeyEvent(CQStickyPopupWindow&) {}
  virtual void popupWindowGotCMDW(CQStickyPopupWindow&) {}
  virtual void popupWindowWillClose(CQStickyPopupWindow&) {}
  // Keyboard navigation has nowhere else to go: the delegate may hide the pop-up.
  virtual void popupWindowShouldSelectPreviousKeyViewHiding(CQStickyPopupWindow&) {}
  virtual void popupWindowShouldSelectNextKeyViewHiding(CQStickyPopupWindow&) {}
};

// The pop-up's content view: a rounded (radius 5) fill of the control background colour,
// the caller's view edge to edge inside.
class CQStickyPopupWindowContentView : public CQTrackingView {
public:
  using CQTrackingView::CQTrackingView;
  QString className() const override { return QStringLiteral("CQStickyPopupWindowContentView"); }
  void draw(const QRectF& dirtyRect) override;
};

class CQStickyPopupWindow : public ui::Panel {
public:
  // The closable style alone, whatever is asked: no title bar, no border.
  explicit CQStickyPopupWindow(const QRectF& contentRect = QRectF());
  ~CQStickyPopupWindow() override;
  QString className() const override { return QStringLiteral("CQStickyPopupWindow"); }

  // A clear, shadowed pop-up that stays when the application deactivates.
  static std::shared_ptr<CQStickyPopupWindow> createStickWindow();
  // Puts the content in, pins the pop-up to the view, makes it a child of the view's
  // window and asks it to become key.
  static void show(CQStickyPopupWindow& popup, ui::View& pinnedTo,
                   std::shared_ptr<ui::View> content,
                   std::weak_ptr<CQStickyPopupWindowDelegate> delegate);

  std::weak_ptr<CQStickyPopupWindowDelegate> popupdelegate;
  QPointF topLeftOffsetPoint;
  bool shouldCheckIfPopupWithinMainWindow = true;
  bool canPopupBecomeKey = false;
  bool closeOnCMDEnter = false;
  bool closeOnSpacebar = false;
  bool shouldImmediatelyMakeWindowKeyOnMouseDown = false;
  // Where the application's activity is read and changed.
  std::shared_ptr<AppKitInputEnvironment> inputEnvironment =
      std::make_shared<NativeAppKitInputEnvironment>();
  CQStickyPopupWindowContentView& backingContentView();

  void setPinningView(ui::View* view);
  ui::View* pinningView() const { return pinningView_.lock().get(); }
  QPointF topLeftAnchorPoint() const { return anchor_; }
  // Tells the delegate, releases the pinning, leaves the host and closes.
  void close();
  void dismiss();
  // Re-derives the anchor from the pinned view and repositions.
  void synchronizedViewBoundsChanged();

  bool canBecomeKeyWindow() const override { return canPopupBecomeKey; }
  bool canBecomeMainWindow() const override { return false; }
  void keyDown(const ui::Event& event) override;
  bool performKeyEquivalent(const ui::Event& event) override;
  // The host window's answer while pinned to one.
  bool validateMenuItem(const ui::MenuItem& item) const override;
  // From a view that is its own neighbour, or from none, the delegate is told instead.
  void selectKeyViewFollowingView(ui::View* view) override;
  void selectKeyViewPrecedingView(ui::View* view) override;
  // The pop-up stays on screen when the application hides and is never listed.
  bool canHide() const override { return false; }
  bool isExcludedFromWindowsMenu() const override { return true; }

  // The close and Command report keys.
  static constexpr int kCloseKeyCode = 49;
  static bool isCommandReportKey(int keyCode) { return keyCode == 36 || keyCode == 13; }

private:
  void releasePinning();
  // Tells the delegate when navigation from the view has nowhere to go (no view, or one
  // that is its own neighbour); false lets the window navigate.
  bool keyNavigationEnds(ui::View* view, bool forward);
  void updateGeometry();
  void observeHost(ui::Window* host);
  std::optional<ui::Event> handleMonitoredEvent(const ui::Event& event);
  std::optional<ui::Event> report(const ui::Event& event, bool clickedPinnedView, ui::View* hit);
  void defer(void (CQStickyPopupWindowDelegate::*member)(CQStickyPopupWindow&));

  std::shared_ptr<CQStickyPopupWindowContentView> backingContentView_;
  std::shared_ptr<ui::View> content_;
  ui::Window* hostWindow_ = nullptr;
  std::weak_ptr<ui::View> pinningView_;
  QPointF previousOrigin_;
  QRectF previousBounds_;
  QPointF anchor_;
  bool updatingGeometry_ = false;
  std::optional<std::uint64_t> monitor_;
  std::optional<std::uint64_t> keyMonitor_;
  std::vector<basis::ObservationToken> ownObservers_;
  std::vector<basis::ObservationToken> hostObservers_;
  std::vector<basis::ObservationToken> viewObservers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A plain kit window.
class CQWindow : public ui::Window {
public:
  using ui::Window::Window;
  QString className() const override { return QStringLiteral("CQWindow"); }
};

} // namespace zentact
