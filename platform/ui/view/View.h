#pragma once
// ui::View: a rectangle of a window's interface, one node of the view tree that the
// window's ViewHost paints and dispatches events to. Views are not QWidgets: a frame
// may be fractional, content may lie outside the bounds, and hitTest and zPosition
// decide who gets a click, none of which a QWidget allows.
//
// Geometry: points are doubles. A view's own coordinate system has its origin at the
// bottom left with y growing upwards, unless isFlipped() answers true (origin at the
// top left, y downwards). frame() is the view's rectangle in its superview's
// coordinates; bounds() is the same rectangle in the view's own coordinates (its
// origin scrolls the content; a size other than the frame's scales it).
//
// Tree: a superview holds its subviews (shared pointers, so a controller may hold a
// view too); a view knows its superview and window without holding them. Subviews are
// painted in order, later ones above earlier ones, and a higher layer zPosition lifts
// a subview above its siblings; hit testing asks them front to back.
//
// Life cycle hooks run in this order when a view is added to a superview: the subtree
// is told viewWillMoveToSuperview / viewWillMoveToWindow, the view is inserted, then
// viewDidMoveToWindow (subtree, when the window changed) and viewDidMoveToSuperview.
//
// Layout and display are lazy: setNeedsLayout / setNeedsDisplay mark the view, and the
// host runs layout() top down and then paints the dirty rectangles before its next
// frame. layoutSubtreeIfNeeded() runs the pending layout at once.
//
// Threads: main thread only, like every view.

#include "ui/events/Cursor.h"
#include "ui/layout/LayoutItem.h"
#include "ui/responder/Responder.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QImage;

namespace basis {
class KeyedArchiver;
class KeyedUnarchiver;
template <typename T>
class Signal;
} // namespace basis

namespace zentact {
class Layer;
class LayerDelegate;
} // namespace zentact

namespace ui::detail {
void applicationAppearanceChanged();
}

namespace ui {

class Window;
class ViewHost;
class ViewAnimator;
class TrackingArea;
class GestureRecognizer;
class Appearance;
class LayoutGuide;
class ScrollView;
class Menu;
struct Event;

// Names of the notifications a view posts (basis::NotificationCenter::defaultCenter(),
// the view as sender).
inline constexpr const char* kViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";
inline constexpr const char* kViewBoundsDidChangeNotification = "NSViewBoundsDidChangeNotification";

// What a view answers, as its layer's delegate, for an action key: nothing (the
// layer's own actions and the default apply), the null action (no animation), or the
// default implicit animation even where the layer's own actions would give none.
enum class LayerAction { none, null, implicit };

// Constraint-based layout (View+Layout.cpp): a view is a LayoutItem. Its frame comes from
// the solved constraints when translatesAutoresizingMaskIntoConstraints is off;
// otherwise its frame (kept up by its autoresizing mask) is fed to the solver as
// required constraints. The pass of layoutSubtreeIfNeeded(): updateConstraints() where
// needed, solve, set the frames of constrained views, layout() where needed; a pass
// that changed intrinsic sizes or constraints runs again, at most kMaxLayoutPasses
// times (then it is logged and left).
class View : public std::enable_shared_from_this<View>, public Responder, public LayoutItem {
public:
  explicit View(const QRectF& frame = QRectF());
  // A view read from a keyed archive (an interface file): "NSFrame" (the rectangle as
  // text, "{{x, y}, {w, h}}"), "NSvFlags" (hidden when bit 31 is set), "NSTag",
  // "NSIdentifier". Throws basis::ArchiveException when a value has the wrong kind.
  explicit View(basis::KeyedUnarchiver& coder);
  // Writes what the archive constructor reads.
  virtual void encode(basis::KeyedArchiver& coder) const;
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The name the view answers to in class lookups ("NSView" for this class).
  virtual QString className() const { return QStringLiteral("NSView"); }
  // Whether the view is an instance of the class of that name: its own class or
  // "NSView"; subclasses between add their names (see ui/view/ClassNames.h).
  virtual bool isKindOfClassNamed(const QString& name) const {
    return name == className() || name == QLatin1String("NSView");
  }

