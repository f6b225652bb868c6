#include "windowing/InterfaceHelpers.h"
#include "windowing/WindowPlacement.h"

#include "ui/image/Image.h"
#include "ui/menus/Menu.h"
#include "ui/tables/TableView.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact::windowing;

// One 1440 x 900 screen; windows may cover all but a 25-point menu bar at the top.
std::vector<ui::Screen> oneScreen() {
  return {ui::Screen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), 1)};
}

TEST(WindowPlacement, HoldsAWindowOnItsScreenAndCentresIt) {
  ui::testing::Scene scene(oneScreen());
  ui::Window window(QRectF(1000, 100, 500, 300), ui::Window::kTitled);

  forceOnScreen(window);
  EXPECT_EQ(window.frame(), QRectF(940, 100, 500, 300)) << "pulled 60 points left, size kept";
  forceOnScreen(window);
  EXPECT_EQ(window.frame(), QRectF(940, 100, 500, 300));

  window.setFrame(QRectF(10, 700, 301, 301));
  EXPECT_EQ(screenFrameForFrame(window, window.frame()), QRectF(10, 574, 301, 301));

  // Centred in the whole frame, menu bar included, on whole points.
  deadCenter(window);
  EXPECT_EQ(window.frame(), QRectF(569, 299, 301, 301));
}

TEST(WindowPlacement, TheTitleBarBelongsToTheWindowManager) {
  ui::testing::Scene scene(oneScreen());
  ui::Window window(QRectF(100, 100, 400, 300), ui::Window::kTitled | ui::Window::kClosable);
  EXPECT_EQ(titleBarHeight(window), 0);
  auto accessory = std::make_shared<ui::View>(QRectF(0, 0, 40, 16));
  EXPECT_FALSE(addViewToTitleBar(window, accessory, 8));
  EXPECT_EQ(accessory->superview(), nullptr);
}

class Target : public ui::View {
public:
  using View::View;
  int pastes = 0;
  void paste(const ui::ActionSender&) { ++pastes; }
  const ui::ActionTable& actionTable() const override {
    static const ui::ActionTable table(&View::actionTable(),
                                       {{QStringLiteral("paste:"), ui::action(&Target::paste)}});
    return table;
  }
};

TEST(InterfaceHelpers, MenuItemsInOneCall) {
  ui::Menu menu(QStringLiteral("View"));
  Target target(QRectF(0, 0, 10, 10));
  ui::MenuItem* tagged = addItemWithTitle(menu, QStringLiteral("Tagged"), 7);
  ui::MenuItem* held =
      addItemWithTitle(menu, QStringLiteral("Held"), std::any(QStringLiteral("x")));
  ui::MenuItem* acting =
      addItemWithTitle(menu, QStringLiteral("Acting"), &target, QStringLiteral("paste:"), false);
  ui::MenuItem* first = insertItemWithTitle(menu, QStringLiteral("First"), 3, 0);

  ASSERT_EQ(menu.numberOfItems(), 4);
  EXPECT_EQ(menu.items()[0].get(), first);
  EXPECT_EQ(first->tag(), 3);
  EXPECT_EQ(tagged->tag(), 7);
  EXPECT_EQ(std::any_cast<QString>(held->representedObject()), QStringLiteral("x"));
  EXPECT_EQ(acting->action(), QStringLiteral("paste:"));
  EXPECT_EQ(acting->target(), &target);
  EXPECT_FALSE(acting->isEnabled());
  EXPECT_TRUE(
      addItemWithTitle(menu, QStringLiteral("On"), &target, QStringLiteral("paste:"))->isEnabled());
  for (const auto& item : menu.items()) EXPECT_TRUE(item->keyEquivalent().isEmpty());
  for (ui::MenuItem* item : {tagged, held, first}) EXPECT_TRUE(item->action().isEmpty());
}

TEST(InterfaceHelpers, FindsTableColumnsByExactTitle) {
  ui::testing::Scene scene(oneScreen());
  ui::TableView table(QRectF(0, 0, 300, 200));
  for (const auto& [identifier, title] :
       {std::pair{"a", "Name"}, std::pair{"b", "Email"}, std::pair{"c", "Name"}}) {
    auto column = std::make_shared<ui::TableColumn>(QString::fromLatin1(identifier));
    column->setTitle(QString::fromLatin1(title));
    table.addTableColumn(column);
  }
  ASSERT_NE(tableColumnWithTitle(table, QStringLiteral("Name")), nullptr);
  EXPECT_EQ(tableColumnWithTitle(table, QStringLiteral("Name"))->identifier(), QStringLiteral("a"));
  EXPECT_EQ(tableColumnWithTitle(table, QStringLiteral("email")), nullptr);
  EXPECT_EQ(tableColumnWithTitle(table, QStringLiteral("Phone")), nullptr);
}

TEST(InterfaceHelpers, ZoomCursorsAreMadeOnce) {
  ui::testing::Scene scene(oneScreen());
  EXPECT_EQ(zoomInCursorShape(), zoomInCursorShape());
  EXPECT_FALSE(zoomInCursorShape() == zoomOutCursorShape());
  EXPECT_EQ(zoomOutCursorShape().name(), QStringLiteral("ZoomOutCursor"));
  zoomInCursorShape().push();
  EXPECT_EQ(ui::Cursor::current(), zoomInCursorShape());
  ui::Cursor::pop();
}

TEST(InterfaceHelpers, SmartPastePastesOnlyWhereAViewCan) {
  Target target(QRectF(0, 0, 10, 10));
  smartPaste(target);
  EXPECT_EQ(target.pastes, 1);
  auto plain = std::make_shared<ui::View>(QRectF(0, 0, 10, 10));
  target.addSubview(plain);
  smartPaste(*plain); // the view cannot paste, and the paste is not handed up the chain
  EXPECT_EQ(target.pastes, 1);
}

} // namespace
