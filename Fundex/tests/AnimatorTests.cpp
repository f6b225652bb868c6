#include "Fundex/CALayer/Animator.h"

#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentact;

namespace {

TEST(Animator, SpringSettlesOnTheTargetAndFinishesOnce) {
  basis::TestLoop loop;
  Animator animator(100);
  std::vector<double> values;
  animator.onChange = [&](double v) { values.push_back(v); };
  std::vector<Animator::CompletionReason> reasons;
  animator.simulate({0, 500, 48, 0.1}, [&](auto reason) { reasons.push_back(reason); });
  EXPECT_TRUE(animator.isRunning());
  loop.advance(3);
  ASSERT_EQ(reasons, std::vector<Animator::CompletionReason>{Animator::CompletionReason::finished});
  EXPECT_DOUBLE_EQ(values.back(), 0);
  EXPECT_GT(values.size(), 5u);
  EXPECT_LT(values.front(), 100); // moving from the first frame on
  EXPECT_FALSE(animator.isRunning());
}

TEST(Animator, ANewSimulationInterruptsAndReleasingIsSilent) {
  basis::TestLoop loop;
  auto animator = std::make_unique<Animator>(0);
  std::vector<Animator::CompletionReason> reasons;
  animator->simulate({100, 500, 48, 0.1}, [&](auto reason) { reasons.push_back(reason); });
  loop.advance(0.05);
  const double reached = animator->value();
  EXPECT_GT(reached, 0);
  animator->simulate({0, 500, 48, 0.1}, [&](auto reason) { reasons.push_back(reason); });
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], Animator::CompletionReason::interrupted);
  animator.reset();
  loop.advance(3);
  EXPECT_EQ(reasons.size(), 1u);
}

} // namespace
