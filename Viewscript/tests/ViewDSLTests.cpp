#include "Viewscript/ViewDSL.h"

#include "ui/containers/SplitView.h"
#include "ui/containers/StackView.h"
#include "ui/containers/TabView.h"
#include "ui/containers/VisualEffectView.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// A container that keeps its children in a list of its own.
class FlowView : public ui::View, public ViewDSL {
public:
  using ui::View::View;
  void put(std::shared_ptr<ui::View> child) override { arranged.push_back(std::move(child)); }
  std::vector<std::shared_ptr<ui::View>> arranged;
};

TEST(ViewDSL, ContainersTakeChildrenTheirOwnWay) {
  ui::testing::Scene scene;
  ui::View plain;
  auto inPlain = add<ui::View>(plain);
  EXPECT_EQ(inPlain->superview(), &plain);
  EXPECT_EQ(inPlain->frame(), QRectF());

  ui::StackView stack;
  const ui::View* seenSuperview = nullptr;
  bool arrangedWhenConfigured = false;
  auto arranged = add<ui::View>(stack, [&](ui::View& v) {
    seenSuperview = v.superview();
    arrangedWhenConfigured = !stack.arrangedSubviews().empty();
  });
  EXPECT_EQ(seenSuperview, &stack);
  EXPECT_TRUE(arrangedWhenConfigured);
  EXPECT_EQ(stack.arrangedSubviews().back(), arranged);

  ui::SplitView split;
  add<ui::View>(split);
  EXPECT_EQ(split.arrangedSubviews().size(), 1u);

  ui::VisualEffectView effect;
  auto direct = add<ui::View>(effect);
  EXPECT_EQ(direct->superview(), &effect);

  FlowView flow;
  add<ui::View>(flow);
  child(child(flow, std::make_shared<ui::View>()), std::make_shared<ui::View>());
  EXPECT_EQ(flow.arranged.size(), 3u);
  EXPECT_TRUE(flow.subviews().empty());
}

TEST(ViewDSL, TabsAreNumberedByTheirCount) {
  ui::testing::Scene scene;
  ui::TabView tabs;
  auto existing = std::make_shared<ui::TabViewItem>();
  existing->setLabel(QStringLiteral("Mine"));
  tabs.addTabViewItem(existing);
  add<ui::View>(tabs);
  put(tabs, nullptr); // no view: still a tab
  ASSERT_EQ(tabs.numberOfTabViewItems(), 3);
  EXPECT_EQ(tabs.tabViewItems()[1]->label(), QStringLiteral("Tab 2"));
  EXPECT_EQ(tabs.tabViewItems()[2]->label(), QStringLiteral("Tab 3"));
  EXPECT_EQ(tabs.tabViewItems()[2]->view(), nullptr);
}

TEST(ViewDSL, ExistingAndMadeViewsAndChaining) {
  ui::testing::Scene scene;
  ui::View first, second;
  auto view = std::make_shared<ui::View>();
  int configured = 0;
  EXPECT_EQ(add<ui::View>(first, view, [&](ui::View&) { ++configured; }), view);
  EXPECT_EQ(configured, 1);
  EXPECT_EQ(addMade(second, [&] { return view; }), view); // moved
  EXPECT_EQ(view->superview(), &second);
  EXPECT_TRUE(first.subviews().empty());

  ui::StackView stack;
  EXPECT_EQ(addTo(std::make_shared<ui::View>(), stack)->superview(), &stack);
  EXPECT_EQ(stack.arrangedSubviews().size(), 1u);
  EXPECT_EQ(group(stack, [](ui::StackView& s) { return s.arrangedSubviews().size(); }), 1u);
  EXPECT_EQ(dsl(stack, [](ui::StackView& s) { return s.spacing(); }), stack.spacing());
  EXPECT_EQ(&configure(stack, [](ui::StackView& s) { s.setSpacing(3); }), &stack);
  EXPECT_EQ(apply(stack, [](ui::StackView& s) { return s.spacing(); }), 3);
  ui::View* seenParent = nullptr;
  auto existing = with<ui::View>(stack, std::make_shared<ui::View>(),
                                 [&](ui::View& v) { seenParent = v.superview(); });
  EXPECT_EQ(seenParent, &stack);
  EXPECT_EQ(stack.arrangedSubviews().back(), existing);
  auto made = make<ui::View>([](ui::View& v) { v.setTag(7); });
  EXPECT_EQ(made->tag(), 7);
  EXPECT_EQ(made->superview(), nullptr);
}

} // namespace
