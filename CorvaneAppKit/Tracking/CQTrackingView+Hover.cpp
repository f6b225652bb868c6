#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "Fundex/DispatchQueue/Debouncer.h"
#include "Kitwork/NSView+Hierarchy.h"
#include "ui/events/Cursor.h"
#include "ui/window/Window.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"

namespace zentact {

namespace {

// Tracking-area options by their platform values: the main area (entered and exited,
// moved, always active, assume inside, during drags), the cursor area (cursor updates in
// the key window, during drags) and a child's area (as the main one, without assume
// inside).
constexpr unsigned kMainAreaOptions = 0x583;
constexpr unsigned kCursorAreaOptions = 0x424;
constexpr unsigned kChildAreaOptions = 0x483;

// Contains in the platform's sense: the maximum edges are outside.
bool rectContains(const QRectF& r, const QPointF& p) {
  return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

QRectF rectUnion(const QRectF& a, const QRectF& b) {
  if (a.isNull() && a.topLeft() == QPointF()) return b;
  if (b.isNull() && b.topLeft() == QPointF()) return a;
  return a.united(b);
}

} // namespace

void CQTrackingView::updateTrackingAreas() {
  View::updateTrackingAreas();
  const auto children = trackedSubviews_.wrappedValue();
  QRectF base = bounds();
  if (ui::View* override = overrideTrackingView())
    base = convertRectFrom(override->bounds(), override);
  QRectF tracked = rectUnion(base, unionedTrackingArea);
  if (auto extra = additionalMouseInteractionBounds()) tracked = rectUnion(tracked, *extra);
  std::map<const ui::View*, QRectF> record;
  for (const auto& child : children)
    record[child.get()] = convertRectFrom(child->bounds(), child.get());
  const bool childrenUnchanged = !trackedSubviewAreasNeedRefresh_ && record == trackedSubviewRects_;
  if (trackedArea_) {
    if (childrenUnchanged && trackedArea_->rect() == tracked) return;
    removeTrackingArea(trackedArea_.get());
  }
  if (cursorTrackedArea_) removeTrackingArea(cursorTrackedArea_.get());
  for (const auto* areas : {&trackedSubViewAreas_, &cursorTrackedSubViewAreas_})
    if (*areas)
      for (const auto& area : **areas) removeTrackingArea(area.get());
  trackedSubViewAreas_.reset();
  cursorTrackedSubViewAreas_.reset();
  childOfArea_.clear();

  const auto wire = [weak = weakSelf()](ui::TrackingArea& area) {
    area.mouseEntered = [weak](const ui::Event& e) {
      if (auto* v = weak.get()) v->mouseEntered(e);
    };
    area.mouseExited = [weak](const ui::Event& e) {
      if (auto* v = weak.get()) v->mouseExited(e);
    };
    area.mouseMoved = [weak](const ui::Event& e) {
      if (auto* v = weak.get()) v->mouseMoved(e);
    };
    area.cursorUpdate = [weak](const ui::Event& e) {
      if (auto* v = weak.get()) v->cursorUpdate(e);
    };
  };
  trackedArea_ = std::make_shared<ui::TrackingArea>(tracked, kMainAreaOptions);
  wire(*trackedArea_);
  addTrackingArea(trackedArea_);
  cursorTrackedArea_.reset();
  if (tracksCursorUpdates_) {
    cursorTrackedArea_ = std::make_shared<ui::TrackingArea>(tracked, kCursorAreaOptions);
    wire(*cursorTrackedArea_);
    addTrackingArea(cursorTrackedArea_);
  }
  if (!children.empty()) {
    trackedSubViewAreas_.emplace();
    if (tracksCursorUpdates_) cursorTrackedSubViewAreas_.emplace();
    for (const auto& child : children) {
      const QRectF rect = convertRectFrom(child->bounds(), child.get());
      auto area = std::make_shared<ui::TrackingArea>(rect, kChildAreaOptions);
      wire(*area);
      childOfArea_[area.get()] = child;
      addTrackingArea(area);
      trackedSubViewAreas_->push_back(area);
      if (tracksCursorUpdates_) {
        auto cursorArea = std::make_shared<ui::TrackingArea>(rect, kCursorAreaOptions);
        wire(*cursorArea);
        childOfArea_[cursorArea.get()] = child;
        addTrackingArea(cursorArea);
        cursorTrackedSubViewAreas_->push_back(cursorArea);
      }
    }
  }
  trackedSubviewRects_ = std::move(record);
  trackedSubviewAreasNeedRefresh_ = false;
}

void CQTrackingView::startTracking(const std::shared_ptr<ui::View>& childView) {
  if (!childView) return;
  for (const auto& child : trackedSubviews_.wrappedValue())
    if (child == childView) return;
  trackedSubviews_.modify([&](auto& children) { children.push_back(childView); });
  if (!trackedSubviewTokens_.count(childView.get())) {
    childView->setPostsBoundsChangedNotifications(true);
    childView->setPostsFrameChangedNotifications(true);
    std::weak_ptr<ui::View> weakChild = childView;
    const auto changed = [this, weakChild](const basis::Notification&) {
      auto child = weakChild.lock();
      if (!child) return;
      bool tracked = false;
      for (const auto& c : trackedSubviews_.wrappedValue()) tracked |= c == child;
      if (!tracked) return;
      trackedSubviewAreasNeedRefresh_ = true;
      if (isViewportInteractionActive()) {
        hasDeferredViewportWork_ = true;
        return;
      }
      updateTrackingAreas();
    };
    auto& center = basis::NotificationCenter::defaultCenter();
    std::vector<basis::ObservationToken> tokens;
    tokens.push_back(center.addObserver(QLatin1String(ui::kViewBoundsDidChangeNotification),
                                        childView.get(), changed));
    tokens.push_back(center.addObserver(QLatin1String(ui::kViewFrameDidChangeNotification),
                                        childView.get(), changed));
    trackedSubviewTokens_[childView.get()] = std::move(tokens);
  }
  trackedSubviewAreasNeedRefresh_ = true;
  updateTrackingAreas();
}

void CQTrackingView::stopTracking(ui::View* childView) {
  bool wasTracked = false;
  trackedSubviews_.modify([&](auto& children) {
    const auto end = std::remove_if(children.begin(), children.end(),
                                    [&](const auto& c) { return c.get() == childView; });
    wasTracked = end != children.end();
    children.erase(end, children.end());
  });
  trackedSubviewTokens_.erase(childView);
  if (!wasTracked) return;
  trackedSubviewAreasNeedRefresh_ = true;
  updateTrackingAreas();
}

void CQTrackingView::stopObservingAllTrackedSubviews() {
  trackedSubviewTokens_.clear();
}

void CQTrackingView::reportTrackedChildStateChange(const ui::Event& event,
                                                   MouseStateChangeType kind) {
  if (!event.trackingArea) return;
  const auto found = childOfArea_.find(event.trackingArea);
  if (found == childOfArea_.end()) return;
  auto child = found->second.lock();
  if (!child) return;
  if (auto callback = trackedChildViewStateChangeCallback) callback(*this, *child, event, kind);
}

void CQTrackingView::installOverrideTrackingViewObservers() {
  removeOverrideTrackingViewObservers();
  ui::View* override = overrideTrackingView();
  if (!override) return;
  override->setPostsBoundsChangedNotifications(true);
  override->setPostsFrameChangedNotifications(true);
  const auto changed = [this](const basis::Notification&) {
    // A burst of geometry changes makes one run.
    intrinsicBoundsDidChangeDebouncer().debounce(basis::DispatchQueue::main(), [weak = weakSelf()] {
      CQTrackingView* view = weak.get();
      if (!view) return;
      view->invalidateIntrinsicContentSize();
      view->backgroundViewDidChangeBounds();
    });
  };
  auto& center = basis::NotificationCenter::defaultCenter();
  overrideBoundsObserver_ =
      center.addObserver(QLatin1String(ui::kViewBoundsDidChangeNotification), override, changed);
  overrideFrameObserver_ =
      center.addObserver(QLatin1String(ui::kViewFrameDidChangeNotification), override, changed);
}

// --- pointer positions

QPointF CQTrackingView::pointerWindowPosition(std::optional<QPointF> screenPosition) const {
  if (!screenPosition && pointerWindowPositionProvider) return pointerWindowPositionProvider();
  if (!window()) return QPointF(0, 0);
  const QPointF screen = screenPosition ? *screenPosition : ui::Event::mouseLocation();
  return window()->convertRectFromScreen(QRectF(screen, QSizeF(10, 10))).topLeft();
}

QPointF CQTrackingView::getMousePositionInWindow(std::optional<QPointF> screenPosition) const {
  return pointerWindowPosition(screenPosition);
}

QPointF CQTrackingView::getMousePositionInView(std::optional<QPointF> screenPosition) const {
  return convertPointFrom(pointerWindowPosition(screenPosition), nullptr);
}

QPointF CQTrackingView::getMousePositionInAncestorView(const ui::View* view) const {
  const ui::View* target = view ? view : (superview() ? superview() : this);
  return target->convertPointFrom(pointerWindowPosition(std::nullopt), nullptr);
}

QPointF CQTrackingView::getMousePositionInSuperview() const {
  return getMousePositionInAncestorView(superview());
}

ui::View* CQTrackingView::getHitTestedView(std::optional<QPointF> positionInSuperview) {
  return hitTest(positionInSuperview ? *positionInSuperview : getMousePositionInSuperview());
}

bool CQTrackingView::verifyMouseIsOver(std::optional<QPointF> screenPosition,
                                       bool confirmWithHitTest) {
  const HoverResolution r =
      resolveMouseOver(pointerWindowPosition(screenPosition), confirmWithHitTest);
  setMouseEntered(r.entered);
  setMouseOver(r.over);
  return isMouseOver_;
}

bool CQTrackingView::checkIfMouseIsOver(std::optional<QPointF> screenPosition,
                                        bool confirmWithHitTest) {
  const HoverResolution r =
      resolveMouseOver(pointerWindowPosition(screenPosition), confirmWithHitTest);
  setMouseEntered(r.entered);
  return r.over;
}

bool CQTrackingView::applyResolvedMouseOver(bool over) {
  setMouseEntered(over);
  setMouseOver(over);
  return over;
}

CQTrackingView::HoverResolution CQTrackingView::resolveMouseOver(const QPointF& windowPosition,
                                                                 bool confirm) {
  const QPointF l = convertPointFrom(windowPosition, nullptr);
  if ((isMouseOver_ || isMouseEntered_) && debugMouseEvents)
    mouseDebug(true, QStringLiteral("hover at ") + pointText(l));
  QRectF r = bounds();
  if (!isMousePressed_ && layer() && !layer()->animationKeys().empty())
    r = layer()->presentation().bounds;
  const std::optional<QRectF> extra = additionalMouseInteractionBounds();
  if (extra) r = rectUnion(r, *extra);
  bool over = rectContains(r, l);
  if (over && confirm) {
    ui::View& a = farthestAncestor(*this);
    const QPointF p =
        a.superview() ? a.superview()->convertPointFrom(windowPosition, nullptr) : windowPosition;
    ui::View* h = a.hitTest(p);
    bool confirmed = h && (h == this || h->isDescendantOf(this));
    if (!confirmed) {
      ui::View* s = superview();
      std::optional<bool> candidate;
      if (h)
        candidate = h == s ? rectContains(r, l) : false;
      else if (!s)
        candidate = rectContains(r, l);
      if (candidate && *candidate) {
        confirmed = true;
      } else if (candidate && h) {
        ui::View* c = h;
        while (c && !(c == this || isDescendantOf(c))) c = c->superview();
        if (c == s && isHitViewInSiblingBelow(h, c) && rectContains(r, l)) confirmed = true;
      }
    }
    if (!confirmed)
      confirmed =
          extra && rectContains(*extra, l) && acceptsAdditionalMouseInteractionHit(windowPosition);
    over = confirmed;
  }
  bool entered = rectContains(rectUnion(r, unionedTrackingArea), l);
  if (confirm) entered = entered && over;
  if (!confirm && !over)
    if (ui::View* override = overrideTrackingView())
      over = rectContains(convertRectFrom(override->bounds(), override), l);
  if (suppressMouseOverWhenMousePressedOutside && over && !isMousePressed_)
    over = pressedMouseButtons() == 0;
  return {over, entered};
}

bool CQTrackingView::isHitViewInSiblingBelow(ui::View* hit, ui::View* sharedAncestor) const {
  if (!hit || !sharedAncestor || superview() != sharedAncestor) return false;
  const auto& siblings = sharedAncestor->subviews();
  const auto indexOf = [&](const ui::View* v) -> std::ptrdiff_t {
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i].get() == v) return static_cast<std::ptrdiff_t>(i);
    return -1;
  };
  const std::ptrdiff_t mine = indexOf(this);
  if (mine < 0) return false;
  for (ui::View* b = hit; b; b = b->superview()) {
    if (b->superview() != sharedAncestor) continue;
    const std::ptrdiff_t theirs = indexOf(b);
    return theirs >= 0 && theirs < mine;
  }
  return false;
}

