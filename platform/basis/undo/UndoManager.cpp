#include "basis/undo/UndoManager.h"

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"

#include <algorithm>

namespace basis {

struct UndoManager::Group {
  struct Entry {
    const void* target = nullptr;
    std::function<void()> handler;
    std::unique_ptr<Group> nested;
  };
  QString name;
  std::vector<Entry> entries;

  void run() {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->nested)
        it->nested->run();
      else
        it->handler();
    }
  }
  void removeTarget(const void* target) {
    std::erase_if(entries, [target](const Entry& e) { return !e.nested && e.target == target; });
    for (Entry& e : entries) {
      if (e.nested) e.nested->removeTarget(target);
    }
    std::erase_if(entries, [](const Entry& e) { return e.nested && e.nested->entries.empty(); });
  }
};

UndoManager::UndoManager() : alive_(std::make_shared<bool>(true)) {}

UndoManager::~UndoManager() = default;

std::vector<std::unique_ptr<UndoManager::Group>>& UndoManager::target() {
  return undoing_ ? redoStack_ : undoStack_;
}

void UndoManager::registerUndo(const void* target, std::function<void()> handler) {
  if (disabled_ > 0) return;
  if (open_.empty()) {
    if (!groupsByEvent_ && !undoing_ && !redoing_)
      throw Exception(
          QStringLiteral("UndoManager: registration outside a group while not "
                         "grouping by event"));
    beginUndoGrouping();
    eventGroupOpen_ = true;
    // The group of this event closes once the main queue has finished the current turn.
    DispatchQueue::main().async([weak = std::weak_ptr<bool>(alive_), this] {
      if (weak.lock()) closeEventGroup();
    });
  }
  if (!undoing_ && !redoing_) redoStack_.clear();
  open_.back()->entries.push_back({target, std::move(handler), nullptr});
}

void UndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  open_.clear();
  eventGroupOpen_ = false;
}

void UndoManager::removeAllActions(const void* target) {
  for (auto* stack : {&undoStack_, &redoStack_, &open_}) {
    for (auto& g : *stack) g->removeTarget(target);
  }
  for (auto* stack : {&undoStack_, &redoStack_}) {
    std::erase_if(*stack, [](const auto& g) { return g->entries.empty(); });
  }
}

void UndoManager::beginUndoGrouping() {
  open_.push_back(std::make_unique<Group>());
}

void UndoManager::endUndoGrouping() {
  if (open_.empty())
    throw Exception(QStringLiteral("UndoManager: endUndoGrouping without a group"));
  std::unique_ptr<Group> group = std::move(open_.back());
  open_.pop_back();
  if (open_.empty()) eventGroupOpen_ = false;
  if (group->entries.empty()) return;
  if (!open_.empty()) {
    open_.back()->entries.push_back({nullptr, {}, std::move(group)});
    return;
  }
  auto& stack = target();
  stack.push_back(std::move(group));
  if (levels_ > 0 && static_cast<int>(stack.size()) > levels_)
    stack.erase(stack.begin(), stack.end() - levels_);
}

int UndoManager::groupingLevel() const {
  return static_cast<int>(open_.size());
}

void UndoManager::setLevelsOfUndo(int levels) {
  levels_ = std::max(0, levels);
  if (levels_ == 0) return;
  for (auto* stack : {&undoStack_, &redoStack_}) {
    if (static_cast<int>(stack->size()) > levels_)
      stack->erase(stack->begin(), stack->end() - levels_);
  }
}

void UndoManager::enableUndoRegistration() {
  if (disabled_ == 0)
    throw Exception(QStringLiteral("UndoManager: enableUndoRegistration without a disable"));
  --disabled_;
}

void UndoManager::closeEventGroup() {
  if (!eventGroupOpen_) return;
  while (!open_.empty()) endUndoGrouping();
}

bool UndoManager::canUndo() const {
  if (eventGroupOpen_ && !open_.front()->entries.empty()) return true;
  return !undoStack_.empty();
}

bool UndoManager::canRedo() const {
  return !redoStack_.empty();
}

void UndoManager::replayLast(std::vector<std::unique_ptr<Group>>& from, bool asUndo) {
  closeEventGroup();
  if (!open_.empty())
    throw Exception(QStringLiteral("UndoManager: undo or redo inside an open group"));
  if (from.empty()) return;
  std::unique_ptr<Group> group = std::move(from.back());
  from.pop_back();
  (asUndo ? undoing_ : redoing_) = true;
  beginUndoGrouping();
  open_.back()->name = group->name;
  try {
    group->run();
  } catch (...) {
    open_.clear();
    undoing_ = redoing_ = false;
    throw;
  }
  endUndoGrouping();
  (asUndo ? undoing_ : redoing_) = false;
  NotificationCenter::defaultCenter().post(
      QString::fromLatin1(asUndo ? kUndoManagerDidUndoChangeNotification
                                 : kUndoManagerDidRedoChangeNotification),
      this);
}

void UndoManager::undo() {
  replayLast(undoStack_, true);
}

void UndoManager::redo() {
  replayLast(redoStack_, false);
}

void UndoManager::setActionName(const QString& name) {
  if (!open_.empty())
    open_.front()->name = name;
  else if (!target().empty())
    target().back()->name = name;
}

QString UndoManager::undoActionName() const {
  if (eventGroupOpen_ && !open_.front()->entries.empty()) return open_.front()->name;
  return undoStack_.empty() ? QString() : undoStack_.back()->name;
}

QString UndoManager::redoActionName() const {
  return redoStack_.empty() ? QString() : redoStack_.back()->name;
}

QString UndoManager::undoMenuItemTitle() const {
  const QString name = undoActionName();
  return name.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + name;
}

QString UndoManager::redoMenuItemTitle() const {
  const QString name = redoActionName();
  return name.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + name;
}

} // namespace basis
