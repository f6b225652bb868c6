// Link validators and fast detection: whether a link on a service's host is a joinable
// meeting, decided from the link alone by plain comparisons on host, path and query.

#include "Confluxa/ConferenceDetector.h"

#include "Confluxa/ConferenceHosts.h"
#include "basis/text/CaseMapping.h"
#include "basis/url/PercentEncoding.h"

#include <initializer_list>

namespace zentact {

using Type = ConferenceData::ConferenceType;
namespace hosts = conference_hosts;

namespace {

QString lowered(const QString& text) {
  return basis::toLower(text);
}

QString lowerHostOrEmpty(const basis::Url& url) {
  const auto host = url.host();
  return host ? lowered(*host) : QString();
}

QStringList segments(const basis::Url& url) {
  return url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// "https" and no user name or password.
bool passesStrictPrefix(const basis::Url& url) {
  const auto scheme = url.scheme();
  if (!scheme || lowered(*scheme) != QLatin1String("https")) return false;
  return !url.user() && !url.password();
}

bool isExact(const QString& host, const QString& name) {
  return host == name;
}
bool isExactOrSub(const QString& host, const QString& name) {
  return !host.isEmpty() && (host == name || host.endsWith(QLatin1Char('.') + name));
}
bool isSubOnly(const QString& host, const QString& name) {
  return host.endsWith(QLatin1Char('.') + name);
}

bool isOneOf(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text == QLatin1String(word)) return true;
  return false;
}

bool allAsciiDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

bool allNumeric(const QString& text) {
  if (text.isEmpty()) return false;
  for (const char32_t c : text.toUcs4())
    if (!QChar::isNumber(c)) return false;
  return true;
}

std::optional<QList<basis::UrlQueryItem>> queryItems(const basis::Url& url) {
  return basis::UrlComponents::fromUrl(url, false).queryItems();
}

std::optional<QString> firstItemValue(const QList<basis::UrlQueryItem>& items,
                                      const QString& name) {
  for (const auto& item : items)
    if (item.name == name) return item.value;
  return std::nullopt;
}

} // namespace

bool ConferenceDetector::isKMeetHost(const QString& host) {
  return host.startsWith(hosts::kKMeetLabel + QLatin1Char('.')) &&
         host.split(QLatin1Char('.'), Qt::SkipEmptyParts).size() >= 3;
}

bool ConferenceDetector::isGoogleMeetRoomPath(const QString& path) {
  qsizetype start = 0, end = path.size();
  while (start < end && path.at(start) == QLatin1Char('/')) ++start;
  while (end > start && path.at(end - 1) == QLatin1Char('/')) --end;
  const QStringList pieces =
      path.mid(start, end - start).split(QLatin1Char('-'), Qt::SkipEmptyParts);
  if (pieces.size() != 3) return false;
  for (const QString& piece : pieces) {
    if (piece.size() < 3 || piece.size() > 4) return false;
    for (const QChar c : piece)
      if (!c.isLetterOrNumber()) return false;
  }
  return true;
}

bool ConferenceDetector::isValidKMeetURL(const basis::Url& url) {
  return passesStrictPrefix(url) && isKMeetHost(lowerHostOrEmpty(url)) && segments(url).size() == 1;
}

bool ConferenceDetector::isValidFeishuMeetingURL(const basis::Url& url) {
  if (!passesStrictPrefix(url) || !isExact(lowerHostOrEmpty(url), hosts::kFeishu)) return false;
  const QStringList parts = segments(url);
  return parts.size() == 2 && parts[0] == QLatin1String("j") && parts[1].toUtf8().size() == 9 &&
         allAsciiDigits(parts[1]);
}

bool ConferenceDetector::isValidDingTalkMeetingURL(const basis::Url& url) {
  if (!passesStrictPrefix(url) || !isExact(lowerHostOrEmpty(url), hosts::kDingTalk)) return false;
  const QStringList parts = segments(url);
  if (parts.size() == 1 && parts[0] == QLatin1String("app")) {
    const auto items = queryItems(url);
    if (!items) return false;
    const auto room = firstItemValue(*items, QStringLiteral("roomCode"));
    if (!room || !allAsciiDigits(*room)) return false;
    const auto token = firstItemValue(*items, QStringLiteral("token"));
    if (!token || token->isEmpty()) return false;
    for (const QChar c : *token)
      if (c.isSpace()) return false;
    return true;
  }
  if (parts.size() != 2 || parts[0] != QLatin1String("j")) return false;
  for (const QChar c : parts[1]) {
    const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         c == QLatin1Char('_') || c == QLatin1Char('-');
    if (!allowed) return false;
  }
  return true;
}

bool ConferenceDetector::isValidEightByEightURL(const basis::Url& url) {
  if (!passesStrictPrefix(url) || !isExact(lowerHostOrEmpty(url), hosts::kEightByEight))
    return false;
  const QStringList parts = segments(url);
  return parts.size() >= 1 && parts.size() <= 3 && !parts.contains(QStringLiteral("static"));
}

bool ConferenceDetector::isValidSignalCallURL(const basis::Url& url) {
  if (!passesStrictPrefix(url) || !isExact(lowerHostOrEmpty(url), hosts::kSignal)) return false;
  const QString path = url.percentEncodedPath();
  if (path != QLatin1String("/call") && path != QLatin1String("/call/")) return false;
  // The call's key travels in the fragment, written like a query.
  const auto fragment = basis::UrlComponents::fromUrl(url, false).percentEncodedFragment();
  if (!fragment) return false;
  const auto inner = basis::UrlComponents::fromString(QLatin1Char('?') + *fragment);
  if (!inner) return false;
  const auto items = inner->queryItems();
  if (!items) return false;
  const basis::UrlQueryItem* key = nullptr;
  for (const auto& item : *items)
    if (item.name == QLatin1String("key")) {
      key = &item;
      break;
    }
  if (!key || !key->value || key->value->isEmpty()) return false;
  static const QString kAlphabet = QStringLiteral("bcdfghkmnpqrstxz-");
  bool hasLetter = false;
  for (const QChar c : *key->value) {
    if (!kAlphabet.contains(c)) return false;
    hasLetter = hasLetter || c != QLatin1Char('-');
  }
  return hasLetter;
}

bool ConferenceDetector::isValidYandexTelemostURL(const basis::Url& url) {
  if (!passesStrictPrefix(url) || !isExact(lowerHostOrEmpty(url), hosts::kYandexTelemost))
    return false;
  const QStringList parts = segments(url);
  return parts.size() == 2 && parts[0] == QLatin1String("j") && allAsciiDigits(parts[1]);
}

bool ConferenceDetector::isValidDialpadRoomURL(const basis::Url& url) {
  if (!passesStrictPrefix(url)) return false;
  const QString host = lowerHostOrEmpty(url);
  if (host != hosts::kDialpadMeetings && host != QStringLiteral("www.") + hosts::kDialpadMeetings)
    return false;
  const QStringList parts = segments(url);
  return (parts.size() == 2 || parts.size() == 3) && parts[0] == QLatin1String("room");
}

bool ConferenceDetector::isValidWherebyMeetingURL(const basis::Url& url) {
  const QStringList parts = segments(url);
  return !parts.isEmpty() && !isOneOf(lowered(parts[0]), {"information", "user"});
}

bool ConferenceDetector::isValidSkypeMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kSkypeJoin)) return false;
  const QStringList parts = segments(url);
  if (parts.isEmpty()) return false;
  QString identifier = parts[0];
  if (lowered(parts[0]) == QLatin1String("invite")) {
    if (parts.size() < 2) return false;
    identifier = parts[1];
  }
  identifier = lowered(identifier);
  return identifier.size() >= 6 && !isOneOf(identifier, {"download", "support", "help", "products",
                                                         "about", "legal", "login", "signup"});
}

