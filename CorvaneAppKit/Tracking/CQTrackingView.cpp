#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "Fundex/DispatchQueue/Debouncer.h"
#include "Kitwork/NSView+Hierarchy.h"
#include "ui/menus/Menu.h"
#include "ui/window/Window.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QGuiApplication>

#include <cmath>

namespace zentact {

namespace {

bool numberChanged(double a, double b) {
  return std::isnan(a) || std::isnan(b) || a != b;
}

unsigned platformPressedMouseButtons() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  unsigned bits = 0;
  if (buttons & Qt::LeftButton) bits |= 1u;
  if (buttons & Qt::RightButton) bits |= 2u;
  if (buttons & ~(Qt::LeftButton | Qt::RightButton)) bits |= 4u;
  return bits;
}

} // namespace

CQTrackingView::CQTrackingView(const QRectF& frame) : View(frame) {
  initialiseState();
  CQTrackingView::setupView();
}

CQTrackingView::CQTrackingView(basis::KeyedUnarchiver& coder) : View(coder) {
  initialiseState();
  CQTrackingView::setupView();
}

void CQTrackingView::initialiseState() {
  selfBox_ = std::make_shared<CQTrackingView*>(this);
  mouseLongPressRepeatDelay = ui::Event::doubleClickInterval();
  longClickContextMenuTimeout_ = ui::Event::doubleClickInterval();
  shadowLayer_ = makeShadowLayer();
  const auto stateBackground = [] {
    auto layer = std::make_shared<Layer>();
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setMasksToBounds(true);
    layer->setCornerCurve(CornerCurve::continuous);
    layer->setBorderWidth(0);
    layer->setBorderColor(std::nullopt);
    return layer;
  };
  backgroundLayer_ = stateBackground();
  pressedBackgroundLayer_ = stateBackground();
  sheenLayer_ = std::make_shared<Layer>();
  sheenLayer_->setMasksToBounds(false);
  sheenLayer_->setOpacity(0);
  sheenLayer_->setBorderColor(QColor(Qt::white));
  sheenLayer_->setBorderWidth(0.5);
  borderLayer_ = std::make_shared<Layer>();
  contrastBorderLayer_ = std::make_shared<Layer>();
  pressedMouseButtonsProvider = platformPressedMouseButtons;
  mouseOverVerificationScheduler = [](std::function<void()> block) {
    basis::DispatchQueue::main().asyncAfter(0.15, std::move(block));
  };
}

CQTrackingView::~CQTrackingView() {
  selfBox_.reset();
  removeLocalMouseDownEventMonitor();
  removeLocalMouseEnteredEventMonitor();
  stopObservingAllTrackedSubviews();
  optionSubscription_.cancel();
  accessibilityObserver_.cancel();
  boundsObserver_.cancel();
  frameObserver_.cancel();
  removeOverrideTrackingViewObservers();
  stopMouseLongPressRepeatTimers();
  stopLongPressTimer();
  removeInterruptionObservers();
  dragWindowCloseObserver_.cancel();
}

QString CQTrackingView::description() const {
  QString base = QStringLiteral("<%1: %2>").arg(className(), layoutDescription());
  if (debugName_) return *debugName_ + QStringLiteral(": ") + base;
  return base;
}

// --- settings

void CQTrackingView::setDebugName(const std::optional<QString>& name) {
  debugName_ = name;
  setIdentifierString(*this, name);
}

#define ZX_COLOR_SETTER(Name, member)             \
  void CQTrackingView::Name(const Color& color) { \
    const bool changed = !(member == color);      \
    member = color;                               \
    if (changed) updateBackgroundLayers();        \
  }
ZX_COLOR_SETTER(setMouseOverBackgroundColor, mouseOverBackgroundColor_)
ZX_COLOR_SETTER(setMousePressedBackgroundColor, mousePressedBackgroundColor_)
ZX_COLOR_SETTER(setSelectedBackgroundColor, selectedBackgroundColor_)
ZX_COLOR_SETTER(setMouseOverBorderColor, mouseOverBorderColor_)
ZX_COLOR_SETTER(setNormalBackgroundColor, normalBackgroundColor_)
ZX_COLOR_SETTER(setNormalBorderColor, normalBorderColor_)
#undef ZX_COLOR_SETTER

void CQTrackingView::setUseBorderWidth(double width) {
  const bool changed = numberChanged(useBorderWidth_, width);
  useBorderWidth_ = width;
  if (changed) updateBackgroundLayers();
}

void CQTrackingView::setShowsShadow(bool shows) {
  const bool changed = shows != showsShadow_;
  showsShadow_ = shows;
  if (changed) updateBackgroundLayers();
}

