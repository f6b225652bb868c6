#include "ui/view/ViewHost.h"

#include "Fundex/CALayer/Layer.h"
#include "basis/time/Clock.h"
#include "ui/appearance/Appearance.h"
#include "ui/events/Event.h"
#include "ui/events/EventMonitor.h"
#include "ui/events/GestureRecognizer.h"
#include "ui/layer/LayerPainter.h"
#include "ui/view/View.h"
#include "ui/view/ViewGeometry.h"
#include "ui/window/Window.h"
#include "ui/window/WindowInput.h"

#include "ui/menus/Menu.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

thread_local QPainter* paintingWith = nullptr;

unsigned modifiersOf(Qt::KeyboardModifiers m) {
  unsigned flags = 0;
  if (m & Qt::ShiftModifier) flags |= Event::kShift;
  if (m & Qt::ControlModifier) flags |= Event::kCommand; // the command key's role on Linux
  if (m & Qt::AltModifier) flags |= Event::kOption;
  if (m & Qt::MetaModifier) flags |= Event::kControl;
  if (m & Qt::KeypadModifier) flags |= Event::kNumericPad;
  return flags;
}

} // namespace

QPainter* currentPainter() {
  return paintingWith;
}

QPainter* detail::swapCurrentPainter(QPainter* painter) {
  QPainter* outer = paintingWith;
  paintingWith = painter;
  return outer;
}

ViewHost::ViewHost(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Drops go to the views registered for them (ui/dragdrop/DragDrop.h).
  setAcceptDrops(true);
}

ViewHost::~ViewHost() {
  if (root_) root_->setHostRecursively(nullptr);
}

void ViewHost::setRootView(std::shared_ptr<View> root) {
  if (root_) root_->setHostRecursively(nullptr);
  root_ = std::move(root);
  if (root_) {
    root_->setHostRecursively(this);
    root_->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
  }
  update();
}

void ViewHost::invalidateRect(const QRectF& rect) {
  const QRectF clipped = rect.intersected(QRectF(QPointF(0, 0), QSizeF(size())));
  if (clipped.isEmpty()) return;
  dirty_ = dirty_.united(clipped);
  update(clipped.toAlignedRect());
}

void ViewHost::scheduleLayout() {
  update();
}

void ViewHost::layoutIfNeeded() {
  if (root_) root_->layoutSubtreeIfNeeded();
}

void ViewHost::displayLayersIfNeeded(View& view) {
  if (view.layer() && view.wantsUpdateLayer() && view.needsDisplay()) {
    view.needsDisplay_ = false;
    view.effectiveAppearance().performAsCurrentDrawingAppearance([&] { view.updateLayer(); });
  }
  for (const auto& s : view.subviews()) displayLayersIfNeeded(*s);
}

namespace {

// Whether the view's own paint (bounds, shadow, sublayers) misses the dirty rectangle,
// given the transform of its local space to the device.
bool missesDirty(const View& view, const QTransform& localToDevice, const QRectF& dirty) {
  if (dirty.isEmpty()) return false;
  const QRectF extent =
      (detail::ownToLocal(view) * localToDevice).mapRect(detail::paintExtent(view));
  return !extent.intersects(dirty);
}

// Whether nothing of the view's subtree can reach the dirty rectangle: its own paint
// misses it and it has no subviews, or clips them to itself.
bool skippable(const View& view, const QTransform& localToDevice, const QRectF& dirty) {
  const bool clips = view.layer() && view.layer()->masksToBounds();
  return (clips || view.subviews().empty()) && missesDirty(view, localToDevice, dirty);
}

} // namespace

