#include "updater/feed/FeedEvaluation.h"

#include "updater/core/Decimal.h"

#include "basis/time/DateFormatter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentact;

namespace {

using V = basis::Value;
using D = basis::Value::Dictionary;

ComparisonResult compare(const QString& a, const QString& b) {
  return VantoVersionComparator::compareVersion(a, b);
}
const VantoUpdateVersionComparator comparator = compare;

// Local wall time "yyyy-MM-dd HH:mm" in the current zone.
basis::Date local(const QString& text) {
  basis::DateFormatter formatter;
  formatter.setLocale(basis::Locale(QStringLiteral("en_US")));
  formatter.setDateFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
  return *formatter.date(text);
}

VantoUpdateFeedApplicabilityContext automaticCheck() {
  VantoUpdateFeedApplicabilityContext c;
  c.appVersion = u"3.0"_qs;
  c.appBuild = 40;
  c.currentOSVersion = u"12.0.0"_qs;
  c.preferredLanguageCode = u"en"_qs;
  c.canProcessUpdateFeeds = true;
  c.now = local(u"2025-06-01 12:00"_qs);
  return c;
}

struct Flags {
  bool process, update, newBuild, beta;
  bool operator==(const Flags&) const = default;
};
Flags flags(const VantoUpdateFeedApplicabilityResult& r) {
  return {r.shouldProcessFeed, r.isUpdate, r.isNewBuild, r.isBetaUpdate};
}

TEST(Decimal, ReadsOnlyWholeSignedIntegersThatFit) {
  const std::pair<const char*, std::optional<std::int64_t>> rows[] = {
      {"1234", 1234},
      {"+7200", 7200},
      {"-5", -5},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"1.0", std::nullopt},
      {"\u0663", std::nullopt},  // an Arabic-Indic digit is no ASCII digit
  };
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(parseDecimal<std::int64_t>(QString::fromUtf8(text)), expected) << text;
}

TEST(FeedApplicability, JudgesVersionsBuildsAndBetas) {
  struct Row {
    const char* why;
    D entry;
    bool manual;
    bool betaEnabled;
    Flags expected;
  };
  const D update{{u"type"_qs, u"update"_qs}};
  auto with = [&](std::initializer_list<std::pair<QString, V>> pairs) {
    D d = update;
    for (const auto& [k, v] : pairs) d.insert(k, v);
    return d;
  };
  const Row rows[] = {
      {"no type", D{{u"current"_qs, u"4.0"_qs}}, false, false, {false, false, false, false}},
      {"another type", D{{u"type"_qs, u"news"_qs}, {u"current"_qs, u"4.0"_qs}}, false, false,
       {false, false, false, false}},
      {"a newer version", with({{u"current"_qs, u"4.0"_qs}}), false, false, {true, true, false, false}},
      {"no current: an update", update, false, false, {true, true, false, false}},
      {"an older version", with({{u"current"_qs, u"2.0"_qs}}), false, false, {false, false, false, false}},
      {"a beta, automatic, betas off", with({{u"current"_qs, u"3.1b2"_qs}}), false, false,
       {false, false, false, true}},
      {"a beta, manual", with({{u"current"_qs, u"3.1b2"_qs}}), true, false, {true, true, false, true}},
      {"a beta, betas on", with({{u"current"_qs, u"3.1b2"_qs}}), false, true, {true, true, false, true}},
      {"same version, newer build", with({{u"current"_qs, u"3.0"_qs}, {u"currentbuild"_qs, u"41"_qs}}),
       false, false, {true, true, true, false}},
      {"same version, same build", with({{u"current"_qs, u"3.0"_qs}, {u"currentbuild"_qs, u"40"_qs}}),
       false, false, {false, false, false, false}},
      {"3.0.0 is not the text 3.0", with({{u"current"_qs, u"3.0.0"_qs}, {u"currentbuild"_qs, u"41"_qs}}),
       false, false, {false, false, false, false}},
      {"a build given as a number is missing", with({{u"current"_qs, u"3.0"_qs}, {u"currentbuild"_qs, 42}}),
       false, false, {false, false, false, false}},
      {"version range includes us", with({{u"version"_qs, u"2.0-3.5"_qs}}), false, false,
       {true, true, false, false}},
      {"version range wants a newer app", with({{u"version"_qs, u"3.1-"_qs}}), false, false,
       {false, false, false, false}},
      {"a trailing dash excludes every non-zero version", with({{u"version"_qs, u"2.0-"_qs}}), false,
       false, {false, false, false, false}},
      {"version range below us", with({{u"version"_qs, u"1.0-2.9"_qs}}), false, false,
       {false, false, false, false}},
      {"system too old", with({{u"os"_qs, u"13.0"_qs}}), false, false, {false, false, false, false}},
      {"language in other case", with({{u"lang"_qs, u"EN"_qs}}), false, false, {true, true, false, false}},
      {"another language", with({{u"lang"_qs, u"de"_qs}}), false, false, {false, false, false, false}},
  };
  for (const Row& row : rows) {
    auto context = automaticCheck();
    context.isManualCheck = row.manual;
    context.checkForBetaReleasesEnabled = row.betaEnabled;
    EXPECT_EQ(flags(VantoUpdateFeedEligibilityEvaluator().evaluateApplicability(row.entry, context,
                                                                               comparator)),
              row.expected)
        << row.why;
  }
}