bool CQTrackingView::rescueReleaseWithPhysicalPointer(const ui::Event& release) {
  if (isMouseOver_) return true;
  const QPointF w = pointerWindowPosition(std::nullopt);
  const HoverResolution r = resolveMouseOver(w, true);
  setMouseEntered(r.entered);
  setMouseOver(r.over);
  if (!r.over) return false;
  currentLocation_ = w;
  logwell.warnLog([&] {
    return QStringLiteral("Mouse") + logLabel() +
           QStringLiteral(": Release rescued by physical pointer. Event window location: ") +
           pointText(release.locationInWindow) +
           QStringLiteral(". Physical pointer window location: ") + pointText(w);
  });
  return true;
}

// --- pointer events

void CQTrackingView::mouseEntered(const ui::Event& event) {
  if (!isUserInteractionEnabled() && !alwaysTrackMouseEvenWhenDisabled) return;
  HoverResolution r = resolveMouseOver(event.locationInWindow, false);
  setMouseEntered(r.entered);
  setMouseOver(r.over);
  if (pressedMouseButtons() == 0) setMousePressed(false);
  if (isMousePressed_) {
    r = resolveMouseOver(event.locationInWindow, true);
    setMouseEntered(r.entered);
    setMouseOver(r.over);
  }
  postMouseStateChange(MouseStateChangeType::enteringExiting);
  if (tracksCursorUpdates_ && window() && window()->isKeyWindow()) cursorUpdate(event);
  reportTrackedChildStateChange(event, MouseStateChangeType::enteringExiting);
}

