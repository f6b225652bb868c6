#include "CorvaneAppKit/Base/KitFactories.h"

#include "Viewscript/Factories.h"
#include "ui/testing/Scene.h"
#include "ui/text/TextContainer.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(KitFactories, KitViewsGoWhereTheReceiverPutsThem) {
  ui::testing::Scene scene;
  ui::View root;
  auto stack = vStack(root);
  const ui::View* seen = nullptr;
  auto base = uBaseCustomView(*stack, [&](CQBaseCustomView& v) { seen = v.superview(); });
  EXPECT_EQ(seen, stack.get());
  // Placed in a hierarchy, the base view has run its one-time construction.
  EXPECT_TRUE(base->hasFinishedCreatingView());
  auto faded = uFadedContainer(*stack);
  EXPECT_EQ(faded->fadedEdge(), FadedEdge::trailing);
  auto watching = uFadedScrollViewWatchingContainer(*stack);
  EXPECT_EQ(watching->internalFadedContainer().superview(), watching.get());
  auto gradient = uGradientView(*stack);
  EXPECT_TRUE(gradient->passThroughView());
  auto button = uDisableableButton(*stack);
  EXPECT_FALSE(button->canBecomeFirstResponder());
  EXPECT_FALSE(uCQSwitch(*stack)->on());
  EXPECT_TRUE(uIntrinsicSizedPopUpButton(*stack, true)->pullsDown());
  EXPECT_FALSE(uIntrinsicSizedPopUpButton(*stack, false)->pullsDown());
  uIntrinsicSizedImageView(*stack);
  EXPECT_TRUE(uLayerBackedImageView(*stack)->wantsLayer());
  uTrackingView(*stack);
  EXPECT_EQ(uImageButton(*stack)->imageSize(), 16);
  EXPECT_EQ(uImageLabelButton(*stack)->interfacePaddings(),
            InterfacePaddings::imageLabelPaddings());
  EXPECT_EQ(uButtonGroup(*stack)->selectedIndex(), -1);
  EXPECT_TRUE(uCQCollectionView(*stack)->autoRestoreFirstResponderAfterReload);
  EXPECT_EQ(stack->arrangedSubviews().size(), 15u);
}

TEST(KitFactories, RoundedTextSplitAndPlaceholderViews) {
  ui::testing::Scene scene;
  ui::View root;
  auto stack = hStack(root);
  EXPECT_NE(dynamic_cast<CQRoundedViewLayer*>(uRoundedLabel(*stack)->layer()), nullptr);
  EXPECT_NE(dynamic_cast<CQRoundedViewLayer*>(uRoundedView(*stack)->layer()), nullptr);
  EXPECT_DOUBLE_EQ(uPieProgressView(*stack)->progress(), 0);
  EXPECT_FALSE(uCheckmarkView(*stack)->isChecked());
  auto container = std::make_shared<ui::TextContainer>(QSizeF(100, 100));
  EXPECT_EQ(uCQTextView(*stack, container)->textContainer(), container.get());
  EXPECT_EQ(uCQTextView(*stack)->superview(), stack.get());
  ui::View* splitParent = nullptr;
  auto split = uSplitView(*stack, [&](CQSplitView& s) { splitParent = s.superview(); });
  EXPECT_EQ(splitParent, stack.get());
  auto platformSplit = uSplitView(*stack, [](ui::SplitView&) {});
  EXPECT_EQ(platformSplit->className(), QStringLiteral("NSSplitView"));
  EXPECT_EQ(uLabel(*stack)->className(), QStringLiteral("CorvaneAppKit.CQLabel"));
  EXPECT_EQ(uMultilineLabel(*stack)->className(), QStringLiteral("CorvaneAppKit.CQMultilineLabel"));
  uMaskingLabel(*stack);
  EXPECT_FALSE(uPlaceholderView(*stack)->isUserInteractionEnabled());
  EXPECT_EQ(uCQTextField(*stack)->superview(), stack.get());
  EXPECT_EQ(uSelfSizingTextField(*stack)->superview(), stack.get());
  EXPECT_EQ(stack->arrangedSubviews().size(), 14u);
}

} // namespace
