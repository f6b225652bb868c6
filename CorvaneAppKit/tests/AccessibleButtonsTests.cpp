#include "CorvaneAppKit/Controls/CQAccessibleButtons.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(ProxyAccessibleButton, AnswersFromItsCallbacksAtEveryQuery) {
  ui::testing::Scene scene;
  CQProxyAccessibleButton proxy;
  EXPECT_EQ(proxy.accessibilityRole(), QLatin1String(ui::kAccessibilityButtonRole));
  EXPECT_FALSE(proxy.isAccessibilityElement());
  EXPECT_FALSE(proxy.accessibilityPerformPress());
  EXPECT_TRUE(proxy.accessibilityLabel().isEmpty());
  EXPECT_TRUE(proxy.accessibilityTitle().isEmpty());
  EXPECT_TRUE(proxy.accessibilityHelp().isEmpty());
  EXPECT_FALSE(proxy.accessibilityNumberValue());
  EXPECT_EQ(proxy.accessibilityFocusedUIElement(), nullptr);

  bool element = true;
  int presses = 0;
  ui::View inner;
  proxy.isAccessibilityElementProxy = [&] { return element; };
  proxy.accessibilityLabelProxy = [] { return std::optional<QString>(QStringLiteral("Work")); };
  proxy.accessibilityHelpProxy = [] { return std::optional<QString>(); };
  proxy.accessibilityPerformPressProxy = [&] { return ++presses > 0; };
  proxy.accessibilityValueProxy = [] { return std::optional<double>(1); };
  proxy.accessibilityFocusedUIElementProxy = [&] { return &inner; };
  EXPECT_TRUE(proxy.isAccessibilityElement());
  element = false; // the owner's state shows at the next query
  EXPECT_FALSE(proxy.isAccessibilityElement());
  EXPECT_EQ(proxy.accessibilityLabel(), QStringLiteral("Work"));
  EXPECT_EQ(proxy.accessibilityTitle(), QStringLiteral("Work"));
  EXPECT_TRUE(proxy.accessibilityHelp().isEmpty());
  EXPECT_TRUE(proxy.accessibilityPerformPress());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(proxy.accessibilityNumberValue(), 1.0);
  EXPECT_EQ(proxy.accessibilityValue(), QStringLiteral("1"));
  EXPECT_EQ(proxy.accessibilityFocusedUIElement(), &inner);
}

// An element that behaves as a button, with a settable role and value.
class Element : public ui::View, public ui::Accessible {
public:
  QString role = QLatin1String(ui::kAccessibilityButtonRole);
  QString value;
  bool focused = false;
  int presses = 0;
  QString accessibilityRole() const override { return role; }
  QString accessibilityValue() const override { return value; }
  bool isAccessibilityFocused() const override { return focused; }
  bool accessibilityPerformPress() override { return ++presses > 0; }
};

TEST(WrappedAccessibleButton, ForwardsToItsElementWhileItExists) {
  ui::testing::Scene scene;
  auto element = std::make_shared<Element>();
  CQWrappedAccessibleButton wrapper(element);
  EXPECT_FALSE(wrapper.isAccessibilityElement());
  element->focused = true;
  EXPECT_TRUE(wrapper.isAccessibilityElement());
  EXPECT_TRUE(wrapper.accessibilityPerformPress());
  EXPECT_EQ(element->presses, 1);

  // A plain element answers its own value; a checkbox only a number.
  element->value = QStringLiteral("Selected");
  EXPECT_EQ(wrapper.accessibilityValue(), QStringLiteral("Selected"));
  element->role = QLatin1String(ui::kAccessibilityCheckBoxRole);
  EXPECT_TRUE(wrapper.accessibilityValue().isEmpty());
  element->value = QStringLiteral("1");
  EXPECT_EQ(wrapper.accessibilityValue(), QStringLiteral("1"));

  element.reset();
  EXPECT_FALSE(wrapper.isAccessibilityElement());
  EXPECT_FALSE(wrapper.accessibilityPerformPress());
  EXPECT_TRUE(wrapper.accessibilityValue().isEmpty());
}

} // namespace
