#include "basis/undo/UndoManager.h"

#include "basis/core/Error.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A value whose changes register their own undo, the way a model object does.
struct Counter {
  basis::UndoManager& undo;
  int value = 0;
  void set(int v) {
    const int old = value;
    undo.registerUndo(this, [this, old] { set(old); });
    value = v;
  }
};

TEST(UndoManager, OneEventIsOneStepAndRedoReplaysIt) {
  basis::TestLoop loop;
  basis::UndoManager undo;
  Counter c{undo};
  c.set(1);
  c.set(2);
  undo.setActionName(QStringLiteral("Typing"));
  EXPECT_EQ(undo.groupingLevel(), 1) << "the event's group is open until the turn ends";
  EXPECT_TRUE(undo.canUndo());
  loop.drain();
  EXPECT_EQ(undo.groupingLevel(), 0);
  c.set(3);
  loop.drain();

  EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo"));
  undo.undo();
  EXPECT_EQ(c.value, 2);
  EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
  undo.undo();
  EXPECT_EQ(c.value, 0) << "both changes of the first event go together";
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo Typing"));
  undo.redo();
  EXPECT_EQ(c.value, 2);
  undo.redo();
  EXPECT_EQ(c.value, 3);
  undo.undo();
  // A new change drops what could be redone.
  c.set(9);
  loop.drain();
  EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, NestedGroupsTargetsLevelsAndMisuse) {
  basis::TestLoop loop;
  basis::UndoManager undo;
  undo.setGroupsByEvent(false);
  Counter a{undo}, b{undo};
  EXPECT_THROW(a.set(1), basis::Exception) << "nowhere to record it";
  EXPECT_EQ(a.value, 0);

  undo.beginUndoGrouping();
  a.set(1);
  undo.beginUndoGrouping();
  b.set(1);
  a.set(2);
  undo.endUndoGrouping();
  EXPECT_THROW(undo.undo(), basis::Exception) << "inside an open group";
  undo.endUndoGrouping();
  EXPECT_THROW(undo.endUndoGrouping(), basis::Exception);
  undo.undo();
  EXPECT_EQ(a.value, 0);
  EXPECT_EQ(b.value, 0);
  undo.redo();
  EXPECT_EQ(a.value, 2);
  EXPECT_EQ(b.value, 1);

  // Dropping one target's actions keeps the others'.
  undo.removeAllActions(&a);
  undo.undo();
  EXPECT_EQ(a.value, 2);
  EXPECT_EQ(b.value, 0);

  // Registration can be switched off, and only so many steps are kept.
  undo.removeAllActions();
  undo.disableUndoRegistration();
  undo.beginUndoGrouping();
  a.set(5);
  undo.endUndoGrouping();
  undo.enableUndoRegistration();
  EXPECT_FALSE(undo.canUndo());
  EXPECT_THROW(undo.enableUndoRegistration(), basis::Exception);
  undo.setLevelsOfUndo(2);
  for (int v = 10; v < 13; ++v) {
    undo.beginUndoGrouping();
    a.set(v);
    undo.endUndoGrouping();
  }
  undo.undo();
  undo.undo();
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(a.value, 10);
}

TEST(UndoManager, PostsDidUndoAndDidRedoOnceTheChangeIsReverted) {
  basis::TestLoop loop;
  basis::UndoManager undo;
  basis::UndoManager other;
  Counter c{undo};
  // Each post records its name and what the sender's state was when it arrived.
  struct Seen {
    QString name;
    int value;
    bool busy;
  };
  std::vector<Seen> seen;
  auto record = [&](const basis::Notification& n) {
    seen.push_back({n.name, c.value, undo.isUndoing() || undo.isRedoing()});
  };
  auto& center = basis::NotificationCenter::defaultCenter();
  const QString didUndo = QString::fromLatin1(basis::kUndoManagerDidUndoChangeNotification);
  const QString didRedo = QString::fromLatin1(basis::kUndoManagerDidRedoChangeNotification);
  auto undoToken = center.addObserver(didUndo, &undo, record);
  auto redoToken = center.addObserver(didRedo, &undo, record);

  undo.undo();
  undo.redo();
  EXPECT_TRUE(seen.empty()) << "nothing to undo or redo posts nothing";

  c.set(4);
  loop.drain();
  undo.undo();
  undo.redo();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, didUndo);
  EXPECT_EQ(seen[0].value, 0) << "posted after the change was reverted";
  EXPECT_FALSE(seen[0].busy);
  EXPECT_EQ(seen[1].name, didRedo);
  EXPECT_EQ(seen[1].value, 4);
  EXPECT_FALSE(seen[1].busy);

  // Another manager's undo carries that manager as sender.
  Counter d{other};
  d.set(1);
  loop.drain();
  other.undo();
  EXPECT_EQ(seen.size(), 2u);

  // An undo whose action throws is not reported as done.
  undo.registerUndo(&c, [] { throw std::runtime_error("revert failed"); });
  loop.drain();
  EXPECT_THROW(undo.undo(), std::runtime_error);
  EXPECT_EQ(seen.size(), 2u);
}

} // namespace
