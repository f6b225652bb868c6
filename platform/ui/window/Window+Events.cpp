// The window's first responder, key-view loop and event queue.

#include "basis/dispatch/MainLoop.h"
#include "basis/time/Clock.h"
#include "basis/undo/UndoManager.h"
#include "ui/events/EventMonitor.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "ui/accessibility/Accessibility.h"
#include "ui/window/WindowInput.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace ui {

namespace detail {

WindowInput::WindowInput(Window* w) : window(w) {}

WindowInput::~WindowInput() = default;

std::shared_ptr<WindowInput> makeWindowInput(Window* window) {
  return std::make_shared<WindowInput>(window);
}

ScopedCurrentEvent::ScopedCurrentEvent(WindowInput& input, const Event& event) : input_(input) {
  input_.current.push_back(event);
}

ScopedCurrentEvent::~ScopedCurrentEvent() {
  input_.current.pop_back();
}

} // namespace detail

Responder* Window::firstResponder() const {
  const detail::WindowInput& in = *input_;
  if (!in.first) return const_cast<Window*>(this);
  if (auto view = in.firstView.lock()) {
    // A view taken out of the window no longer answers for it.
    if (view->window() != this) return const_cast<Window*>(this);
    return view.get();
  }
  if (dynamic_cast<View*>(in.first)) return const_cast<Window*>(this); // the view is gone
  return in.first;
}

namespace {

// Whether every ancestor of a proposed first responder lets it take the focus.
bool ancestorsAllow(const Responder& responder, const Event* event) {
  const auto* view = dynamic_cast<const View*>(&responder);
  for (const View* v = view ? view->superview() : nullptr; v; v = v->superview())
    if (!v->validateProposedFirstResponder(responder, event)) return false;
  return true;
}

} // namespace

bool Window::makeFirstResponder(Responder* responder) {
  detail::WindowInput& in = *input_;
  if (responder == this) responder = nullptr;
  Responder* current = firstResponder();
  if (current == (responder ? responder : this)) return true;
  if (responder && !ancestorsAllow(*responder, currentEvent())) return false;
  if (current != this) {
    in.resigning = true;
    const bool resigned = current->resignFirstResponder();
    in.resigning = false;
    if (!resigned) return false;
  }
  if (auto* view = dynamic_cast<View*>(current)) view->noteFocusRingMaskChanged();
  in.first = nullptr;
  in.firstView.reset();
  if (!responder) return true;
  if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) return false;
  // A responder that handed the focus on while becoming first responder (a text field to
  // the window's field editor) leaves it where it went.
  if (in.first) return true;
  in.first = responder;
  if (auto* view = dynamic_cast<View*>(responder)) {
    in.firstView = view->weak_from_this();
    view->noteFocusRingMaskChanged();
  }
  // Qt's focus follows, so that its input methods and accessibility see the window.
  if (isKeyWindow() && host_) host_->setFocus(Qt::OtherFocusReason);
  accessibilityFocusDidChange(*this);
  return true;
}

bool Window::isFirstResponderResigning() const {
  return input_->resigning;
}

View* Window::initialFirstResponder() const {
  return input_->initialFirstResponder.lock().get();
}

void Window::setInitialFirstResponder(View* view) {
  input_->initialFirstResponder = view ? view->weak_from_this() : std::weak_ptr<View>();
}

namespace {

void collectKeyViews(View& view, std::vector<View*>& out) {
  if (view.isHidden()) return;
  out.push_back(&view);
  // Reading order: top to bottom, then left to right, in window coordinates.
  std::vector<View*> subs;
  for (const auto& s : view.subviews()) subs.push_back(s.get());
  std::stable_sort(subs.begin(), subs.end(), [](View* a, View* b) {
    const QRectF ra = a->convertRectTo(a->bounds(), nullptr);
    const QRectF rb = b->convertRectTo(b->bounds(), nullptr);
    if (ra.bottom() != rb.bottom()) return ra.bottom() > rb.bottom();
    return ra.left() < rb.left();
  });
  for (View* s : subs) collectKeyViews(*s, out);
}

} // namespace

namespace {

// The key view after (or before) a view: along its own loop when it has one, else the
// next valid view of the window in reading order, wrapping around.
View* keyViewBeside(View& root, View* from, bool forward) {
  if (from && (forward ? from->nextKeyView() : from->previousKeyView()))
    return forward ? from->nextValidKeyView() : from->previousValidKeyView();
  std::vector<View*> order;
  collectKeyViews(root, order);
  if (!forward) std::reverse(order.begin(), order.end());
  const auto start = std::find(order.begin(), order.end(), from);
  const std::size_t n = order.size();
  const std::size_t first = start == order.end() ? 0 : (start - order.begin()) + 1;
  for (std::size_t i = 0; i < n; ++i) {
    View* v = order[(first + i) % n];
    if (v != from && v->canBecomeKeyView() && ancestorsAllow(*v, nullptr)) return v;
  }
  return nullptr;
}

} // namespace

void Window::selectNextKeyView() {
  selectKeyViewFollowingView(dynamic_cast<View*>(firstResponder()));
}

void Window::selectPreviousKeyView() {
  selectKeyViewPrecedingView(dynamic_cast<View*>(firstResponder()));
}

void Window::selectKeyViewFollowingView(View* view) {
  View* target = keyViewBeside(*frameView_, view, true);
  if (!target && !view) target = initialFirstResponder();
  if (target) makeFirstResponder(target);
}

void Window::selectKeyViewPrecedingView(View* view) {
  if (View* target = keyViewBeside(*frameView_, view, false)) makeFirstResponder(target);
}

const Event* Window::currentEvent() const {
  return input_->current.empty() ? nullptr : &input_->current.back();
}

