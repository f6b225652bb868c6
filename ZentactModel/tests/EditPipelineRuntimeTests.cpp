#include "ModelTestSupport.h"
#include "ZentactModel/Editing/EditIdentifiers.h"
#include "ZentactModel/Editing/EditIdentity.h"
#include "ZentactModel/Editing/EditPresentationSettlement.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace zentact;

namespace {

struct TestDomain {
  using IdentityPayload = QString;
  using OriginPayload = int;
  using TransitionPayload = int;
};
using Identity = EditIdentity<TestDomain>;
using Transition = EditIdentityTransition<TestDomain>;
using Resolver = EditIdentityTransitionResolver<TestDomain>;
using Resolution = EditIdentityResolution<TestDomain>;
using ResolverError = EditIdentityTransitionResolverError;

Identity id(const char* name) {
  return {QString::fromLatin1(name)};
}
QSet<Identity> ids(std::initializer_list<const char*> names) {
  QSet<Identity> out;
  for (auto n : names) out.insert(id(n));
  return out;
}
Transition move(std::initializer_list<const char*> retired,
                std::initializer_list<const char*> introduced, const char* continuation) {
  return {ids(retired), ids(introduced),
          continuation ? std::optional<Identity>(id(continuation)) : std::nullopt, 0};
}

std::optional<ResolverError> buildError(const QList<Transition>& transitions) {
  try {
    Resolver resolver(transitions);
    return std::nullopt;
  } catch (const EditIdentityTransitionResolverException& e) {
    return e.error();
  }
}

} // namespace

TEST(EditIdentityResolver, FollowsContinuationsToTheLastIdentity) {
  EXPECT_EQ(Resolver({}).resolve(id("A")), Resolution::unchanged(id("A")));

  Resolver chain({move({"A"}, {"B"}, "B"), move({"B"}, {"C"}, "C")});
  EXPECT_EQ(chain.resolve(id("A")), Resolution::resolved(id("C")));
  EXPECT_EQ(chain.resolve(id("B")), Resolution::resolved(id("C")));
  EXPECT_EQ(chain.resolve(id("C")), Resolution::unchanged(id("C")));

  Resolver merge({move({"A", "B"}, {"C"}, "C")});
  EXPECT_EQ(merge.resolve(id("A")), Resolution::resolved(id("C")));
  EXPECT_EQ(merge.resolve(id("B")), Resolution::resolved(id("C")));

  Resolver split({move({"A"}, {"B"}, "B"), move({"B"}, {"C", "D"}, nullptr)});
  EXPECT_EQ(split.resolve(id("A")), Resolution::unresolved(id("B"), ids({"C", "D"})));

  // Retiring and reintroducing one identity without a continuation is no cycle.
  Resolver reintroduced({move({"A"}, {"A", "B"}, nullptr)});
  EXPECT_EQ(reintroduced.resolve(id("A")), Resolution::unresolved(id("A"), ids({"A", "B"})));
}

TEST(EditIdentityResolver, RejectsBrokenTransitionsInListOrder) {
  struct Row {
    QList<Transition> transitions;
    std::optional<ResolverError> expected;
  };
  const Row rows[] = {
      {{move({}, {}, nullptr)}, ResolverError::emptyRetiredSet},
      {{move({"A"}, {}, nullptr)}, ResolverError::emptyIntroducedSet},
      {{move({"A"}, {"B"}, "C")}, ResolverError::continuationNotIntroduced},
      {{move({"A"}, {"B"}, "B"), move({"A"}, {"C"}, nullptr)}, ResolverError::ambiguousRetirement},
      // The first failing transition decides, before any cycle is looked for.
      {{move({"A"}, {"B"}, "B"), move({"B"}, {"A"}, "A"), move({"C"}, {}, nullptr)},
       ResolverError::emptyIntroducedSet},
      {{move({"A"}, {"A"}, "A")}, ResolverError::cycle},
      {{move({"A"}, {"B"}, "B"), move({"B"}, {"A"}, "A")}, ResolverError::cycle},
  };
  for (const auto& row : rows) EXPECT_EQ(buildError(row.transitions), row.expected);
}

