#pragma once
// The values that travel through one check of the update feed: the facts of the check
// (host context, run environment), what the user defaults said at its start (the
// preference snapshot), what the run needs (run and execution configurations), what
// it hands the evaluation pipeline and gets back, and how the outcome reaches the
// caller (state mutations, hooks, the one execution error).
//
// All are plain values made fresh for each check and never changed afterwards; the
// functions they carry (mutations, hooks) run on the main thread. The evaluation
// inputs and results are the feed core's own types: the application side adds no
// field to them.

#include "updater/feed/FeedEvaluation.h"
#include "updater/feedrun/FeedSession.h"

#include "basis/core/Error.h"
#include "basis/tasks/Task.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace basis {
class Bundle;
class UserDefaults;
} // namespace basis

namespace zentact {

using VantoLicensingUpdatesFeedApplicabilityInput = VantoUpdateFeedApplicabilityContext;
using VantoLicensingUpdatesFeedApplicabilityResult = VantoUpdateFeedApplicabilityResult;
using VantoLicensingUpdatesFeedDisplayInput = VantoUpdateFeedDisplayContext;
using VantoLicensingUpdatesFeedDisplayResult = VantoUpdateFeedDisplayResult;
using VantoLicensingUpdatesFeedProcessingCandidate = VantoUpdateFeedProcessingCandidate;
using VantoLicensingUpdatesFeedPipelineResult = VantoUpdateFeedPipelineResult;
using VantoLicensingUpdatesFeedPipelineApplicationResult = VantoUpdateFeedPipelineApplicationResult;
using VantoLicensingUpdatesFeedPipelineApplicationInput = VantoUpdateFeedApplicationSettings;

// The update log sink: one line per call.
using VantoLicensingUpdatesLog = std::function<void(const QString&)>;

enum class VantoLicensingUpdatesDistributionChannel {
  // Distributed directly: updates itself from the feed.
  direct,
  // Distributed through the store: processes no feed.
  appStore,
};

// "direct" or "appStore".
QString caseName(VantoLicensingUpdatesDistributionChannel channel);

// What the running application is and what kind of check this is.
struct VantoLicensingUpdatesFeedHostContext {
  QString appVersion;
  std::int64_t appBuild = 0;
  QString currentOSVersion;
  std::optional<QString> preferredLanguageCode;
  VantoLicensingUpdatesDistributionChannel distributionChannel =
      VantoLicensingUpdatesDistributionChannel::direct;
  bool isManualCheck = false;
  bool userPrefersBetaReleases = false;
  bool shouldApplyUserStaggering = false;
  std::int64_t userStaggerGroup = 0;
  // Read once at the start of the check, so every rule of the run sees one moment.
  basis::Date now;
  bool debugBypassApplicabilityChecks = false;
  bool isDebugBuild = false;
  bool isBetaBuild = false;

  // True exactly for the direct edition.
  bool canProcessUpdateFeeds() const;
  bool checkForBetaReleasesEnabled() const;
  // The feed file for this build: "news.plist" becomes "debug.plist" in a debug
  // build, else "beta.plist" for a direct beta build or beta opt-in (literal,
  // case-sensitive, every occurrence).
  QString feedURLString(const QString& baseURLString) const;
  VantoLicensingUpdatesFeedApplicabilityInput makeApplicabilityInput() const;
  VantoLicensingUpdatesFeedDisplayInput makeDisplayInput(std::optional<basis::Date> lastNewsDisplayedDate,
                                                         std::int64_t checkUpdatesAfterHours,
                                                         std::optional<QString> storedFeedIdentifier,
                                                         bool shouldResetStoredFeedIdentifier) const;

  // "14.5.0": the three numbers joined by ".", a zero patch level written.
  static QString operatingSystemVersionText(std::int64_t major, std::int64_t minor, std::int64_t patch);

  bool operator==(const VantoLicensingUpdatesFeedHostContext&) const = default;
};

struct VantoLicensingUpdatesFeedRunPreferenceKeys {
  QString newsDictionaryKey;
  QString lastNewsDisplayedTimeKey;
};

// Reads a stored display time; none when it cannot.
using VantoLicensingUpdatesDisplayedDateParser =
    std::function<std::optional<basis::Date>(const std::optional<QString>&)>;

// Seconds since 1 January 2001 UTC written as one floating-point number and nothing
// else (no blanks); none for anything else.
std::optional<basis::Date> displayedDate(const std::optional<QString>& storedText);

// What the user defaults said about shown updates at the start of a run.
struct VantoLicensingUpdatesFeedRunPreferenceSnapshot {
  NewsDictionary newsDictionary;
  // The dictionary's value under the feed-identifier key when it is text.
  std::optional<QString> storedFeedIdentifier;
  std::optional<basis::Date> lastNewsDisplayedDate;
  std::int64_t checkUpdatesAfterHours = 0;