bool ConferenceDetector::isValidRingCentralMeetingURL(const basis::Url& url) {
  const QString host = lowerHostOrEmpty(url);
  QStringList parts = segments(url);
  for (QString& part : parts) part = lowered(part);
  if (isExactOrSub(host, hosts::kRingCentralMeetings))
    return parts.size() == 2 && isOneOf(parts[0], {"j", "my"});
  if (isExactOrSub(host, hosts::kRingCentralVideo))
    return parts.size() == 2 && parts[0] == QLatin1String("join");
  if (isExactOrSub(host, hosts::kRingCentralEvents))
    return parts.size() == 3 && parts[0] == QLatin1String("magic_links") &&
           parts[2] == QLatin1String("accept");
  return false;
}

bool ConferenceDetector::isValid3CXMeetingURL(const basis::Url& url) {
  if (!isSubOnly(lowerHostOrEmpty(url), hosts::kThreeCX)) return false;
  const QStringList parts = segments(url);
  return parts.size() == 3 && lowered(parts[0]) == QLatin1String("webrtc") &&
         lowered(parts[1]) == QLatin1String("open");
}

bool ConferenceDetector::isValidBlackboardMeetingURL(const basis::Url& url) {
  if (!isSubOnly(lowerHostOrEmpty(url), hosts::kBlackboard)) return false;
  const QStringList parts = segments(url);
  return parts.size() == 2 && lowered(parts[0]) == QLatin1String("guest");
}

