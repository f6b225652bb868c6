#include "CorvaneAppKit/Base/CQFirstResponderRestorable.h"
#include "CorvaneAppKit/Collections/CQCollectionView.h"

#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

std::vector<QString> restoreCalls;

// An item whose identifier and answer the test chooses.
class Item : public ui::CollectionViewItem, public CQFirstResponderRestorable {
public:
  QString id;
  bool accepts = false;
  std::optional<QString> firstResponderRestorationIdentifier() override { return id; }
  bool restoreFirstResponder(const QString& identifier) override {
    restoreCalls.push_back(id + QStringLiteral(":") + identifier);
    return accepts;
  }
};

class FocusedField : public ui::View, public CQFirstResponderRestorable {
public:
  int asked = 0;
  bool acceptsFirstResponder() const override { return true; }
  std::optional<QString> firstResponderRestorationIdentifier() override {
    ++asked;
    return QStringLiteral("Caf\u00e9");
  }
  bool restoreFirstResponder(const QString&) override { return false; }
};

struct Source : ui::CollectionViewDataSource {
  std::vector<std::pair<QString, bool>> items; // identifier, accepts
  std::function<void()> duringReload;
  qsizetype numberOfItems(ui::CollectionView&, qsizetype) override {
    if (duringReload) duringReload();
    return static_cast<qsizetype>(items.size());
  }
  std::shared_ptr<ui::CollectionViewItem> itemFor(ui::CollectionView& view,
                                                  const IndexPath& path) override {
    auto item = std::static_pointer_cast<Item>(view.makeItem(QStringLiteral("Item"), path));
    item->id = items[static_cast<size_t>(path.item)].first;
    item->accepts = items[static_cast<size_t>(path.item)].second;
    return item;
  }
};

class CollectionViewFocus : public ::testing::Test {
protected:
  CollectionViewFocus() {
    restoreCalls.clear();
    collection->setLayoutSettings({QSizeF(50, 50), 10, 10, ui::EdgeInsets{10, 10, 10, 10}});
    collection->registerItemFactory(QStringLiteral("Item"),
                                    [] { return std::make_shared<Item>(); });
    collection->setDataSource(&source);
    scroll->setDocumentView(collection);
    window.contentView()->addSubview(scroll);
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  std::shared_ptr<ui::ScrollView> scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 230, 150));
  std::shared_ptr<CQCollectionView> collection =
      std::make_shared<CQCollectionView>(QRectF(0, 0, 230, 150));
  std::shared_ptr<FocusedField> field = std::make_shared<FocusedField>();
  Source source;
};

TEST_F(CollectionViewFocus, GivesFocusToTheFirstMatchingItemThatTakesIt) {
  // Canonically equivalent: "Cafe" with a combining accent matches the precomposed form.
  source.items = {{QStringLiteral("Other"), true},
                  {QStringLiteral("Cafe\u0301"), false},
                  {QStringLiteral("Caf\u00e9"), true},
                  {QStringLiteral("Caf\u00e9"), true}};
  ASSERT_TRUE(window.makeFirstResponder(field.get()));
  collection->reloadData();
  EXPECT_EQ(field->asked, 1);
  EXPECT_EQ(restoreCalls, (std::vector<QString>{QStringLiteral("Cafe\u0301:Caf\u00e9"),
                                                QStringLiteral("Caf\u00e9:Caf\u00e9")}));
}

TEST_F(CollectionViewFocus, RestoresNothingWhenTurnedOffOrWithoutARestorableResponder) {
  source.items = {{QStringLiteral("Caf\u00e9"), true}};
  collection->reloadData(); // the window itself is first responder
  EXPECT_TRUE(restoreCalls.empty());
  ASSERT_TRUE(window.makeFirstResponder(field.get()));
  collection->autoRestoreFirstResponderAfterReload = false;
  collection->reloadData();
  EXPECT_EQ(field->asked, 0);
  // Turned off by the data source during the reload: asked before, restored never.
  collection->autoRestoreFirstResponderAfterReload = true;
  source.duringReload = [this] { collection->autoRestoreFirstResponderAfterReload = false; };
  collection->reloadData();
  EXPECT_EQ(field->asked, 1);
  EXPECT_TRUE(restoreCalls.empty());
}

} // namespace