void ViewHost::paintView(QPainter& painter, View& view, const QRectF& dirty, double mediaTime,
                         bool placeInParent) {
  if (view.isHidden() || view.alphaValue() <= 0) return;
  const QTransform placement = placeInParent ? detail::localToParent(view) : QTransform();
  const QTransform localToDevice = placement * painter.transform();
  // Views outside the dirty rectangle are skipped before any painter state is saved:
  // a small change in a large window passes over most views.
  if (skippable(view, localToDevice, dirty)) return;
  const bool visible = !missesDirty(view, localToDevice, dirty);
  painter.save();
  if (placeInParent) painter.setTransform(placement, true);
  painter.setOpacity(painter.opacity() * view.alphaValue());
  const QTransform toOwn = detail::ownToLocal(view);
  painter.setTransform(toOwn, true);
  const QTransform backToLocal = toOwn.inverted();

  auto inside = [&](QPainter& p) {
    if (visible && !(view.layer() && view.wantsUpdateLayer())) {
      QRectF dirtyOwn = view.bounds();
      if (!dirty.isEmpty())
        dirtyOwn = p.transform().inverted().mapRect(dirty).intersected(dirtyOwn);
      QPainter* outer = detail::swapCurrentPainter(&p);
      p.save();
      view.effectiveAppearance().performAsCurrentDrawingAppearance([&] { view.draw(dirtyOwn); });
      p.restore();
      detail::swapCurrentPainter(outer);
    }
    const QTransform parentLocalToDevice = backToLocal * p.transform();
    for (View* sub : detail::subviewsInPaintOrder(view)) {
      if (sub->isHidden() ||
          skippable(*sub, detail::localToParent(*sub) * parentLocalToDevice, dirty))
        continue;
      p.save();
      p.setTransform(backToLocal, true);
      paintView(p, *sub, dirty, mediaTime, true);
      p.restore();
    }
  };
  if (zentact::Layer* layer = view.layer(); layer && visible) {
    paintLayerInRect(painter, *layer, view.bounds(), mediaTime, inside);
  } else {
    inside(painter);
  }
  detail::drawFocusRingIfNeeded(painter, view);
  painter.restore();
}

void ViewHost::paintEvent(QPaintEvent* event) {
  if (!root_) return;
  layoutIfNeeded();
  displayLayersIfNeeded(*root_);
  QPainter painter(this);
  const QRectF dirty = QRectF(event->rect());
  dirty_ = QRectF();
  if (window_ && window_->isOpaque()) {
    const QColor background = window_->backgroundColor().resolved(window_->effectiveAppearance());
    if (background.alpha() > 0) painter.fillRect(dirty, background);
  }
  paintView(painter, *root_, dirty, zentact::currentMediaTime(), false);
}

bool ViewHost::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !root_) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const double h = root_->frame().height();
  QString text;
  for (View* v = root_->hitTest(QPointF(help->pos().x(), h - help->pos().y())); v && text.isEmpty();
       v = v->superview())
    text = v->toolTip();
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, this);
  }
  return true;
}

void ViewHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!root_) return;
  // The window sets fractional sizes itself; only a size the window system imposed
  // (one the root does not have, rounded) changes the tree.
  const QSizeF now(size());
  const QSizeF rootSize = root_->frame().size();
  if (std::abs(rootSize.width() - now.width()) >= 1 ||
      std::abs(rootSize.height() - now.height()) >= 1) {
    if (window_) {
      window_->windowSystemResized(now);
    } else {
      root_->setFrame(QRectF(QPointF(0, 0), now));
    }
  }
}

Event ViewHost::mouseEvent(QMouseEvent* event, int type, int clickCount) const {
  Event e;
  e.type = static_cast<Event::Type>(type);
  const double h = root_ ? root_->frame().height() : height();
  e.locationInWindow = QPointF(event->position().x(), h - event->position().y());
  e.clickCount = clickCount;
  e.modifierFlags = modifiersOf(event->modifiers());
  e.timestamp = basis::Clock::current().monotonicNow();
  e.window = window_;
  return e;
}

