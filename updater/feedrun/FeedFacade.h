#pragma once
// The one place where the application side of the updater reads a feed and judges it:
// download a body through a feed session, parse it with the feed core's parser, and
// ask the core's evaluators which entry to offer. The rules are the core's; this
// facade maps the parser's and the network's failures onto the updater's own errors.
//
// A value without state; any thread. fetchFeedData resumes its caller exactly once,
// from the session's queue, and does not look at cancellation (a request in flight
// runs to its end).

#include "updater/feedrun/FeedRunValues.h"

#include "net/http/URLRequest.h"

#include <QByteArray>

namespace net {
class URLSession;
}

namespace zentact {

enum class VantoLicensingUpdatesParseError { feedFailedToParse, feedNotFound };

class VantoLicensingUpdatesParseException : public basis::Exception {
public:
  explicit VantoLicensingUpdatesParseException(VantoLicensingUpdatesParseError error);
  VantoLicensingUpdatesParseError error() const { return error_; }

private:
  VantoLicensingUpdatesParseError error_;
};

class VantoLicensingUpdatesNetworkError : public basis::Exception {
public:
  enum class Case { invalidURL, requestFailed, emptyResponse };

  // The text that is no URL.
  static VantoLicensingUpdatesNetworkError invalidURL(QString text);
  // The data task's error code; none when it had none.
  static VantoLicensingUpdatesNetworkError requestFailed(std::optional<long long> code);
  static VantoLicensingUpdatesNetworkError emptyResponse();

  Case errorCase() const { return case_; }
  const QString& text() const { return text_; }
  const std::optional<long long>& code() const { return code_; }

  bool operator==(const VantoLicensingUpdatesNetworkError& other) const {
    return case_ == other.case_ && text_ == other.text_ && code_ == other.code_;
  }

private:
  VantoLicensingUpdatesNetworkError(Case c, QString text, std::optional<long long> code);
  Case case_;
  QString text_;
  std::optional<long long> code_;
};

// The default update log: the process's system log.
void defaultUpdateLog(const QString& message);

struct VantoLicensingUpdatesFacade {
  VantoUpdateFeedParser parser;
  VantoUpdateFeedEligibilityEvaluator feedEligibilityEvaluator;
  VantoUpdateFeedProcessingEvaluator feedProcessingEvaluator;
  VantoUpdateFeedPipelineEvaluator feedPipelineEvaluator;
  VantoLicensingUpdatesLog updateLog = defaultUpdateLog;

  // The entries in feed order; throws VantoLicensingUpdatesParseException (no body, no
  // array of dictionaries or an empty one: feedNotFound; unreadable: feedFailedToParse).
  std::vector<FeedEntry> parseFeed(const std::optional<QByteArray>& data) const;

  // GET with no stored response used, the time-out, and userAgent as "User-Agent";
  // throws invalidURL carrying urlString when it is no URL.
  static net::URLRequest makeFeedRequest(const QString& urlString, const QString& userAgent,
                                         double timeoutInterval);
  // The body, also when empty; whatever the HTTP status. Throws requestFailed with the
  // error's code when the task failed, emptyResponse when it delivered nothing.
  static basis::Task<QByteArray> fetchFeedData(std::shared_ptr<net::URLSession> session,
                                               net::URLRequest request);

  VantoLicensingUpdatesFeedApplicabilityResult evaluateApplicability(
      const FeedEntry& feed, const VantoLicensingUpdatesFeedApplicabilityInput& input,
      const VantoUpdateVersionComparator& versionComparator) const;
  VantoLicensingUpdatesFeedDisplayResult evaluateDisplay(
      const FeedEntry& feed, const VantoLicensingUpdatesFeedApplicabilityResult& applicability,
      const VantoLicensingUpdatesFeedDisplayInput& input,
      const VantoUpdateVersionComparator& versionComparator) const;
  std::optional<VantoLicensingUpdatesFeedProcessingCandidate> selectFirstProcessableUpdate(
      const std::vector<FeedEntry>& feed, const VantoLicensingUpdatesFeedApplicabilityInput& applicabilityInput,
      const VantoLicensingUpdatesFeedDisplayInput& displayInput,
      const VantoUpdateVersionComparator& versionComparator) const;
  // What a feed run uses.
  VantoLicensingUpdatesFeedPipelineResult evaluatePipeline(
      const std::vector<FeedEntry>& feed, const VantoLicensingUpdatesFeedApplicabilityInput& applicabilityInput,
      const VantoLicensingUpdatesFeedDisplayInput& displayInput,
      const VantoUpdateVersionComparator& versionComparator) const;

  // Parse, then evaluatePipeline.
  VantoLicensingUpdatesFeedEvaluationResult evaluateFeed(
      const std::optional<QByteArray>& data, const VantoLicensingUpdatesFeedApplicabilityInput& applicabilityInput,
      const VantoLicensingUpdatesFeedDisplayInput& displayInput,
      const VantoUpdateVersionComparator& versionComparator) const;
  // Build the request, fetch, then evaluateFeed.
  basis::Task<VantoLicensingUpdatesFeedEvaluationResult> fetchAndEvaluateFeed(
      std::shared_ptr<net::URLSession> session, QString urlString, QString userAgentValue,
      double timeoutInterval, VantoLicensingUpdatesFeedApplicabilityInput applicabilityInput,
      VantoLicensingUpdatesFeedDisplayInput displayInput, VantoUpdateVersionComparator versionComparator) const;
};

} // namespace zentact
