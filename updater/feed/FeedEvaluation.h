#pragma once
// Judging the entries of an update feed and applying the choice.
//
// The eligibility evaluator answers two questions about one entry: does it apply to
// this installation (kind, version and build, system, language, beta rules, the
// staggered roll-out), and may an applicable entry be shown now (the last showing,
// manual checks, forced updates). The processing and pipeline evaluators walk a feed
// in order and pick the first entry that passes both; the applier turns that pick
// into what the caller records: the check counts as performed, the no-update dialog
// is suppressed, the shown entry's identifier, the delay until the next check.
//
// Everything here is a value without state that performs no input or output: the
// caller passes time, preferences and earlier records in and stores what the result
// says. Evaluation runs on any thread; apply() runs on the main thread because its
// display callback shows the prompt (called synchronously, at most once, not kept).

#include "updater/core/VersionComparator.h"
#include "updater/feed/UpdateFeed.h"

#include "basis/time/Date.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentact {

// Where the first version stands relative to the second; called synchronously, never kept.
using VantoUpdateVersionComparator = std::function<ComparisonResult(const QString&, const QString&)>;

struct VantoUpdateFeedApplicabilityContext {
  QString appVersion;
  std::int64_t appBuild = 0;
  QString currentOSVersion;
  std::optional<QString> preferredLanguageCode;
  // False makes every entry inapplicable.
  bool canProcessUpdateFeeds = false;
  bool isManualCheck = false;
  bool checkForBetaReleasesEnabled = false;
  bool shouldApplyUserStaggering = false;
  // 0 to 6, drawn once per installation: group n receives a release n days late.
  std::int64_t userStaggerGroup = 0;
  basis::Date now;
  // Skips the version, system and language constraints and the newer-version test
  // (not the staggering).
  bool debugBypassApplicabilityChecks = false;

  bool operator==(const VantoUpdateFeedApplicabilityContext&) const = default;
};

struct VantoUpdateFeedApplicabilityResult {
  bool shouldProcessFeed = false;
  bool isUpdate = false;
  bool isNewBuild = false;
  bool isBetaUpdate = false;
  // The entry's release day, or the distant past.
  basis::Date releaseDate = basis::Date::distantPast();
  // "id", else "version", else none.
  std::optional<QString> resolvedFeedIdentifier;

  bool operator==(const VantoUpdateFeedApplicabilityResult&) const = default;
};

struct VantoUpdateFeedDisplayContext {
  QString appVersion;
  bool canProcessUpdateFeeds = false;
  basis::Date now;
  // None when no update was ever shown.
  std::optional<basis::Date> lastNewsDisplayedDate;
  // The least hours between two automatic showings; negative counts as 0.
  std::int64_t checkUpdatesAfterHours = 0;
  bool isManualCheck = false;
  std::optional<QString> storedFeedIdentifier;
  bool shouldResetStoredFeedIdentifier = false;

  bool operator==(const VantoUpdateFeedDisplayContext&) const = default;
};

struct VantoUpdateFeedDisplayResult {
  bool isEligibleForProcessing = false;
  bool shouldDisplayNow = false;
  std::optional<QString> resolvedFeedIdentifier;
  // The recorded identifier after the reset rule.
  std::optional<QString> effectiveStoredFeedIdentifier;

  bool operator==(const VantoUpdateFeedDisplayResult&) const = default;
};

struct VantoUpdateFeedEligibilityEvaluator {
  VantoUpdateFeedApplicabilityResult evaluateApplicability(
      const FeedEntry& feed, const VantoUpdateFeedApplicabilityContext& context,
      const VantoUpdateVersionComparator& versionComparator) const;
  VantoUpdateFeedDisplayResult evaluateDisplay(
      const FeedEntry& feed, const VantoUpdateFeedApplicabilityResult& applicability,
      const VantoUpdateFeedDisplayContext& context,
      const VantoUpdateVersionComparator& versionComparator) const;
};

struct VantoUpdateFeedProcessingCandidate {
  FeedEntry feed;
  VantoUpdateFeedApplicabilityResult applicability;
  VantoUpdateFeedDisplayResult display;

  bool operator==(const VantoUpdateFeedProcessingCandidate&) const = default;
};

struct VantoUpdateFeedProcessingEvaluator {
  VantoUpdateFeedEligibilityEvaluator eligibilityEvaluator;

  // The first update entry, in feed order, that is to be processed, is eligible and has
  // an identifier; later entries are not looked at.
  std::optional<VantoUpdateFeedProcessingCandidate> selectFirstProcessableUpdate(
      const std::vector<FeedEntry>& feed, const VantoUpdateFeedApplicabilityContext& applicabilityContext,
      const VantoUpdateFeedDisplayContext& displayContext,
      const VantoUpdateVersionComparator& versionComparator) const;
};

struct VantoUpdateFeedPipelineResult {
  std::optional<VantoUpdateFeedProcessingCandidate> selectedCandidate;

  bool operator==(const VantoUpdateFeedPipelineResult&) const = default;
};

struct VantoUpdateFeedPipelineEvaluator {
  VantoUpdateFeedProcessingEvaluator processingEvaluator;

  VantoUpdateFeedPipelineResult evaluate(const std::vector<FeedEntry>& feed,
                                         const VantoUpdateFeedApplicabilityContext& applicabilityContext,
                                         const VantoUpdateFeedDisplayContext& displayContext,
                                         const VantoUpdateVersionComparator& versionComparator) const;
};

using NewsDictionary = basis::Value::Dictionary;

// What the caller records besides the choice itself.
struct VantoUpdateFeedApplicationSettings {
  bool canProcessUpdateFeeds = false;
  // The caller would report a check without result with a dialog.
  bool shouldConfirmNoUpdatesDialog = false;
  bool shouldSetSleepInterval = false;
  // The record of shown entries.
  NewsDictionary existingNewsDictionary;
  // The key under which the shown entry's identifier is recorded.
  QString feedTypeKey;
  std::int64_t defaultRefetchIntervalSeconds = 0;
  std::int64_t minimumRefetchIntervalSeconds = 0;
};

struct VantoUpdateFeedPipelineApplicationInput : VantoUpdateFeedApplicationSettings {
  VantoUpdateFeedPipelineResult pipelineResult;
};

struct VantoUpdateFeedPipelineApplicationResult {
  bool didProcessSelectedUpdate = false;
  bool shouldMarkUpdateCheckPerformedOK = false;
  bool shouldHideNoUpdatesFoundDialog = false;
  // None: leave the stored record as it is.
  std::optional<NewsDictionary> updatedNewsDictionary;
  // Seconds; none: leave the caller's delay as it is.
  std::optional<double> resolvedSleepInterval;

  bool operator==(const VantoUpdateFeedPipelineApplicationResult&) const = default;
};

// Shows the selected entry; true when it was handed to the user.
using VantoUpdateFeedDisplayCallback = std::function<bool(const FeedEntry&)>;

struct VantoUpdateFeedPipelineApplier {
  VantoUpdateFeedPipelineApplicationResult apply(
      const VantoUpdateFeedPipelineApplicationInput& input,
      const VantoUpdateFeedDisplayCallback& displaySelectedUpdate) const;
};

} // namespace zentact
