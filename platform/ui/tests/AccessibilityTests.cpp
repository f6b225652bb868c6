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
