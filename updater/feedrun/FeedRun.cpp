#include "updater/feedrun/FeedRun.h"

#include "net/session/URLSession.h"

#include "basis/bundle/Bundle.h"
#include "basis/tasks/Task.h"

namespace zentact {

namespace {

// The messages are built outside the coroutines (GCC 12 mishandles string literal
// macros inside coroutine bodies).

void write(const VantoLicensingUpdatesLog& log, const QString& message) {
  if (log) log(QStringLiteral("[License] Update ") + message);
}

QString text(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString userAgentValue(const QString& userAgent, const VantoLicensingUpdatesFeedHostContext& host) {
  return userAgent + u'-' + host.appVersion;
}

QString runStartLine(const VantoLicensingUpdatesFeedHostContext& host, const QString& resolvedURL) {
  return QStringLiteral("runFeedCheck start manual=") + text(host.isManualCheck) +
         QStringLiteral(" channel=") + caseName(host.distributionChannel) + QStringLiteral(" resolvedURL=") +
         resolvedURL;
}

QString executeStartLine(const VantoLicensingUpdatesFeedHostContext& host) {
  return QStringLiteral("executeFeedCheck start manual=") + text(host.isManualCheck) +
         QStringLiteral(" channel=") + caseName(host.distributionChannel) + QStringLiteral(" canProcess=") +
         text(host.canProcessUpdateFeeds());
}

QString fetchStartLine(const VantoLicensingUpdatesFeedHostContext& host,
                       const VantoLicensingUpdatesFeedApplicabilityInput& input, const QString& resolvedURL) {
  return QStringLiteral("fetchEvaluateAndApplyFeed start manual=") + text(host.isManualCheck) +
         QStringLiteral(" channel=") + caseName(host.distributionChannel) + QStringLiteral(" canProcess=") +
         text(input.canProcessUpdateFeeds) + QStringLiteral(" resolvedURL=") + resolvedURL;
}

QString completedLine(const char* layer, const VantoLicensingUpdatesFeedPipelineRunOutput& output) {
  return QString::fromLatin1(layer) + QStringLiteral(" completed feedCount=") +
         QString::number(output.evaluationResult.feed.size()) + QStringLiteral(" didProcess=") +
         text(output.applicationResult.didProcessSelectedUpdate);
}

VantoLicensingUpdatesFeedRunConfiguration runConfigurationOf(
    const VantoLicensingUpdatesFeedExecutionConfiguration& configuration) {
  return VantoLicensingUpdatesFeedRunConfiguration::make(configuration.hostContext, configuration.preferences,
                                                         configuration.shouldConfirmNoUpdatesDialog,
                                                         configuration.serverTrustPolicy);
}

// Maps a failure of fetchEvaluateAndApplyFeed onto the execution error, with its log line.
VantoLicensingUpdatesFeedExecutionError mapFailure(std::exception_ptr failure, const QString& feedURLString,
                                                   const VantoLicensingUpdatesFeedHostContext& host,
                                                   const VantoLicensingUpdatesLog& log) {
  using ExecutionError = VantoLicensingUpdatesFeedExecutionError;
  try {
    std::rethrow_exception(failure);
  } catch (const VantoLicensingUpdatesParseException& e) {
    if (e.error() == VantoLicensingUpdatesParseError::feedNotFound) {
      write(log, QStringLiteral("executeFeedCheck failed parserError=feedNotFound"));
      return ExecutionError::feedNotFound();
    }
    write(log, QStringLiteral("executeFeedCheck failed parserError=feedFailedToParse"));
    return ExecutionError::feedFailedToParse();
  } catch (const VantoLicensingUpdatesNetworkError& e) {
    switch (e.errorCase()) {
      case VantoLicensingUpdatesNetworkError::Case::invalidURL: {
        const QString resolved = host.feedURLString(feedURLString);
        write(log, QStringLiteral("executeFeedCheck failed invalidResolvedURL=") + resolved);
        return ExecutionError::invalidResolvedURL(resolved);
      }
      case VantoLicensingUpdatesNetworkError::Case::requestFailed:
        write(log, QStringLiteral("executeFeedCheck failed requestFailed code=") +
                       (e.code() ? QString::number(*e.code()) : QStringLiteral("nil")));
        // -1009: not connected to the internet.
        return ExecutionError::feedFailedToFetch(e.code() == -1009);
      case VantoLicensingUpdatesNetworkError::Case::emptyResponse:
        break;
    }
    write(log, QStringLiteral("executeFeedCheck failed emptyResponse"));
    return ExecutionError::feedFailedToFetch(false);
  } catch (const std::exception& e) {
    write(log, QStringLiteral("executeFeedCheck failed unexpectedError=") + QString::fromUtf8(e.what()));
    return ExecutionError::feedFailedToFetch(false);
  } catch (...) {
    write(log, QStringLiteral("executeFeedCheck failed unexpectedError=unknown"));
    return ExecutionError::feedFailedToFetch(false);
  }
}

// The failure path of runFeedCheck for an execution error: its line, fetchFailure for a
// failed download, then the error mapExecutionError chooses.
std::exception_ptr failRun(const VantoLicensingUpdatesFeedExecutionError& error,
                           const VantoLicensingUpdatesFeedHostContext& host,
                           const VantoLicensingUpdatesFeedExecutionHooks& hooks,
                           const VantoLicensingUpdatesLog& log) {
  write(log, QStringLiteral("runFeedCheck failed error=") + error.description());
  if (error.errorCase() == VantoLicensingUpdatesFeedExecutionError::Case::feedFailedToFetch) {
    const bool canProcess = host.canProcessUpdateFeeds();
    write(log, QStringLiteral("runFeedCheck invoking fetchFailure callback isOffline=") + text(error.isOffline()) +
                   QStringLiteral(" canProcess=") + text(canProcess));
    if (hooks.fetchFailure) hooks.fetchFailure(error.isOffline(), canProcess);
  }
  if (hooks.mapExecutionError) return hooks.mapExecutionError(error);
  return std::make_exception_ptr(error);
}

std::optional<VantoLicensingUpdatesFeedExecutionError> executionErrorOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const VantoLicensingUpdatesFeedExecutionError& e) {
    return e;
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace

VantoUpdateVersionComparator defaultVersionComparator() {
  return [](const QString& a, const QString& b) { return VantoVersionComparator::compareVersion(a, b); };
}

VantoLicensingUpdatesFeedExecutionProcessingResult applyExecutionResultState(
    const VantoLicensingUpdatesFeedExecutionResult& result,
    const VantoLicensingUpdatesFeedExecutionStateMutations& stateMutations, const VantoLicensingUpdatesLog& log) {
  const auto& application = result.runOutput.applicationResult;
  if (application.shouldMarkUpdateCheckPerformedOK && stateMutations.markUpdateCheckPerformedOK)
    stateMutations.markUpdateCheckPerformedOK();
  if (application.shouldHideNoUpdatesFoundDialog && stateMutations.hideNoUpdatesFoundDialog)
    stateMutations.hideNoUpdatesFoundDialog();
  if (application.updatedNewsDictionary && stateMutations.persistNewsDictionary)
    stateMutations.persistNewsDictionary(*application.updatedNewsDictionary);
  if (application.resolvedSleepInterval && stateMutations.setSleepInterval)
    stateMutations.setSleepInterval(*application.resolvedSleepInterval);
  const auto feedCount = static_cast<std::int64_t>(result.runOutput.evaluationResult.feed.size());
  write(log, QStringLiteral("applyExecutionResultState completed didProcess=") +
                 text(application.didProcessSelectedUpdate) + QStringLiteral(" feedCount=") +
                 QString::number(feedCount));
  return {application.didProcessSelectedUpdate, result.canProcessUpdateFeeds, feedCount};
}

basis::Task<VantoLicensingUpdatesFeedExecutionProcessingResult> applyExecutionResultStateCheckingCancellation(
    VantoLicensingUpdatesFeedExecutionResult result, VantoLicensingUpdatesFeedExecutionStateMutations stateMutations,
    VantoLicensingUpdatesLog log) {
  co_await basis::checkCancellation();
  co_return applyExecutionResultState(result, stateMutations, log);
}

basis::Task<VantoLicensingUpdatesFeedPipelineRunOutput> fetchEvaluateAndApplyFeed(
    std::shared_ptr<net::URLSession> session, QString requestURLString, QString userAgentValue,
    double timeoutInterval, VantoLicensingUpdatesFeedPipelineRunInput runInput,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected) {
  const VantoLicensingUpdatesFacade facade;
  const net::URLRequest request =
      VantoLicensingUpdatesFacade::makeFeedRequest(requestURLString, userAgentValue, timeoutInterval);
  const QByteArray body = co_await VantoLicensingUpdatesFacade::fetchFeedData(std::move(session), request);
  co_await basis::resumeOn(basis::DispatchQueue::global());
  VantoLicensingUpdatesFeedPipelineRunOutput output;
  output.evaluationResult =
      facade.evaluateFeed(body, runInput.applicabilityInput, runInput.displayInput, versionComparator);
  co_await basis::resumeOn(basis::DispatchQueue::main());
  output.applicationResult = applyPipelineResult(output.evaluationResult.pipelineResult,
                                                 runInput.applicationInput, displaySelected);
  co_await basis::resumeOn(basis::DispatchQueue::global());
  co_return output;
}

VantoLicensingUpdatesFeedPipelineRunOutput evaluateAndApplyFeed(
    const std::optional<QByteArray>& data, const VantoLicensingUpdatesFeedPipelineRunInput& runInput,
    const VantoUpdateVersionComparator& versionComparator, const VantoUpdateFeedDisplayCallback& displaySelected) {
  VantoLicensingUpdatesFeedPipelineRunOutput output;
  output.evaluationResult = VantoLicensingUpdatesFacade().evaluateFeed(data, runInput.applicabilityInput,
                                                                      runInput.displayInput, versionComparator);
  output.applicationResult =
      applyPipelineResult(output.evaluationResult.pipelineResult, runInput.applicationInput, displaySelected);
  return output;
}

basis::Task<VantoLicensingUpdatesFeedPipelineRunOutput> fetchEvaluateAndApplyFeed(
    std::shared_ptr<net::URLSession> session, QString feedURLString, QString userAgent,
    VantoLicensingUpdatesFeedRunConfiguration runConfiguration, double timeoutInterval,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected,
    VantoLicensingUpdatesLog log) {
  const auto& host = runConfiguration.hostContext;
  const QString resolved = host.feedURLString(feedURLString);
  const QString agent = userAgentValue(userAgent, host);
  VantoLicensingUpdatesFeedPipelineRunInput runInput = runConfiguration.makePipelineRunInput();
  write(log, fetchStartLine(host, runInput.applicabilityInput, resolved));
  auto output = co_await fetchEvaluateAndApplyFeed(std::move(session), resolved, agent, timeoutInterval,
                                                   std::move(runInput), std::move(versionComparator),
                                                   std::move(displaySelected));
  write(log, completedLine("fetchEvaluateAndApplyFeed", output));
  co_return output;
}

basis::Task<VantoLicensingUpdatesFeedPipelineRunOutput> fetchEvaluateAndApplyFeed(
    QString feedURLString, QString userAgent, VantoLicensingUpdatesFeedRunConfiguration runConfiguration,
    double timeoutInterval, VantoUpdateVersionComparator versionComparator,
    VantoUpdateFeedDisplayCallback displaySelected, VantoLicensingUpdatesLog log) {
  auto session = makeFeedURLSession(runConfiguration.hostContext.feedURLString(feedURLString),
                                    runConfiguration.serverTrustPolicy);
  std::exception_ptr failure;
  std::optional<VantoLicensingUpdatesFeedPipelineRunOutput> output;
  try {
    output = co_await fetchEvaluateAndApplyFeed(session, std::move(feedURLString), std::move(userAgent),
                                                std::move(runConfiguration), timeoutInterval,
                                                std::move(versionComparator), std::move(displaySelected),
                                                std::move(log));
  } catch (...) {
    failure = std::current_exception();
  }
  session->finishTasksAndInvalidate();
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*output);
}

basis::Task<VantoLicensingUpdatesFeedExecutionResult> executeFeedCheck(
    std::shared_ptr<net::URLSession> session, QString feedURLString, QString userAgent,
    VantoLicensingUpdatesFeedExecutionConfiguration configuration, double timeoutInterval,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected,
    VantoLicensingUpdatesLog log) {
  const VantoLicensingUpdatesFeedRunConfiguration runConfiguration = runConfigurationOf(configuration);
  const auto& host = configuration.hostContext;
  const bool canProcess = host.canProcessUpdateFeeds();
  write(log, executeStartLine(host));
  std::exception_ptr failure;
  std::optional<VantoLicensingUpdatesFeedPipelineRunOutput> output;
  try {
    // Made whether or not feeds may be processed: the evaluation then selects nothing.
    output = co_await fetchEvaluateAndApplyFeed(std::move(session), feedURLString, std::move(userAgent),
                                                runConfiguration, timeoutInterval, std::move(versionComparator),
                                                std::move(displaySelected), log);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw mapFailure(failure, feedURLString, host, log);
  write(log, completedLine("executeFeedCheck", *output));
  co_return VantoLicensingUpdatesFeedExecutionResult{std::move(*output), canProcess};
}

basis::Task<VantoLicensingUpdatesFeedExecutionResult> executeFeedCheck(
    QString feedURLString, QString userAgent, VantoLicensingUpdatesFeedExecutionConfiguration configuration,
    double timeoutInterval, VantoUpdateVersionComparator versionComparator,
    VantoUpdateFeedDisplayCallback displaySelected, VantoLicensingUpdatesLog log) {
  auto session = makeFeedURLSession(configuration.hostContext.feedURLString(feedURLString),
                                    configuration.serverTrustPolicy);
  std::exception_ptr failure;
  std::optional<VantoLicensingUpdatesFeedExecutionResult> result;
  try {
    result = co_await executeFeedCheck(session, std::move(feedURLString), std::move(userAgent),
                                       std::move(configuration), timeoutInterval, std::move(versionComparator),
                                       std::move(displaySelected), std::move(log));
  } catch (...) {
    failure = std::current_exception();
  }
  session->finishTasksAndInvalidate();
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*result);
}

basis::Task<VantoLicensingUpdatesFeedExecutionProcessingResult> executeAndApplyFeedCheck(
    std::shared_ptr<net::URLSession> session, QString feedURLString, QString userAgent,
    VantoLicensingUpdatesFeedExecutionConfiguration configuration, double timeoutInterval,
    VantoUpdateVersionComparator versionComparator, VantoUpdateFeedDisplayCallback displaySelected,
    VantoLicensingUpdatesFeedExecutionStateMutations stateMutations, VantoLicensingUpdatesLog log) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  auto result = co_await executeFeedCheck(std::move(session), std::move(feedURLString), std::move(userAgent),
                                          std::move(configuration), timeoutInterval, std::move(versionComparator),
                                          std::move(displaySelected), log);
  co_await basis::resumeOn(basis::DispatchQueue::main());
  co_return co_await applyExecutionResultStateCheckingCancellation(std::move(result), std::move(stateMutations),
                                                                   std::move(log));
}

basis::Task<VantoLicensingUpdatesFeedExecutionProcessingResult> executeAndApplyFeedCheck(
    QString feedURLString, QString userAgent, VantoLicensingUpdatesFeedExecutionConfiguration configuration,
    double timeoutInterval, VantoUpdateVersionComparator versionComparator,
    VantoUpdateFeedDisplayCallback displaySelected, VantoLicensingUpdatesFeedExecutionStateMutations stateMutations,
    VantoLicensingUpdatesLog log) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  auto result = co_await executeFeedCheck(std::move(feedURLString), std::move(userAgent),
                                          std::move(configuration), timeoutInterval, std::move(versionComparator),
                                          std::move(displaySelected), log);
  co_await basis::resumeOn(basis::DispatchQueue::main());
  co_return co_await applyExecutionResultStateCheckingCancellation(std::move(result), std::move(stateMutations),
                                                                   std::move(log));
}

