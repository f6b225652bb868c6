#include "updater/feedrun/FeedFacade.h"

#include "net/session/URLSession.h"

#include "basis/tasks/CheckedContinuation.h"
#include "basis/url/Url.h"

#include <syslog.h>

namespace zentact {

VantoLicensingUpdatesParseException::VantoLicensingUpdatesParseException(VantoLicensingUpdatesParseError error)
    : basis::Exception(error == VantoLicensingUpdatesParseError::feedNotFound
                           ? QStringLiteral("feedNotFound")
                           : QStringLiteral("feedFailedToParse")),
      error_(error) {}

VantoLicensingUpdatesNetworkError::VantoLicensingUpdatesNetworkError(Case c, QString text,
                                                                     std::optional<long long> code)
    : basis::Exception([&] {
        switch (c) {
          case Case::invalidURL:
            return QStringLiteral("invalidURL(\"") + text + QStringLiteral("\")");
          case Case::requestFailed:
            return QStringLiteral("requestFailed(code: ") +
                   (code ? QString::number(*code) : QStringLiteral("nil")) + u')';
          case Case::emptyResponse:
            break;
        }
        return QStringLiteral("emptyResponse");
      }()),
      case_(c),
      text_(std::move(text)),
      code_(code) {}

VantoLicensingUpdatesNetworkError VantoLicensingUpdatesNetworkError::invalidURL(QString text) {
  return {Case::invalidURL, std::move(text), std::nullopt};
}
VantoLicensingUpdatesNetworkError VantoLicensingUpdatesNetworkError::requestFailed(
    std::optional<long long> code) {
  return {Case::requestFailed, {}, code};
}
VantoLicensingUpdatesNetworkError VantoLicensingUpdatesNetworkError::emptyResponse() {
  return {Case::emptyResponse, {}, std::nullopt};
}

void defaultUpdateLog(const QString& message) {
  syslog(LOG_NOTICE, "%s", message.toUtf8().constData());
}

std::vector<FeedEntry> VantoLicensingUpdatesFacade::parseFeed(const std::optional<QByteArray>& data) const {
  try {
    return parser.parseFeed(data);
  } catch (const VantoUpdateFeedParserException& e) {
    if (e.error() == VantoUpdateFeedParserError::feedNotFound)
      throw VantoLicensingUpdatesParseException(VantoLicensingUpdatesParseError::feedNotFound);
  } catch (const std::exception&) {
  }
  throw VantoLicensingUpdatesParseException(VantoLicensingUpdatesParseError::feedFailedToParse);
}

net::URLRequest VantoLicensingUpdatesFacade::makeFeedRequest(const QString& urlString,
                                                             const QString& userAgent,
                                                             double timeoutInterval) {
  const auto url = basis::Url::fromString(urlString);
  if (!url) throw VantoLicensingUpdatesNetworkError::invalidURL(urlString);
  // The session keeps no cache, so every feed request reaches the server.
  net::URLRequest request(*url, timeoutInterval);
  request.setValue(userAgent, QStringLiteral("User-Agent"));
  return request;
}

basis::Task<QByteArray> VantoLicensingUpdatesFacade::fetchFeedData(std::shared_ptr<net::URLSession> session,
                                                                   net::URLRequest request) {
  auto start = [session, request](basis::CheckedContinuation<QByteArray> continuation) {
    auto task = session->dataTask(
        request, [continuation](const QByteArray& body, const std::optional<net::HTTPURLResponse>& response,
                                const std::optional<basis::Error>& error) {
          if (error)
            continuation.resumeThrowing(std::make_exception_ptr(
                VantoLicensingUpdatesNetworkError::requestFailed(error->code())));
          else if (response)
            continuation.resume(body);
          else
            continuation.resumeThrowing(
                std::make_exception_ptr(VantoLicensingUpdatesNetworkError::emptyResponse()));
        });
    task->resume();
  };
  co_return co_await basis::withCheckedContinuation<QByteArray>(std::move(start));
}

VantoLicensingUpdatesFeedApplicabilityResult VantoLicensingUpdatesFacade::evaluateApplicability(
    const FeedEntry& feed, const VantoLicensingUpdatesFeedApplicabilityInput& input,
    const VantoUpdateVersionComparator& versionComparator) const {
  return feedEligibilityEvaluator.evaluateApplicability(feed, input, versionComparator);
}

VantoLicensingUpdatesFeedDisplayResult VantoLicensingUpdatesFacade::evaluateDisplay(
    const FeedEntry& feed, const VantoLicensingUpdatesFeedApplicabilityResult& applicability,
    const VantoLicensingUpdatesFeedDisplayInput& input,
    const VantoUpdateVersionComparator& versionComparator) const {
  return feedEligibilityEvaluator.evaluateDisplay(feed, applicability, input, versionComparator);
}

std::optional<VantoLicensingUpdatesFeedProcessingCandidate>
VantoLicensingUpdatesFacade::selectFirstProcessableUpdate(
    const std::vector<FeedEntry>& feed, const VantoLicensingUpdatesFeedApplicabilityInput& applicabilityInput,
    const VantoLicensingUpdatesFeedDisplayInput& displayInput,
    const VantoUpdateVersionComparator& versionComparator) const {
  return feedProcessingEvaluator.selectFirstProcessableUpdate(feed, applicabilityInput, displayInput,
                                                              versionComparator);
}

VantoLicensingUpdatesFeedPipelineResult VantoLicensingUpdatesFacade::evaluatePipeline(
    const std::vector<FeedEntry>& feed, const VantoLicensingUpdatesFeedApplicabilityInput& applicabilityInput,
    const VantoLicensingUpdatesFeedDisplayInput& displayInput,
    const VantoUpdateVersionComparator& versionComparator) const {
  return feedPipelineEvaluator.evaluate(feed, applicabilityInput, displayInput, versionComparator);
}

VantoLicensingUpdatesFeedEvaluationResult VantoLicensingUpdatesFacade::evaluateFeed(
    const std::optional<QByteArray>& data, const VantoLicensingUpdatesFeedApplicabilityInput& applicabilityInput,
    const VantoLicensingUpdatesFeedDisplayInput& displayInput,
    const VantoUpdateVersionComparator& versionComparator) const {
  VantoLicensingUpdatesFeedEvaluationResult result;
  result.feed = parseFeed(data);
  result.pipelineResult = evaluatePipeline(result.feed, applicabilityInput, displayInput, versionComparator);
  return result;
}

basis::Task<VantoLicensingUpdatesFeedEvaluationResult> VantoLicensingUpdatesFacade::fetchAndEvaluateFeed(
    std::shared_ptr<net::URLSession> session, QString urlString, QString userAgentValue,
    double timeoutInterval, VantoLicensingUpdatesFeedApplicabilityInput applicabilityInput,
    VantoLicensingUpdatesFeedDisplayInput displayInput, VantoUpdateVersionComparator versionComparator) const {
  const net::URLRequest request = makeFeedRequest(urlString, userAgentValue, timeoutInterval);
  const QByteArray body = co_await fetchFeedData(std::move(session), request);
  co_return evaluateFeed(body, applicabilityInput, displayInput, versionComparator);
}

} // namespace zentact
