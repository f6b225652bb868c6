#include "ui/layout/Solver.h"

#include <gtest/gtest.h>

using namespace ui::layout;

namespace {

constexpr auto LE = Relation::LessThanOrEqual;
constexpr auto EQ = Relation::Equal;
constexpr auto GE = Relation::GreaterThanOrEqual;

TEST(LayoutSolver, StrongerPriorityWinsOverAnyNumberOfWeakerOnes) {
  // Ten constraints at 499 pull x to 0; one at 500 pulls it to 100. A weighted sum would
  // let the many win; the ranking must not.
  Solver solver;
  Variable x(QStringLiteral("x"));
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(x, EQ, 100, 500)));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(solver.addConstraint(LinearConstraint(x, EQ, 0, 499)));
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 100);
}

TEST(LayoutSolver, RequiredInequalitiesBoundOptionalEqualities) {
  Solver solver;
  Variable left, width;
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(left, GE, 10)));
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(left + width, LE, 300)));
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(left, EQ, 0, 750)));
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(width, EQ, 400, 250)));
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(left.value(), 10);
  EXPECT_DOUBLE_EQ(width.value(), 290);
}

TEST(LayoutSolver, ContradictoryRequiredConstraintIsRefusedAndChangesNothing) {
  Solver solver;
  Variable x, y;
  const LinearConstraint sum(x + y, EQ, 100);
  ASSERT_TRUE(solver.addConstraint(sum));
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(x, GE, 30)));
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(x, EQ, 40, 500)));
  // Both routes of refusal: a row of dummies with a non-zero constant, and the
  // artificial-variable phase that cannot reach zero.
  EXPECT_FALSE(solver.addConstraint(LinearConstraint(x + y, EQ, 90)));
  EXPECT_FALSE(solver.addConstraint(LinearConstraint(y, GE, 80)));
  EXPECT_EQ(solver.constraintCount(), 3);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 40);
  EXPECT_DOUBLE_EQ(y.value(), 60);
  // Once the obstacle goes, the same relation fits.
  solver.removeConstraint(sum);
  EXPECT_TRUE(solver.addConstraint(LinearConstraint(y, GE, 80)));
}

TEST(LayoutSolver, EditVariableAndChangedConstantReSolveIncrementally) {
  Solver solver;
  Variable pane, rest;
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(pane + rest, EQ, 500)));
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(pane, LE, 300)));
  const LinearConstraint position(pane, EQ, 100, 491);
  ASSERT_TRUE(solver.addConstraint(position));
  solver.addEditVariable(rest, 250);
  struct Step {
    double constant, pane;
  } steps[] = {{150, 150}, {350, 300}, {-20, -20}, {0, 0}, {299.5, 299.5}};
  for (const Step& step : steps) {
    ASSERT_TRUE(solver.updateConstant(position, -step.constant));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(pane.value(), step.pane) << step.constant;
    EXPECT_DOUBLE_EQ(rest.value(), 500 - step.pane);
  }
  // A weaker edit does not move the pane; removing the pane's constraint lets it.
  solver.suggestValue(rest, 480);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(pane.value(), 299.5);
  solver.removeConstraint(position);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(rest.value(), 480);
}

TEST(LayoutSolver, ChangedRequiredConstantThatCannotHoldIsDropped) {
  Solver solver;
  Variable x;
  ASSERT_TRUE(solver.addConstraint(LinearConstraint(x, LE, 50)));
  const LinearConstraint fixed(x, EQ, 20);
  ASSERT_TRUE(solver.addConstraint(fixed));
  EXPECT_TRUE(solver.updateConstant(fixed, -40));
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 40);
  EXPECT_FALSE(solver.updateConstant(fixed, -60));
  EXPECT_FALSE(solver.hasConstraint(fixed));
}

TEST(LayoutSolver, MisuseThrows) {
  Solver solver;
  Variable x;
  const LinearConstraint c(x, EQ, 1);
  ASSERT_TRUE(solver.addConstraint(c));
  EXPECT_THROW((void)solver.addConstraint(c), SolverError);
  EXPECT_THROW(solver.removeConstraint(LinearConstraint(x, EQ, 2)), SolverError);
  EXPECT_THROW(solver.addEditVariable(x, kRequired), SolverError);
  EXPECT_THROW(solver.suggestValue(x, 3), SolverError);
}

TEST(LayoutSolver, TiesResolveTheSameWayEveryTime) {
  // x + y = 100 with equal pulls has many optima; the answer must still be one answer.
  auto solve = [] {
    Solver solver;
    Variable x, y;
    (void)solver.addConstraint(LinearConstraint(x + y, EQ, 100));
    (void)solver.addConstraint(LinearConstraint(x, EQ, 0, 250));
    (void)solver.addConstraint(LinearConstraint(y, EQ, 0, 250));
    solver.updateVariables();
    return std::make_pair(x.value(), y.value());
  };
  const auto first = solve();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(solve(), first);
}

} // namespace
