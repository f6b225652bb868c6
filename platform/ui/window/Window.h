#pragma once
// ui::Window: a top-level window of the interface. Its content is a tree of views
// under a frame view (class name "NSThemeFrame") that one ViewHost QWidget paints; the
// window manager draws the title bar outside it, so frame and content rectangle
// coincide. Frames are in global screen coordinates, y up (Screen.h).
//
// Key and main windows and the order of windows are kept here, not by Qt (which has
// one active window and no order it tells): makeKeyWindow makes a window key (and
// main when it can be), orderFront puts it in front of the windows of its level.
// Child windows move with their parent and stay above it. A sheet is a window
// attached to another: beginSheet shows it above its parent, endSheet hands the
// response to the completion and takes it away.
//
// Closing: performClose, like the close button, does nothing without kClosable, asks
// the delegate (windowShouldClose) and closes only when it agrees; close closes
// unconditionally (windowWillClose, then ordered out).
//
// Notifications (basis::NotificationCenter::defaultCenter(), the window as sender):
// "NSWindowDidBecomeKeyNotification", "NSWindowDidResignKeyNotification",
// "NSWindowDidBecomeMainNotification", "NSWindowDidResignMainNotification",
// "NSWindowDidMoveNotification", "NSWindowDidResizeNotification",
// "NSWindowWillCloseNotification", "NSWindowDidMiniaturizeNotification",
// "NSWindowDidDeminiaturizeNotification", "NSWindowDidEnterFullScreenNotification",
// "NSWindowDidExitFullScreenNotification", "NSWindowWillStartLiveResizeNotification",
// "NSWindowDidEndLiveResizeNotification".
//
// Live resize: the window manager resizes the window while the user drags its border and
// tells the application only the new sizes, never when the drag starts or ends. So a
// size the window system imposes starts a live resize, and one that stands for
// kLiveResizeQuietPeriod seconds ends it; sizes the application sets are no live resize.
//
// Main thread only. A window owns its frame view, content view and host widget.

#include "ui/appearance/Appearance.h"
#include "ui/responder/Responder.h"
#include "ui/window/Screen.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace basis {
class DispatchWorkItem;
}

namespace ui::detail {
void applicationAppearanceChanged();
}

namespace ui {

class View;
class LayoutGuide;
class ViewHost;
class TextView;
class WindowAnimator;
class RestorationEncoder;
class RestorationDecoder;
struct Event;
namespace detail {
struct WindowInput;
}

// The run-loop mode of a press's nested tracking loop (nextEvent's mode).
inline constexpr const char* kEventTrackingRunLoopMode = "NSEventTrackingRunLoopMode";
inline constexpr const char* kDefaultRunLoopMode = "kCFRunLoopDefaultMode";

// Responses of modal runs and sheets.
enum ModalResponse : long {
  kModalResponseOK = 1,
  kModalResponseCancel = 0,
  kModalResponseStop = -1000,
  kModalResponseAbort = -1001,
  kModalResponseContinue = -1002,
  kAlertFirstButtonReturn = 1000,
  kAlertSecondButtonReturn = 1001,
  kAlertThirdButtonReturn = 1002,
};

class Window;

class WindowDelegate {
public:
  virtual ~WindowDelegate() = default;
  virtual bool windowShouldClose(Window& window) {
    (void)window;
    return true;
  }
  virtual void windowWillClose(Window& window) { (void)window; }
  // The frame a zoom goes to (default: the screen's visible frame).
  virtual std::optional<QRectF> windowWillUseStandardFrame(Window& window, const QRectF& proposed) {
    (void)window;
    return proposed;
  }
  // A field editor of the delegate's own for the client (a control about to be
  // edited); nullptr lets the window use its shared one.
  virtual TextView* windowWillReturnFieldEditor(Window& window, const Responder* client) {
    (void)window;
    (void)client;
    return nullptr;
  }
};

class Window : public Responder {
public:
  // Style mask bits.
  enum StyleMask : unsigned {
    kBorderless = 0,
    kTitled = 1 << 0,
    kClosable = 1 << 1,
    kMiniaturizable = 1 << 2,
    kResizable = 1 << 3,
    kUtilityWindow = 1 << 4,
    kDocModalWindow = 1 << 6,
    kNonactivatingPanel = 1 << 7,
    kUnifiedTitleAndToolbar = 1 << 12,
    kFullScreen = 1 << 14,
    kFullSizeContentView = 1 << 15,
    kHUDWindow = 1 << 13,
  };
  // Window levels: higher levels stay in front of lower ones.
  enum Level : int {
    kNormalLevel = 0,
    kFloatingLevel = 3,
    kModalPanelLevel = 8,
    kMainMenuLevel = 24,
    kStatusLevel = 25,
    kPopUpMenuLevel = 101,
  };