bool ConferenceDetector::isValidHopinMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kHopin)) return false;
  const QStringList parts = segments(url);
  if (parts.isEmpty() || lowered(parts[0]) != QLatin1String("events")) return false;
  if (parts.size() == 2) return true;
  return parts.size() == 4 && isOneOf(lowered(parts[2]), {"stages", "backstage"});
}

bool ConferenceDetector::isValidMiTeamMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kMiTeam)) return false;
  const QStringList parts = segments(url);
  return parts.size() == 2 && lowered(parts[0]) == QLatin1String("meet") && allNumeric(parts[1]);
}

bool ConferenceDetector::isValidWorkplaceMeetingURL(const basis::Url& url) {
  if (!isSubOnly(lowerHostOrEmpty(url), hosts::kWorkplace)) return false;
  const QStringList parts = segments(url);
  return parts.size() == 2 && lowered(parts[0]) == QLatin1String("groupcall");
}

bool ConferenceDetector::isValidPsychologyTodayMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kPsychologyToday)) return false;
  const QStringList parts = segments(url);
  return parts.size() == 1 &&
         !isOneOf(lowered(parts[0]), {"help", "support", "pricing", "about", "login", "signup"});
}

bool ConferenceDetector::isValidGranolaMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kGranola)) return false;
  const QStringList parts = segments(url);
  if (parts.size() != 2 || lowered(parts[0]) != QLatin1String("j")) return false;
  if (const auto items = queryItems(url))
    for (const auto& item : *items)
      if (!isOneOf(lowered(item.name), {"uri", "provider"})) return false;
  return true;
}

bool ConferenceDetector::isValidSimplePracticeMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kSimplePractice)) return false;
  const QStringList parts = segments(url);
  return !parts.isEmpty() &&
         !isOneOf(lowered(parts[0]), {"help", "support", "pricing", "about", "login", "signup"});
}

bool ConferenceDetector::isValidRiversideMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kRiverside)) return false;
  const QStringList parts = segments(url);
  return parts.size() >= 2 && lowered(parts[0]) == QLatin1String("studio") &&
         !isOneOf(lowered(parts[1]), {"pricing", "about", "help", "support"});
}

bool ConferenceDetector::isValidNet2PhoneMeetingURL(const basis::Url& url) {
  if (!isExactOrSub(lowerHostOrEmpty(url), hosts::kNet2PhoneHuddle)) return false;
  const auto items = queryItems(url);
  if (!items) return false;
  for (const auto& item : *items)
    if (lowered(item.name) == QLatin1String("pin") && item.value && !item.value->isEmpty())
      return true;
  return false;
}