void CQTrackingView::mouseMoved(const ui::Event& event) {
  mouseDebug(debugMouseEvents, QStringLiteral("moved ") + pointText(event.locationInWindow));
  const HoverResolution r = resolveMouseOver(event.locationInWindow, false);
  setMouseEntered(r.entered);
  setMouseOver(r.over);
  if (ignoreMouseClicksOnSelf) {
    View::mouseMoved(event);
    return;
  }
  if (needsRefreshState_) {
    needsRefreshState_ = false;
    updateBackgroundLayers();
  }
  postMouseStateChange(MouseStateChangeType::moving);
}

void CQTrackingView::mouseExited(const ui::Event& event) {
  mouseDebug(debugMouseEvents, QStringLiteral("exited ") + pointText(event.locationInWindow));
  setMouseEntered(false);
  const HoverResolution r = resolveMouseOver(event.locationInWindow, false);
  setMouseEntered(r.entered);
  setMouseOver(r.over);
  postMouseStateChange(MouseStateChangeType::enteringExiting);
  if (tracksCursorUpdates_ && window() && window()->isKeyWindow()) cursorUpdate(event);
  reportTrackedChildStateChange(event, MouseStateChangeType::enteringExiting);
}

void CQTrackingView::cursorUpdate(const ui::Event& event) {
  if (alwaysResetCursorToArrowOnMovement) ui::Cursor::arrow().set();
  postMouseStateChange(MouseStateChangeType::cursorUpdate);
  reportTrackedChildStateChange(event, MouseStateChangeType::cursorUpdate);
}

