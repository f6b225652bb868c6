#include "ZentactModel/Store/MigrationProgress.h"
#include "ZentactModel/Store/RemoteChangeBackstop.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

using namespace zentact;
namespace Filter = PersistentHistoryTransactionAuthorFilter;
using Backstop = PersistentHistoryRemoteChangeBackstop;

namespace {

const QString kSelf = QStringLiteral("VantoModel.me");

// A scripted history: each fetch answers the next result and records the token it got.
struct ScriptedHistory {
  QList<Backstop::FetchResult> answers;
  QList<std::optional<store::HistoryToken>> asked;
  Backstop::FetchHistory fetch() {
    return [this](std::optional<store::HistoryToken> after) -> basis::Task<Backstop::FetchResult> {
      asked.append(after);
      Backstop::FetchResult result =
          answers.isEmpty() ? Backstop::FetchResult{} : answers.takeFirst();
      return [](Backstop::FetchResult r) -> basis::Task<Backstop::FetchResult> {
        co_return r;
      }(result);
    };
  }
};

store::HistoryToken token(long long n) {
  return store::HistoryToken(QStringLiteral("S"), n);
}

} // namespace

TEST(RemoteChangeBackstop, DecisionTables) {
  using Decision = Filter::BackstopRefreshDecision;
  EXPECT_FALSE(Filter::includesExternalTransactions({}, kSelf));
  EXPECT_TRUE(Filter::includesExternalTransactions({std::nullopt}, kSelf))
      << "no author is external";
  EXPECT_EQ(Filter::backstopRefreshDecision({kSelf}, true, true, kSelf),
            Decision::resetTokenAndRetry);
  EXPECT_EQ(Filter::backstopRefreshDecision({kSelf}, true, false, kSelf), Decision::ignore);
  EXPECT_EQ(Filter::backstopRefreshDecision({kSelf}, false, true, kSelf), Decision::ignore);
  EXPECT_EQ(Filter::backstopRefreshDecision({QStringLiteral("x")}, false, false, kSelf),
            Decision::scheduleRefresh);
  const Filter::BackstopFetchOutcome failed{{}, false, true};
  const Filter::BackstopFetchOutcome foundWithToken{{}, true, false};
  EXPECT_EQ(Filter::backstopRefreshPlan(failed, true, foundWithToken, kSelf),
            (Filter::BackstopRefreshPlan{true, true, true}));
  EXPECT_EQ(Filter::backstopRefreshPlan(failed, true, std::nullopt, kSelf),
            (Filter::BackstopRefreshPlan{false, true, false}));
  EXPECT_EQ(Filter::backstopRefreshPlan(failed, false, foundWithToken, kSelf),
            Filter::BackstopRefreshPlan{});
  EXPECT_EQ(Filter::backstopRefreshPlan({{kSelf}, true, false}, false, std::nullopt, kSelf),
            (Filter::BackstopRefreshPlan{false, false, true}));
}

TEST(RemoteChangeBackstop, CoalescesNotesAndRecoversFromAStaleToken) {
  basis::TestLoop loop;
  EXPECT_EQ(Backstop(kSelf, std::nullopt, -5).coalescingDelay(), 0);
  EXPECT_EQ(Backstop(kSelf, std::nullopt, 120).coalescingDelay(), 60);
  EXPECT_EQ(Backstop(kSelf, std::nullopt, INFINITY).coalescingDelay(), 0);

  auto backstop = std::make_shared<Backstop>(kSelf, token(1), 2.0);
  ScriptedHistory history;
  history.answers = {{{kSelf}, token(2), std::nullopt}};
  QList<Backstop::Outcome> outcomes;
  const auto record = [&](const Backstop::Outcome& o) { outcomes.append(o); };
  for (int i = 0; i < 10; ++i) backstop->noteRemoteChange(history.fetch(), record);
  loop.advance(1.9);
  EXPECT_TRUE(outcomes.isEmpty());
  loop.advance(0.2);
  ASSERT_EQ(outcomes.size(), 1) << "ten notes within the delay, one inspection";
  EXPECT_EQ(outcomes[0].kind, Backstop::Outcome::Kind::ignoredSelfAuthoredChange);
  EXPECT_EQ(backstop->historyToken(), token(2));

  // A failed fetch with a token: dropped, retried from the start, refresh whatever it found.
  history.answers = {{{}, std::nullopt, basis::Error(QStringLiteral("S"), 1)},
                     {{}, std::nullopt, std::nullopt}};
  backstop->noteRemoteChange(history.fetch(), record);
  loop.advance(2.1);
  ASSERT_EQ(outcomes.size(), 2);
  EXPECT_EQ(outcomes[1].kind, Backstop::Outcome::Kind::scheduledRefresh);
  EXPECT_TRUE(outcomes[1].staleTokenRetryError);
  EXPECT_FALSE(outcomes[1].fetchError);
  ASSERT_GE(history.asked.size(), 3);
  EXPECT_EQ(history.asked[1], token(2));
  EXPECT_EQ(history.asked[2], std::nullopt);
  // Nothing found keeps the token and is ignored.
  backstop->replaceHistoryToken(token(5));
  backstop->noteRemoteChange(history.fetch(), record);
  loop.advance(2.1);
  EXPECT_EQ(outcomes.last().kind, Backstop::Outcome::Kind::ignored);
  EXPECT_EQ(backstop->historyToken(), token(5));
}

namespace {
class Presenter : public MigrationProgressPresenter {
public:
  void showStatus(const QString& s) override { status = s; }
  void showProgress(double p, const QString& d, const std::optional<QString>&) override {
    percent = p;
    detail = d;
  }
  void close() override { closed = true; }
  QString status, detail;
  double percent = -1;
  bool closed = false;
};
} // namespace

TEST(MigrationProgress, StepsShareTheBarAndTheCompletionCloses) {
  basis::TestLoop loop;
  auto presenter = std::make_shared<Presenter>();
  auto progress = std::make_shared<MigrationProgress>(presenter);
  progress->totalMigrationSteps = 4;
  EXPECT_EQ(progress->overallProgress(), 0) << "before the first step";
  progress->startStep(QStringLiteral("One"));
  progress->startStep(QStringLiteral("Two"));
  progress->updateItemProgress(5, 10);
  loop.drain();
  EXPECT_EQ(presenter->percent, 37.5);
  EXPECT_EQ(presenter->detail, QStringLiteral("37.5%"));
  EXPECT_EQ(presenter->status, QStringLiteral("Two"));
  progress->updateItemProgress(0, 0);
  EXPECT_EQ(progress->currentStepProgress, 0);
  basis::detach(progress->showCompletionAndClose(), basis::DispatchQueue::main());
  loop.drain();
  EXPECT_EQ(presenter->status, QStringLiteral("Migration completed!"));
  EXPECT_FALSE(presenter->closed);
  loop.advance(1.0);
  EXPECT_TRUE(presenter->closed);
}
