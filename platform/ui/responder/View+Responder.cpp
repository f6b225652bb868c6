// The view's part in the responder chain, the key-view loop and cursor rectangles.

#include "ui/events/Event.h"
#include "ui/menus/Menu.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <unordered_set>

namespace ui {

Responder* View::nextResponder() const {
  if (Responder* next = Responder::nextResponder()) return next;
  if (superview_) return superview_;
  return window_;
}

bool View::performKeyEquivalent(const Event& event) {
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (!(*it)->isHidden() && (*it)->performKeyEquivalent(event)) return true;
  }
  return false;
}

void View::addCursorRect(const QRectF& rect, const Cursor& cursor) {
  cursorRects_.emplace_back(rect, cursor);
}

Menu* View::menuForEvent(const Event& event) {
  (void)event;
  return menu_.get();
}

void View::rightMouseDown(const Event& event) {
  Menu* shown = menuForEvent(event);
  if (!shown) return Responder::rightMouseDown(event);
  shown->popUp(convertPointFrom(event.locationInWindow, nullptr), this, event.modifierFlags);
}

bool View::canBecomeKeyView() const {
  return acceptsFirstResponder() && !isHiddenOrHasHiddenAncestor() && window_;
}

void View::setNextKeyView(View* view) {
  if (View* old = nextKeyView(); old && old->previousKeyView() == this)
    old->previousKeyView_.reset();
  nextKeyView_ = view ? view->weak_from_this() : std::weak_ptr<View>();
  if (view) view->previousKeyView_ = weak_from_this();
}

namespace {

// Walks the loop from a view (not counting it) to the first view that can be key. A
// chain may close on a view other than the start, so views seen once end the walk.
View* walkLoop(const View* start, View* (View::*step)() const) {
  std::unordered_set<const View*> seen{start};
  for (View* v = (start->*step)(); v && seen.insert(v).second; v = (v->*step)()) {
    if (v->canBecomeKeyView()) return v;
  }
  return nullptr;
}

} // namespace

View* View::nextValidKeyView() const {
  return walkLoop(this, &View::nextKeyView);
}

View* View::previousValidKeyView() const {
  return walkLoop(this, &View::previousKeyView);
}

} // namespace ui