std::optional<bool> ConferenceDetector::validatorAccepts(Type type, const basis::Url& url) {
  switch (type) {
    case Type::ringCentral:
      return isValidRingCentralMeetingURL(url);
    case Type::threeCX:
      return isValid3CXMeetingURL(url);
    case Type::blackboard:
      return isValidBlackboardMeetingURL(url);
    case Type::hopin:
      return isValidHopinMeetingURL(url);
    case Type::miTeam:
      return isValidMiTeamMeetingURL(url);
    case Type::workplace:
      return isValidWorkplaceMeetingURL(url);
    case Type::psychologyToday:
      return isValidPsychologyTodayMeetingURL(url);
    case Type::granola:
      return isValidGranolaMeetingURL(url);
    case Type::kMeet:
      return isValidKMeetURL(url);
    case Type::eightByEight:
      return isValidEightByEightURL(url);
    case Type::signal:
      return isValidSignalCallURL(url);
    case Type::yandexTelemost:
      return isValidYandexTelemostURL(url);
    case Type::feishu:
      return isValidFeishuMeetingURL(url);
    case Type::dingTalk:
      return isValidDingTalkMeetingURL(url);
    case Type::net2Phone:
      return isValidNet2PhoneMeetingURL(url);
    case Type::riverside:
      return isValidRiversideMeetingURL(url);
    case Type::simplePractice:
      return isValidSimplePracticeMeetingURL(url);
    case Type::skype:
      return isValidSkypeMeetingURL(url);
    case Type::whereby:
      return isValidWherebyMeetingURL(url);
    default:
      return std::nullopt;
  }
}

std::optional<basis::Url> ConferenceDetector::fastDetectedURL(Type type,
                                                              const basis::Url& candidate) {
  const auto rawHost = candidate.host();
  if (!rawHost) return std::nullopt;
  const QString host = lowered(*rawHost);
  const QString path = lowered(candidate.path());
  const auto matchesAny = [&](std::initializer_list<const QString*> names) {
    for (const QString* name : names)
      if (isExactOrSub(host, *name)) return true;
    return false;
  };
  const auto startsWithAny = [&](std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
      if (path.startsWith(QLatin1String(prefix))) return true;
    return false;
  };
  const auto containsAny = [&](std::initializer_list<const char*> parts) {
    for (const char* part : parts)
      if (path.contains(QLatin1String(part))) return true;
    return false;
  };

  bool accepted = false;
  switch (type) {
    case Type::zoom:
      accepted = matchesAny({&hosts::kZoomPrimary, &hosts::kZoomSecondTld, &hosts::kZoomGov,
                             &hosts::kZoomGovUs, &hosts::kZoomEuropeanPartner}) &&
                 startsWithAny({"/j/", "/s/", "/w/", "/my/", "/meeting/register/"});
      break;
    case Type::googleMeet:
      accepted = (matchesAny({&hosts::kGoogleMeet}) &&
                  !path.contains(QLatin1String("linkredirect")) && isGoogleMeetRoomPath(path)) ||
                 (matchesAny({&hosts::kHangouts}) && containsAny({"/hangouts/", "/call/"}));
      break;
    case Type::webex: {
      if (!matchesAny({&hosts::kWebex})) break;
      const auto query = candidate.query();
      accepted = containsAny({"/join/", "/meet/"}) || ((path.endsWith(QLatin1String("/j.php")) ||
                                                        path.endsWith(QLatin1String("/e.php")) ||
                                                        path.endsWith(QLatin1String("/g.php"))) &&
                                                       query && !query->isEmpty());
      break;
    }
    case Type::teams:
      accepted = (matchesAny({&hosts::kTeamsBusiness, &hosts::kTeamsBusinessUs, &hosts::kTeamsGov,
                              &hosts::kTeamsGovUs}) &&
                  (containsAny({"/meetup-join/", "/dl/launcher/", "/join/"}) ||
                   startsWithAny({"/meet/"}))) ||
                 (matchesAny({&hosts::kTeamsConsumer}) && startsWithAny({"/meet/"}));
      break;
    case Type::uberConference:
      // Dialpad rooms that the service's expression misses; the rest go the expression way.
      accepted =
          isValidDialpadRoomURL(candidate) && !detectUberConferenceURL(candidate.absoluteString());
      break;
    case Type::net2Phone:
    case Type::riverside:
    case Type::simplePractice:
    case Type::skype:
    case Type::whereby:
      break;
    default:
      accepted = validatorAccepts(type, candidate).value_or(false);
      break;
  }
  if (!accepted) return std::nullopt;
  return candidate;
}