namespace {

// The point travels down the tree in each view's local space (a translation away from
// its superview's), so a move costs one small step per view rather than a conversion
// from the window for every view with areas.
void collectAreas(View& view, const QPointF& inLocal,
                  std::vector<std::shared_ptr<TrackingArea>>& out) {
  if (view.isHidden()) return;
  if (!view.trackingAreas().empty()) {
    const QPointF p = detail::ownToLocal(view).inverted().map(inLocal);
    for (const auto& area : view.trackingAreas()) {
      const QRectF r =
          (area->options() & TrackingArea::kInVisibleRect) ? view.bounds() : area->rect();
      if (r.contains(p)) out.push_back(area);
    }
  }
  for (const auto& s : view.subviews()) {
    if (s->isHidden()) continue;
    collectAreas(*s, detail::localToParent(*s).inverted().map(inLocal), out);
  }
}

} // namespace

void ViewHost::updateTracking(const Event& event) {
  std::vector<std::shared_ptr<TrackingArea>> now;
  collectAreas(*root_, detail::localToParent(*root_).inverted().map(event.locationInWindow), now);
  std::vector<std::shared_ptr<TrackingArea>> before;
  for (const auto& weak : inside_) {
    if (auto area = weak.lock()) before.push_back(std::move(area));
  }
  const auto in = [](const std::vector<std::shared_ptr<TrackingArea>>& list,
                     const TrackingArea* area) {
    return std::any_of(list.begin(), list.end(), [&](const auto& a) { return a.get() == area; });
  };
  const auto send = [&](const TrackingArea* area, const TrackingArea::Callback& callback,
                        Event::Type type) {
    if (!callback) return;
    Event e = event;
    e.type = type;
    e.trackingArea = area;
    callback(e);
  };
  inside_.assign(now.begin(), now.end());
  for (const auto& area : before) {
    if (!in(now, area.get())) send(area.get(), area->mouseExited, Event::Type::mouseExited);
  }
  for (const auto& area : now) {
    if (!in(before, area.get())) {
      send(area.get(), area->mouseEntered, Event::Type::mouseEntered);
      if (area->options() & TrackingArea::kCursorUpdate)
        send(area.get(), area->cursorUpdate, Event::Type::cursorUpdate);
    } else if (area->options() & TrackingArea::kMouseMoved) {
      send(area.get(), area->mouseMoved, Event::Type::mouseMoved);
    }
  }
}