TEST(EditPipelineSequenceClock, IssuesDistinctIncreasingValuesAcrossThreads) {
  EditPipelineSequenceClock clock;
  EXPECT_EQ(clock.current().rawValue, 0u);
  EXPECT_EQ(clock.next().rawValue, 1u);
  EXPECT_EQ(clock.current().rawValue, 1u);

  EditPipelineSequenceClock shared;
  std::vector<std::vector<std::uint64_t>> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 125; ++i) seen[t].push_back(shared.next().rawValue);
    });
  for (auto& thread : threads) thread.join();
  std::set<std::uint64_t> all;
  for (const auto& values : seen) {
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    all.insert(values.begin(), values.end());
  }
  EXPECT_EQ(all.size(), 1000u);
  EXPECT_EQ(*all.begin(), 1u);
  EXPECT_EQ(*all.rbegin(), 1000u);
  EXPECT_EQ(shared.current().rawValue, 1000u);
}

TEST(EditPipelineSequenceClock, SaturatesAtTheLargestValueAndLogs) {
  modeltest::LogRecorder log;
  constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
  EditPipelineSequenceClock clock(largest);
  EXPECT_EQ(clock.next().rawValue, largest);
  EXPECT_EQ(clock.next().rawValue, largest);
  EXPECT_EQ(clock.current().rawValue, largest);
  EXPECT_EQ(log.count(QStringLiteral("edit: Edit-pipeline sequence exhausted")), 2);
  // Unsigned order: a value above the signed range still sorts after smaller ones.
  EXPECT_LT(EditPipelineSequence{2}, EditPipelineSequence{10});
  EXPECT_LT(EditPipelineSequence{10}, EditPipelineSequence{largest});
}

namespace {

class SettlementTest : public ::testing::Test {
protected:
  std::shared_ptr<EditPresentationSettlement> make() {
    return EditPresentationSettlement::make(EditPublicationID::random(), EditPipelineSequence{7});
  }
  struct Outcome {
    std::optional<EditSettlementSnapshot> snapshot;
    std::optional<QString> failure;
    bool cancelled = false;
    bool done = false;
  };
  static basis::Task<void> waitInto(std::shared_ptr<EditPresentationSettlement> s,
                                    std::shared_ptr<Outcome> out) {
    try {
      out->snapshot = co_await s->waitForSettlement();
    } catch (const EditPresentationFailure& f) {
      out->failure = f.reason();
    } catch (const basis::CancellationError&) {
      out->cancelled = true;
    }
    out->done = true;
  }
  std::pair<std::shared_ptr<Outcome>, basis::TaskHandle<void>> wait(
      const std::shared_ptr<EditPresentationSettlement>& s) {
    auto out = std::make_shared<Outcome>();
    auto handle = basis::detach(waitInto(s, out), basis::DispatchQueue::main());
    loop.drain();
    return {out, handle};
  }
  static EditSurfaceID surface() { return EditSurfaceID::random(); }

  basis::TestLoop loop;
};

} // namespace

TEST_F(SettlementTest, SettlesWhenRegistrationClosesWithEveryReceiptResolved) {
  auto empty = make();
  empty->closeRegistration();
  EXPECT_TRUE(empty->isSettled());
  auto [emptyOut, h0] = wait(empty);
  ASSERT_TRUE(emptyOut->snapshot);
  EXPECT_TRUE(emptyOut->snapshot->isEmpty());

  auto s = make();
  auto [out, h1] = wait(s);
  auto a = s->registerSurface(surface());
  auto b = s->registerSurface(surface());
  a->resolve(EditPresentationResolution::applied());
  const auto newer = EditPublicationID::random();
  b->resolve(EditPresentationResolution::renderedByNewerPublication(newer));
  // Resolutions before the close are kept; the close ends it.
  a->resolve(EditPresentationResolution::failed(EditPresentationFailure(QStringLiteral("late"))));
  loop.drain();
  EXPECT_FALSE(out->done);
  s->closeRegistration();
  loop.drain();
  ASSERT_TRUE(out->snapshot);
  EXPECT_EQ(*out->snapshot->constFind(a->id()), EditPresentationResolution::applied());
  EXPECT_EQ(*out->snapshot->constFind(b->id()),
            EditPresentationResolution::renderedByNewerPublication(newer));
  s->fail(EditPresentationFailure(QStringLiteral("after")));
  auto [again, h2] = wait(s);
  EXPECT_TRUE(again->snapshot);
}

