#pragma once
// ui::Responder: an object that takes part in the responder chain. Views, view
// controllers and windows are responders; an event a responder does not handle goes
// on to its nextResponder (a view's is its view controller when it has one, else its
// superview, and the content view's the window).
//
// Actions are named ("copy:", "selectAll:"), the original platform's selector names, so
// menu items, key bindings and kits agree on them without sharing headers. What a class
// responds to is its action table (actionTable(), extended by each subclass that adds
// actions), so respondsToAction answers without performing anything, as menu
// validation needs:
//
//   const ui::ActionTable& actionTable() const override {
//     static const ui::ActionTable table(&View::actionTable(),
//                                        {{"copy:", ui::action(&MyView::copy)}});
//     return table;
//   }
//
// Becoming and resigning first responder may refuse (answer false); the window asks
// through makeFirstResponder, which reports it.
//
// Main thread only. A responder does not own its next responder.

#include "ui/events/Event.h"

#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace basis {
class UndoManager;
}

namespace ui {

class MenuItem;
class Responder;

// What sent an action: a menu item (MenuItem*), a view (View*), or nothing.
using ActionSender = std::any;
using ActionHandler = std::function<void(Responder& self, const ActionSender& sender)>;

class ActionTable {
public:
  ActionTable() = default;
  // The base class's table and the actions this class adds or replaces.
  ActionTable(const ActionTable* base,
              std::initializer_list<std::pair<QString, ActionHandler>> entries);
  // The handler for an action (this table's own first), or nullptr.
  const ActionHandler* find(const QString& action) const;

private:
  const ActionTable* base_ = nullptr;
  std::unordered_map<QString, ActionHandler> own_;
};

// A member function of a responder class as an action handler.
template <class T>
ActionHandler action(void (T::*method)(const ActionSender&)) {
  return [method](Responder& self, const ActionSender& sender) {
    (static_cast<T&>(self).*method)(sender);
  };
}

class Responder {
public:
  Responder() = default;
  virtual ~Responder() = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // The responder after this one; the one set with setNextResponder, else what the
  // subclass finds (see above).
  virtual Responder* nextResponder() const { return next_; }
  void setNextResponder(Responder* next) { next_ = next; }

  // --- first responder
  virtual bool acceptsFirstResponder() const { return false; }
  // Asked by the window before this responder becomes (resigns) first responder; false
  // refuses.
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

  // --- events; each passes the event on to the next responder unless overridden
  virtual void mouseDown(const Event& event);
  virtual void mouseUp(const Event& event);
  virtual void mouseDragged(const Event& event);
  virtual void mouseMoved(const Event& event);
  virtual void rightMouseDown(const Event& event);
  virtual void rightMouseUp(const Event& event);
  virtual void otherMouseDown(const Event& event);
  virtual void otherMouseUp(const Event& event);
  virtual void scrollWheel(const Event& event);
  virtual void keyDown(const Event& event);
  virtual void keyUp(const Event& event);
  virtual void flagsChanged(const Event& event);
  virtual void pressureChange(const Event& event);
  // A key with Command (or a function key) before the key goes to the first responder:
  // true when handled. Views ask their subviews (View overrides it).
  virtual bool performKeyEquivalent(const Event& event) {
    (void)event;
    return false;
  }

  // --- actions
  virtual const ActionTable& actionTable() const;
  bool respondsToAction(const QString& action) const;
  // Performs the action on this responder when it responds to it, else on the first
  // responder up the chain that does; false when none does.
  bool tryToPerform(const QString& action, const ActionSender& sender = {});
  // Whether a menu item whose action this responder would perform is enabled.
  virtual bool validateMenuItem(const MenuItem& item) const {
    (void)item;
    return true;
  }

  // The undo manager of the chain (a window's, unless a responder before it has one).
  virtual basis::UndoManager* undoManager() const;

private:
  Responder* next_ = nullptr;
};

// A responder that ends the chain after the windows: the application's own actions,
// and after it the application delegate's (setDelegate; not owned).
class ApplicationResponder : public Responder {
public:
  static ApplicationResponder& shared();
  Responder* delegate() const { return delegate_; }
  void setDelegate(Responder* delegate) { delegate_ = delegate; }
  Responder* nextResponder() const override { return delegate_; }

  // Full keyboard access: Tab moves focus to every control, not only to text fields.
  // The desktop has no such switch, so it is the application's setting (off).
  static bool isFullKeyboardAccessEnabled();
  static void setFullKeyboardAccessEnabled(bool enabled);

  // The responder that would perform the action now: along the key window's chain from
  // its first responder, then the main window's, then this and its delegate.
  Responder* targetForAction(const QString& action) const;
  // Sends the action to target, or (target nullptr) to targetForAction; false when
  // nobody performed it.
  bool sendAction(const QString& action, Responder* target, const ActionSender& sender = {});

private:
  Responder* delegate_ = nullptr;
};

} // namespace ui
