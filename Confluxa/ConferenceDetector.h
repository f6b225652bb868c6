#pragma once
// ConferenceDetector: finds the one online-meeting link in a free text (an event's
// location, description or notes) and returns it as a ConferenceData, or nothing.
//
// Order of a detection: the text as given, then with its folded lines joined (calendar
// files fold long lines: a line break followed by a blank or tab), then with "https://"
// put in front of bare known meeting hosts. On each form: the quick expression of the
// four most common services, then every web link in text order (Google redirect links
// first), then keywords in the whole text. A link's host names its services; fast
// host-and-path rules, then each service's ordered expressions and validators decide.
//
// Every step is a virtual member and the steps call each other virtually, so a derived
// detector that replaces one step changes every step that uses it. The public interface
// is shared(), detect(), detectWithoutCache(), extractFooterText(),
// handleConferenceAction() and the openers; the other members are the pipeline's steps.
//
// Threads: detection may run on any thread. The tables and compiled expressions are
// built by the constructor and read-only afterwards; the result cache has a lock of its
// own. Two threads that miss the cache for one text both detect and both store.
// Opening goes through os::sharedWorkspace() on the calling thread.

#include "Confluxa/ConferenceData.h"
#include "basis/text/Regex.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class ConferenceDetector {
public:
  using ConferenceType = ConferenceData::ConferenceType;
  // One expression of a service and the capture group that holds the link (0: the match).
  struct ExpressionEntry {
    basis::Regex expression;
    int matchingGroup;
  };

  static constexpr int kCacheCountLimit = 32768;
  static constexpr int kMinimumCharacters = 6;

  ConferenceDetector();
  virtual ~ConferenceDetector();
  ConferenceDetector(const ConferenceDetector&) = delete;
  ConferenceDetector& operator=(const ConferenceDetector&) = delete;

  // The process's detector, made on first use.
  static ConferenceDetector& shared();

  // Detection with the result cache (misses are cached too); texts of fewer than 6
  // characters give nothing and are not cached.
  virtual std::optional<ConferenceData> detect(const QString& text);
  virtual std::optional<ConferenceData> detectWithoutCache(const QString& text);

  // The joining instructions of the invitation in an event description (see the
  // implementation for the per-service framing), or nothing.
  virtual std::optional<QString> extractFooterText(const QString& text);

  // Opens the meeting: its join link for the account, with the service's application
  // scheme where one is registered, through the service's opener.
  virtual void handleConferenceAction(const ConferenceData& conference, const QString& authUser);
  virtual void openZoomURL(const basis::Url& url);
  virtual void openTeamsURL(const basis::Url& url);
  virtual void openFaceTimeURL(const basis::Url& url);
  virtual void openGoToURL(const basis::Url& url);
  virtual void openChimeURL(const basis::Url& url);
  virtual void openAroundURL(const basis::Url& url);
  // With `universalLinkOnly`, only an application that claims the link itself may open
  // it (on this desktop: the registered handler of a scheme other than http and https),
  // brought to the front; web links then fail. Otherwise the default handler opens it.
  // The completion (optional) receives whether the link was opened, before this returns.
  virtual void open(const basis::Url& url, bool universalLinkOnly,
                    const std::function<void(bool)>& completion);
  // The default handler of the link's scheme (for web links the browser); the
  // completion receives the workspace's answer.
  virtual void openInBrowser(const basis::Url& url, const std::function<void(bool)>& completion);

  // --- Pipeline steps ---------------------------------------------------------------

  // Cache queries, without the length check of detect(); they never detect.
  bool hasCachedDetectionEntry(const QString& text) const;
  std::optional<ConferenceData> cachedDetection(const QString& text) const;

  // A record judged by its link alone (host-only services, Dialpad rooms the Dialpad
  // expression misses), which a line fold may have cut short.
  virtual bool isURLOnlyFormat(const ConferenceData& conference);
  virtual std::optional<ConferenceData> scanConferenceData(const QString& text,
                                                           bool includeURLOnlyFormats);
  virtual QList<basis::Url> extractURLs(const QString& text);
  virtual std::optional<basis::Url> urlFromExtractedMatch(basis::TextRange range,
                                                          const QString& text);
  virtual std::optional<ConferenceData> detectFromURLs(const QList<basis::Url>& urls,
                                                       const QString& originalText,
                                                       bool includeURLOnlyFormats);
  virtual bool isAllowedBigBlueButtonFallbackHost(const basis::Url& url);
  virtual std::optional<ConferenceData> detectFromFullText(const QString& text);
  virtual std::optional<basis::Url> detectURLForType(const QString& text, ConferenceType type);

  // The services of a host: a kMeet host first, then the keys of the host table that the
  // host equals or is a subdomain of, the most specific first, no service twice.
  QList<ConferenceType> conferenceTypes(const QString& host);
  virtual const std::optional<basis::Regex>& quickURLPattern() const;
  const QHash<ConferenceType, QList<ExpressionEntry>>& regularExpressions() const {
    return regularExpressions_;
  }

  // Per-service extraction with the service's expressions, first entry that yields wins.
  virtual std::optional<basis::Url> detectURL(const QString& text, ConferenceType type);
  virtual std::optional<basis::Url> detectZoomURL(const QString& text);
  virtual std::optional<basis::Url> detectHangoutsURL(const QString& text);
  virtual std::optional<basis::Url> detectWebexURL(const QString& text);
  virtual std::optional<basis::Url> detectTeamsURL(const QString& text);
  virtual std::optional<basis::Url> detectFacetimeURL(const QString& text);
  virtual std::optional<basis::Url> detectGoToMeetingURL(const QString& text);
  virtual std::optional<basis::Url> detectGoToWebinarURL(const QString& text);
  virtual std::optional<basis::Url> detectChimeMeetingURL(const QString& text);
  virtual std::optional<basis::Url> detectGatherTownURL(const QString& text);
  virtual std::optional<basis::Url> detectAroundURL(const QString& text);
  virtual std::optional<basis::Url> detectBlueJeansURL(const QString& text);
  virtual std::optional<basis::Url> detectCoScreenURL(const QString& text);
  virtual std::optional<basis::Url> detectBigBlueButtonURL(const QString& text);
  virtual std::optional<basis::Url> detectDoxyURL(const QString& text);
  virtual std::optional<basis::Url> detectHighFiveURL(const QString& text);
  virtual std::optional<basis::Url> detectJitsiURL(const QString& text);
  virtual std::optional<basis::Url> detectLifesizeURL(const QString& text);
  virtual std::optional<basis::Url> detectNet2PhoneURL(const QString& text);
  virtual std::optional<basis::Url> detectRingCentralURL(const QString& text);
  virtual std::optional<basis::Url> detectRiversideURL(const QString& text);
  virtual std::optional<basis::Url> detectSimplePracticeURL(const QString& text);
  virtual std::optional<basis::Url> detectSkypeURL(const QString& text);
  virtual std::optional<basis::Url> detectStartMeetingURL(const QString& text);
  virtual std::optional<basis::Url> detectStarLeafURL(const QString& text);
  virtual std::optional<basis::Url> detectTheranestURL(const QString& text);
  virtual std::optional<basis::Url> detectUberConferenceURL(const QString& text);
  virtual std::optional<basis::Url> detectVidyocloudURL(const QString& text);
  virtual std::optional<basis::Url> detectVonageURL(const QString& text);
  virtual std::optional<basis::Url> detectVoovURL(const QString& text);
  virtual std::optional<basis::Url> detectVowelURL(const QString& text);
  virtual std::optional<basis::Url> detectWherebyURL(const QString& text);
  virtual std::optional<basis::Url> detectYourCircuitURL(const QString& text);
  virtual std::optional<basis::Url> detectHuaweiURL(const QString& text);
  virtual std::optional<basis::Url> detectAppleEventURL(const QString& text);

  // One expression applied to a text (or a UTF-16 range of it): the group's text, with
  // every "<" and ">" removed, as a link.
  virtual std::optional<basis::Url> url(const QString& text, const QString& pattern,
                                        int matchGroup);
  virtual std::optional<basis::Url> url(const QString& text, const basis::Regex& expression,
                                        int matchGroup);
  virtual std::optional<basis::Url> url(const QString& text, basis::TextRange range,
                                        const basis::Regex& expression, int matchGroup);

  // Fast detection: the candidate itself when the service's host-and-path rule accepts it.
  virtual std::optional<basis::Url> fastDetectedURL(ConferenceType type,
                                                    const basis::Url& candidate);
  virtual std::optional<basis::Url> firstQuickConferenceURL(const QString& text);
  virtual std::optional<ConferenceData> detectConferenceData(ConferenceType type,
                                                             const basis::Url& candidate,
                                                             const QString& candidateString,
                                                             const QString& originalText,
                                                             bool preferOriginalText);
  virtual std::optional<basis::Url> validatedDetectedURL(const basis::Url& url,
                                                         ConferenceType type);
  virtual bool isValidSafeLinksTeamsMeetingWrapper(const basis::Url& url);
  virtual std::optional<basis::Url> extractedSafeLinksWrappedURL(const basis::Url& url);

  // The text with "https://" put in front of every schemeless host-and-path link whose
  // host is known; nothing when no link was completed.
  virtual std::optional<QString> textByAddingSchemesToKnownHosts(const QString& text);

  // Link validators: whether a link is a joinable meeting link of one service.
  virtual bool isValidKMeetURL(const basis::Url& url);
  virtual bool isValidFeishuMeetingURL(const basis::Url& url);
  virtual bool isValidDingTalkMeetingURL(const basis::Url& url);
  virtual bool isValidEightByEightURL(const basis::Url& url);
  virtual bool isValidSignalCallURL(const basis::Url& url);
  virtual bool isValidYandexTelemostURL(const basis::Url& url);
  virtual bool isValidDialpadRoomURL(const basis::Url& url);
  virtual bool isValidWherebyMeetingURL(const basis::Url& url);
  virtual bool isValidSkypeMeetingURL(const basis::Url& url);
  virtual bool isValidRingCentralMeetingURL(const basis::Url& url);
  virtual bool isValid3CXMeetingURL(const basis::Url& url);
  virtual bool isValidBlackboardMeetingURL(const basis::Url& url);
  virtual bool isValidHopinMeetingURL(const basis::Url& url);
  virtual bool isValidMiTeamMeetingURL(const basis::Url& url);
  virtual bool isValidWorkplaceMeetingURL(const basis::Url& url);
  virtual bool isValidPsychologyTodayMeetingURL(const basis::Url& url);
  virtual bool isValidGranolaMeetingURL(const basis::Url& url);
  virtual bool isValidSimplePracticeMeetingURL(const basis::Url& url);
  virtual bool isValidRiversideMeetingURL(const basis::Url& url);
  virtual bool isValidNet2PhoneMeetingURL(const basis::Url& url);
  // `host` lower-cased by the caller.
  virtual bool isKMeetHost(const QString& host);
  virtual bool isGoogleMeetRoomPath(const QString& path);

private:
  class DetectionCache;

  static void setupExpressions(QHash<ConferenceType, QList<ExpressionEntry>>& expressions);
  std::optional<ConferenceData> detectConferenceData(
      const QString& text, const std::function<std::optional<QString>()>& rfcUnfoldedText,
      const std::function<std::optional<QString>()>& fullyUnfoldedText);
  std::optional<basis::Url> chimeValidatedURL(const basis::Url& url);
  // The link the service's validator accepts; none for a service without one.
  std::optional<bool> validatorAccepts(ConferenceType type, const basis::Url& url);

  QHash<ConferenceType, QList<ExpressionEntry>> regularExpressions_;
  std::unique_ptr<DetectionCache> detectionCache_;
  std::optional<basis::Regex> quickURLPattern_;
  QHash<QString, QList<ConferenceType>> domainToType_;
  std::optional<basis::Regex> urlExtractionPattern_;
};

} // namespace zentact
