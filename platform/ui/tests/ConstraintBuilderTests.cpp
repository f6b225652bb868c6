// The pinning and sizing builder: one constraint per attribute, replaced on re-pinning,
// cleared at once, and nothing for a view without a superview.
#include "LayoutTestViews.h"
#include "ui/layout/ConstraintBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

TEST(ConstraintBuilder, PinsSizesReplacesAndClears) {
  auto root = std::make_shared<FlippedTestView>(QRectF(0, 0, 300, 200));
  auto view = std::make_shared<View>();
  root->addSubview(view);
  const auto edges = ConstraintBuilder::pinEdges(view.get(), nullptr, {10, 20, 30, 40});
  EXPECT_EQ(edges.size(), 4u);
  EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(view->frame(), QRectF(20, 10, 240, 160));
  // Pinning the top again replaces the first top constraint.
  auto top = ConstraintBuilder::pin(view.get(), LayoutAttribute::top, nullptr, 50);
  EXPECT_FALSE(edges[0]->isActive());
  EXPECT_EQ(ConstraintBuilder::constraintFor(view.get(), LayoutAttribute::top), top);
  ConstraintBuilder::clear(view.get());
  for (const auto& c : edges) EXPECT_FALSE(c->isActive());
  EXPECT_FALSE(top->isActive());
  ConstraintBuilder::size(view.get(), QSizeF(60, 30));
  ConstraintBuilder::center(view.get(), root.get());
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(view->frame(), QRectF(120, 85, 60, 30));
  // Without a superview there is nothing to pin to.
  auto loose = std::make_shared<View>();
  EXPECT_EQ(ConstraintBuilder::pin(loose.get(), LayoutAttribute::top), nullptr);
  EXPECT_TRUE(ConstraintBuilder::pinEdges(loose.get()).empty());
}

} // namespace