  // --- geometry
  QRectF frame() const { return frame_; }
  virtual void setFrame(const QRectF& frame);
  virtual void setFrameSize(const QSizeF& size);
  virtual void setFrameOrigin(const QPointF& origin);
  QRectF bounds() const { return bounds_; }
  virtual void setBounds(const QRectF& bounds);
  void setBoundsOrigin(const QPointF& origin);
  // Scales the view's coordinate system: one unit becomes `size` points of the frame
  // (the bounds shrink by that factor, the frame stays).
  void scaleUnitSquareToSize(const QSizeF& size);
  virtual bool isFlipped() const { return false; }
  // Whether frame and bounds changes post their notifications (default true).
  bool postsFrameChangedNotifications() const { return postsFrameChanged_; }
  void setPostsFrameChangedNotifications(bool posts) { postsFrameChanged_ = posts; }
  bool postsBoundsChangedNotifications() const { return postsBoundsChanged_; }
  void setPostsBoundsChangedNotifications(bool posts) { postsBoundsChanged_ = posts; }

  // Conversions between this view's coordinates and another view's, which must share
  // the view tree; nullptr means the window's base coordinates (y up from the bottom
  // left of the content area; for a view outside any window, its root view's frame
  // space).
  QPointF convertPointTo(const QPointF& point, const View* view) const;
  QPointF convertPointFrom(const QPointF& point, const View* view) const;
  QRectF convertRectTo(const QRectF& rect, const View* view) const;
  QRectF convertRectFrom(const QRectF& rect, const View* view) const;
  QSizeF convertSizeTo(const QSizeF& size, const View* view) const;

  // The scale of the window's backing store (of its host's screen for a host in a Qt
  // dialog; 1 outside any).
  double backingScaleFactor() const;
  // The rectangle grown outwards to whole backing pixels.
  QRectF backingAlignedRect(const QRectF& rect) const;
  // Called after the backing scale changed (the window moved to another screen).
  virtual void viewDidChangeBackingProperties() {}
  // The part of the bounds not clipped away by ancestors (empty outside a window's
  // visible area or when hidden).
  QRectF visibleRect() const;

  // --- tree
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  Window* window() const { return window_; }
  void addSubview(std::shared_ptr<View> view);
  enum class Ordering { below, above };
  // Relative to another subview; nullptr places it below or above all of them.
  void addSubview(std::shared_ptr<View> view, Ordering ordering, const View* relativeTo);
  void removeFromSuperview();
  bool isDescendantOf(const View* view) const;
  // The nearest scroll view above this view (scroll/ScrollView.cpp).
  ScrollView* enclosingScrollView() const;
  // The view itself or the nearest view below it (depth first) whose identifier matches.
  View* viewWithIdentifier(const QString& identifier);
  QString identifier() const { return identifier_; }
  void setIdentifier(const QString& identifier) { identifier_ = identifier; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  virtual void viewWillMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void viewDidMoveToSuperview() {}
  virtual void viewWillMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void viewDidMoveToWindow() {}
  virtual void didAddSubview(View* subview) { (void)subview; }
  virtual void willRemoveSubview(View* subview) { (void)subview; }
  // A change of the subview list as others see it: sent right after didAddSubview and
  // right before willRemoveSubview (the subview is still in the list then).
  struct SubviewChange {
    enum class Kind { didAdd, willRemove };
    Kind kind = Kind::didAdd;
    View* subview = nullptr;
  };
  // Where code outside the view learns of its subviews coming and going (include
  // basis/notify/Signal.h to subscribe); made on first use.
  basis::Signal<SubviewChange>& subviewChanges();

  // --- visibility and hit testing
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  // Hidden itself or inside a hidden ancestor.
  bool isHiddenOrHasHiddenAncestor() const;
  // 0 … 1; painted as the opacity of the view and everything inside it.
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);
  // The deepest visible view under the point, given in the superview's coordinates;
  // nullptr when the point is outside the frame or the view is hidden.
  virtual View* hitTest(const QPointF& pointInSuperview);
  // Whether the point (own coordinates) is inside the view (default: inside bounds).
  virtual bool isMousePoint(const QPointF& point) const;
  // Whether a point of the view's coordinates lies in the rectangle as the pointer
  // counts it: the edges at the top of the view (the minimum y when flipped, the maximum
  // otherwise) and at the left belong to it, the other two do not.
  bool mouseInRect(const QPointF& point, const QRectF& rect) const;

