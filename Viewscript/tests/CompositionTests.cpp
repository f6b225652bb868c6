#include "Viewscript/Composition.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

std::shared_ptr<ui::View> view(int tag) {
  auto v = std::make_shared<ui::View>();
  v->setTag(tag);
  return v;
}

TEST(Composition, SectionsAndFormRows) {
  ui::testing::Scene scene;
  ui::View root;
  auto plain = section(root, std::nullopt, [] { return ViewList{view(1), view(2)}; });
  EXPECT_EQ(plain->spacing(), 8);
  EXPECT_EQ(plain->orientation(), ui::LayoutOrientation::vertical);
  ASSERT_EQ(plain->arrangedSubviews().size(), 2u);
  EXPECT_EQ(plain->arrangedSubviews()[0]->tag(), 1);

  auto titled = section(root, QStringLiteral("Phones"), [] { return ViewList{view(3)}; });
  ASSERT_EQ(titled->arrangedSubviews().size(), 2u);
  auto* title = dynamic_cast<ui::TextField*>(titled->arrangedSubviews()[0].get());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->stringValue(), QStringLiteral("Phones"));
  EXPECT_TRUE(title->font().bold());
  EXPECT_EQ(title->font().pointSizeF(), 14);
  EXPECT_FALSE(title->isEditable());
  EXPECT_FALSE(title->isBordered());

  ui::View form;
  EXPECT_TRUE(formSection(form, {}).empty());
  EXPECT_TRUE(form.subviews().empty());
  auto rows = formSection(
      form, {formRow(QStringLiteral("Name"), view(5)), formRow(QStringLiteral("Mail"), view(6))});
  ASSERT_EQ(form.subviews().size(), 4u);
  EXPECT_EQ(form.subviews()[0], rows[0].first);
  EXPECT_EQ(form.subviews()[1]->tag(), 5);
  EXPECT_EQ(form.subviews()[2], rows[1].first);
  EXPECT_EQ(rows[1].first->stringValue(), QStringLiteral("Mail"));
  EXPECT_FALSE(rows[1].first->isEditable());
  EXPECT_EQ(form.subviews()[3], rows[1].second);
}

TEST(Composition, BlocksFillContainersAndStacksInOrder) {
  ui::testing::Scene scene;
  ui::View root;
  build(root, [] { return ViewList{view(1), view(2)}; });
  EXPECT_EQ(root.subviews().size(), 2u);
  EXPECT_EQ(root.subviews()[1]->tag(), 2);

  auto empty = makeContainer(root, [] { return ViewList{}; });
  EXPECT_TRUE(empty->subviews().empty());
  EXPECT_EQ(empty->superview(), &root);

  const ui::View* stackParentWhenBuilt = nullptr;
  std::shared_ptr<ui::StackView> stack;
  stack = verticalStack(root, 12, [&] {
    stackParentWhenBuilt = root.subviews().back().get();
    return ViewList{view(3), view(4)};
  });
  EXPECT_EQ(stackParentWhenBuilt, stack.get()); // the stack exists before its block runs
  EXPECT_EQ(stack->spacing(), 12);
  EXPECT_EQ(stack->distribution(), ui::StackView::Distribution::fill);
  ASSERT_EQ(stack->arrangedSubviews().size(), 2u);
  EXPECT_EQ(stack->arrangedSubviews()[0]->tag(), 3);
  EXPECT_EQ(row(root, [] { return ViewList{}; })->spacing(), 0);
  EXPECT_EQ(column(root, [] { return ViewList{}; })->orientation(),
            ui::LayoutOrientation::vertical);
}

TEST(Composition, GroupsSelectByClassAndCountIndices) {
  ui::testing::Scene scene;
  ui::View root;
  auto group = makeGroup(
      root, {view(1), std::make_shared<ui::StackView>(), std::make_shared<ui::StackView>()});
  std::vector<int> indices;
  int stacks = 0;
  group.layoutAll([&](ui::View&, int i) { indices.push_back(i); })
      .layoutType<ui::StackView>([&](ui::StackView&) { ++stacks; });
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(stacks, 2);
  EXPECT_EQ(root.subviews().size(), 3u);
}

TEST(Composition, OperatorsAndLayoutBuilders) {
  ui::testing::Scene scene;
  ui::StackView stack;
  auto first = stack + view(1);
  int configured = 0;
  auto second = stack << std::pair<std::shared_ptr<ui::View>, std::function<void(ui::View&)>>{
                    view(2), [&](ui::View&) { ++configured; }};
  EXPECT_EQ(configured, 1);
  EXPECT_EQ(stack.arrangedSubviews(), (ViewList{first, second}));

  struct Builder : LayoutBuilderDSL {
    void layout(ui::View& container) override {
      laidOutWithTag = tag;
      put(container, view(tag));
    }
    int tag = 0, laidOutWithTag = -1;
  };
  ui::View root;
  Builder delegated;
  int seenWhenConfigured = -2;
  dslDelegatedTo<Builder>(root, delegated,
                          [&](Builder& b) { seenWhenConfigured = b.laidOutWithTag; });
  EXPECT_EQ(seenWhenConfigured, 0); // laid out before the block
  const Builder made = dslWithInstanceOf<Builder>(root, [](Builder& b) { b.tag = 9; });
  EXPECT_EQ(made.laidOutWithTag, 9); // configured before laying out
  EXPECT_EQ(root.subviews().back()->tag(), 9);
}

} // namespace
