// Accessibility: views that are elements show through Qt's accessibility as children of
// their host with their role, name and press; views that are not are looked through.
#include "ui/accessibility/Accessibility.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ui;

// A kit's proxy view: a button to assistive technology, an element only with a click
// callback, whose press runs it.
class ProxyView : public View, public Accessible {
public:
  using View::View;
  std::function<void()> onClick;
  QString label;
  QString accessibilityRole() const override { return QLatin1String(kAccessibilityButtonRole); }
  QString accessibilityLabel() const override { return label; }
  bool isAccessibilityElement() const override { return static_cast<bool>(onClick); }
  bool accessibilityPerformPress() override {
    if (!onClick) return false;
    onClick();
    return true;
  }
};

TEST(Accessibility, ProxyViewsReachQtAsButtonsWithAPress) {
  ui::testing::Scene scene;
  installAccessibilityBridge();
  Window window(QRectF(0, 0, 300, 200), Window::kTitled);
  auto group = std::make_shared<View>(QRectF(0, 0, 300, 200));
  auto silent = std::make_shared<ProxyView>(QRectF(10, 10, 80, 20));
  auto tracking = std::make_shared<ProxyView>(QRectF(10, 50, 80, 20));
  tracking->label = QStringLiteral("Add Contact");
  int clicks = 0;
  tracking->onClick = [&] { ++clicks; };
  group->addSubview(silent);
  group->addSubview(tracking);
  window.contentView()->addSubview(group);

  EXPECT_EQ(silent->accessibilityRole(), QLatin1String(kAccessibilityButtonRole));
  EXPECT_FALSE(silent->isAccessibilityElement());
  EXPECT_FALSE(silent->accessibilityPerformPress());

  QAccessibleInterface* host = QAccessible::queryAccessibleInterface(window.host());
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->childCount(), 1) << "the plain group and the silent proxy are looked through";
  QAccessibleInterface* button = host->child(0);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Add Contact"));
  EXPECT_EQ(host->indexOfChild(button), 0);
  auto* actions = button->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(), QStringList({QAccessibleActionInterface::pressAction()}));
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);

  auto* silentInterface = accessibleInterfaceFor(silent.get(), host);
  EXPECT_TRUE(silentInterface->actionInterface()->actionNames().isEmpty());
  silentInterface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);

  tracking->removeFromSuperview();
  EXPECT_EQ(host->childCount(), 0);
}

} // namespace

#include "ui/controls/TextField.h"

namespace {

using namespace ui;

View* viewOf(QAccessibleInterface* interface) {
  auto* view = dynamic_cast<ViewAccessibleInterface*>(interface);
  return view ? view->view() : nullptr;
}

TEST(Accessibility, TheFocusedElementFollowsTheFirstResponderAlongTheTabOrder) {
  ui::testing::Scene scene;
  installAccessibilityBridge();
  Window window(QRectF(0, 0, 300, 200), Window::kTitled);
  auto first = std::make_shared<TextField>(QRectF(10, 150, 200, 22));
  auto second = std::make_shared<TextField>(QRectF(10, 100, 200, 22));
  auto button = std::make_shared<ProxyView>(QRectF(10, 50, 80, 20));
  button->onClick = [] {};
  for (const auto& view : std::vector<std::shared_ptr<View>>{first, second, button})
    window.contentView()->addSubview(view);
  window.makeKeyAndOrderFront();
  QAccessibleInterface* host = QAccessible::queryAccessibleInterface(window.host());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(accessibilityFocusedElement(window), nullptr);
  EXPECT_EQ(host->focusChild(), nullptr);

  window.makeFirstResponder(first.get());
  // The field editor is first responder; the element is the field it edits.
  EXPECT_NE(window.firstResponder(), first.get());
  EXPECT_EQ(accessibilityFocusedElement(window), first.get());
  EXPECT_EQ(viewOf(host->focusChild()), first.get());
  EXPECT_TRUE(accessibleInterfaceFor(first.get(), host)->state().focused);
  EXPECT_FALSE(accessibleInterfaceFor(second.get(), host)->state().focused);

  // Tab moves the focus to the next field (the AT-SPI test sees the focus from outside).
  Event tab;
  tab.type = Event::Type::keyDown;
  tab.keyCode = Event::kKeyTab;
  tab.characters = QStringLiteral("\t");
  first->currentEditor()->keyDown(tab);
  EXPECT_EQ(accessibilityFocusedElement(window), second.get());
  EXPECT_TRUE(accessibleInterfaceFor(second.get(), host)->state().focused);
  EXPECT_FALSE(accessibleInterfaceFor(first.get(), host)->state().focused);
  EXPECT_EQ(viewOf(host->focusChild()), second.get());
}

} // namespace