  VantoLicensingUpdatesFeedRunPreferenceSnapshot() = default;
  // Reads the store: a missing or mistyped value gives an empty dictionary or none.
  VantoLicensingUpdatesFeedRunPreferenceSnapshot(const basis::UserDefaults& defaults,
                                                 const VantoLicensingUpdatesFeedRunPreferenceKeys& keys,
                                                 const QString& feedIdentifierKey,
                                                 std::int64_t checkUpdatesAfterHours,
                                                 const VantoLicensingUpdatesDisplayedDateParser& displayedDateParser);
  VantoLicensingUpdatesFeedRunPreferenceSnapshot(NewsDictionary newsDictionary,
                                                 const QString& feedIdentifierKey,
                                                 std::optional<basis::Date> lastNewsDisplayedDate,
                                                 std::int64_t checkUpdatesAfterHours);
};

struct VantoLicensingUpdatesFeedPipelineRunInput {
  VantoLicensingUpdatesFeedApplicabilityInput applicabilityInput;
  VantoLicensingUpdatesFeedDisplayInput displayInput;
  VantoLicensingUpdatesFeedPipelineApplicationInput applicationInput;
};

struct VantoLicensingUpdatesFeedRunConfiguration {
  VantoLicensingUpdatesFeedHostContext hostContext;
  std::int64_t checkUpdatesAfterHours = 0;
  std::optional<basis::Date> lastNewsDisplayedDate;
  std::optional<QString> storedFeedIdentifier;
  bool shouldConfirmNoUpdatesDialog = false;
  NewsDictionary existingNewsDictionary;
  VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy;

  static VantoLicensingUpdatesFeedRunConfiguration make(
      VantoLicensingUpdatesFeedHostContext hostContext,
      const VantoLicensingUpdatesFeedRunPreferenceSnapshot& preferences,
      bool shouldConfirmNoUpdatesDialog, VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy);
  static VantoLicensingUpdatesFeedRunConfiguration make(
      VantoLicensingUpdatesFeedHostContext hostContext, std::int64_t checkUpdatesAfterHours,
      std::optional<basis::Date> lastNewsDisplayedDate, std::optional<QString> storedFeedIdentifier,
      NewsDictionary newsDictionary, bool shouldConfirmNoUpdatesDialog,
      VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy);

  // The evaluation inputs, the stored identifier never reset, and the application
  // settings of every run: sleep interval resolved, "update" as the record key, 72000 s
  // by default, at least 60 s.
  VantoLicensingUpdatesFeedPipelineRunInput makePipelineRunInput() const;
};

struct VantoLicensingUpdatesFeedExecutionConfiguration {
  VantoLicensingUpdatesFeedHostContext hostContext;
  VantoLicensingUpdatesFeedRunPreferenceSnapshot preferences;
  bool shouldConfirmNoUpdatesDialog = false;
  VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy;
};

// The parsed feed, in feed order, with the pipeline's choice.
struct VantoLicensingUpdatesFeedEvaluationResult {
  std::vector<FeedEntry> feed;
  VantoLicensingUpdatesFeedPipelineResult pipelineResult;
};

struct VantoLicensingUpdatesFeedPipelineRunOutput {
  VantoLicensingUpdatesFeedEvaluationResult evaluationResult;
  VantoLicensingUpdatesFeedPipelineApplicationResult applicationResult;
};

struct VantoLicensingUpdatesFeedExecutionResult {
  VantoLicensingUpdatesFeedPipelineRunOutput runOutput;
  bool canProcessUpdateFeeds = false;
};

// The one error a feed execution throws.
class VantoLicensingUpdatesFeedExecutionError : public basis::Exception {
public:
  enum class Case { feedFailedToFetch, invalidResolvedURL, feedFailedToParse, feedNotFound };

  static VantoLicensingUpdatesFeedExecutionError feedFailedToFetch(bool isOffline);
  static VantoLicensingUpdatesFeedExecutionError invalidResolvedURL(QString url);
  static VantoLicensingUpdatesFeedExecutionError feedFailedToParse();
  static VantoLicensingUpdatesFeedExecutionError feedNotFound();

  Case errorCase() const { return case_; }
  // feedFailedToFetch: the machine is not connected to the internet.
  bool isOffline() const { return isOffline_; }
  // invalidResolvedURL: the resolved address.
  const QString& url() const { return url_; }

  // The case name with its payload: feedFailedToFetch(isOffline: true),
  // invalidResolvedURL("…"), feedFailedToParse, feedNotFound.
  QString description() const { return message(); }