TEST(FeedApplicability, CarriesIdentifierAndDateInEveryOutcome) {
  const VantoUpdateFeedEligibilityEvaluator evaluator;
  const D notAnUpdate{{u"type"_qs, u"news"_qs},
                      {u"id"_qs, u"n-7"_qs},
                      {u"version"_qs, u"3.4"_qs},
                      {u"releasedate"_qs, u"2025-03-01"_qs}};
  auto r = evaluator.evaluateApplicability(notAnUpdate, automaticCheck(), comparator);
  EXPECT_EQ(flags(r), (Flags{false, false, false, false}));
  EXPECT_EQ(r.resolvedFeedIdentifier, u"n-7"_qs);
  EXPECT_EQ(r.releaseDate, local(u"2025-03-01 00:00"_qs));

  const D versionOnly{{u"type"_qs, u"update"_qs}, {u"version"_qs, u"3.0"_qs}, {u"releasedate"_qs, u"soon"_qs}};
  r = evaluator.evaluateApplicability(versionOnly, automaticCheck(), comparator);
  EXPECT_EQ(r.resolvedFeedIdentifier, u"3.0"_qs);
  EXPECT_EQ(r.releaseDate, basis::Date::distantPast());

  auto noFeeds = automaticCheck();
  noFeeds.canProcessUpdateFeeds = false;
  r = evaluator.evaluateApplicability(D{{u"type"_qs, u"update"_qs}}, noFeeds, comparator);
  EXPECT_EQ(flags(r), (Flags{false, false, false, false}));
  EXPECT_FALSE(r.resolvedFeedIdentifier);
}

TEST(FeedApplicability, StaggersAutomaticChecksByGroupDays) {
  const VantoUpdateFeedEligibilityEvaluator evaluator;
  const D entry{{u"type"_qs, u"update"_qs}, {u"current"_qs, u"4.0"_qs}, {u"releasedate"_qs, u"2025-03-01"_qs}};
  D important = entry;
  important.insert(u"important"_qs, u"1"_qs);
  D importantNumber = entry;
  importantNumber.insert(u"important"_qs, 1);
  struct Row {
    const char* why;
    const D* entry;
    std::int64_t group;
    bool manual;
    const char* now;
    bool applies;
  };
  const Row rows[] = {
      {"group 3, the last minute of day 3", &entry, 3, false, "2025-03-03 23:59", false},
      {"group 3, day 4 begins", &entry, 3, false, "2025-03-04 00:00", true},
      {"group 0 on the release day", &entry, 0, false, "2025-03-01 00:00", true},
      {"a manual check", &entry, 3, true, "2025-03-01 00:00", true},
      {"an important entry", &important, 3, false, "2025-03-01 00:00", true},
      {"important as a number is not important", &importantNumber, 3, false, "2025-03-01 00:00", false},
  };
  for (const Row& row : rows) {
    auto context = automaticCheck();
    context.shouldApplyUserStaggering = true;
    context.userStaggerGroup = row.group;
    context.isManualCheck = row.manual;
    context.now = local(QString::fromUtf8(row.now));
    EXPECT_EQ(evaluator.evaluateApplicability(*row.entry, context, comparator).shouldProcessFeed,
              row.applies)
        << row.why;
  }
}