  Window(const QRectF& contentRect, unsigned styleMask);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  virtual QString className() const { return QStringLiteral("NSWindow"); }
  // Panels do not become main and hide when the application deactivates.
  virtual bool isPanel() const { return false; }

  // --- views
  View* contentView() const;
  void setContentView(std::shared_ptr<View> view);
  // The root of the tree: class name "NSThemeFrame", the content view inside it.
  View* frameView() const;
  ViewHost* host() const { return host_; }
  // The host as a QWidget (for Qt dialogs parented to the window).
  QWidget* widget() const;

  // --- geometry
  QRectF frame() const { return frame_; }
  void setFrame(const QRectF& frame, bool display = true);
  void setFrameOrigin(const QPointF& origin);
  void setFrameTopLeftPoint(const QPointF& point);
  void setContentSize(const QSizeF& size);
  QRectF contentRectForFrameRect(const QRectF& frame) const { return frame; }
  QRectF frameRectForContentRect(const QRectF& content) const { return content; }
  // The area of the content view that toolbars and title bars leave free, in window
  // coordinates.
  QRectF contentLayoutRect() const;
  // A layout guide over the content layout rectangle, owned by the frame view, for
  // constraints that keep views clear of title bars and toolbars (Window+Layout.cpp).
  LayoutGuide* contentLayoutGuide();
  QSizeF minSize() const { return minSize_; }
  void setMinSize(const QSizeF& size) { minSize_ = size; }
  QSizeF maxSize() const { return maxSize_; }
  void setMaxSize(const QSizeF& size) { maxSize_ = size; }
  // True from the first size the window system imposes until the size rests.
  bool inLiveResize() const { return liveResizeEnd_ != nullptr; }
  static constexpr double kLiveResizeQuietPeriod = 0.3;
  void center();
  // The screen holding most of the window (the main screen when none).
  std::optional<Screen> screen() const;
  double backingScaleFactor() const;
  // Window base coordinates to screen coordinates and back.
  QRectF convertRectToScreen(const QRectF& rect) const;
  QRectF convertRectFromScreen(const QRectF& rect) const;
  // The pointer's place in the window's base coordinates, read outside the event stream
  // (Event::mouseLocation).
  QPointF mouseLocationOutsideOfEventStream() const;

  // --- look
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString identifier() const { return identifier_; }
  void setIdentifier(const QString& identifier) { identifier_ = identifier; }
  unsigned styleMask() const { return styleMask_; }
  void setStyleMask(unsigned mask) { styleMask_ = mask; }
  int level() const { return level_; }
  void setLevel(int level);
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color);
  const Appearance* appearance() const { return appearance_ ? &*appearance_ : nullptr; }
  void setAppearance(std::optional<Appearance> appearance);
  Appearance effectiveAppearance() const;

  // --- order, key and main
  bool isVisible() const { return visible_; }
  void orderFront();
  void orderFrontRegardless() { orderFront(); }
  void orderBack();
  void orderOut();
  void makeKeyWindow();
  void makeMainWindow();
  void makeKeyAndOrderFront();
  bool isKeyWindow() const;
  bool isMainWindow() const;
  virtual bool canBecomeKeyWindow() const;
  virtual bool canBecomeMainWindow() const;
  // The application's key and main windows; nullptr when none.
  static Window* keyWindow();
  static Window* mainWindow();
  // Visible windows front to back (levels first, then order).
  static std::vector<Window*> orderedWindows();
  // Every window that exists.
  static std::vector<Window*> allWindows();

  // --- child windows and sheets
  void addChildWindow(Window* child);
  void removeChildWindow(Window* child);
  const std::vector<Window*>& childWindows() const { return children_; }
  Window* parentWindow() const { return parent_; }
  void beginSheet(Window* sheet, std::function<void(long response)> completion = {});
  void endSheet(Window* sheet, long response = kModalResponseStop);
  Window* attachedSheet() const { return sheet_; }
  Window* sheetParent() const { return sheetParent_; }
  bool isSheet() const { return sheetParent_ != nullptr; }

