#include "Viewscript/Factories.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(Factories, StacksGetTheirSettingsBeforeTheConfiguration) {
  ui::testing::Scene scene;
  ui::View root;
  auto plain = uStack(root);
  EXPECT_EQ(plain->distribution(), ui::StackView::Distribution::gravityAreas);
  auto vertical = vStack(root);
  EXPECT_EQ(vertical->orientation(), ui::LayoutOrientation::vertical);
  EXPECT_EQ(vertical->distribution(), ui::StackView::Distribution::fill);
  for (auto o : {ui::LayoutOrientation::vertical, ui::LayoutOrientation::horizontal})
    EXPECT_EQ(vertical->contentHuggingPriority(o), ui::kLayoutPriorityDefaultHigh);
  auto overridden =
      vStack(root, [](ui::StackView& s) { s.setOrientation(ui::LayoutOrientation::horizontal); });
  EXPECT_EQ(overridden->orientation(), ui::LayoutOrientation::horizontal);
  EXPECT_EQ(hStack(root)->orientation(), ui::LayoutOrientation::horizontal);
  EXPECT_EQ(root.subviews().size(), 4u);
}

TEST(Factories, ContainersAndControlsGoWhereTheReceiverPutsThem) {
  ui::testing::Scene scene;
  ui::View root;
  auto stack = hStack(root);
  auto scroll = uScroll(*stack);
  EXPECT_EQ(stack->arrangedSubviews().front(), scroll);
  auto tabs = uTabView(root);
  uTextView(*tabs);
  uBox(*tabs);
  ASSERT_EQ(tabs->numberOfTabViewItems(), 2);
  EXPECT_EQ(tabs->tabViewItems()[1]->label(), QStringLiteral("Tab 2"));
  auto split = uSplitView(root);
  uView(*split);
  container(*split);
  EXPECT_EQ(split->arrangedSubviews().size(), 2u);
  ui::View* seen = nullptr;
  uVisualEffect(root, [&](ui::VisualEffectView& v) { seen = v.superview(); });
  EXPECT_EQ(seen, &root);
  auto glass = uGlassEffectOrNSView(root);
  EXPECT_EQ(glass->className(), QStringLiteral("NSView"));
}

} // namespace