TEST(FeedApplicability, TheDebugBypassSkipsConstraintsButNotStaggering) {
  const D excluded{{u"type"_qs, u"update"_qs},   {u"version"_qs, u"9.0-9.5"_qs},
                   {u"os"_qs, u"99"_qs},         {u"lang"_qs, u"fr"_qs},
                   {u"current"_qs, u"1.0"_qs},   {u"releasedate"_qs, u"2025-05-31"_qs}};
  auto context = automaticCheck();
  context.debugBypassApplicabilityChecks = true;
  EXPECT_EQ(flags(VantoUpdateFeedEligibilityEvaluator().evaluateApplicability(excluded, context,
                                                                             comparator)),
            (Flags{true, true, false, false}));
  context.shouldApplyUserStaggering = true;
  context.userStaggerGroup = 6;
  EXPECT_FALSE(
      VantoUpdateFeedEligibilityEvaluator().evaluateApplicability(excluded, context, comparator).shouldProcessFeed);
}

TEST(FeedDisplay, ShowsWhenDueForcedOrAsked) {
  const VantoUpdateFeedEligibilityEvaluator evaluator;
  const basis::Date now = local(u"2025-06-01 12:00"_qs);
  VantoUpdateFeedApplicabilityResult update{true, true, false, false, basis::Date::distantPast(), u"u-1"_qs};
  VantoUpdateFeedApplicabilityResult newBuild = update;
  newBuild.isNewBuild = true;
  const D plain{{u"type"_qs, u"update"_qs}};
  const D mustUpdate{{u"type"_qs, u"update"_qs}, {u"mustupdate"_qs, u"3.0.0"_qs}};
  struct Row {
    const char* why;
    const D* entry;
    const VantoUpdateFeedApplicabilityResult* applicability;
    std::optional<double> shownHoursAgo;
    bool manual;
    std::int64_t afterHours;
    bool eligible, shown;
  };
  const Row rows[] = {
      {"never shown before", &plain, &update, std::nullopt, false, 24, true, true},
      {"shown two hours ago", &plain, &update, 2.0, false, 24, false, false},
      {"shown exactly 24 hours ago", &plain, &update, 24.0, false, 24, true, true},
      {"a negative wait counts as none", &plain, &update, 0.0, false, -3, true, true},
      {"a manual check", &plain, &update, 2.0, true, 24, true, true},
      {"a new build is forced", &plain, &newBuild, 2.0, false, 24, true, true},
      {"mustupdate equal to the running version", &mustUpdate, &update, 2.0, false, 24, true, true},
      {"a huge wait", &plain, &update, 2.0, false, std::numeric_limits<std::int64_t>::max(), false, false},
  };
  for (const Row& row : rows) {
    VantoUpdateFeedDisplayContext context{u"3.0"_qs, true, now, std::nullopt, row.afterHours,
                                          row.manual, u"u-0"_qs, false};
    if (row.shownHoursAgo) context.lastNewsDisplayedDate = now.addingTimeInterval(-*row.shownHoursAgo * 3600);
    const auto r = evaluator.evaluateDisplay(*row.entry, *row.applicability, context, comparator);
    EXPECT_EQ(r.isEligibleForProcessing, row.eligible) << row.why;
    EXPECT_EQ(r.shouldDisplayNow, row.shown) << row.why;
    EXPECT_EQ(r.resolvedFeedIdentifier, u"u-1"_qs) << row.why;
    EXPECT_EQ(r.effectiveStoredFeedIdentifier, u"u-0"_qs) << row.why;
  }
}