  // --- layout
  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout(bool needs = true);
  // Places the subviews; the default does nothing. Called by layoutSubtreeIfNeeded.
  virtual void layout() {}
  // Runs layout() on every view of the subtree that needs it, parents first.
  void layoutSubtreeIfNeeded();
  // Called when the superview's size changed: moves and sizes the view by its
  // autoresizing mask.
  virtual void resizeWithOldSuperviewSize(const QSizeF& oldSize);

  // --- constraint-based layout
  static constexpr double kNoIntrinsicMetric = -1;
  static constexpr int kMaxLayoutPasses = 8;
  enum AutoresizingMask : unsigned {
    kViewNotSizable = 0,
    kViewMinXMargin = 1,
    kViewWidthSizable = 2,
    kViewMaxXMargin = 4,
    kViewMinYMargin = 8,
    kViewHeightSizable = 16,
    kViewMaxYMargin = 32,
  };
  enum class UserInterfaceLayoutDirection { leftToRight = 0, rightToLeft = 1 };
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  UserInterfaceLayoutDirection userInterfaceLayoutDirection() const { return direction_; }
  void setUserInterfaceLayoutDirection(UserInterfaceLayoutDirection direction);
  // The size the content wants; kNoIntrinsicMetric in a dimension without one.
  virtual QSizeF intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
  virtual void invalidateIntrinsicContentSize();
  LayoutPriority contentHuggingPriority(LayoutOrientation orientation) const;
  void setContentHuggingPriority(LayoutPriority priority, LayoutOrientation orientation);
  LayoutPriority contentCompressionResistancePriority(LayoutOrientation orientation) const;
  void setContentCompressionResistancePriority(LayoutPriority priority,
                                               LayoutOrientation orientation);
  // The smallest size the constraints inside the view allow (its own frame and
  // constraints to views outside left out).
  QSizeF fittingSize();
  LayoutYAxisAnchor firstBaselineAnchor() { return {this, LayoutAttribute::firstBaseline}; }
  LayoutYAxisAnchor lastBaselineAnchor() { return {this, LayoutAttribute::lastBaseline}; }
  // The older form: activating a constraint (it installs itself on the common ancestor).
  void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  void addLayoutGuide(std::shared_ptr<LayoutGuide> guide);
  void removeLayoutGuide(LayoutGuide* guide);
  const std::vector<std::shared_ptr<LayoutGuide>>& layoutGuides() const { return guides_; }
  bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
  void setNeedsUpdateConstraints(bool needs = true);
  // Where a view makes or changes its constraints before a pass; the default does
  // nothing.
  virtual void updateConstraints() {}
  void updateConstraintsForSubtreeIfNeeded();
  // The stack view that arranges this view, told when it is hidden or shown (a detached
  // view has no superview to tell).
  View* arrangingView() const { return arrangingView_; }
  void setArrangingView(View* view) { arrangingView_ = view; }
  virtual void arrangedSubviewDidChangeHidden(View* view) { (void)view; }

  // LayoutItem
  void forEachLayoutChild(const std::function<void(LayoutItem*)>& visit) const override;
  QString layoutDescription() const override;
  bool isRightToLeft() const override {
    return direction_ == UserInterfaceLayoutDirection::rightToLeft;
  }
  void addItemConstraints(LayoutEngine& engine) override;

  // --- display
  bool needsDisplay() const { return needsDisplay_; }
  void setNeedsDisplay(bool needs = true);
  void setNeedsDisplayInRect(const QRectF& rect);
  // Draws the view's own content (not its subviews) into the current painter, which
  // is set up in the view's coordinates (y up unless flipped); dirtyRect is in them.
  virtual void draw(const QRectF& dirtyRect) { (void)dirtyRect; }
  // Whether the view fills its whole bounds with opaque paint.
  virtual bool isOpaque() const { return false; }
  // A view that stands above this one when it is a scroll view's document (a table's
  // header); the scroll view places it over the clip view.
  virtual std::shared_ptr<View> headerViewForEnclosingScrollView() const { return nullptr; }
  // The view and its subtree drawn into any painter (image, PDF, printer), with the
  // painter's current transform as the view's top-left corner.
  void drawHierarchy(QPainter& painter);
  // The view and its subtree as an image at the given scale (bounds size × scale).
  QImage snapshot(double scale = 1) const;
  // Part of the view (own coordinates) and its subtree, as an image at a scale.
  QImage snapshot(const QRectF& rect, double scale) const;