basis::Task<bool> runFeedCheck(QString feedURLString, QString userAgent,
                               VantoLicensingUpdatesFeedExecutionConfiguration configuration,
                               double timeoutInterval, VantoUpdateVersionComparator versionComparator,
                               VantoUpdateFeedDisplayCallback displaySelected,
                               VantoLicensingUpdatesFeedExecutionStateMutations stateMutations,
                               VantoLicensingUpdatesFeedExecutionHooks hooks, VantoLicensingUpdatesLog log,
                               net::URLSessionConfiguration sessionConfiguration) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  const VantoLicensingUpdatesFeedHostContext host = configuration.hostContext;
  const QString resolved = host.feedURLString(feedURLString);
  write(log, runStartLine(host, resolved));

  co_await basis::resumeOn(basis::DispatchQueue::global());
  auto session = makeFeedURLSession(resolved, configuration.serverTrustPolicy, std::move(sessionConfiguration));
  std::exception_ptr failure;
  std::optional<VantoLicensingUpdatesFeedExecutionResult> result;
  try {
    result = co_await executeFeedCheck(session, std::move(feedURLString), std::move(userAgent),
                                       std::move(configuration), timeoutInterval, std::move(versionComparator),
                                       std::move(displaySelected), log);
  } catch (...) {
    failure = std::current_exception();
  }
  session->finishTasksAndInvalidate();
  session.reset();
  co_await basis::resumeOn(basis::DispatchQueue::main());

  if (!failure) {
    try {
      co_await basis::checkCancellation();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  std::optional<VantoLicensingUpdatesFeedExecutionProcessingResult> processing;
  if (!failure) {
    processing = applyExecutionResultState(*result, stateMutations, log);
    try {
      co_await deliverProcessingResult(*processing, hooks);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    if (const auto error = executionErrorOf(failure)) std::rethrow_exception(failRun(*error, host, hooks, log));
    std::rethrow_exception(failure);
  }
  write(log, QString::fromLatin1("runFeedCheck completed didProcess=") + text(processing->didProcessSelectedUpdate));
  co_return processing->didProcessSelectedUpdate;
}

basis::Task<bool> runFeedCheckForHost(QString feedURLString, QString userAgent, basis::Bundle bundle,
                                      VantoLicensingUpdatesRunEnvironment environment,
                                      VantoLicensingUpdatesRunPreferences preferences,
                                      bool shouldConfirmNoUpdatesDialog,
                                      VantoLicensingUpdatesRunVolatileStateMutations volatileState,
                                      VantoUpdateFeedDisplayCallback displaySelected,
                                      VantoLicensingUpdatesFeedExecutionHooks hooks, VantoLicensingUpdatesLog log,
                                      net::URLSessionConfiguration sessionConfiguration) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  VantoLicensingUpdatesFeedExecutionConfiguration configuration{
      makeHostContext(bundle, environment), preferences.makeSnapshot(), shouldConfirmNoUpdatesDialog,
      environment.serverTrustPolicy};
  VantoLicensingUpdatesFeedExecutionStateMutations mutations{
      volatileState.markUpdateCheckPerformedOK, volatileState.hideNoUpdatesFoundDialog,
      [preferences](const NewsDictionary& news) { preferences.persistNewsDictionary(news); },
      volatileState.setSleepInterval};
  co_return co_await runFeedCheck(std::move(feedURLString), std::move(userAgent), std::move(configuration), 60.0,
                                  defaultVersionComparator(), std::move(displaySelected), std::move(mutations),
                                  std::move(hooks), std::move(log), std::move(sessionConfiguration));
}

} // namespace zentact