std::optional<basis::Url> ConferenceDetector::firstQuickConferenceURL(const QString& text) {
  const auto& pattern = quickURLPattern();
  if (!pattern) return std::nullopt;
  const auto match = pattern->firstMatch(text, basis::TextRange{0, text.size()});
  if (!match || match->numberOfRanges() < 2) return std::nullopt;
  const basis::TextRange group = match->range(1);
  if (!group.isFound() || group.length == 0) return std::nullopt;
  return urlFromExtractedMatch(group, text);
}

std::optional<ConferenceData> ConferenceDetector::detectConferenceData(
    Type type, const basis::Url& candidate, const QString& candidateString,
    const QString& originalText, bool preferOriginalText) {
  if (const auto fast = fastDetectedURL(type, candidate)) return ConferenceData(*fast, type);
  const QString& first = preferOriginalText ? originalText : candidateString;
  const QString& second = preferOriginalText ? candidateString : originalText;
  for (const QString* text : {&first, &second}) {
    const auto detected = detectURLForType(*text, type);
    if (!detected) continue;
    if (const auto validated = validatedDetectedURL(*detected, type))
      return ConferenceData(*validated, type);
  }
  return std::nullopt;
}

std::optional<basis::Url> ConferenceDetector::validatedDetectedURL(const basis::Url& url,
                                                                   Type type) {
  switch (type) {
    case Type::zoom:
    case Type::googleMeet:
    case Type::webex:
      return fastDetectedURL(type, url);
    case Type::teams: {
      if (auto fast = fastDetectedURL(type, url)) return fast;
      if (isExactOrSub(lowerHostOrEmpty(url), hosts::kSafeLinks) &&
          isValidSafeLinksTeamsMeetingWrapper(url))
        return url;
      return std::nullopt;
    }
    case Type::chime:
      return chimeValidatedURL(url);
    case Type::net2Phone:
    case Type::ringCentral:
    case Type::riverside:
    case Type::simplePractice:
    case Type::skype:
    case Type::whereby:
    case Type::threeCX:
    case Type::blackboard:
    case Type::hopin:
    case Type::miTeam:
    case Type::workplace:
    case Type::psychologyToday:
    case Type::granola:
      if (validatorAccepts(type, url).value_or(false)) return url;
      return std::nullopt;
    default:
      return url;
  }
}

std::optional<basis::Url> ConferenceDetector::chimeValidatedURL(const basis::Url& url) {
  const auto rawHost = url.host();
  if (!rawHost) return std::nullopt;
  const QString host = lowered(*rawHost);
  const QString path = lowered(url.path());
  if (path.contains(QLatin1String("dialinnumbers"))) return std::nullopt;
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (isExactOrSub(host, hosts::kChimeShort)) {
    const bool accepted =
        (parts.size() == 2 && parts[0] == QLatin1String("meetings") && allNumeric(parts[1])) ||
        (parts.size() == 1 && allNumeric(parts[0]));
    return accepted ? std::optional(url) : std::nullopt;
  }
  if (isExactOrSub(host, hosts::kChimeCloud) && !parts.isEmpty()) return url;
  return std::nullopt;
}

bool ConferenceDetector::isValidSafeLinksTeamsMeetingWrapper(const basis::Url& url) {
  const auto wrapped = extractedSafeLinksWrappedURL(url);
  return wrapped && fastDetectedURL(Type::teams, *wrapped).has_value();
}

std::optional<basis::Url> ConferenceDetector::extractedSafeLinksWrappedURL(const basis::Url& url) {
  const auto items = queryItems(url);
  if (!items) return std::nullopt;
  std::optional<QString> value;
  bool found = false;
  for (const auto& item : *items)
    if (lowered(item.name) == QLatin1String("url")) {
      value = item.value;
      found = true;
      break;
    }
  if (!found || !value) return std::nullopt;
  // The wrapped link may arrive encoded once more than the query needs, or twice.
  QList<QString> candidates{*value};
  if (const auto once = basis::percentDecoded(*value)) {
    candidates.append(*once);
    if (const auto twice = basis::percentDecoded(*once)) candidates.append(*twice);
  }
  for (const QString& candidate : candidates)
    if (auto link = basis::Url::fromString(candidate)) return link;
  return std::nullopt;
}

} // namespace zentact