  // --- modal runs (a nested event loop until stopModal)
  static long runModal(Window& window);
  static void stopModal(long response = kModalResponseStop);
  static Window* modalWindow();

  // --- actions
  void close();
  void performClose();
  bool isReleasedWhenClosed() const { return false; }
  void miniaturize();
  void deminiaturize();
  bool isMiniaturized() const { return miniaturized_; }
  void performMiniaturize() { miniaturize(); }
  // Toggles between the user's frame and the standard (zoomed) frame.
  void zoom();
  bool isZoomed() const { return zoomedFrom_.has_value(); }
  void performZoom() { zoom(); }
  void toggleFullScreen();
  bool isFullScreen() const { return (styleMask_ & kFullScreen) != 0; }
  // Starts a window move that follows the mouse (the window manager's move); nothing
  // while the window is not movable.
  void performWindowDrag(const Event& event);
  // Whether the user may move the window. Window managers have no dependable hint for
  // it, so it is the window's own state: it stops the moves the window starts itself.
  bool isMovable() const { return movable_; }
  void setMovable(bool movable) { movable_ = movable; }
  // Whether the window's own open and close animations run (0 none, 1 default).
  int animationBehavior() const { return animationBehavior_; }
  void setAnimationBehavior(int behavior) { animationBehavior_ = behavior; }

  // Whether the window hides with the application, and whether the application's list
  // of windows leaves it out. Subclasses may answer for themselves.
  virtual bool canHide() const { return canHide_; }
  void setCanHide(bool canHide) { canHide_ = canHide; }
  virtual bool isExcludedFromWindowsMenu() const { return excludedFromWindowsMenu_; }
  void setExcludedFromWindowsMenu(bool excluded) { excludedFromWindowsMenu_ = excluded; }

  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

  // --- frame autosave: "NSWindow Frame <name>" in the standard defaults, written again
  // whenever the frame changes
  bool setFrameAutosaveName(const QString& name);
  QString frameAutosaveName() const { return autosaveName_; }
  bool setFrameUsingName(const QString& name);
  void saveFrameUsingName(const QString& name) const;
  // The saved-frame text ("x y w h" of frame and screen, the original form).
  QString stringWithSavedFrame() const;
  void setFrameFromString(const QString& text);

  // --- restoration
  bool isRestorable() const { return restorable_; }
  // Marks the application's restorable state changed (the window's state is part of it).
  void invalidateRestorableState();
  void setRestorable(bool restorable) { restorable_ = restorable; }
  // Writes the window's frame and identifier; subclasses add their own state.
  virtual void encodeRestorableState(RestorationEncoder& encoder) const;
  virtual void restoreState(RestorationDecoder& decoder);

  // --- animation
  WindowAnimator animator();

  // --- first responder, key views and the event queue (window/Window+Events.cpp)
  // The responder keys go to; the window itself when no view is.
  Responder* firstResponder() const;
  // Asks the first responder to resign (false keeps it, and answers false), then the
  // new one to become first responder (a responder that does not accept or refuses
  // leaves the window as first responder, and answers false). nullptr makes the window
  // first responder. Qt's keyboard focus only follows.
  bool makeFirstResponder(Responder* responder);
  // True while makeFirstResponder asks the current first responder to resign (a field
  // editor that ends its editing then should not move the focus itself).
  bool isFirstResponderResigning() const;
  View* initialFirstResponder() const;
  void setInitialFirstResponder(View* view);
  // Tab and Shift-Tab: the next (previous) valid view of the key-view loop after the
  // first responder, or the initial first responder. Views that set no next key view
  // form a loop in reading order (top to bottom, then left to right).
  void selectNextKeyView();
  void selectPreviousKeyView();
  // The same from a given view (nullptr: from none); Tab and Shift-Tab come through these,
  // so a window can take over where the loop would go.
  virtual void selectKeyViewFollowingView(View* view);
  virtual void selectKeyViewPrecedingView(View* view);
  // The event the window is handling now (being sent, or last taken by nextEvent in a
  // nested loop); nullptr outside both.
  const Event* currentEvent() const;
  // Puts an event into the window's queue (at its head with atStart). Outside a nested
  // loop Qt's event loop then sends the queue in order (sendQueuedEvents).
  void postEvent(const Event& event, bool atStart = false);
  // Sends the queued events now, in order, until a nested loop takes over the queue.
  void sendQueuedEvents();
  // A nested event loop: the first queued event whose type is in mask (Event::maskOf),
  // running the main loop (timers fire) until one arrives or the monotonic deadline
  // untilMonotonic passes (none then). Local monitors see a dequeued event once and may
  // replace or swallow it; with dequeue false the event stays queued and unmonitored.
  // Under a virtual clock an endless wait gives up after kVirtualClockWaitLimit
  // seconds: only the test can post, and it posted before.
  std::optional<Event> nextEvent(
      unsigned long long mask, double untilMonotonic,
      const QString& mode = QString::fromLatin1(kEventTrackingRunLoopMode), bool dequeue = true);
  static constexpr double kVirtualClockWaitLimit = 60;
  // Cursor rectangles are rebuilt before the pointer next moves (View::resetCursorRects).
  void invalidateCursorRectsForView(View* view);
  // Drops queued events of the mask older than the timestamp.
  void discardEvents(unsigned long long mask, double beforeTimestamp);
  std::size_t queuedEventCount() const;