  // --- focus ring (view/FocusRing.cpp)
  // While the view is the first responder of the key window, the host draws a ring
  // around the shape drawFocusRingMask() paints (any opaque paint counts) inside
  // focusRingMaskBounds(), over the view and its subviews. An empty rectangle (the
  // default) draws no ring.
  virtual QRectF focusRingMaskBounds() const { return {}; }
  // Paints the shape into currentPainter(), in the view's coordinates.
  virtual void drawFocusRingMask() {}
  // Redraws where the ring goes, after the mask changed.
  void noteFocusRingMaskChanged();

  // --- layers
  bool wantsLayer() const { return wantsLayer_; }
  // On: the view gets a backing layer (made by makeBackingLayer) that the host paints
  // under its drawing: background, border, corners, shadow, opacity, sublayers.
  virtual void setWantsLayer(bool wants);
  zentact::Layer* layer() const { return layer_.get(); }
  std::shared_ptr<zentact::Layer> layerShared() const { return layer_; }
  // Replaces the backing layer (a hosting view); nullptr with wantsLayer off removes it.
  void setLayer(std::shared_ptr<zentact::Layer> layer);
  virtual std::shared_ptr<zentact::Layer> makeBackingLayer();
  // With a layer, true means updateLayer() sets the layer up instead of draw().
  virtual bool wantsUpdateLayer() const { return false; }
  virtual void updateLayer() {}
  // The view's answer, as its layer's delegate, for an implicit action: the null
  // action outside an animation context that allows implicit animation, so that a
  // view's own changes do not animate unless asked.
  virtual LayerAction actionForLayer(zentact::Layer* layer, const QString& key);
  // What a view sets as its backing layer's delegate (forwarding to actionForLayer);
  // a caller that cleared the delegate sets it back with this.
  zentact::LayerDelegate* backingLayerDelegate();

  // --- animation
  // Changes through the animator animate with the current AnimationContext
  // (ui/animation/ViewAnimator.h).
  ViewAnimator animator();

  // --- appearance
  // The appearance set on this view; none inherits from the superview or window.
  const Appearance* appearance() const { return appearance_.get(); }
  void setAppearance(std::optional<Appearance> appearance);
  Appearance effectiveAppearance() const;
  // Called after the effective appearance changed (also by moving the view).
  virtual void viewDidChangeEffectiveAppearance() {}

  // --- events (Responder: to the next responder unless handled; see ui/events/Event.h)
  // The one set with setNextResponder (a view controller), else the superview, else
  // the window (responder/View+Responder.cpp).
  Responder* nextResponder() const override;
  // Asks the subviews, front to back; true when one handled the key.
  bool performKeyEquivalent(const Event& event) override;
  // Whether Tab may stop at the view: it accepts first responder and is visible.
  virtual bool canBecomeKeyView() const;
  // The key-view loop: the view Tab goes to next, and the view whose next this is.
  View* nextKeyView() const { return nextKeyView_.lock().get(); }
  void setNextKeyView(View* view);
  View* previousKeyView() const { return previousKeyView_.lock().get(); }
  // The next (previous) view in the loop that can become key view; nullptr if none.
  View* nextValidKeyView() const;
  View* previousValidKeyView() const;
  // Asked by the window, for each ancestor of a view that is about to become first
  // responder (nearest first); any refusal keeps the focus where it is. event is the
  // event being handled, nullptr outside one.
  virtual bool validateProposedFirstResponder(const Responder& responder,
                                              const Event* event) const {
    (void)responder;
    (void)event;
    return true;
  }
  virtual bool acceptsFirstMouse(const Event* event) const {
    (void)event;
    return false;
  }
  virtual bool mouseDownCanMoveWindow() const { return !isOpaque(); }