void Window::postEvent(const Event& event, bool atStart) {
  detail::WindowInput& in = *input_;
  Event e = event;
  e.window = this;
  if (atStart)
    in.queue.push_front(e);
  else
    in.queue.push_back(e);
  if (in.nestedLoops > 0 || in.drainScheduled) return;
  in.drainScheduled = true;
  // Through Qt's event queue rather than the main dispatch queue: a press that runs
  // its own loop must not sit inside a main-queue block, or the main queue's timers
  // could not fire in that loop.
  QMetaObject::invokeMethod(
      host_,
      [weak = std::weak_ptr<detail::WindowInput>(input_)] {
        if (auto input = weak.lock()) input->window->sendQueuedEvents();
      },
      Qt::QueuedConnection);
}

void Window::sendQueuedEvents() {
  detail::WindowInput& in = *input_;
  in.drainScheduled = false;
  // A nested loop started by one of these events takes the rest itself.
  while (in.nestedLoops == 0 && !in.queue.empty()) {
    const Event next = in.queue.front();
    in.queue.pop_front();
    sendEvent(next);
  }
}

std::optional<Event> Window::nextEvent(unsigned long long mask, double untilMonotonic,
                                       const QString& mode, bool dequeue) {
  (void)mode; // one run loop serves every mode here
  detail::WindowInput& in = *input_;
  basis::Clock& clock = basis::Clock::current();
  if (clock.isVirtual() && !std::isfinite(untilMonotonic))
    untilMonotonic = clock.monotonicNow() + kVirtualClockWaitLimit;
  else if (clock.isVirtual())
    untilMonotonic = std::min(untilMonotonic, clock.monotonicNow() + kVirtualClockWaitLimit);
  ++in.nestedLoops;
  struct Leave {
    detail::WindowInput& in;
    ~Leave() { --in.nestedLoops; }
  } leave{in};
  for (;;) {
    for (auto it = in.queue.begin(); it != in.queue.end(); ++it) {
      if (!(mask & Event::maskOf(it->type))) continue;
      if (!dequeue) return *it;
      const Event taken = *it;
      in.queue.erase(it);
      std::optional<Event> filtered = EventMonitor::filter(taken);
      if (!filtered) break; // swallowed: look again from the head
      // Inside the handling of an event (a press running its own loop), the taken
      // event becomes the window's current one.
      if (!in.current.empty()) in.current.back() = *filtered;
      return filtered;
    }
    if (std::any_of(in.queue.begin(), in.queue.end(),
                    [mask](const Event& e) { return mask & Event::maskOf(e.type); }))
      continue;
    const double now = clock.monotonicNow();
    if (now >= untilMonotonic) return std::nullopt;
    const auto loop = basis::MainLoop::installed();
    if (!loop) return std::nullopt;
    loop->runBriefly(std::min(untilMonotonic - now, 0.01));
  }
}

void Window::invalidateCursorRectsForView(View* view) {
  // The whole window's are rebuilt: cheap beside the hit test of every pointer move.
  (void)view;
  input_->cursorRectsValid = false;
}

namespace {

void rebuildCursorRects(View& view) {
  view.discardCursorRects();
  view.updateTrackingAreas();
  view.resetCursorRects();
  for (const auto& s : view.subviews()) rebuildCursorRects(*s);
}

// The cursor of the frontmost rectangle under the point; later views are in front.
void findCursor(View& view, const QPointF& inWindow, const Cursor*& found) {
  if (view.isHidden()) return;
  if (!view.cursorRects().empty()) {
    const QPointF p = view.convertPointFrom(inWindow, nullptr);
    const QRectF visible = view.visibleRect();
    for (const auto& [rect, cursor] : view.cursorRects())
      if (rect.intersected(visible).contains(p)) found = &cursor;
  }
  for (const auto& s : view.subviews()) findCursor(*s, inWindow, found);
}

} // namespace

void Window::updateCursorRects(const QPointF& locationInWindow) {
  detail::WindowInput& in = *input_;
  View* root = frameView();
  if (!root) return;
  if (!in.cursorRectsValid) {
    in.cursorRectsValid = true;
    rebuildCursorRects(*root);
  }
  const Cursor* found = nullptr;
  findCursor(*root, locationInWindow, found);
  if (found) {
    if (Cursor::current() != *found) found->set();
    in.showingRectCursor = true;
  } else if (in.showingRectCursor) {
    in.showingRectCursor = false;
    Cursor::arrow().set();
  }
}

void Window::discardEvents(unsigned long long mask, double beforeTimestamp) {
  std::erase_if(input_->queue, [&](const Event& e) {
    return (mask & Event::maskOf(e.type)) && e.timestamp < beforeTimestamp;
  });
}

std::size_t Window::queuedEventCount() const {
  return input_->queue.size();
}

void Window::keyDown(const Event& event) {
  if (event.keyCode == Event::kKeyTab &&
      !(event.modifierFlags & (Event::kCommand | Event::kControl))) {
    if (event.modifierFlags & Event::kShift)
      selectPreviousKeyView();
    else
      selectNextKeyView();
    return;
  }
  Responder::keyDown(event);
}

bool Window::performKeyEquivalent(const Event& event) {
  return frameView_ && frameView_->performKeyEquivalent(event);
}

Responder* Window::nextResponder() const {
  if (Responder* next = Responder::nextResponder()) return next;
  return dynamic_cast<Responder*>(delegate_);
}

basis::UndoManager* Window::undoManager() const {
  if (!input_->undoManager) input_->undoManager = std::make_unique<basis::UndoManager>();
  return input_->undoManager.get();
}

} // namespace ui
