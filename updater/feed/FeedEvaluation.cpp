#include "updater/feed/FeedEvaluation.h"

#include "updater/core/Decimal.h"

#include "basis/time/Calendar.h"
#include "basis/time/DateFormatter.h"

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace zentact {

namespace {

// The shape of the newer-version test; the three flags of the applicability result.
struct VersionEvaluation {
  bool isUpdate = false;
  bool isNewBuild = false;
  bool isBetaUpdate = false;
};

std::optional<QString> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> resolvedFeedIdentifier(const FeedEntry& feed) {
  if (auto id = nonEmpty(feedString(feed, VantoUpdateFeedKeys::uid))) return id;
  return nonEmpty(feedString(feed, VantoUpdateFeedKeys::feedVersionID));
}

basis::Date releaseDate(const FeedEntry& feed) {
  const QString text = feedString(feed, VantoUpdateFeedKeys::releaseDate);
  if (text.isEmpty()) return basis::Date::distantPast();
  return VantoUpdateFeedKeys::releaseDateFormatter().date(text).value_or(basis::Date::distantPast());
}

bool isImportantUpdate(const FeedEntry& feed) {
  return feedString(feed, VantoUpdateFeedKeys::important) == QLatin1String("1");
}

// "low-high", "low-" or "low": fails when the installed version is outside.
bool withinRange(const QString& range, const QString& installed,
                 const VantoUpdateVersionComparator& compare) {
  const QStringList pieces = range.split(u'-');
  if (compare(pieces.first(), installed) == ComparisonResult::Descending) return false;
  if (pieces.size() >= 2 && compare(installed, pieces.last()) == ComparisonResult::Descending)
    return false;
  return true;
}

bool passesApplicabilityConstraints(const FeedEntry& feed,
                                    const VantoUpdateFeedApplicabilityContext& context,
                                    const VantoUpdateVersionComparator& compare) {
  const bool bypass = context.debugBypassApplicabilityChecks;
  const QString version = feedString(feed, VantoUpdateFeedKeys::version);
  if (!version.isEmpty() && !bypass && !withinRange(version, context.appVersion, compare))
    return false;
  const QString language = feedString(feed, VantoUpdateFeedKeys::language);
  if (!language.isEmpty() && !bypass &&
      language.compare(context.preferredLanguageCode.value_or(QString()), Qt::CaseInsensitive) != 0)
    return false;
  const QString os = feedString(feed, VantoUpdateFeedKeys::os);
  if (!os.isEmpty() && !bypass && !withinRange(os, context.currentOSVersion, compare))
    return false;
  if (context.shouldApplyUserStaggering && !context.isManualCheck && !isImportantUpdate(feed) &&
      context.userStaggerGroup > 0) {
    const auto available = basis::Calendar::current()
                               .dateByAdding(basis::CalendarUnit::day, context.userStaggerGroup,
                                             releaseDate(feed))
                               .value_or(basis::Date::distantPast());
    if (context.now < available) return false;
  }
  return true;
}

bool containsLetter(const QString& text) {
  for (const char32_t c : QStringView(text).toUcs4())
    if (QChar::isLetter(c) || QChar::isMark(c)) return true;
  return false;
}

VersionEvaluation evaluateVersionAndBuild(const FeedEntry& feed,
                                          const VantoUpdateFeedApplicabilityContext& context,
                                          const VantoUpdateVersionComparator& compare) {
  const QString current = feedString(feed, VantoUpdateFeedKeys::currentVersion);
  bool newerBuild = false;
  const bool newerVersion = context.debugBypassApplicabilityChecks || current.isEmpty() ||
                            compare(current, context.appVersion) == ComparisonResult::Descending;
  if (!newerVersion) {
    // The same or an older version can only offer a newer build of exactly this version
    // text ("3.0.0" is not "3.0" here, although they compare the same).
    const auto build = parseDecimal<std::int64_t>(feedString(feed, VantoUpdateFeedKeys::currentBuild));
    if (!build || current != context.appVersion) return {};
    if (!(context.appBuild > 0 && *build > 0 && context.appBuild < *build)) return {};
    newerBuild = true;
  }
  const bool beta = containsLetter(current);
  return {true, newerBuild && !beta, beta};
}

} // namespace

VantoUpdateFeedApplicabilityResult VantoUpdateFeedEligibilityEvaluator::evaluateApplicability(
    const FeedEntry& feed, const VantoUpdateFeedApplicabilityContext& context,
    const VantoUpdateVersionComparator& versionComparator) const {
  VantoUpdateFeedApplicabilityResult result;
  result.releaseDate = releaseDate(feed);
  result.resolvedFeedIdentifier = resolvedFeedIdentifier(feed);
  if (feedString(feed, VantoUpdateFeedKeys::type) != VantoUpdateFeedKeys::updateType) return result;
  if (!context.canProcessUpdateFeeds ||
      !passesApplicabilityConstraints(feed, context, versionComparator))
    return result;
  const VersionEvaluation version = evaluateVersionAndBuild(feed, context, versionComparator);
  if (!version.isUpdate && !version.isNewBuild) return result;
  if (version.isBetaUpdate && !context.checkForBetaReleasesEnabled && !context.isManualCheck) {
    result.isBetaUpdate = true;
    return result;
  }
  result.shouldProcessFeed = true;
  result.isUpdate = version.isUpdate;
  result.isNewBuild = version.isNewBuild;
  result.isBetaUpdate = version.isBetaUpdate;
  return result;
}

VantoUpdateFeedDisplayResult VantoUpdateFeedEligibilityEvaluator::evaluateDisplay(
    const FeedEntry& feed, const VantoUpdateFeedApplicabilityResult& applicability,
    const VantoUpdateFeedDisplayContext& context,
    const VantoUpdateVersionComparator& versionComparator) const {
  if (!applicability.shouldProcessFeed || (!applicability.isUpdate && !applicability.isNewBuild))
    return {false, false, applicability.resolvedFeedIdentifier, context.storedFeedIdentifier};
  if (!applicability.resolvedFeedIdentifier)
    return {false, false, std::nullopt, context.storedFeedIdentifier};
  const auto& identifier = applicability.resolvedFeedIdentifier;
  const std::optional<QString> stored =
      context.shouldResetStoredFeedIdentifier ? std::nullopt : context.storedFeedIdentifier;
  if (!context.canProcessUpdateFeeds) return {true, stored != identifier, identifier, stored};

  const QString mustUpdate = feedString(feed, VantoUpdateFeedKeys::mustUpdate);
  const bool forced = applicability.isNewBuild ||
                      (!mustUpdate.isEmpty() &&
                       versionComparator(context.appVersion, mustUpdate) == ComparisonResult::Same);
  if (!context.lastNewsDisplayedDate || context.isManualCheck || forced)
    return {true, true, identifier, stored};
  // In floating point: an hour count too large for 64-bit seconds simply lies far ahead.
  const double hours = static_cast<double>(std::max<std::int64_t>(context.checkUpdatesAfterHours, 0));
  const basis::Date next = context.lastNewsDisplayedDate->addingTimeInterval(hours * 3600.0);
  if (context.now < next) return {false, false, identifier, stored};
  return {true, true, identifier, stored};
}

std::optional<VantoUpdateFeedProcessingCandidate>
VantoUpdateFeedProcessingEvaluator::selectFirstProcessableUpdate(
    const std::vector<FeedEntry>& feed, const VantoUpdateFeedApplicabilityContext& applicabilityContext,
    const VantoUpdateFeedDisplayContext& displayContext,
    const VantoUpdateVersionComparator& versionComparator) const {
  for (const FeedEntry& entry : feed) {
    if (feedString(entry, VantoUpdateFeedKeys::type) != VantoUpdateFeedKeys::updateType) continue;
    auto applicability =
        eligibilityEvaluator.evaluateApplicability(entry, applicabilityContext, versionComparator);
    if (!applicability.shouldProcessFeed) continue;
    auto display = eligibilityEvaluator.evaluateDisplay(entry, applicability, displayContext,
                                                        versionComparator);
    if (!display.isEligibleForProcessing || !display.resolvedFeedIdentifier) continue;
    return VantoUpdateFeedProcessingCandidate{entry, std::move(applicability), std::move(display)};
  }
  return std::nullopt;
}

VantoUpdateFeedPipelineResult VantoUpdateFeedPipelineEvaluator::evaluate(
    const std::vector<FeedEntry>& feed, const VantoUpdateFeedApplicabilityContext& applicabilityContext,
    const VantoUpdateFeedDisplayContext& displayContext,
    const VantoUpdateVersionComparator& versionComparator) const {
  return {processingEvaluator.selectFirstProcessableUpdate(feed, applicabilityContext,
                                                          displayContext, versionComparator)};
}

namespace {

// An entry's "interval": a number's integer part, or a whole decimal integer text.
std::optional<std::int64_t> entryInterval(const FeedEntry& feed) {
  const auto it = feed.find(VantoUpdateFeedKeys::interval);
  if (it == feed.end()) return std::nullopt;
  const basis::Value& value = *it;
  if (const QString* text = value.stringIf()) return parseDecimal<std::int64_t>(*text);
  if (value.isInteger()) return value.toInt64();
  if (value.isUnsigned()) {
    const auto u = value.toUInt64();
    return static_cast<std::int64_t>(std::min<std::uint64_t>(*u, std::numeric_limits<std::int64_t>::max()));
  }
  if (value.isReal()) {
    const double d = *value.toDouble();
    if (!(d == d)) return std::nullopt;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

} // namespace

VantoUpdateFeedPipelineApplicationResult VantoUpdateFeedPipelineApplier::apply(
    const VantoUpdateFeedPipelineApplicationInput& input,
    const VantoUpdateFeedDisplayCallback& displaySelectedUpdate) const {
  VantoUpdateFeedPipelineApplicationResult result;
  result.shouldMarkUpdateCheckPerformedOK =
      input.shouldConfirmNoUpdatesDialog && input.canProcessUpdateFeeds;
  const auto& candidate = input.pipelineResult.selectedCandidate;
  if (!candidate || !candidate->display.resolvedFeedIdentifier) return result;

  result.didProcessSelectedUpdate = true;
  if (candidate->display.shouldDisplayNow && displaySelectedUpdate(candidate->feed)) {
    NewsDictionary news = input.existingNewsDictionary;
    news.insert(input.feedTypeKey, *candidate->display.resolvedFeedIdentifier);
    result.updatedNewsDictionary = std::move(news);
    result.shouldHideNoUpdatesFoundDialog = input.canProcessUpdateFeeds;
  }
  if (input.shouldSetSleepInterval) {
    const auto interval = entryInterval(candidate->feed);
    const std::int64_t seconds =
        (!interval || *interval == 0)
            ? std::max<std::int64_t>(input.defaultRefetchIntervalSeconds, 0)
            : std::max(*interval, input.minimumRefetchIntervalSeconds);
    result.resolvedSleepInterval = static_cast<double>(seconds);
  }
  return result;
}

} // namespace zentact