// --- posting

void CQTrackingView::postMouseStateChange(MouseStateChangeType kind) {
  const TrackingViewStates states = currentTrackingStates();
  if (prevPostedMouseStates_ &&
      (*prevPostedMouseStates_ == states || kind == MouseStateChangeType::moving)) {
    if (!alwaysPostMouseChangeEvents) {
      if (postDebouncedMouseMovementEvents) {
        mouseMovementDebouncer().debounce(basis::DispatchQueue::main(),
                                          *postDebouncedMouseMovementEvents,
                                          [weak = weakSelf(), kind, states] {
                                            if (auto* view = weak.get())
                                              view->deliverMouseStateChange(kind, states);
                                          });
      }
      return;
    }
  }
  deliverMouseStateChange(kind, states);
}

void CQTrackingView::deliverMouseStateChange(MouseStateChangeType kind, TrackingViewStates states) {
  if (debugMouseEvents) {
    const auto event = currentEventOrWindowEvent();
    mouseDebug(true,
               QStringLiteral("state change %1, location in window: ").arg(static_cast<int>(kind)) +
                   pointText(event ? event->locationInWindow : QPointF()));
  }
  prevPostedMouseStates_ = states;
  if (auto callback = mouseStateChangeCallback) callback(*this, states, kind);
  mouseStateDidChange(*this, states, kind);
}