void ViewHost::dispatch(const Event& original) {
  if (!root_) return;
  layoutIfNeeded();
  const std::optional<Event> filtered = EventMonitor::filter(original);
  if (!filtered) return;
  const Event& event = *filtered;
  if (event.type == Event::Type::mouseMoved || event.type == Event::Type::leftMouseDragged) {
    updateTracking(event);
    if (window_) window_->updateCursorRects(event.locationInWindow);
  }
  switch (event.type) {
    case Event::Type::leftMouseDown:
    case Event::Type::rightMouseDown:
    case Event::Type::otherMouseDown: {
      View* hit = root_->hitTest(event.locationInWindow);
      mouseDownView_ = hit ? hit->weak_from_this() : std::weak_ptr<View>();
      if (!hit) return;
      if (window_ && window_->isVisible() && !window_->isKeyWindow() &&
          window_->canBecomeKeyWindow()) {
        window_->makeKeyWindow();
        if (!hit->acceptsFirstMouse(&event)) {
          mouseDownView_.reset();
          return;
        }
      }
      if (window_ && event.type == Event::Type::leftMouseDown && window_->firstResponder() != hit &&
          hit->acceptsFirstResponder())
        window_->makeFirstResponder(hit);
      if (event.type == Event::Type::leftMouseDown) {
        pressRecognizers_.clear();
        for (View* v = hit; v; v = v->superview()) {
          for (const auto& recognizer : v->gestureRecognizers()) {
            if (recognizer->isEnabled()) pressRecognizers_.push_back(recognizer);
          }
        }
        // Copies: a recognizer's action may change the lists.
        const auto recognizers = pressRecognizers_;
        for (const auto& weak : recognizers) {
          if (const auto recognizer = weak.lock()) {
            recognizer->reset();
            recognizer->mouseDown(event);
          }
        }
        hit->mouseDown(event);
      } else if (event.type == Event::Type::rightMouseDown)
        hit->rightMouseDown(event);
      else
        hit->otherMouseDown(event);
      return;
    }
    case Event::Type::leftMouseUp:
    case Event::Type::leftMouseDragged:
    case Event::Type::rightMouseUp:
    case Event::Type::rightMouseDragged:
    case Event::Type::otherMouseUp:
    case Event::Type::otherMouseDragged: {
      if (event.type == Event::Type::leftMouseDragged || event.type == Event::Type::leftMouseUp) {
        const auto recognizers = pressRecognizers_;
        if (event.type == Event::Type::leftMouseUp) pressRecognizers_.clear();
        for (const auto& weak : recognizers) {
          const auto recognizer = weak.lock();
          if (!recognizer || !recognizer->isEnabled() || !recognizer->view()) continue;
          if (event.type == Event::Type::leftMouseDragged)
            recognizer->mouseDragged(event);
          else
            recognizer->mouseUp(event);
        }
      }
      const auto target = mouseDownView_.lock();
      if (!target) return;
      switch (event.type) {
        case Event::Type::leftMouseDragged:
        case Event::Type::rightMouseDragged:
        case Event::Type::otherMouseDragged:
          target->mouseDragged(event);
          return;
        case Event::Type::leftMouseUp:
          target->mouseUp(event);
          break;
        case Event::Type::rightMouseUp:
          target->rightMouseUp(event);
          break;
        default:
          target->otherMouseUp(event);
          break;
      }
      mouseDownView_.reset();
      return;
    }
    case Event::Type::mouseMoved:
      if (View* hit = root_->hitTest(event.locationInWindow)) hit->mouseMoved(event);
      return;
    case Event::Type::scrollWheel:
      if (View* hit = root_->hitTest(event.locationInWindow)) hit->scrollWheel(event);
      return;
    case Event::Type::pressure:
      if (const auto target = mouseDownView_.lock()) target->pressureChange(event);
      return;
    case Event::Type::keyDown:
      if (event.modifierFlags & (Event::kCommand | Event::kControl)) {
        if (window_ ? window_->performKeyEquivalent(event) : root_->performKeyEquivalent(event))
          return;
        if (Menu* menu = Menu::mainMenu(); menu && menu->performKeyEquivalent(event)) return;
      }
      if (window_) window_->firstResponder()->keyDown(event);
      return;
    case Event::Type::keyUp:
      if (window_) window_->firstResponder()->keyUp(event);
      return;
    case Event::Type::flagsChanged:
      if (window_) window_->firstResponder()->flagsChanged(event);
      return;
    default:
      // Entered, exited and cursor updates go to tracking areas, not views; the rest
      // (gestures, application-defined events) to whoever takes them from the queue.
      return;
  }
}

void ViewHost::deliver(const Event& event) {
  if (!window_) {
    dispatch(event);
    return;
  }
  if (window_->input_->nestedLoops > 0)
    window_->postEvent(event);
  else
    window_->sendEvent(event);
}

namespace {

// A second press counts as part of a sequence when it is this close to the first.
constexpr double kClickSlop = 4;

int buttonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 0;
    case Qt::RightButton:
      return 1;
    default:
      return 2;
  }
}

Event::Type pressType(int button) {
  return button == 0 ? Event::Type::leftMouseDown
                     : (button == 1 ? Event::Type::rightMouseDown : Event::Type::otherMouseDown);
}

} // namespace