void CQTrackingView::setShowsDarkModeShineOnTop(bool shows) {
  const bool changed = shows != showsDarkModeShineOnTop_;
  showsDarkModeShineOnTop_ = shows;
  if (changed) updateBackgroundLayers();
}

void CQTrackingView::setMouseOverBackgroundCornerRadius(double radius) {
  mouseOverBackgroundCornerRadius_ = radius;
  applyTrackingLayerCornerRadius(radius);
}

void CQTrackingView::setNormalAlphaValue(double alpha) {
  const bool changed = numberChanged(normalAlphaValue_, alpha);
  normalAlphaValue_ = alpha;
  if (changed) updateBackgroundLayers();
}

void CQTrackingView::setMouseOverBackgroundLeftRightInset(double inset) {
  leftRightInset_ = inset;
  needsBGLayerFrameRefresh_ = true;
}

void CQTrackingView::setMouseOverBackgroundTopBottomInset(double inset) {
  topBottomInset_ = inset;
  needsBGLayerFrameRefresh_ = true;
}

void CQTrackingView::setBackgroundBorderInset(const QPointF& inset) {
  backgroundBorderInset_ = inset;
  needsBGLayerFrameRefresh_ = true;
}

void CQTrackingView::setStyle(Style style) {
  style_ = style;
  applyStylePreset();
}

void CQTrackingView::setMouseLongPressRepeatEnabled(bool enabled) {
  longPressRepeatEnabled_ = enabled;
  if (!enabled) stopMouseLongPressRepeatTimers();
}

void CQTrackingView::setUserInteractionEnabled(bool enabled) {
  const bool changed = enabled != userInteractionEnabled_;
  userInteractionEnabled_ = enabled;
  if (changed) updateBackgroundLayers();
}

void CQTrackingView::setDisableLayerAnimations(bool disable) {
  disableLayerAnimations_ = disable;
  if (!layerActionDelegate_) {
    struct Delegate : LayerDelegate {
      CQTrackingView* view;
      explicit Delegate(CQTrackingView* v) : view(v) {}
      LayerActionAnswer actionForLayer(Layer* layer, const QString& key) override {
        return view->actionForLayer(layer, key) == ui::LayerAction::null ? LayerActionAnswer::null
                                                                         : LayerActionAnswer::none;
      }
    };
    layerActionDelegate_ = std::make_unique<Delegate>(this);
  }
  // The own layer keeps the view's delegate: its answer (actionForLayer) follows the flag.
  for (Layer* layer : stateLayers())
    layer->setDelegate(disable ? layerActionDelegate_.get() : nullptr);
  sheenLayer_->setDelegate(disable ? layerActionDelegate_.get() : nullptr);
}

void CQTrackingView::setCanBecomeFirstResponder(bool can) {
  canBecomeFirstResponder_ = can;
  if (!can && isFirstResponder_ && window()) window()->makeFirstResponder(nullptr);
}

void CQTrackingView::setLongClickContextMenuTimeout(double seconds) {
  longClickContextMenuTimeout_ = seconds;
  if (seconds == 0) longClickCanShowContextMenu = true;
}

void CQTrackingView::setOptionKeyCanRefreshView(bool can) {
  const bool changed = can != optionKeyCanRefreshView_;
  optionKeyCanRefreshView_ = can;
  if (changed) installLocalOptionKeyEventMonitor();
}

void CQTrackingView::setTracksCursorUpdates(bool tracks) {
  const bool changed = tracks != tracksCursorUpdates_;
  tracksCursorUpdates_ = tracks;
  if (!changed) return;
  removeAllTrackingAreas();
  trackedArea_.reset();
  updateTrackingAreas();
}

void CQTrackingView::setOverrideTrackingView(const std::shared_ptr<ui::View>& view) {
  overrideTrackingView_ = view;
  installOverrideTrackingViewObservers();
}

void CQTrackingView::setAccessibilityShowBorderForIncreasedContrast(bool shows) {
  showContrastBorder_ = shows;
  if (superview()) updateBackgroundLayers();
}

Debouncer& CQTrackingView::intrinsicBoundsDidChangeDebouncer() {
  if (!intrinsicBoundsDebouncer_) intrinsicBoundsDebouncer_ = std::make_unique<Debouncer>(0.01);
  return *intrinsicBoundsDebouncer_;
}

Debouncer& CQTrackingView::mouseMovementDebouncer() {
  if (!movementDebouncer_) movementDebouncer_ = std::make_unique<Debouncer>(0.03);
  return *movementDebouncer_;
}