  // Responder: Tab and Shift-Tab move through the key views; key equivalents go to the
  // content's views; the next responder is the one set, else the delegate when it is a
  // responder.
  void keyDown(const Event& event) override;
  bool performKeyEquivalent(const Event& event) override;
  Responder* nextResponder() const override;
  bool acceptsFirstResponder() const override { return true; }
  // The window's own undo manager, made on first use.
  basis::UndoManager* undoManager() const override;

  // The field editor for a control (text/FieldEditor.cpp): the delegate's, else the
  // window's one shared text view, made on first use when create is true. nullptr when
  // there is none and create is false.
  TextView* fieldEditor(bool create, const Responder* client);

  // Lays the views out now (the host does it before painting).
  void layoutIfNeeded();
  // Sends an event into the window as if it came from the window system: mouse events
  // go to the view under the point, the rest to the content view.
  void sendEvent(const Event& event);

private:
  friend class ViewHost;
  friend void detail::applicationAppearanceChanged();
  // Shows the cursor of the cursor rectangle under the pointer, rebuilding the
  // rectangles first when they were invalidated (Window+Events.cpp).
  void updateCursorRects(const QPointF& locationInWindow);
  void applyFrameToWidget();
  // The host's size was changed by the window system (ViewHost::resizeEvent).
  void windowSystemResized(const QSizeF& size);
  void endLiveResize();
  void post(const char* name);
  void resignKey();
  void resignMain();
  void moveChildren(const QPointF& delta);
  void stayAbove(Window* owner);

  QRectF frame_;
  unsigned styleMask_;
  QString title_;
  QString identifier_;
  int level_ = kNormalLevel;
  double alpha_ = 1;
  bool opaque_ = true;
  Color backgroundColor_;
  std::optional<Appearance> appearance_;
  bool visible_ = false;
  bool miniaturized_ = false;
  bool restorable_ = true;
  bool movable_ = true;
  bool canHide_ = true;
  bool excludedFromWindowsMenu_ = false;
  int animationBehavior_ = 1;
  std::optional<QRectF> zoomedFrom_;
  std::optional<QRectF> fullScreenFrom_;
  QSizeF minSize_;
  QSizeF maxSize_{1e9, 1e9};
  QString autosaveName_;
  std::shared_ptr<View> frameView_;
  std::shared_ptr<LayoutGuide> contentLayoutGuide_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> fieldEditor_;
  ViewHost* host_ = nullptr;
  WindowDelegate* delegate_ = nullptr;
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  Window* sheet_ = nullptr;
  Window* sheetParent_ = nullptr;
  std::function<void(long)> sheetCompletion_;
  std::shared_ptr<detail::WindowInput> input_;
  // Ends the live resize once the size has rested; present while one runs.
  std::shared_ptr<basis::DispatchWorkItem> liveResizeEnd_;
};

// Changes a window through its animator: with the current AnimationContext they
// animate (alpha, frame) instead of jumping.
class WindowAnimator {
public:
  explicit WindowAnimator(Window& window) : window_(window) {}
  void setAlphaValue(double alpha);
  void setFrame(const QRectF& frame);
  void setFrameOrigin(const QPointF& origin);

private:
  Window& window_;
};

} // namespace ui
