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
  auto saved = systemMajorVersionProvider();
  systemMajorVersionProvider() = [] { return 26; };
  ui::View* configured = nullptr;
  glass = uGlassEffectOrNSView(root, [&](ui::View& v) { configured = &v; });
  systemMajorVersionProvider() = saved;
  EXPECT_NE(dynamic_cast<ui::GlassEffectView*>(glass.get()), nullptr);
  EXPECT_EQ(configured, glass.get());
}

TEST(Factories, ControlsGetTheirCreationSettings) {
  ui::testing::Scene scene;
  ui::View root;
  auto check = uButton(root, ui::Button::Type::switchButton);
  EXPECT_EQ(check->buttonType(), ui::Button::Type::switchButton);
  EXPECT_TRUE(check->title().isEmpty());
  EXPECT_TRUE(check->action().isEmpty());
  EXPECT_EQ(uButton(root, ui::Button::Type::radio)->buttonType(), ui::Button::Type::radio);
  EXPECT_EQ(uButton(root, ui::Button::Type::pushOnPushOff)->buttonType(),
            ui::Button::Type::pushOnPushOff);
  EXPECT_TRUE(uPopUpButton(root, true)->pullsDown());
  EXPECT_FALSE(uPopUpButton(root, false)->pullsDown());
  bool spinningInClosure = false;
  uActivityIndicator(root, ui::ProgressIndicator::Style::spinning, [&](ui::ProgressIndicator& p) {
    spinningInClosure = p.style() == ui::ProgressIndicator::Style::spinning;
  });
  EXPECT_TRUE(spinningInClosure);
  auto segments = uSegmentedControl(root, QStringList{QStringLiteral("A"), QStringLiteral("B")});
  ASSERT_EQ(segments->segmentCount(), 2);
  EXPECT_EQ(segments->labelForSegment(1), QStringLiteral("B"));
  EXPECT_EQ(uSegmentedControl(root)->segmentCount(), 0);
  auto stack = vStack(root);
  auto table = uTable(*stack);
  auto outline = uOutlineView(*stack);
  auto collection = uCollection(*stack);
  uImageView(*stack);
  uSlider(*stack);
  uStepper(*stack);
  uLevelIndicator(*stack);
  uTextField(*stack);
  uSearchField(*stack);
  uComboBox(*stack);
  uSwitch(*stack);
  uTokenField(*stack);
  uDatePicker(*stack);
  uColorWell(*stack);
  uPathControl(*stack);
  ASSERT_EQ(stack->arrangedSubviews().size(), 15u);
  EXPECT_EQ(stack->arrangedSubviews()[1], outline);
  EXPECT_EQ(table->frame(), QRectF());
}

} // namespace