// --- selection and modifier keys

void CQTrackingView::setSelected(bool selected, bool animated) {
  const bool old = isSelected_;
  isSelected_ = selected;
  updateBackgroundLayers();
  if (old == selected) return;
  if (auto callback = selectionStateChangedCallback) callback(*this, animated);
  selectionDidChange(*this, old, selected, animated);
}

void CQTrackingView::setHighlightedState(bool highlighted) {
  isHighlightedState_ = highlighted;
  updateBackgroundLayers();
}

std::optional<ui::Event> CQTrackingView::currentEventOrWindowEvent() const {
  if (currentEvent_) return currentEvent_;
  if (window())
    if (const ui::Event* event = window()->currentEvent()) return *event;
  return std::nullopt;
}

bool CQTrackingView::optionKeyIsPressed() const {
  if (optionKeyFlag_) return true;
  auto event = currentEventOrWindowEvent();
  return event && (event->modifierFlags & ui::Event::kOption);
}

bool CQTrackingView::displayedOptionKeyIsPressed() const {
  if (optionKeyCanRefreshView_) return optionKeyFlag_;
  return optionKeyIsPressed();
}

void CQTrackingView::adoptClickOptionKeyState(bool pressed) {
  if (!optionKeyCanRefreshView_) return;
  const bool changed = pressed != optionKeyFlag_;
  optionKeyFlag_ = pressed;
  if (changed) optionStateDidChange();
}

void CQTrackingView::optionStateDidChange() {
  if (auto callback = optionKeyFlagDidChangeCallback) callback(*this);
  optionKeyFlagDidChange(*this);
  updateBackgroundLayers();
  postMouseStateChange(MouseStateChangeType::optionKeyChange);
}

// --- base click hooks

void CQTrackingView::scheduleMouseOverVerificationAfterInteraction() {
  if (!mouseOverVerificationScheduler) return;
  mouseOverVerificationScheduler([weak = weakSelf()] {
    if (CQTrackingView* view = weak.get()) view->verifyMouseIsOver(std::nullopt, true);
  });
}

void CQTrackingView::mouseDidClick(CQTrackingView& view) {
  (void)view;
  if (auto event = currentEventOrWindowEvent()) {
    ui::Menu* menu = menuForEvent(*event);
    if (menu && (event->modifierFlags & ui::Event::kControl)) {
      mouseDebug(debugMouseEvents || debugMouseClicks, QStringLiteral("Mouse Click Menu"));
      presentContextMenu(menu, *event, QPointF(0, -8), nullptr);
    }
  }
  scheduleMouseOverVerificationAfterInteraction();
}

bool CQTrackingView::mouseDidDoubleClick(CQTrackingView& view) {
  (void)view;
  scheduleMouseOverVerificationAfterInteraction();
  return false;
}

void CQTrackingView::setOnClick(std::function<void()> onClick) {
  mouseClickedCallback = [onClick = std::move(onClick)](CQTrackingView&) {
    if (onClick) onClick();
  };
  assumeMouseClickCallbackIsAssigned = true;
}

// --- debug lines

QString CQTrackingView::debugPrefix(const char* prefix) const {
  QString line = QLatin1String(prefix);
  if (debugName_ && !debugName_->isEmpty()) line += QStringLiteral(" '") + *debugName_ + u'\'';
  return line;
}

QString CQTrackingView::logLabel() const {
  if (debugName_ && !debugName_->isEmpty()) return QStringLiteral(" '") + *debugName_ + u'\'';
  if (!identifier().isEmpty()) return QStringLiteral(" '") + identifier() + u'\'';
  return QStringLiteral(" ") + className();
}

void CQTrackingView::mouseDebug(bool enabled, const QString& message) const {
  if (!enabled) return;
  logwell.debugLog([&] { return debugPrefix("Mouse") + QStringLiteral(": ") + message; });
}

QString CQTrackingView::pointText(const QPointF& point) {
  return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

ui::View* CQTrackingView::dragView() const {
  if (ui::View* view = viewToUseForMouseDrags()) return view;
  if (superview()) return superview();
  return const_cast<CQTrackingView*>(this);
}

unsigned CQTrackingView::pressedMouseButtons() const {
  return pressedMouseButtonsProvider ? pressedMouseButtonsProvider() : 0;
}

std::vector<Layer*> CQTrackingView::stateLayers() const {
  return {shadowLayer_.get(), backgroundLayer_.get(), pressedBackgroundLayer_.get(),
          borderLayer_.get(), contrastBorderLayer_.get()};
}

} // namespace zentact
