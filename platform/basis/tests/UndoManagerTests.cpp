#include "basis/undo/UndoManager.h"

#include "basis/core/Error.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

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

} // namespace
