#pragma once
// CQTrackingView: the interactive base view of the interface kits. It follows the
// pointer over itself (entered, over, pressed, dragged, long-pressed), runs its own
// nested event loop while the left button is held, turns presses into clicks, double
// clicks, drags, repeats and context menus, resolves its tracking states and paints them
// as background, border, shadow and sheen layers behind its content, with style presets
// for the common looks.
//
// Events reach the owner through optional callbacks (named ...Callback, given the view
// first) and then through overridable hooks of the same moment; a delivered click is
// published last on mouseClickPublisher(). A setting that changes the look stores the
// value and refreshes the layers only on a real change (colours by identity, numbers
// exactly, a NaN counting as a change); inset settings only mark the layer frames for
// the next refresh.
//
// While the view calls out during the handling of an event, currentMouseTrackingEvent()
// holds that event and is put back afterwards; code that needs the event behind a call
// reads it, else the window's current event.
//
// The view reaches the platform through replaceable providers (pointer position, pressed
// mouse buttons, next tracking event, delayed scheduling), each defaulting to the
// platform's own answer; tests script whole presses through them.
//
// Concerns, one file each: configuration and hooks (CQTrackingView.cpp), set-up and
// attachment (+Setup), press loop (+Press), drag updates and clicks (+Click), long press
// and context menu (+LongPress), hover, tracking areas and hit testing (+Hover), flag
// changes, local monitors and the Option key (+Monitors), accessibility and focus
// (+Accessibility), states and layers (+Layers), style presets (+Presets).
//
// Main thread only. Delayed work, timers, observers and monitors hold the view weakly.

#include "CorvaneAppKit/Tracking/CQInputEnvironment.h"
#include "CorvaneAppKit/Tracking/TrackingViewStates.h"

#include "Fundex/CALayer/Layer.h"
#include "Fundex/Collections/WeakCollection.h"
#include "Logwell/Logwell.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/appearance/Appearance.h"
#include "ui/view/View.h"

#include "basis/notify/NotificationCenter.h"
#include "basis/notify/ObservationToken.h"
#include "basis/notify/Signal.h"

#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {
class Menu;
class MenuItem;
class Window;
} // namespace ui

namespace zentact {

class Debouncer;
class KitTimer;

// An enclosing scroll view that tells the views inside when it scrolls or zooms; while
// it does, they owe their tracking-area and layer work until it ends.
class CQViewportInteractionReporting {
public:
  virtual ~CQViewportInteractionReporting() = default;
  virtual bool isViewportInteractionActive() const = 0;
};

// An enclosing scroll view that wants to know when a press on a view inside begins and
// ends (the end as a monotonic timestamp: the release's, or when a menu ended it).
class CQPressBoundaryReporting {
public:
  virtual ~CQPressBoundaryReporting() = default;
  virtual void pressBoundaryDidBegin(const ui::Event& mouseDown) = 0;
  virtual void pressBoundaryDidEnd(double timestamp) = 0;
};

class CQTrackingView : public ui::View, public ui::Accessible {
public:
  // Why a mouse state change was posted.
  enum class MouseStateChangeType {
    enteringExiting,
    pressedState,
    moving,
    overOrNot,
    cursorUpdate,
    optionKeyChange
  };
  enum class Style {
    custom,
    pillButton,
    macOSButton,
    verticalPillButton,
    rectangle,
    highlightButton,
    circularButton,
    borderedButton,
    circularBorderButton,
    circularLiquidGlass,
    chipButton
  };
  // The phase of a drag. `ended` is only ever reported, never stored.
  enum class DragState { started, ended, cancelled };
  // What may end the drag of the current press.
  enum class MouseDragTerminalPolicy { standard, physicalLeftButtonReleaseOnly };

  // A context menu supplied by the owner, with where to show it (view coordinates).
  struct ContextMenu {
    std::shared_ptr<ui::Menu> menu;
    std::optional<QPointF> pointToShow;
    ui::MenuItem* selectedItem = nullptr;
  };

  using Color = std::optional<ui::Color>;
  using ViewCallback = std::function<void(CQTrackingView&)>;