  bool operator==(const VantoLicensingUpdatesFeedExecutionError& other) const {
    return case_ == other.case_ && isOffline_ == other.isOffline_ && url_ == other.url_;
  }

private:
  VantoLicensingUpdatesFeedExecutionError(Case c, bool isOffline, QString url);
  Case case_;
  bool isOffline_;
  QString url_;
};

// How the outcome is written; each runs on the main thread.
struct VantoLicensingUpdatesFeedExecutionStateMutations {
  std::function<void()> markUpdateCheckPerformedOK;
  std::function<void()> hideNoUpdatesFoundDialog;
  std::function<void(const NewsDictionary&)> persistNewsDictionary;
  std::function<void(double)> setSleepInterval;
};

struct VantoLicensingUpdatesFeedExecutionProcessingResult {
  bool didProcessSelectedUpdate = false;
  bool canProcessUpdateFeeds = false;
  std::int64_t feedCount = 0;

  bool operator==(const VantoLicensingUpdatesFeedExecutionProcessingResult&) const = default;
};

// How the caller hears about the outcome; each runs on the main thread.
struct VantoLicensingUpdatesFeedExecutionHooks {
  std::function<void(const VantoLicensingUpdatesFeedExecutionProcessingResult&)> processingCompleted;
  std::function<void(bool isOffline, bool canProcessUpdateFeeds)> fetchFailure;
  // The error the run throws for an execution error.
  std::function<std::exception_ptr(const VantoLicensingUpdatesFeedExecutionError&)> mapExecutionError;
};

// Calls processingCompleted, unless the running task was cancelled (then throws
// basis::CancellationError and calls nothing).
basis::Task<void> deliverProcessingResult(VantoLicensingUpdatesFeedExecutionProcessingResult result,
                                          VantoLicensingUpdatesFeedExecutionHooks hooks);
// The same, for callers that also hold the state mutations.
basis::Task<void> deliverProcessingResult(VantoLicensingUpdatesFeedExecutionProcessingResult result,
                                          VantoLicensingUpdatesFeedExecutionHooks hooks,
                                          VantoLicensingUpdatesFeedExecutionStateMutations stateMutations);

// The facts of one check as the update coordinator gathers them.
struct VantoLicensingUpdatesRunEnvironment {
  VantoLicensingUpdatesDistributionChannel distributionChannel =
      VantoLicensingUpdatesDistributionChannel::direct;
  bool isManualCheck = false;
  bool userPrefersBetaReleases = false;
  bool shouldApplyUserStaggering = false;
  // 0 for a debug build.
  std::int64_t userStaggerGroup = 0;
  basis::Date now;
  bool debugBypassApplicabilityChecks = false;
  bool isDebugBuild = false;
  bool isBetaBuild = false;
  VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy;
};

// Where a run finds and stores its user-defaults state.
struct VantoLicensingUpdatesRunPreferences {
  std::shared_ptr<basis::UserDefaults> defaults;
  VantoLicensingUpdatesFeedRunPreferenceKeys keys;
  std::int64_t checkUpdatesAfterHours = 0;
  VantoLicensingUpdatesDisplayedDateParser displayedDateParser = displayedDate;

  // The snapshot, with "update" as the key of the stored feed identifier.
  VantoLicensingUpdatesFeedRunPreferenceSnapshot makeSnapshot() const;
  // Replaces the stored news dictionary and synchronises the defaults at once.
  void persistNewsDictionary(const NewsDictionary& newsDictionary) const;
};

// The coordinator's in-memory changes; each holds the coordinator weakly.
struct VantoLicensingUpdatesRunVolatileStateMutations {
  std::function<void()> markUpdateCheckPerformedOK;
  std::function<void()> hideNoUpdatesFoundDialog;
  std::function<void(double)> setSleepInterval;
};

// The host context of a check: versions from the bundle's information dictionary
// ("0" and 0 when missing or malformed), the running system's version, the bundle's
// preferred localization, the rest from the environment.
VantoLicensingUpdatesFeedHostContext makeHostContext(const basis::Bundle& bundle,
                                                     const VantoLicensingUpdatesRunEnvironment& environment);

// The application step: what the run writes back for the pipeline's choice (the feed
// core's applier). Main thread; calls displaySelected at most once; never fails.
VantoLicensingUpdatesFeedPipelineApplicationResult applyPipelineResult(
    const VantoLicensingUpdatesFeedPipelineResult& pipelineResult,
    const VantoLicensingUpdatesFeedPipelineApplicationInput& applicationInput,
    const VantoUpdateFeedDisplayCallback& displaySelected);

} // namespace zentact