TEST(FeedDisplay, RefusalsAndFeedsThatCannotBeProcessed) {
  const VantoUpdateFeedEligibilityEvaluator evaluator;
  const D entry{{u"type"_qs, u"update"_qs}};
  VantoUpdateFeedDisplayContext context{u"3.0"_qs, false, basis::Date(0), std::nullopt, 24, false,
                                        u"u-1"_qs, false};
  const VantoUpdateFeedApplicabilityResult update{true, true, false, false, basis::Date(0), u"u-1"_qs};

  EXPECT_EQ(evaluator.evaluateDisplay(entry, update, context, comparator),
            (VantoUpdateFeedDisplayResult{true, false, u"u-1"_qs, u"u-1"_qs}))
      << "already recorded: eligible, not shown";
  context.storedFeedIdentifier = u"u-0"_qs;
  EXPECT_EQ(evaluator.evaluateDisplay(entry, update, context, comparator),
            (VantoUpdateFeedDisplayResult{true, true, u"u-1"_qs, u"u-0"_qs}));
  context.storedFeedIdentifier = u"u-1"_qs;
  context.shouldResetStoredFeedIdentifier = true;
  EXPECT_EQ(evaluator.evaluateDisplay(entry, update, context, comparator),
            (VantoUpdateFeedDisplayResult{true, true, u"u-1"_qs, std::nullopt}));

  auto notProcessed = update;
  notProcessed.shouldProcessFeed = false;
  EXPECT_EQ(evaluator.evaluateDisplay(entry, notProcessed, context, comparator),
            (VantoUpdateFeedDisplayResult{false, false, u"u-1"_qs, u"u-1"_qs}))
      << "early refusals keep the recorded identifier unchanged";
  auto anonymous = update;
  anonymous.resolvedFeedIdentifier.reset();
  EXPECT_EQ(evaluator.evaluateDisplay(entry, anonymous, context, comparator),
            (VantoUpdateFeedDisplayResult{false, false, std::nullopt, u"u-1"_qs}));
}

struct Pipeline : ::testing::Test {
  VantoUpdateFeedApplicabilityContext applicability = automaticCheck();
  VantoUpdateFeedDisplayContext display{u"3.0"_qs, true, applicability.now, std::nullopt, 24, false,
                                        std::nullopt, false};

  std::optional<VantoUpdateFeedProcessingCandidate> select(const std::vector<FeedEntry>& feed) {
    return VantoUpdateFeedPipelineEvaluator().evaluate(feed, applicability, display, comparator)
        .selectedCandidate;
  }
};

TEST_F(Pipeline, SelectsTheFirstQualifyingEntryInFeedOrder) {
  applicability.shouldApplyUserStaggering = true;
  applicability.userStaggerGroup = 3;
  const D waiting{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"a"_qs}, {u"current"_qs, u"3.1"_qs},
                  {u"releasedate"_qs, u"2025-05-31"_qs}};
  const D news{{u"type"_qs, u"news"_qs}, {u"id"_qs, u"b"_qs}};
  const D anonymous{{u"type"_qs, u"update"_qs}, {u"current"_qs, u"3.2"_qs}};
  const D second{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"c"_qs}, {u"current"_qs, u"3.2"_qs}};
  const D third{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"d"_qs}, {u"current"_qs, u"4.0"_qs}};

  EXPECT_FALSE(select({}));
  EXPECT_FALSE(select({news, anonymous}));
  const auto candidate = select({waiting, news, anonymous, second, third});
  ASSERT_TRUE(candidate);
  EXPECT_EQ(candidate->feed, second) << "the earlier of two qualifying entries, though older";
  EXPECT_EQ(candidate->display.resolvedFeedIdentifier, u"c"_qs);
  EXPECT_TRUE(candidate->applicability.shouldProcessFeed);
}

