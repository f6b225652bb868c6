#include "ui/responder/Responder.h"

#include "ui/window/Window.h"

namespace ui {

ActionTable::ActionTable(const ActionTable* base,
                         std::initializer_list<std::pair<QString, ActionHandler>> entries)
    : base_(base), own_(entries.begin(), entries.end()) {}

const ActionHandler* ActionTable::find(const QString& action) const {
  for (const ActionTable* t = this; t; t = t->base_) {
    if (const auto it = t->own_.find(action); it != t->own_.end()) return &it->second;
  }
  return nullptr;
}

#define ZENTACT_PASS_ON(name)                                 \
  void Responder::name(const Event& event) {                  \
    if (Responder* next = nextResponder()) next->name(event); \
  }
ZENTACT_PASS_ON(mouseDown)
ZENTACT_PASS_ON(mouseUp)
ZENTACT_PASS_ON(mouseDragged)
ZENTACT_PASS_ON(mouseMoved)
ZENTACT_PASS_ON(rightMouseDown)
ZENTACT_PASS_ON(rightMouseUp)
ZENTACT_PASS_ON(otherMouseDown)
ZENTACT_PASS_ON(otherMouseUp)
ZENTACT_PASS_ON(scrollWheel)
ZENTACT_PASS_ON(keyDown)
ZENTACT_PASS_ON(keyUp)
ZENTACT_PASS_ON(flagsChanged)
ZENTACT_PASS_ON(pressureChange)
#undef ZENTACT_PASS_ON

const ActionTable& Responder::actionTable() const {
  static const ActionTable empty;
  return empty;
}

bool Responder::respondsToAction(const QString& action) const {
  return actionTable().find(action) != nullptr;
}

bool Responder::tryToPerform(const QString& action, const ActionSender& sender) {
  for (Responder* r = this; r; r = r->nextResponder()) {
    if (const ActionHandler* handler = r->actionTable().find(action)) {
      (*handler)(*r, sender);
      return true;
    }
  }
  return false;
}

basis::UndoManager* Responder::undoManager() const {
  const Responder* next = nextResponder();
  return next ? next->undoManager() : nullptr;
}

namespace {

bool fullKeyboardAccess = false;

Responder* alongChain(Responder* start, const QString& action) {
  for (Responder* r = start; r; r = r->nextResponder()) {
    if (r->respondsToAction(action)) return r;
  }
  return nullptr;
}

} // namespace

ApplicationResponder& ApplicationResponder::shared() {
  static ApplicationResponder app;
  return app;
}

bool ApplicationResponder::isFullKeyboardAccessEnabled() {
  return fullKeyboardAccess;
}

void ApplicationResponder::setFullKeyboardAccessEnabled(bool enabled) {
  fullKeyboardAccess = enabled;
}

Responder* ApplicationResponder::targetForAction(const QString& action) const {
  for (Window* window : {Window::keyWindow(), Window::mainWindow()}) {
    if (!window) continue;
    if (Responder* r = alongChain(window->firstResponder(), action)) return r;
  }
  return alongChain(const_cast<ApplicationResponder*>(this), action);
}

bool ApplicationResponder::sendAction(const QString& action, Responder* target,
                                      const ActionSender& sender) {
  Responder* r = target ? target : targetForAction(action);
  const ActionHandler* handler = r ? r->actionTable().find(action) : nullptr;
  if (!handler) return false;
  (*handler)(*r, sender);
  return true;
}

} // namespace ui