void ViewHost::mousePressEvent(QMouseEvent* event) {
  const int button = buttonOf(event->button());
  Event e = mouseEvent(event, static_cast<int>(pressType(button)), 1);
  e.buttonNumber = button;
  const QPointF d = e.locationInWindow - lastPress_.location;
  const bool continues = lastPress_.button == button && lastPress_.timestamp >= 0 &&
                         e.timestamp - lastPress_.timestamp <= Event::doubleClickInterval() &&
                         std::abs(d.x()) <= kClickSlop && std::abs(d.y()) <= kClickSlop;
  e.clickCount = continues ? lastPress_.clickCount + 1 : 1;
  lastPress_ = {e.timestamp, e.locationInWindow, button, e.clickCount};
  deliver(e);
}

void ViewHost::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this instead of the second press; the count is ours.
  mousePressEvent(event);
}

void ViewHost::mouseReleaseEvent(QMouseEvent* event) {
  const int button = buttonOf(event->button());
  const Event::Type type = button == 0   ? Event::Type::leftMouseUp
                           : button == 1 ? Event::Type::rightMouseUp
                                         : Event::Type::otherMouseUp;
  Event e = mouseEvent(event, static_cast<int>(type),
                       lastPress_.button == button ? lastPress_.clickCount : 1);
  e.buttonNumber = button;
  deliver(e);
}

void ViewHost::mouseMoveEvent(QMouseEvent* event) {
  Event::Type type = Event::Type::mouseMoved;
  if (event->buttons() & Qt::LeftButton)
    type = Event::Type::leftMouseDragged;
  else if (event->buttons() & Qt::RightButton)
    type = Event::Type::rightMouseDragged;
  else if (event->buttons() != Qt::NoButton)
    type = Event::Type::otherMouseDragged;
  deliver(mouseEvent(event, static_cast<int>(type), 0));
}

void ViewHost::wheelEvent(QWheelEvent* event) {
  Event e;
  e.type = Event::Type::scrollWheel;
  const double h = root_ ? root_->frame().height() : height();
  e.locationInWindow = QPointF(event->position().x(), h - event->position().y());
  e.hasPreciseScrollingDeltas = !event->pixelDelta().isNull();
  const QPointF delta = e.hasPreciseScrollingDeltas ? QPointF(event->pixelDelta())
                                                    : QPointF(event->angleDelta()) / 120.0 * 10.0;
  e.scrollingDeltaX = delta.x();
  e.scrollingDeltaY = delta.y();
  e.modifierFlags = modifiersOf(event->modifiers());
  e.timestamp = basis::Clock::current().monotonicNow();
  e.window = window_;
  deliver(e);
}

namespace {

Event keyEvent(QKeyEvent* event, Event::Type type, Window* window) {
  Event e;
  e.type = type;
  e.keyCode = Event::keyCodeForQtKey(event->key());
  e.characters = event->text();
  // Without modifiers: the key's own character where Qt names it by one.
  const int key = event->key();
  e.charactersIgnoringModifiers =
      (key >= 0x20 && key < 0x7f) ? QString(QChar(key)).toLower() : event->text();
  e.modifierFlags = modifiersOf(event->modifiers());
  e.isARepeat = event->isAutoRepeat();
  e.timestamp = basis::Clock::current().monotonicNow();
  e.window = window;
  return e;
}

} // namespace

void ViewHost::keyPressEvent(QKeyEvent* event) {
  if (!window_) {
    QWidget::keyPressEvent(event);
    return;
  }
  deliver(keyEvent(event, Event::Type::keyDown, window_));
}

void ViewHost::keyReleaseEvent(QKeyEvent* event) {
  if (!window_) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  deliver(keyEvent(event, Event::Type::keyUp, window_));
}

bool ViewHost::focusNextPrevChild(bool next) {
  // In a window Tab belongs to the key-view loop of the views, not to Qt's widgets.
  if (window_) return false;
  return QWidget::focusNextPrevChild(next);
}

void ViewHost::closeEvent(QCloseEvent* event) {
  // The window decides: its delegate may refuse, and closing orders it out.
  if (window_) {
    event->ignore();
    window_->performClose();
    return;
  }
  QWidget::closeEvent(event);
}

} // namespace ui
