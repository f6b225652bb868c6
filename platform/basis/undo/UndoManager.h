#pragma once
// basis::UndoManager: recorded undo and redo of changes, shared by the model and the
// interface.
//
// A change registers how to revert it (registerUndo, with the object it concerns as
// target). Registrations are collected in groups; undo() reverts the last closed group
// as a whole, its actions in reverse order. While undoing, registrations form the
// group that redo() replays, and while redoing, again an undo group.
//
// Groups: beginUndoGrouping / endUndoGrouping nest; a group closed inside another
// becomes one step of the outer one. With groupsByEvent (the default) a registration
// outside any group opens one that closes by itself after the current turn of the main
// queue, so everything one event changes is undone together. A new registration that
// is not an undo or redo clears the redo stack. levelsOfUndo (0: unlimited) drops the
// oldest groups.
//
// Names: setActionName names the group being built (or the last closed one); menus
// show undoMenuItemTitle() ("Undo" or "Undo <name>").
//
// Notifications: after an undo() or redo() that reverted a group, the manager posts
// kUndoManagerDidUndoChangeNotification or kUndoManagerDidRedoChangeNotification
// through the default NotificationCenter with itself as sender, so views that show
// undone text can refresh whoever's manager it was. A call with nothing to undo or
// redo, or one whose actions threw, posts nothing.
//
// Not thread-safe: one thread (the main thread, for the interface's) uses it.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace basis {

inline constexpr const char* kUndoManagerDidUndoChangeNotification =
    "NSUndoManagerDidUndoChangeNotification";
inline constexpr const char* kUndoManagerDidRedoChangeNotification =
    "NSUndoManagerDidRedoChangeNotification";

class UndoManager {
public:
  UndoManager();
  ~UndoManager();
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  void registerUndo(const void* target, std::function<void()> handler);
  // Drops every recorded action, or those of one target.
  void removeAllActions();
  void removeAllActions(const void* target);

  void beginUndoGrouping();
  // Throws basis::Exception without an open group.
  void endUndoGrouping();
  int groupingLevel() const;
  bool groupsByEvent() const { return groupsByEvent_; }
  void setGroupsByEvent(bool groups) { groupsByEvent_ = groups; }
  int levelsOfUndo() const { return levels_; }
  void setLevelsOfUndo(int levels);

  // Registration is off while the count of disables is above zero.
  void disableUndoRegistration() { ++disabled_; }
  void enableUndoRegistration();
  bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

  bool canUndo() const;
  bool canRedo() const;
  // Closes an open event group first; throws basis::Exception inside an explicit group.
  void undo();
  void redo();
  bool isUndoing() const { return undoing_; }
  bool isRedoing() const { return redoing_; }

  void setActionName(const QString& name);
  QString undoActionName() const;
  QString redoActionName() const;
  QString undoMenuItemTitle() const;
  QString redoMenuItemTitle() const;

private:
  struct Group;
  void closeEventGroup();
  void replayLast(std::vector<std::unique_ptr<Group>>& from, bool asUndo);
  std::vector<std::unique_ptr<Group>>& target();

  std::vector<std::unique_ptr<Group>> undoStack_;
  std::vector<std::unique_ptr<Group>> redoStack_;
  // Groups being built, outermost first.
  std::vector<std::unique_ptr<Group>> open_;
  bool eventGroupOpen_ = false;
  bool groupsByEvent_ = true;
  int levels_ = 0;
  int disabled_ = 0;
  bool undoing_ = false;
  bool redoing_ = false;
  std::shared_ptr<bool> alive_;
};

} // namespace basis