TEST_F(SettlementTest, AFailedReceiptFailsEveryPendingReceiptAndWaiter) {
  auto s = make();
  auto [first, h1] = wait(s);
  auto [second, h2] = wait(s);
  auto a = s->registerSurface(surface());
  auto b = s->registerSurface(surface());
  auto c = s->registerSurface(surface());
  a->resolve(EditPresentationResolution::applied());
  b->resolve(EditPresentationResolution::failed(EditPresentationFailure(QStringLiteral("boom"))));
  loop.drain();
  EXPECT_TRUE(s->isSettled());
  EXPECT_EQ(first->failure, QStringLiteral("boom"));
  EXPECT_EQ(second->failure, QStringLiteral("boom"));
  EXPECT_EQ(a->resolution(), EditPresentationResolution::applied());
  EXPECT_EQ(c->resolution(),
            EditPresentationResolution::failed(EditPresentationFailure(QStringLiteral("boom"))));
  try {
    s->registerSurface(surface());
    ADD_FAILURE();
  } catch (const EditPresentationSettlementException& e) {
    EXPECT_EQ(e.error(), EditPresentationSettlementError::registrationClosed);
  }
}

TEST_F(SettlementTest, RegistrationRulesAndSurfaceGone) {
  auto s = make();
  const auto one = surface();
  auto a = s->registerSurface(one);
  a->resolve(EditPresentationResolution::applied());
  try {
    s->registerSurface(one);
    ADD_FAILURE();
  } catch (const EditPresentationSettlementException& e) {
    EXPECT_EQ(e.error(), EditPresentationSettlementError::duplicateReceipt);
  }
  const auto two = surface();
  auto b = s->registerSurface(two);
  EXPECT_EQ(s->registeredReceiptCount(), 2);
  s->surfaceGone(one); // already resolved: unchanged
  s->surfaceGone(surface());
  EXPECT_EQ(a->resolution(), EditPresentationResolution::applied());
  s->closeRegistration();
  EXPECT_FALSE(s->isSettled());
  s->surfaceGone(two);
  EXPECT_TRUE(s->isSettled());
  EXPECT_EQ(b->resolution(), EditPresentationResolution::surfaceGone());

  auto failed = make();
  failed->fail(EditPresentationFailure(QStringLiteral("gone")));
  EXPECT_TRUE(failed->isRegistrationClosed());
  auto [out, h] = wait(failed);
  EXPECT_EQ(out->failure, QStringLiteral("gone"));
}

TEST_F(SettlementTest, ACancelledWaiterLeavesTheOthersWaiting) {
  auto s = make();
  auto [cancelled, h1] = wait(s);
  auto [kept, h2] = wait(s);
  h1.cancel();
  loop.drain();
  EXPECT_TRUE(cancelled->cancelled);
  EXPECT_FALSE(kept->done);
  s->closeRegistration();
  loop.drain();
  EXPECT_TRUE(kept->snapshot);

  // Already cancelled before waiting on a pending settlement: throws at once.
  auto pending = make();
  auto out = std::make_shared<Outcome>();
  auto handle = basis::detach(waitInto(pending, out), basis::DispatchQueue::main());
  handle.cancel();
  loop.drain();
  EXPECT_TRUE(out->cancelled);
  // On an ended settlement the terminal result comes first.
  auto ended = make();
  ended->closeRegistration();
  auto out2 = std::make_shared<Outcome>();
  auto handle2 = basis::detach(waitInto(ended, out2), basis::DispatchQueue::main());
  handle2.cancel();
  loop.drain();
  EXPECT_TRUE(out2->snapshot);
}
