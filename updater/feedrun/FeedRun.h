#pragma once
// One check of the update feed, from the feed address to the changed updater state.
//
// Three layers, each a task:
// - runFeedCheck, on the main thread: owns the run's session (made and invalidated
//   off the main thread), applies the outcome through the state mutations, delivers
//   it through the hooks, and reports failures;
// - executeFeedCheck, on the global queue: derives the run configuration and maps
//   every failure below onto VantoLicensingUpdatesFeedExecutionError;
// - fetchEvaluateAndApplyFeed, on the global queue: downloads, parses and evaluates the
//   feed, then runs the application step on the main thread (where displaySelected
//   may show the prompt).
// Every layer writes its lines to the log sink, each beginning "[License] Update ".
//
// Cancellation: a request in flight is never stopped; the run looks at cancellation
// only after the session is invalidated (nothing applied) and again before the hooks
// (state applied, processingCompleted not called). A cancelled run throws
// basis::CancellationError unchanged, with no failure line and no hook.
//
// The state mutations and hooks are called only on the main thread. The caller keeps
// the arguments' functions alive by value: the tasks copy them.

#include "updater/feedrun/FeedFacade.h"

#include "basis/bundle/Bundle.h"

namespace zentact {

// The comparator every caller hands a run: the updater's version order.
VantoUpdateVersionComparator defaultVersionComparator();

// The processing result of a run, after its state mutations (each called at most once
// and only for a value that is set), with one log line.
VantoLicensingUpdatesFeedExecutionProcessingResult applyExecutionResultState(
    const VantoLicensingUpdatesFeedExecutionResult& result,
    const VantoLicensingUpdatesFeedExecutionStateMutations& stateMutations, const VantoLicensingUpdatesLog& log);
// The same after a cancellation check (a cancelled task applies nothing).
basis::Task<VantoLicensingUpdatesFeedExecutionProcessingResult> applyExecutionResultStateCheckingCancellation(
    VantoLicensingUpdatesFeedExecutionResult result, VantoLicensingUpdatesFeedExecutionStateMutations stateMutations,
    VantoLicensingUpdatesLog log);

basis::Task<VantoLicensingUpdatesFeedPipelineRunOutput> fetchEvaluateAndApplyFeed(
    std::shared_ptr<net::URLSession> session, QString feedURLString, QString userAgent,
    VantoLicensingUpdatesFeedRunConfiguration runConfiguration, double timeoutInterval,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected,
    VantoLicensingUpdatesLog log);

// The forms below are the same layers for callers that hold other pieces: no hooks, and
// no lines of their own but those of the layers they call.

// A session of its own (resolved address, the configuration's trust policy),
// invalidated after success and failure alike.
basis::Task<VantoLicensingUpdatesFeedPipelineRunOutput> fetchEvaluateAndApplyFeed(
    QString feedURLString, QString userAgent, VantoLicensingUpdatesFeedRunConfiguration runConfiguration,
    double timeoutInterval, VantoUpdateVersionComparator versionComparator,
    VantoUpdateFeedDisplayCallback displaySelected, VantoLicensingUpdatesLog log);
// The final address and User-Agent value and a prepared run input: no address rule, no
// log lines.
basis::Task<VantoLicensingUpdatesFeedPipelineRunOutput> fetchEvaluateAndApplyFeed(
    std::shared_ptr<net::URLSession> session, QString requestURLString, QString userAgentValue,
    double timeoutInterval, VantoLicensingUpdatesFeedPipelineRunInput runInput,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected);
// A body already in hand, synchronously on the main thread: parse, evaluate, apply.
VantoLicensingUpdatesFeedPipelineRunOutput evaluateAndApplyFeed(
    const std::optional<QByteArray>& data, const VantoLicensingUpdatesFeedPipelineRunInput& runInput,
    const VantoUpdateVersionComparator& versionComparator, const VantoUpdateFeedDisplayCallback& displaySelected);

// Throws only VantoLicensingUpdatesFeedExecutionError.
basis::Task<VantoLicensingUpdatesFeedExecutionResult> executeFeedCheck(
    std::shared_ptr<net::URLSession> session, QString feedURLString, QString userAgent,
    VantoLicensingUpdatesFeedExecutionConfiguration configuration, double timeoutInterval,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected,
    VantoLicensingUpdatesLog log);

// A session of its own, invalidated after success and failure alike.
basis::Task<VantoLicensingUpdatesFeedExecutionResult> executeFeedCheck(
    QString feedURLString, QString userAgent, VantoLicensingUpdatesFeedExecutionConfiguration configuration,
    double timeoutInterval, VantoUpdateVersionComparator versionComparator,
    VantoUpdateFeedDisplayCallback displaySelected, VantoLicensingUpdatesLog log);
// executeFeedCheck off the main thread, then, on the main thread, the cancellation check
// and the state mutations; no hooks.
basis::Task<VantoLicensingUpdatesFeedExecutionProcessingResult> executeAndApplyFeedCheck(
    std::shared_ptr<net::URLSession> session, QString feedURLString, QString userAgent,
    VantoLicensingUpdatesFeedExecutionConfiguration configuration, double timeoutInterval,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected,
    VantoLicensingUpdatesFeedExecutionStateMutations stateMutations, VantoLicensingUpdatesLog log);
basis::Task<VantoLicensingUpdatesFeedExecutionProcessingResult> executeAndApplyFeedCheck(
    QString feedURLString, QString userAgent, VantoLicensingUpdatesFeedExecutionConfiguration configuration,
    double timeoutInterval, VantoUpdateVersionComparator versionComparator,
    VantoUpdateFeedDisplayCallback displaySelected, VantoLicensingUpdatesFeedExecutionStateMutations stateMutations,
    VantoLicensingUpdatesLog log);

// True when the pipeline selected an update entry with an identifier, shown or not.
// Start it on the main queue. The session configuration is the default one; tests
// hand in a transport.
basis::Task<bool> runFeedCheck(QString feedURLString, QString userAgent,
                               VantoLicensingUpdatesFeedExecutionConfiguration configuration,
                               double timeoutInterval, VantoUpdateVersionComparator versionComparator,
                               VantoUpdateFeedDisplayCallback displaySelected,
                               VantoLicensingUpdatesFeedExecutionStateMutations stateMutations,
                               VantoLicensingUpdatesFeedExecutionHooks hooks, VantoLicensingUpdatesLog log,
                               net::URLSessionConfiguration sessionConfiguration = {});

// The update coordinator's entry: snapshot, host context and configuration from its
// environment and preferences, the news dictionary persisted through the preferences,
// then runFeedCheck with a 60-second time-out and the updater's version order.
basis::Task<bool> runFeedCheckForHost(QString feedURLString, QString userAgent, basis::Bundle bundle,
                                      VantoLicensingUpdatesRunEnvironment environment,
                                      VantoLicensingUpdatesRunPreferences preferences,
                                      bool shouldConfirmNoUpdatesDialog,
                                      VantoLicensingUpdatesRunVolatileStateMutations volatileState,
                                      VantoUpdateFeedDisplayCallback displaySelected,
                                      VantoLicensingUpdatesFeedExecutionHooks hooks, VantoLicensingUpdatesLog log,
                                      net::URLSessionConfiguration sessionConfiguration = {});

} // namespace zentact
