// Outlines: rows follow expansion (with and without children), levels and parents,
// expansion saved and restored under the autosave key, drop targets on and between
// items.
#include "ui/tables/OutlineView.h"
#include "ui/testing/Scene.h"

#include "basis/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace ui;

// Groups "A" (children "A1", "A2" where "A2" holds "A2x") and "B" (no children).
struct Tree : OutlineViewDataSource {
  std::map<QString, QStringList> children = {
      {QString(), {QStringLiteral("A"), QStringLiteral("B")}},
      {QStringLiteral("A"), {QStringLiteral("A1"), QStringLiteral("A2")}},
      {QStringLiteral("A2"), {QStringLiteral("A2x")}},
  };
  qsizetype numberOfChildren(OutlineView&, const OutlineItem& item) override {
    const auto it = children.find(item);
    return it == children.end() ? 0 : it->second.size();
  }
  OutlineItem child(OutlineView&, qsizetype index, const OutlineItem& item) override {
    return children.at(item).at(index);
  }
  bool isItemExpandable(OutlineView&, const OutlineItem& item) override {
    return children.contains(item);
  }
  QString persistentObject(OutlineView&, const OutlineItem& item) override {
    return QStringLiteral("id-") + item;
  }
  OutlineItem itemForPersistentObject(OutlineView&, const QString& object) override {
    return object.mid(3);
  }
};

QStringList rows(const OutlineView& outline) {
  QStringList items;
  for (qsizetype r = 0; r < outline.numberOfRows(); ++r) items << outline.itemAtRow(r);
  return items;
}

TEST(OutlineView, ExpandAndCollapseWithAndWithoutChildren) {
  ui::testing::Scene scene;
  Tree tree;
  OutlineView outline(QRectF(0, 0, 200, 200));
  outline.setOutlineDataSource(&tree);
  EXPECT_EQ(rows(outline), QStringList({"A", "B"}));
  outline.expandItem(QStringLiteral("B")); // not expandable
  outline.expandItem(QStringLiteral("A"));
  EXPECT_EQ(rows(outline), QStringList({"A", "A1", "A2", "B"}));
  outline.expandItem(QStringLiteral("A2"));
  EXPECT_EQ(outline.levelForItem(QStringLiteral("A2x")), 2);
  EXPECT_EQ(outline.parentForItem(QStringLiteral("A2x")), QStringLiteral("A2"));
  EXPECT_EQ(outline.parentForItem(QStringLiteral("B")), QString());

  outline.collapseItem(QStringLiteral("A"));
  EXPECT_EQ(rows(outline), QStringList({"A", "B"}));
  outline.expandItem(QStringLiteral("A")); // the child kept its own expansion
  EXPECT_EQ(rows(outline), QStringList({"A", "A1", "A2", "A2x", "B"}));
  outline.collapseItem(QStringLiteral("A"), true);
  outline.expandItem(QStringLiteral("A"));
  EXPECT_EQ(rows(outline), QStringList({"A", "A1", "A2", "B"}));
  outline.collapseItem(QStringLiteral("A"));
  outline.expandItem(QStringLiteral("A"), true);
  EXPECT_EQ(rows(outline), QStringList({"A", "A1", "A2", "A2x", "B"}));
}

TEST(OutlineView, ExpansionIsSavedUnderTheAutosaveKeyAndRestored) {
  ui::testing::Scene scene;
  auto defaults = basis::UserDefaults::suite(QStringLiteral("ui-outline-tests"));
  defaults->removeObject(QStringLiteral("NSOutlineView Items Sidebar"));
  Tree tree;
  {
    OutlineView outline;
    outline.setUserDefaults(defaults);
    outline.setAutosaveName(QStringLiteral("Sidebar"));
    outline.setAutosaveExpandedItems(true);
    outline.setOutlineDataSource(&tree);
    outline.expandItem(QStringLiteral("A"));
    outline.expandItem(QStringLiteral("A2"));
  }
  const auto saved = defaults->arrayForKey(QStringLiteral("NSOutlineView Items Sidebar"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, basis::Value::Array({"id-A", "id-A2"}));

  OutlineView again;
  again.setUserDefaults(defaults);
  again.setAutosaveName(QStringLiteral("Sidebar"));
  again.setAutosaveExpandedItems(true);
  again.setOutlineDataSource(&tree);
  EXPECT_EQ(rows(again), QStringList({"A", "A1", "A2", "A2x", "B"}));
}

TEST(OutlineView, DropsLandOnItemsOrBetweenRows) {
  ui::testing::Scene scene;
  Tree tree;
  OutlineView outline(QRectF(0, 0, 200, 200));
  outline.setRowHeight(20);
  outline.setOutlineDataSource(&tree);
  outline.expandItem(QStringLiteral("A")); // rows A, A1, A2, B at 0, 20, 40, 60
  struct Case {
    double y;
    OutlineDropTarget target;
  };
  const Case cases[] = {
      {10, {QStringLiteral("A"), -1}},
      {2, {QString(), 0}},
      {18, {QStringLiteral("A"), 0}},
      {30, {QStringLiteral("A1"), -1}},
      {43, {QStringLiteral("A"), 1}},
      {58, {QStringLiteral("A"), 2}},
      {62, {QString(), 1}},
      {79, {QString(), 2}},
      {150, {QString(), 2}},
  };
  for (const Case& c : cases) {
    const auto target = outline.dropTargetAt(QPointF(5, c.y));
    EXPECT_EQ(target, c.target) << "at y " << c.y << ": " << qPrintable(target.item) << " "
                                << target.childIndex;
  }
}

} // namespace