TEST(PipelineApplier, RecordsWhatTheCheckFound) {
  const D entry{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"u-9"_qs}};
  const VantoUpdateFeedProcessingCandidate shown{
      entry, {true, true, false, false, basis::Date(0), u"u-9"_qs}, {true, true, u"u-9"_qs, std::nullopt}};
  auto notNow = shown;
  notNow.display.shouldDisplayNow = false;

  struct Row {
    const char* why;
    std::optional<VantoUpdateFeedProcessingCandidate> candidate;
    bool canProcess, confirm, displayAnswer;
    VantoUpdateFeedPipelineApplicationResult expected;
    int displayCalls;
  };
  const NewsDictionary recorded{{u"other"_qs, 5}, {u"update"_qs, u"u-9"_qs}};
  const Row rows[] = {
      {"manual check, nothing found", std::nullopt, true, true, true, {false, true, false, {}, {}}, 0},
      {"automatic check, nothing found", std::nullopt, true, false, true, {false, false, false, {}, {}}, 0},
      {"shown", shown, true, false, true, {true, false, true, recorded, 72000.0}, 1},
      {"the user was not shown it", shown, true, true, false, {true, true, false, {}, 72000.0}, 1},
      {"not to be shown now", notNow, true, false, true, {true, false, false, {}, 72000.0}, 0},
      {"shown, feeds not processed", shown, false, true, true, {true, false, false, recorded, 72000.0}, 1},
  };
  for (const Row& row : rows) {
    VantoUpdateFeedPipelineApplicationInput input{
        {row.canProcess, row.confirm, true, NewsDictionary{{u"other"_qs, 5}, {u"update"_qs, u"old"_qs}},
         u"update"_qs, 72000, 60},
        {row.candidate}};
    int calls = 0;
    const auto result = VantoUpdateFeedPipelineApplier().apply(input, [&](const FeedEntry& e) {
      EXPECT_EQ(e, entry);
      ++calls;
      return row.displayAnswer;
    });
    EXPECT_EQ(result, row.expected) << row.why;
    EXPECT_EQ(calls, row.displayCalls) << row.why;
  }
}

TEST(PipelineApplier, ResolvesTheSleepInterval) {
  struct Row {
    std::optional<V> interval;
    std::int64_t defaultSeconds, minimum;
    double expected;
  };
  const Row rows[] = {
      {V(u"3600"_qs), 72000, 60, 3600},   {V(u"30"_qs), 72000, 60, 60},
      {V(u"0"_qs), 72000, 60, 72000},     {std::nullopt, 72000, 60, 72000},
      {V(u"abc"_qs), 72000, 60, 72000},   {V(u"+7200"_qs), 72000, 60, 7200},
      {V(u"-5"_qs), 72000, 60, 60},       {V(7200), 72000, 60, 7200},
      {V(3600), 72000, 7200, 7200},       {V(u"14400"_qs), 72000, 7200, 14400},
      {V(u"soon"_qs), -5, 60, 0},         {V(basis::Date(0)), 72000, 60, 72000},
      {V(5400.9), 72000, 60, 5400},       {V(true), 72000, 60, 72000},
  };
  for (const Row& row : rows) {
    D entry{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"x"_qs}};
    if (row.interval) entry.insert(u"interval"_qs, *row.interval);
    const VantoUpdateFeedProcessingCandidate candidate{
        entry, {true, true, false, false, basis::Date(0), u"x"_qs}, {true, false, u"x"_qs, std::nullopt}};
    VantoUpdateFeedPipelineApplicationInput input{
        {true, false, true, {}, u"update"_qs, row.defaultSeconds, row.minimum}, {candidate}};
    const auto result = VantoUpdateFeedPipelineApplier().apply(input, [](const FeedEntry&) { return true; });
    EXPECT_EQ(result.resolvedSleepInterval, row.expected)
        << (row.interval ? row.interval->debugDescription().toStdString() : "missing");
    input.shouldSetSleepInterval = false;
    EXPECT_FALSE(VantoUpdateFeedPipelineApplier().apply(input, {}).resolvedSleepInterval);
  }
}

} // namespace