  // Areas that report the pointer entering, leaving and moving (ui/events/EventMonitor.h).
  void addTrackingArea(std::shared_ptr<TrackingArea> area);
  void removeTrackingArea(const TrackingArea* area);
  const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return trackingAreas_; }
  // Recognizers that watch the view's presses (ui/events/GestureRecognizer.h); the view
  // owns them. Removing one during its gesture cancels the gesture.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }
  // Called when the window rebuilds its cursor rectangles (see below): where a view
  // replaces tracking areas that follow its geometry.
  virtual void updateTrackingAreas() {}
  // Cursor rectangles (responder/View+Responder.cpp): when the window rebuilds them
  // (first use, Window::invalidateCursorRectsForView) it discards every view's and asks
  // resetCursorRects(), where a view calls addCursorRect; the pointer over a rectangle
  // shows its cursor, the frontmost view's where they overlap.
  virtual void resetCursorRects() {}
  void addCursorRect(const QRectF& rect, const Cursor& cursor);
  void discardCursorRects() { cursorRects_.clear(); }
  const std::vector<std::pair<QRectF, Cursor>>& cursorRects() const { return cursorRects_; }

  // The help text shown when the pointer rests over the view, or over a view inside it
  // that has none of its own (the host shows it as Qt's tool tip). Empty: none.
  QString toolTip() const { return toolTip_; }
  void setToolTip(const QString& text) { toolTip_ = text; }

  // Context menus (responder/View+Responder.cpp): a right click shows menuForEvent's
  // answer at the pointer; without one the click goes up the responder chain.
  Menu* menu() const { return menu_.get(); }
  void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
  // The menu for a click; the default answers menu().
  virtual Menu* menuForEvent(const Event& event);
  void rightMouseDown(const Event& event) override;

  // Marks the application's restorable state changed (the view's state is part of it).
  void invalidateRestorableState();

  // The host that paints this view, when it is in a window or host.
  ViewHost* host() const;

protected:
  // Calls for subclasses that override the setters.
  void notifyFrameChanged(const QRectF& oldFrame);

private:
  class BackingLayerDelegate;
  friend class ViewHost;
  friend class Window;
  friend void detail::applicationAppearanceChanged();
  void setWindowRecursively(Window* window);
  void setHostRecursively(ViewHost* host);
  void appearanceChangedRecursively();
  void syncLayerGeometry();
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void invalidateInHost(const QRectF& rectInSelf);
  bool animatesDirectChange(const char* key);
  // All the view paints: bounds, shadow, sublayers reaching out.
  void invalidateWhole();
  // Constraint layout (View+Layout.cpp).
  void runConstraintPasses();
  void layoutPendingViews();
  void applySolvedFrames();
  std::vector<layout::LinearConstraint> makeItemConstraints(bool withFrame) const;
  void refreshItemConstraints(bool frameOnly = false);
  void layoutChanged();

  QRectF frame_;
  QRectF bounds_;
  View* superview_ = nullptr;
  Window* window_ = nullptr;
  ViewHost* host_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  QString identifier_;
  int tag_ = 0;
  double alpha_ = 1;
  bool hidden_ = false;
  bool needsLayout_ = false;
  bool needsDisplay_ = true;
  bool postsFrameChanged_ = true;
  bool postsBoundsChanged_ = true;
  bool wantsLayer_ = false;
  std::shared_ptr<zentact::Layer> layer_;
  std::unique_ptr<BackingLayerDelegate> layerDelegate_;
  std::unique_ptr<Appearance> appearance_;
  std::vector<std::shared_ptr<TrackingArea>> trackingAreas_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::vector<std::pair<QRectF, Cursor>> cursorRects_;
  std::shared_ptr<Menu> menu_;
  QString toolTip_;
  std::unique_ptr<basis::Signal<SubviewChange>> subviewChanges_;
  std::weak_ptr<View> nextKeyView_;
  std::weak_ptr<View> previousKeyView_;
  // Constraint layout.
  std::vector<std::shared_ptr<LayoutGuide>> guides_;
  std::vector<layout::LinearConstraint> itemConstraints_;
  LayoutPriority hugging_[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
  LayoutPriority compression_[2] = {kLayoutPriorityDefaultHigh, kLayoutPriorityDefaultHigh};
  unsigned autoresizingMask_ = kViewNotSizable;
  UserInterfaceLayoutDirection direction_ = UserInterfaceLayoutDirection::leftToRight;
  bool translatesMask_ = true;
  bool needsUpdateConstraints_ = false;
  bool applyingFrames_ = false;
  View* arrangingView_ = nullptr;
  friend class ConstraintBuilder;
  // The constraints the builder made, one per attribute.
  std::vector<std::pair<LayoutAttribute, std::shared_ptr<LayoutConstraint>>> built_;
};

} // namespace ui