  explicit CQTrackingView(const QRectF& frame = QRectF());
  // From an interface archive: the same defaults, layers and observers as from a frame.
  explicit CQTrackingView(basis::KeyedUnarchiver& coder);
  ~CQTrackingView() override;
  QString className() const override { return QStringLiteral("CQTrackingView"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == QLatin1String("CQTrackingView") || View::isKindOfClassNamed(name);
  }
  // The debug name (even empty), a colon and a space before the plain description.
  QString description() const;

  // --- identity and appearance settings
  const std::optional<QString>& debugName() const { return debugName_; }
  // Also the view's identifier (none clears it).
  void setDebugName(const std::optional<QString>& name);
  const Color& mouseOverBackgroundColor() const { return mouseOverBackgroundColor_; }
  void setMouseOverBackgroundColor(const Color& color);
  const Color& mousePressedBackgroundColor() const { return mousePressedBackgroundColor_; }
  void setMousePressedBackgroundColor(const Color& color);
  const Color& selectedBackgroundColor() const { return selectedBackgroundColor_; }
  void setSelectedBackgroundColor(const Color& color);
  const Color& mouseOverBorderColor() const { return mouseOverBorderColor_; }
  void setMouseOverBorderColor(const Color& color);
  const Color& normalBackgroundColor() const { return normalBackgroundColor_; }
  void setNormalBackgroundColor(const Color& color);
  const Color& normalBorderColor() const { return normalBorderColor_; }
  void setNormalBorderColor(const Color& color);
  double useBorderWidth() const { return useBorderWidth_; }
  void setUseBorderWidth(double width);
  bool showsShadow() const { return showsShadow_; }
  void setShowsShadow(bool shows);
  bool showsDarkModeShineOnTop() const { return showsDarkModeShineOnTop_; }
  void setShowsDarkModeShineOnTop(bool shows);
  bool showMouseOverBackgroundWhenSelected = true;
  bool showMouseOverBackgroundOnlyWhenPressed = false;
  bool showBorderOnlyWhenPressed = false;
  bool hideBorderWhenPressed = true;
  bool hideMouseOverBackgroundWhenDraggedOut = true;
  bool alwaysShowPressedStateWhenMouseClicked = false;
  bool alwaysTrackMouseEvenWhenDisabled = false;
  double mouseOverBackgroundCornerRadius() const { return mouseOverBackgroundCornerRadius_; }
  // Applied to the state layers at once, changed or not.
  void setMouseOverBackgroundCornerRadius(double radius);
  double normalAlphaValue() const { return normalAlphaValue_; }
  void setNormalAlphaValue(double alpha);
  double mouseOverBackgroundLeftRightInset() const { return leftRightInset_; }
  void setMouseOverBackgroundLeftRightInset(double inset);
  double mouseOverBackgroundTopBottomInset() const { return topBottomInset_; }
  void setMouseOverBackgroundTopBottomInset(double inset);
  QPointF backgroundBorderInset() const { return backgroundBorderInset_; }
  void setBackgroundBorderInset(const QPointF& inset);
  bool animateBetweenStates = false;
  double animationDuration = 0.3;
  // Set by the presets; the view's own behaviour does not depend on it.
  bool makeSubviewsUnrechable = false;
  std::optional<long long> tagValue;
  Style style() const { return style_; }
  // Applies the preset, also when the style is unchanged.
  void setStyle(Style style);

  // --- interaction settings
  double longPressMouseMovementTreshold = 1.5;
  double mouseLongPressRepeatDelay;
  double mouseLongPressRepeatInterval = 0.35;
  bool isMouseLongPressRepeatEnabled() const { return longPressRepeatEnabled_; }
  // Every assignment of false stops both repeat timers.
  void setMouseLongPressRepeatEnabled(bool enabled);
  double mouseDragMinMovementThreshold = 3.0;
  virtual bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  virtual void setUserInteractionEnabled(bool enabled);
  bool ignoreMouseClicksOnSelf = false;
  bool isMouseDownAllowedToMoveWindow = true;
  bool allowKeyEventsWhenMouseIsPressed = true;
  bool disableLayerAnimations() const { return disableLayerAnimations_; }
  void setDisableLayerAnimations(bool disable);
  virtual bool canBecomeFirstResponder() const { return canBecomeFirstResponder_; }
  // Clearing it while first responder leaves the window without one.
  virtual void setCanBecomeFirstResponder(bool can);
  bool becomeKeyOnlyWhenKeyboardIsFullAccess = true;
  bool mouseDownCanSetAsFirstResponder = false;
  double longClickContextMenuTimeout() const { return longClickContextMenuTimeout_; }
  // Exactly 0 also allows the long-press menu.
  void setLongClickContextMenuTimeout(double seconds);
  bool longClickCanShowContextMenu = false;
  bool interceptSecondaryClickWithLocalMonitor = false;
  bool optionKeyCanRefreshView() const { return optionKeyCanRefreshView_; }
  void setOptionKeyCanRefreshView(bool can);
  bool acceptsFirstMouseSetting = false;
  bool mouseDragDetectionEnabled = true;
  bool escapeCancelsMouseDrag = true;
  bool alwaysPostMouseChangeEvents = false;
  bool suppressMouseOverWhenMousePressedOutside = false;
  std::optional<double> postDebouncedMouseMovementEvents;
  bool alwaysResetCursorToArrowOnMovement = true;
  bool tracksCursorUpdates() const { return tracksCursorUpdates_; }
  // A change rebuilds every tracking area at once.
  void setTracksCursorUpdates(bool tracks);
  bool alwaysAllowMouseEventsForSubviews = false;
  bool disableContinuityCameraAttachments = true;
  ui::View* viewToUseForMouseDrags() const { return viewToUseForMouseDrags_.lock().get(); }
  void setViewToUseForMouseDrags(const std::shared_ptr<ui::View>& view) {
    viewToUseForMouseDrags_ = view;
  }
  QRectF unionedTrackingArea;
  ui::View* overrideTrackingView() const { return overrideTrackingView_.lock().get(); }
  void setOverrideTrackingView(const std::shared_ptr<ui::View>& view);
  bool interceptMouseClicksForOverridenTrackingView = true;
  CQInputEventAdmission inputEventAdmission = CQInputEventAdmission::production();
  bool assumeMouseClickCallbackIsAssigned = false;

  // --- logging and debug switches
  // Every level enabled, lines dropped until a client assigns a real callback.
  Logwell logwell{[](const QString&, Logwell::LogType) {}};
  bool debugHitTesting = false;
  bool debugMouseEvents = false;
  bool debugMouseDraggingEvents = false;
  bool debugMouseClicks = false;
  bool debugColor = false;

  // --- accessibility settings
  std::optional<QString> accessibilityRoleToUse;
  // The role a style preset gave the view (the platform's own role property); what the
  // view answers is accessibilityRoleToUse.
  const QString& presetAccessibilityRole() const { return presetAccessibilityRole_; }
  std::optional<QString> accessibilityHelpText;
  std::optional<QString> accessibilityTitleText;
  bool accessibilityShowBorderForIncreasedContrast() const { return showContrastBorder_; }
  void setAccessibilityShowBorderForIncreasedContrast(bool shows);

  // --- callbacks (the view first)
  std::function<std::optional<ContextMenu>(CQTrackingView&, bool atPress, bool longPress)>
      contextMenuRequestedCallback;
  std::function<void(CQTrackingView&, bool animated)> selectionStateChangedCallback;
  std::function<void(CQTrackingView&, TrackingViewStates, MouseStateChangeType)>
      mouseStateChangeCallback;
  std::function<void(CQTrackingView&, ui::View& child, const ui::Event&, MouseStateChangeType)>
      trackedChildViewStateChangeCallback;
  std::function<bool(CQTrackingView&)> mouseDownWillBeginCallback;
  ViewCallback mouseDownTrackingDidEndCallback;
  ViewCallback mousePressedDownCallback;
  std::function<bool(CQTrackingView&, const ui::Event& keyDown)>
      mousePressKeyDownCancellationCallback;
  ViewCallback mouseClickedCallback;
  ViewCallback mouseLongPressRepeatCallback;
  ViewCallback mouseDoubleClickedCallback;
  std::function<void(CQTrackingView&, DragState, bool justStarted, QPointF distance,
                     QPointF movement, QPointF velocity)>
      mouseDraggingUpdateCallback;
  ViewCallback boundsDidChangeCallback;
  ViewCallback optionKeyFlagDidChangeCallback;
  ViewCallback effectiveAppearanceDidChangeCallback;
  std::function<void(CQTrackingView&, const basis::Notification&)>
      accessibilityDisplayOptionsDidChangeCallback;
  // Emits the view once per delivered click, after the callback and the hook.
  basis::Signal<CQTrackingView*>& mouseClickPublisher() { return clickPublisher_; }

  // --- providers
  // The pointer in window coordinates; none: the screen pointer converted.
  std::function<QPointF()> pointerWindowPositionProvider;
  // Bit set of pressed buttons (bit 0 left, 1 right, 2 others).
  std::function<unsigned()> pressedMouseButtonsProvider;
  // The next event of the press loop (window, mask, monotonic deadline, mode); none:
  // the window's own nextEvent.
  std::function<std::optional<ui::Event>(ui::Window&, unsigned long long mask, double deadline,
                                         const QString& mode)>
      mouseTrackingEventProvider;
  // Runs a block later (by default 0.15 s later on the main queue).
  std::function<void(std::function<void()>)> mouseOverVerificationScheduler;

  // --- public state
  bool isSelected() const { return isSelected_; }
  bool wasSelectedBeforeMouseDown() const { return wasSelectedBeforeMouseDown_; }
  // Refreshes the layers always; tells the callback, then the hook, on a change.
  void setSelected(bool selected, bool animated);
  bool isHighlightedState() const { return isHighlightedState_; }
  void setHighlightedState(bool highlighted);
  bool optionKeyIsPressed() const;
  bool displayedOptionKeyIsPressed() const;
  void adoptClickOptionKeyState(bool pressed);
  bool commandKeyIsPressed() const { return commandKeyIsPressed_; }
  bool shiftKeyIsPressed() const { return shiftKeyIsPressed_; }
  const std::optional<ui::Event>& currentMouseTrackingEvent() const { return currentEvent_; }
  const std::optional<QPointF>& currentMouseTrackingLocationInWindow() const {
    return currentLocation_;
  }
  Debouncer& intrinsicBoundsDidChangeDebouncer();
  Debouncer& mouseMovementDebouncer();
  Layer* shadowLayer() const { return shadowLayer_.get(); }
  void setShadowLayer(std::shared_ptr<Layer> layer) { shadowLayer_ = std::move(layer); }
  Layer* backgroundLayer() const { return backgroundLayer_.get(); }
  Layer* pressedBackgroundLayer() const { return pressedBackgroundLayer_.get(); }
  Layer* darkModeTopSheenLayer() const { return sheenLayer_.get(); }
  Layer* backgroundBorderLayer() const { return borderLayer_.get(); }
  Layer* increasedContrastBorderLayer() const { return contrastBorderLayer_.get(); }
  ui::TrackingArea* trackedArea() const { return trackedArea_.get(); }
  ui::TrackingArea* cursorTrackedArea() const { return cursorTrackedArea_.get(); }
  const std::optional<std::vector<std::shared_ptr<ui::TrackingArea>>>& trackedSubViewAreas() const {
    return trackedSubViewAreas_;
  }
  const std::optional<std::vector<std::shared_ptr<ui::TrackingArea>>>& cursorTrackedSubViewAreas()
      const {
    return cursorTrackedSubViewAreas_;
  }
  std::optional<DragState> draggingState() const { return draggingState_; }
  QPointF draggedStartPoint;
  QPointF draggedPoint;
  bool isMousePressed() const { return isMousePressed_; }
  bool isMouseOver() const { return isMouseOver_; }
  bool isMouseEntered() const { return isMouseEntered_; }
  bool isMouseDownHandling() const { return isMouseDownHandling_; }
  bool isFirstResponder() const { return isFirstResponder_; }
  MouseDragTerminalPolicy currentMouseDragTerminalPolicy() const { return dragPolicy_; }
  bool hasDeferredViewportWork() const { return hasDeferredViewportWork_; }
  ui::View* glassEffectView() const { return glassEffectView_.get(); }
  std::optional<std::uint64_t> localMouseDownEventMonitor() const { return mouseDownMonitor_; }
  std::optional<std::uint64_t> localMouseEnteredEventMonitor() const { return enteredMonitor_; }
  bool hasOptionKeySubscription() const { return optionSubscription_.isActive(); }

  // --- extra interaction area (overridable)
  virtual std::optional<QRectF> additionalMouseInteractionBounds() const { return std::nullopt; }
  virtual bool acceptsAdditionalMouseInteractionHit(const QPointF& windowPosition) const {
    (void)windowPosition;
    return false;
  }

  // --- hooks (the callback of the same moment fires first)
  virtual void mouseStateDidChange(CQTrackingView& view, TrackingViewStates states,
                                   MouseStateChangeType kind) {
    (void)view, (void)states, (void)kind;
  }
  virtual void mouseDidPressDown(CQTrackingView& view) { (void)view; }
  // Base: the Control-click menu, then the mouse-over check.
  virtual void mouseDidClick(CQTrackingView& view);
  // True when handled; base: the mouse-over check, false.
  virtual bool mouseDidDoubleClick(CQTrackingView& view);
  virtual void mouseDidDrag(CQTrackingView& view, bool justStartedDragging, QPointF distance,
                            QPointF velocity, const ui::Event& event) {
    (void)view, (void)justStartedDragging, (void)distance, (void)velocity, (void)event;
  }
  // True consumes the release: no click follows.
  virtual bool mouseDidEndDrag(CQTrackingView& view, QPointF totalDistance, QPointF velocity) {
    (void)view, (void)totalDistance, (void)velocity;
    return false;
  }
  virtual void boundsDidChange(CQTrackingView& view) { (void)view; }
  virtual void selectionDidChange(CQTrackingView& view, bool from, bool to, bool animated) {
    (void)view, (void)from, (void)to, (void)animated;
  }
  virtual void optionKeyFlagDidChange(CQTrackingView& view) { (void)view; }
  virtual bool receivesModifierFlagChangesWhileDragging() const { return false; }
  virtual void mouseDragModifierFlagsDidChange(CQTrackingView& view, const ui::Event& event) {
    (void)view, (void)event;
  }
  virtual void accessibilityDisplayOptionsDidChange(CQTrackingView& view,
                                                    const basis::Notification& notification) {
    (void)view, (void)notification;
  }

  // --- set-up and attachment (+Setup)
  // Called by each constructor. A virtual call from a constructor reaches only that
  // constructor's class, so every class in the chain calls setupView() from its own
  // constructors, and every override runs the base version first and returns early when
  // its own part is already set up: the set-up of each class then runs once.
  virtual void setupView();
  // A new size re-lays the state layers (and, in a window, refreshes them and runs the
  // bounds reaction).
  void setFrame(const QRectF& frame) override;
  void viewDidMoveToSuperview() override;
  void viewDidMoveToWindow() override;
  bool mouseDownCanMoveWindow() const override;
  bool isViewportInteractionActive();
  CQPressBoundaryReporting* pressBoundaryReporter();
  void reportPressBoundaryDidBegin(const ui::Event& mouseDown);
  void reportPressBoundaryDidEnd(double cutoffTimestamp);
  // Hands an event to the local mouse-down monitor handling; answers the event to pass
  // on, or none when it was consumed.
  std::optional<ui::Event> handleLocalMouseMonitorEvent(const ui::Event& event,
                                                        CQInputEventOrigin origin,
                                                        bool allowsSecondaryClickInterception,
                                                        bool defersDuringViewportInteraction);

  // --- press tracking (+Press)
  void mouseDown(const ui::Event& event) override;
  void mouseUp(const ui::Event& event) override;
  virtual void mouseDownImpl(const ui::Event& event);
  void setTerminalPolicyForCurrentMouseDrag(MouseDragTerminalPolicy policy);
  void cancelCurrentMouseDragTracking();
  void currentMouseDragSessionWasInterrupted();
  void currentMouseDragWindowWillClose(const void* window);
  void currentMouseDragWindowWillMiniaturize(const void* window);
  void resumeDeferredViewportWork();
  void reconcileViewportHover(bool isInHitViewHierarchy, const QPointF& windowPosition);

  // --- drags and clicks (+Click)
  virtual void mouseDraggedImpl(const ui::Event& event);
  virtual void mouseUpImpl(const ui::Event& event);
  // A short pressed look, then the accessibility press; nothing while disabled.
  void performSimulatedClick();

  // --- long press, repeat and context menu (+LongPress)
  void showContextMenu(std::optional<QPointF> position = std::nullopt);
  // The menu must stay alive until the call returns (the view keeps the last menu its
  // callback supplied).
  void presentContextMenu(ui::Menu* menu, const ui::Event& event, std::optional<QPointF> at,
                          ui::MenuItem* positioningItem);
  virtual void longPressTimerFired();
  virtual void mouseLongPressRepeatDelayTimerFired();
  virtual void mouseLongPressRepeatTimerFired();
  void startLongPressTimer();
  void stopLongPressTimer();
  void startMouseLongPressRepeatDelayTimer();
  void stopMouseLongPressRepeatTimers();
  bool hasLongPressTimer() const;
  bool hasRepeatTimers() const;

  // --- hover, tracking areas and hit testing (+Hover)
  void startTracking(const std::shared_ptr<ui::View>& childView);
  void stopTracking(ui::View* childView);
  QPointF getMousePositionInWindow(std::optional<QPointF> screenPosition = std::nullopt) const;
  QPointF getMousePositionInView(std::optional<QPointF> screenPosition = std::nullopt) const;
  QPointF getMousePositionInAncestorView(const ui::View* view) const;
  QPointF getMousePositionInSuperview() const;
  ui::View* getHitTestedView(std::optional<QPointF> positionInSuperview = std::nullopt);
  bool verifyMouseIsOver(std::optional<QPointF> screenPosition, bool confirmWithHitTest);
  bool checkIfMouseIsOver(std::optional<QPointF> screenPosition, bool confirmWithHitTest);
  bool applyResolvedMouseOver(bool over);
  struct HoverResolution {
    bool over = false;
    bool entered = false;
  };
  HoverResolution resolveMouseOver(const QPointF& windowPosition, bool confirmWithHitTest);
  void postMouseStateChange(MouseStateChangeType kind);
  bool rescueReleaseWithPhysicalPointer(const ui::Event& release);
  void updateTrackingAreas() override;
  virtual void mouseEntered(const ui::Event& event);
  void mouseMoved(const ui::Event& event) override;
  virtual void mouseExited(const ui::Event& event);
  virtual void cursorUpdate(const ui::Event& event);
  ui::View* hitTest(const QPointF& pointInSuperview) override;

  // --- flag changes, monitors and the Option key (+Monitors)
  void installLocalOptionKeyEventMonitor();

  // --- accessibility, focus and responder (+Accessibility)
  bool isAccessibilityElement() const override;
  QString accessibilityRole() const override;
  QString accessibilityLabel() const override;
  QString accessibilityTitle() const override;
  QString accessibilityHelp() const override;
  bool isAccessibilityFocused() const override;
  bool accessibilityPerformPress() override;
  ui::LayerAction actionForLayer(Layer* layer, const QString& key) override;
  bool acceptsFirstResponder() const override;
  bool canBecomeKeyView() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool acceptsFirstMouse(const ui::Event* event) const override;
  ui::Menu* menuForEvent(const ui::Event& event) override;
  // Whether the view offers itself for a services request; image return types are
  // declined while continuity-camera attachments are disabled. There are no services
  // here, so every other request has no requestor either.
  bool validRequestor(const QString& sendType, const QString& returnType) const;

  // --- states and layers (+Layers)
  TrackingViewStates currentTrackingStates() const;
  void updateBackgroundLayers();
  Color stateBackgroundColor() const;
  Color stateBorderColor() const;
  double backgroundPressAlpha() const;
  double stateBorderAlpha() const;
  void updateBackgroundLayerFrames();
  void updateCornerRadius();
  void applyTrackingLayerCornerRadius(double radius);
  void updateTopShineLayer();
  void installOrUpdateGlassEffectIfNeeded();
  static std::shared_ptr<Layer> makeShadowLayer();
  virtual void backgroundViewDidChangeBounds();
  void viewDidChangeEffectiveAppearance() override;
  QRectF focusRingMaskBounds() const override { return bounds(); }
  void drawFocusRingMask() override;

  // --- small additions beside the image button
  void applyChipButtonStyle() { setStyle(Style::chipButton); }
  void setOnClick(std::function<void()> onClick);

protected:
  // The pressed, over and entered flags, each with its change handling (+Monitors).
  void setMousePressed(bool pressed);
  void setMouseOver(bool over);
  void setMouseEntered(bool entered);
  bool usesDarkEffectiveAppearance() const;
  // The event behind a call: the tracking event, else the window's current one.
  std::optional<ui::Event> currentEventOrWindowEvent() const;
  // Runs the work with the event as current tracking event, restoring the earlier one.
  template <class Work>
  auto withCurrentMouseTrackingEvent(const ui::Event& event, Work&& work) {
    struct Restore {
      CQTrackingView& view;
      std::optional<ui::Event> event;
      std::optional<QPointF> location;
      ~Restore() {
        view.currentEvent_ = std::move(event);
        view.currentLocation_ = location;
      }
    } restore{*this, currentEvent_, currentLocation_};
    currentEvent_ = event;
    currentLocation_ = event.locationInWindow;
    return work();
  }
  // The view's state layers: own layer's sublayers in back-to-front order.
  std::vector<Layer*> stateLayers() const;
  // A weak handle that works from the constructor on (weak_from_this does not).
  struct WeakRef {
    std::weak_ptr<CQTrackingView*> box;
    CQTrackingView* get() const {
      auto alive = box.lock();
      return alive ? *alive : nullptr;
    }
  };
  WeakRef weakSelf() const { return WeakRef{selfBox_}; }
  // "Mouse" (or another prefix) and the quoted debug name, for debug lines.
  QString debugPrefix(const char* prefix) const;
  // The label of warnings: the quoted debug name, else the quoted identifier, else the
  // class name.
  QString logLabel() const;
  void mouseDebug(bool enabled, const QString& message) const;
  static QString pointText(const QPointF& point);

private:
  friend struct TrackingViewAccess;
  void initialiseState();
  void installObservers();
  void invalidateInteractionReporterCaches();
  void refreshDeferredViewportWorkAfterAttachmentIfNeeded();
  void consumeDeferredViewportWorkForDetachment();
  void removeAllTrackingAreas();
  void removeOverrideTrackingViewObservers();
  void installOverrideTrackingViewObservers();
  void removeLocalMouseDownEventMonitor();
  void removeLocalMouseEnteredEventMonitor();
  void stopObservingAllTrackedSubviews();
  void reportTrackedChildStateChange(const ui::Event& event, MouseStateChangeType kind);
  void deliverMouseStateChange(MouseStateChangeType kind, TrackingViewStates states);
  bool isHitViewInSiblingBelow(ui::View* hit, ui::View* sharedAncestor) const;
  void scheduleMouseOverVerificationAfterInteraction();
  bool fireMouseLongPressRepeat();
  bool repeatIsPossible() const;
  bool longPressMenuIsPossible() const;
  std::optional<ui::Event> handleMouseDownMonitorEvent(const ui::Event& event,
                                                       bool allowsSecondaryClickInterception,
                                                       bool defersDuringViewportInteraction);
  void optionStateDidChange();
  void applyStylePreset();
  void applyPresetSettings();
  void removeObsoleteGlassBacking();
  void beginDragSession(const ui::Event& event);
  void endDragSession();
  void addInterruptionObservers();
  void removeInterruptionObservers();
  ui::View* dragView() const;
  QPointF pointerWindowPosition(std::optional<QPointF> screenPosition) const;
  unsigned pressedMouseButtons() const;
  void setLayerColor(Layer& layer, const Color& color, bool border);
  void autoresizeStateLayers(const QSizeF& oldSize, const QSizeF& newSize);

  bool setUp_ = false;
  // Settings with setters.
  std::optional<QString> debugName_;
  Color mouseOverBackgroundColor_;
  Color mousePressedBackgroundColor_;
  Color selectedBackgroundColor_;
  Color mouseOverBorderColor_;
  Color normalBackgroundColor_;
  Color normalBorderColor_;
  double useBorderWidth_ = 1.0;
  bool showsShadow_ = false;
  bool showsDarkModeShineOnTop_ = true;
  double mouseOverBackgroundCornerRadius_ = 4.0;
  double normalAlphaValue_ = 0.5;
  double leftRightInset_ = 0;
  double topBottomInset_ = 0;
  QPointF backgroundBorderInset_;
  Style style_ = Style::custom;
  bool longPressRepeatEnabled_ = false;
  bool userInteractionEnabled_ = true;
  bool disableLayerAnimations_ = false;
  bool canBecomeFirstResponder_ = false;
  double longClickContextMenuTimeout_;
  bool optionKeyCanRefreshView_ = false;
  bool tracksCursorUpdates_ = true;
  std::weak_ptr<ui::View> viewToUseForMouseDrags_;
  std::weak_ptr<ui::View> overrideTrackingView_;
  bool showContrastBorder_ = false;
  QString presetAccessibilityRole_;

  // State.
  std::shared_ptr<CQTrackingView*> selfBox_;
  basis::Signal<CQTrackingView*> clickPublisher_;
  bool isSelected_ = false;
  bool wasSelectedBeforeMouseDown_ = false;
  bool isHighlightedState_ = false;
  bool optionKeyFlag_ = false;
  bool commandKeyIsPressed_ = false;
  bool shiftKeyIsPressed_ = false;
  std::optional<ui::Event> currentEvent_;
  std::optional<QPointF> currentLocation_;
  std::unique_ptr<Debouncer> intrinsicBoundsDebouncer_;
  std::unique_ptr<Debouncer> movementDebouncer_;
  std::shared_ptr<Layer> shadowLayer_;
  std::shared_ptr<Layer> backgroundLayer_;
  std::shared_ptr<Layer> pressedBackgroundLayer_;
  std::shared_ptr<Layer> sheenLayer_;
  std::shared_ptr<Layer> borderLayer_;
  std::shared_ptr<Layer> contrastBorderLayer_;
  std::unique_ptr<LayerDelegate> layerActionDelegate_;
  bool settingStyle_ = false;
  std::optional<TrackingViewStates> prevPostedMouseStates_;
  std::shared_ptr<ui::TrackingArea> trackedArea_;
  std::shared_ptr<ui::TrackingArea> cursorTrackedArea_;
  bool isFirstResponder_ = false;
  std::optional<double> previousMouseUpEventTimestamp_;
  bool needsRefreshState_ = false;
  bool needsBGLayerFrameRefresh_ = false;
  bool hasDeferredViewportWork_ = false;
  bool needsViewportRefreshAfterAttachment_ = false;
  std::weak_ptr<ui::View> viewportReporterView_;
  CQViewportInteractionReporting* viewportReporter_ = nullptr;
  bool viewportReporterNeedsRefresh_ = true;
  std::weak_ptr<ui::View> pressReporterView_;
  CQPressBoundaryReporting* pressReporter_ = nullptr;
  bool pressReporterNeedsRefresh_ = true;
  std::weak_ptr<ui::View> activePressReporterView_;
  CQPressBoundaryReporting* activePressReporter_ = nullptr;
  std::optional<std::uint64_t> mouseDownMonitor_;
  std::optional<std::uint64_t> enteredMonitor_;
  basis::ObservationToken optionSubscription_;
  std::unique_ptr<Debouncer> optionDebouncer_;
  bool isContextMenuShowing_ = false;
  std::unique_ptr<KitTimer> longPressTimer_;
  std::unique_ptr<KitTimer> repeatDelayTimer_;
  std::unique_ptr<KitTimer> repeatTimer_;
  bool mouseLongPressRepeatDidFire_ = false;
  WeakCollection<ui::View> trackedSubviews_;
  std::optional<std::vector<std::shared_ptr<ui::TrackingArea>>> trackedSubViewAreas_;
  std::optional<std::vector<std::shared_ptr<ui::TrackingArea>>> cursorTrackedSubViewAreas_;
  std::map<const ui::TrackingArea*, std::weak_ptr<ui::View>> childOfArea_;
  std::map<const ui::View*, QRectF> trackedSubviewRects_;
  bool trackedSubviewAreasNeedRefresh_ = false;
  std::map<const ui::View*, std::vector<basis::ObservationToken>> trackedSubviewTokens_;
  basis::ObservationToken boundsObserver_;
  basis::ObservationToken frameObserver_;
  basis::ObservationToken overrideBoundsObserver_;
  basis::ObservationToken overrideFrameObserver_;
  basis::ObservationToken accessibilityObserver_;
  std::shared_ptr<ui::View> glassEffectView_;
  bool performingSimulatedClick_ = false;
  std::optional<DragState> draggingState_;
  MouseDragTerminalPolicy dragPolicy_ = MouseDragTerminalPolicy::standard;
  ui::Window* dragTrackingWindow_ = nullptr;
  bool dragCancellationRequested_ = false;
  basis::ObservationToken dragWindowCloseObserver_;
  std::vector<basis::ObservationToken> interruptionObservers_;
  double draggedLastTimeStamp_ = 0;
  QPointF draggedLastVelocity_;
  bool frameChangedWhileMouseWasDown_ = false;
  bool isMousePressed_ = false;
  bool isMouseOver_ = false;
  bool isMouseEntered_ = false;
  bool isMouseDownHandling_ = false;
  // The menu last supplied by the context-menu callback, kept alive while shown.
  std::shared_ptr<ui::Menu> requestedMenu_;
};

} // namespace zentact
