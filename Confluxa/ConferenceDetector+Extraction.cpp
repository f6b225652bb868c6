// Per-service link extraction: a service's expressions tried in list order over a text.

#include "Confluxa/ConferenceDetector.h"

#include "Confluxa/ConferenceHosts.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/Graphemes.h"

namespace zentact {

using Type = ConferenceData::ConferenceType;

namespace {
bool isTooShort(const QString& text) {
  return basis::graphemeCount(text) < ConferenceDetector::kMinimumCharacters;
}
} // namespace

std::optional<basis::Url> ConferenceDetector::detectURL(const QString& text, Type type) {
  if (isTooShort(text)) return std::nullopt;
  const auto list = regularExpressions_.constFind(type);
  if (list == regularExpressions_.constEnd()) return std::nullopt;
  const basis::TextRange whole{0, text.size()};
  for (const auto& entry : *list)
    if (auto link = url(text, whole, entry.expression, entry.matchingGroup)) return link;
  return std::nullopt;
}

std::optional<basis::Url> ConferenceDetector::detectHangoutsURL(const QString& text) {
  if (isTooShort(text)) return std::nullopt;
  // A Google redirect link that leads elsewhere is no Meet link.
  const QString lower = basis::toLower(text);
  if (lower.contains(QLatin1String("noreferrer")) &&
      lower.contains(conference_hosts::kGoogleBase + QStringLiteral("/url?q=")) &&
      !lower.contains(QLatin1String("meet")))
    return std::nullopt;
  return detectURL(text, Type::googleMeet);
}

// clang-format off
std::optional<basis::Url> ConferenceDetector::detectZoomURL(const QString& t) { return detectURL(t, Type::zoom); }
std::optional<basis::Url> ConferenceDetector::detectWebexURL(const QString& t) { return detectURL(t, Type::webex); }
std::optional<basis::Url> ConferenceDetector::detectTeamsURL(const QString& t) { return detectURL(t, Type::teams); }
std::optional<basis::Url> ConferenceDetector::detectFacetimeURL(const QString& t) { return detectURL(t, Type::faceTime); }
std::optional<basis::Url> ConferenceDetector::detectGoToMeetingURL(const QString& t) { return detectURL(t, Type::goToMeeting); }
std::optional<basis::Url> ConferenceDetector::detectGoToWebinarURL(const QString& t) { return detectURL(t, Type::goToWebinar); }
std::optional<basis::Url> ConferenceDetector::detectChimeMeetingURL(const QString& t) { return detectURL(t, Type::chime); }
std::optional<basis::Url> ConferenceDetector::detectGatherTownURL(const QString& t) { return detectURL(t, Type::gatherTown); }
std::optional<basis::Url> ConferenceDetector::detectAroundURL(const QString& t) { return detectURL(t, Type::around); }
std::optional<basis::Url> ConferenceDetector::detectBlueJeansURL(const QString& t) { return detectURL(t, Type::blueJeans); }
std::optional<basis::Url> ConferenceDetector::detectCoScreenURL(const QString& t) { return detectURL(t, Type::coScreen); }
std::optional<basis::Url> ConferenceDetector::detectBigBlueButtonURL(const QString& t) { return detectURL(t, Type::bigBlueButton); }
std::optional<basis::Url> ConferenceDetector::detectDoxyURL(const QString& t) { return detectURL(t, Type::doxy); }
std::optional<basis::Url> ConferenceDetector::detectHighFiveURL(const QString& t) { return detectURL(t, Type::highFive); }
std::optional<basis::Url> ConferenceDetector::detectJitsiURL(const QString& t) { return detectURL(t, Type::jitsi); }
std::optional<basis::Url> ConferenceDetector::detectLifesizeURL(const QString& t) { return detectURL(t, Type::lifesize); }
std::optional<basis::Url> ConferenceDetector::detectNet2PhoneURL(const QString& t) { return detectURL(t, Type::net2Phone); }
std::optional<basis::Url> ConferenceDetector::detectRingCentralURL(const QString& t) { return detectURL(t, Type::ringCentral); }
std::optional<basis::Url> ConferenceDetector::detectRiversideURL(const QString& t) { return detectURL(t, Type::riverside); }
std::optional<basis::Url> ConferenceDetector::detectSimplePracticeURL(const QString& t) { return detectURL(t, Type::simplePractice); }
std::optional<basis::Url> ConferenceDetector::detectSkypeURL(const QString& t) { return detectURL(t, Type::skype); }
std::optional<basis::Url> ConferenceDetector::detectStartMeetingURL(const QString& t) { return detectURL(t, Type::startMeeting); }
std::optional<basis::Url> ConferenceDetector::detectStarLeafURL(const QString& t) { return detectURL(t, Type::starLeaf); }
std::optional<basis::Url> ConferenceDetector::detectTheranestURL(const QString& t) { return detectURL(t, Type::theranest); }
std::optional<basis::Url> ConferenceDetector::detectUberConferenceURL(const QString& t) { return detectURL(t, Type::uberConference); }
std::optional<basis::Url> ConferenceDetector::detectVidyocloudURL(const QString& t) { return detectURL(t, Type::vidyocloud); }
std::optional<basis::Url> ConferenceDetector::detectVonageURL(const QString& t) { return detectURL(t, Type::vonage); }
std::optional<basis::Url> ConferenceDetector::detectVoovURL(const QString& t) { return detectURL(t, Type::voov); }
std::optional<basis::Url> ConferenceDetector::detectVowelURL(const QString& t) { return detectURL(t, Type::vowel); }
std::optional<basis::Url> ConferenceDetector::detectWherebyURL(const QString& t) { return detectURL(t, Type::whereby); }
std::optional<basis::Url> ConferenceDetector::detectYourCircuitURL(const QString& t) { return detectURL(t, Type::yourCircuit); }
std::optional<basis::Url> ConferenceDetector::detectHuaweiURL(const QString& t) { return detectURL(t, Type::huawei); }
std::optional<basis::Url> ConferenceDetector::detectAppleEventURL(const QString& t) { return detectURL(t, Type::appleEvent); }
// clang-format on

std::optional<basis::Url> ConferenceDetector::detectURLForType(const QString& text, Type type) {
  switch (type) {
    case Type::zoom:
      return detectZoomURL(text);
    case Type::googleMeet:
      return detectHangoutsURL(text);
    case Type::webex:
      return detectWebexURL(text);
    case Type::teams:
      return detectTeamsURL(text);
    case Type::faceTime:
      return detectFacetimeURL(text);
    case Type::goToMeeting:
      return detectGoToMeetingURL(text);
    case Type::goToWebinar:
      return detectGoToWebinarURL(text);
    case Type::chime:
      return detectChimeMeetingURL(text);
    case Type::gatherTown:
      return detectGatherTownURL(text);
    case Type::around:
      return detectAroundURL(text);
    case Type::blueJeans:
      return detectBlueJeansURL(text);
    case Type::coScreen:
      return detectCoScreenURL(text);
    case Type::bigBlueButton:
      return detectBigBlueButtonURL(text);
    case Type::doxy:
      return detectDoxyURL(text);
    case Type::highFive:
      return detectHighFiveURL(text);
    case Type::jitsi:
      return detectJitsiURL(text);
    case Type::lifesize:
      return detectLifesizeURL(text);
    case Type::net2Phone:
      return detectNet2PhoneURL(text);
    case Type::ringCentral:
      return detectRingCentralURL(text);
    case Type::riverside:
      return detectRiversideURL(text);
    case Type::simplePractice:
      return detectSimplePracticeURL(text);
    case Type::skype:
      return detectSkypeURL(text);
    case Type::startMeeting:
      return detectStartMeetingURL(text);
    case Type::starLeaf:
      return detectStarLeafURL(text);
    case Type::theranest:
      return detectTheranestURL(text);
    case Type::uberConference:
      return detectUberConferenceURL(text);
    case Type::vidyocloud:
      return detectVidyocloudURL(text);
    case Type::vonage:
      return detectVonageURL(text);
    case Type::voov:
      return detectVoovURL(text);
    case Type::vowel:
      return detectVowelURL(text);
    case Type::whereby:
      return detectWherebyURL(text);
    case Type::yourCircuit:
      return detectYourCircuitURL(text);
    case Type::huawei:
      return detectHuaweiURL(text);
    case Type::appleEvent:
      return detectAppleEventURL(text);
    case Type::threeCX:
    case Type::blackboard:
    case Type::hopin:
    case Type::miTeam:
    case Type::workplace:
    case Type::psychologyToday:
    case Type::granola:
      return detectURL(text, type);
    default:
      // `unknown` and the services found only by host.
      return std::nullopt;
  }
}

std::optional<basis::Url> ConferenceDetector::url(const QString& text, basis::TextRange range,
                                                  const basis::Regex& expression, int matchGroup) {
  const auto match = expression.firstMatch(text, range);
  if (!match || matchGroup >= match->numberOfRanges()) return std::nullopt;
  const basis::TextRange group = match->range(matchGroup);
  if (group.location == basis::kNotFound || group.length == 0) return std::nullopt;
  QString link = text.mid(group.location, group.length);
  link.remove(QLatin1Char('<'));
  link.remove(QLatin1Char('>'));
  return basis::Url::fromString(link);
}

std::optional<basis::Url> ConferenceDetector::url(const QString& text,
                                                  const basis::Regex& expression, int matchGroup) {
  return url(text, basis::TextRange{0, text.size()}, expression, matchGroup);
}

std::optional<basis::Url> ConferenceDetector::url(const QString& text, const QString& pattern,
                                                  int matchGroup) {
  const auto expression = basis::Regex::tryCompile(pattern, basis::Regex::CaseInsensitive);
  if (!expression) return std::nullopt;
  return url(text, *expression, matchGroup);
}

} // namespace zentact