// --- hit testing

ui::View* CQTrackingView::hitTest(const QPointF& point) {
  if (!isUserInteractionEnabled()) return nullptr;
  if (alphaValue() == 0 || isHidden()) return nullptr;
  ui::View* t = View::hitTest(point);
  if (glassEffectView_ && t == glassEffectView_.get()) t = this;
  const auto hitDebug = [&](const QString& message) {
    if (!debugHitTesting) return;
    logwell.debugLog([&] { return debugPrefix("HitTest") + QStringLiteral(": ") + message; });
  };
  hitDebug(QStringLiteral("hit ") + (t ? t->className() : QStringLiteral("nil")) +
           QStringLiteral(" at ") + pointText(point));
  ui::View* override = overrideTrackingView();
  if (override && !t && interceptMouseClicksForOverridenTrackingView) {
    const QPointF local = superview() ? convertPointFrom(point, superview()) : point;
    if (rectContains(convertRectFrom(override->bounds(), override), local)) {
      hitDebug(QStringLiteral("Using self for overridden tracking view"));
      t = this;
    }
  }
  if (t == this && ignoreMouseClicksOnSelf) {
    hitDebug(QStringLiteral("Ignoring clicks-on-self at point: ") + pointText(point));
    return nullptr;
  }
  if (t) return t;
  if (!alwaysAllowMouseEventsForSubviews || !superview()) return nullptr;
  for (const auto& subview : subviews()) {
    const QPointF p = subview->convertPointFrom(point, superview());
    if (rectContains(subview->bounds(), p)) {
      hitDebug(QStringLiteral("Sub-view, otherwise unreachable, found: ") + subview->className() +
               QStringLiteral(" ") + pointText(point));
      return subview.get();
    }
  }
  return nullptr;
}

} // namespace zentact
