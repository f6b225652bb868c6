#include "VantoCore/Utilities/MiscCategories+Links.h"

#include "Fundex/String/StringBasics.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Text/MailAddressText.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "basis/bundle/Bundle.h"
#include "basis/links/LinkDetector.h"
#include "basis/text/Regex.h"
#include "basis/url/PercentEncoding.h"

#include <QStringList>

namespace zentact {

namespace {

// Hosts named by role; they are the services' real hosts.
constexpr char16_t kGoogleMeetPrefix[] = u"https://meet.google.com/";
constexpr char16_t kGoogleHangoutsPrefix[] = u"https://hangouts.google.com/";
constexpr char16_t kGoogleRedirectPrefix[] = u"https://www.google.com/url?";
constexpr char16_t kGoogleScriptPrefix[] = u"https://script.google.com";
constexpr char16_t kICloudEventReplyPrefix[] = u"https://www.icloud.com/calendar/eventreply/";

QString repeated(const QString& unit, int count) {
  return unit.repeated(count);
}

QString markerPattern(const QString& marker) {
  return basis::Regex::escapedPattern(marker);
}

const QString& googleDashMarker() {
  static const QString m = u"-::~:~::~"_qs + repeated(u":~"_qs, 35) + u"::~:~::-"_qs;
  return m;
}
const QString& googleEqualsMarker() {
  static const QString m = u"=::~:~::~"_qs + repeated(u":~"_qs, 35) + u"::~:~::="_qs;
  return m;
}
const QString& plusMarker() {
  static const QString m = u"=+::~:~::~"_qs + repeated(u":~"_qs, 35) + u"::~:~::"_qs + u"+="_qs;
  return m;
}
const QString& tildeMarker() {
  static const QString m = u"~"_qs + repeated(u"="_qs, 26) + u"~"_qs;
  return m;
}
const QString& webexMarker() {
  static const QString m =
      u"="_qs + repeated(u"~"_qs, 26) + u"Webex"_qs + repeated(u"~"_qs, 26) + u"="_qs;
  return m;
}

bool hasDashTrigger(const QString& t) {
  return t.contains(u"-::~:~::~");
}
bool hasEqualsTrigger(const QString& t) {
  return t.contains(u"=::~:~::~");
}
bool hasTildeTrigger(const QString& t) {
  return t.contains(u"~======");
}
bool hasPlusTrigger(const QString& t) {
  return t.contains(u"=+::~:~::~");
}
bool hasWebexTrigger(const QString& t) {
  return t.contains(u"=~~~~~~~~~~~");
}

constexpr char16_t kZoomLink[] =
    uR"re([a-z]{2}tps?://(?:[a-z0-9]+\.)?zoom\.us/j/\w+(?:\?pwd=\w+)?)re";
constexpr char16_t kGoogleLink[] =
    uR"re([a-z]{2}tps?://[a-z0-9]*\.google\.com/(?:hangouts/)?[^/\r\n]*(?:/[^\r\n]*/)?(?:[^\s/]+\.[^\s?]+\?\S*)?(?:#[^\r\n]*)?)re";

std::optional<QString> zoomMarker(const QString& text) {
  if (hasDashTrigger(text)) return googleDashMarker();
  if (hasEqualsTrigger(text)) return googleEqualsMarker();
  if (hasTildeTrigger(text)) return tildeMarker();
  return std::nullopt;
}

std::optional<QString> webexMarkerFor(const QString& text) {
  if (hasPlusTrigger(text)) return plusMarker();
  if (hasWebexTrigger(text)) return webexMarker();
  return std::nullopt;
}

std::optional<QString> footer(const QString& text, const std::optional<QString>& marker,
                              basis::TextRange* range) {
  if (!marker) return std::nullopt;
  const auto regex =
      basis::Regex::tryCompile(markerPattern(*marker) + u"[\\s\\S]*"_qs + markerPattern(*marker),
                               basis::Regex::CaseInsensitive);
  const auto match = regex ? regex->firstMatch(text) : std::nullopt;
  if (!match) return std::nullopt;
  if (range) *range = match->range();
  return match->captured(text);
}

void replaceFooter(QString& text, const QString& replacement,
                   const std::optional<QString>& marker) {
  basis::TextRange range;
  if (footer(text, marker, &range)) {
    text.replace(range.location, range.length, replacement);
    return;
  }
  if (replacement.isEmpty()) return;
  if (!text.isEmpty()) text += u'\n';
  text += replacement;
}

// The last link of the pattern after the marker: the leading run of any text is greedy.
std::optional<QString> linkAfterMarker(const QString& text, const std::optional<QString>& marker,
                                       QStringView linkPattern) {
  const QString lead = marker ? u"(?:"_qs + markerPattern(*marker) + u")+"_qs : QString();
  const auto regex = basis::Regex::tryCompile(
      lead + u"[\\s\\S]*("_qs + linkPattern.toString() + u")"_qs, basis::Regex::CaseInsensitive);
  if (!regex) return std::nullopt;
  const auto matches = regex->allMatches(text);
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    const QString link = it->captured(text, 1);
    if (link.isNull()) continue;
    if (link.startsWith(QStringView(kGoogleRedirectPrefix)) ||
        link.startsWith(QStringView(kGoogleScriptPrefix)))
      continue;
    if (basis::Url::fromString(link)) return link;
  }
  return std::nullopt;
}

QString localized(const QString& key, const QString& table = {}) {
  return basis::Bundle::main().localizedString(key, QString(), table);
}

} // namespace

bool isURL(QStringView text) {
  const auto link = basis::firstLink(text);
  return link && link->range.location == 0;
}

std::optional<QString> firstMarkdownLinkFromString(const QString& text) {
  static const basis::Regex pattern(uR"re(\[([^\[]+)\]\(([^\)]+)\))re");
  const auto match = pattern.firstMatch(text);
  if (!match) return std::nullopt;
  return match->captured(text, 2);
}

std::optional<basis::Url> detectedURL(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  static const auto allowed = basis::UrlCharacterSet::ascii(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._!&'()*;=:/?#%@");
  const auto escaped = basis::percentEncoded(text, allowed);
  if (!escaped) return std::nullopt;
  const auto link = basis::firstLink(*escaped);
  if (link && link->range.location == 0) {
    logDetailed([&] { return u"URL detected: "_qs + link->url.absoluteString(); });
    return link->url;
  }
  const auto markdown = firstMarkdownLinkFromString(text);
  if (!markdown) return std::nullopt;
  return basis::Url::fromString(*markdown);
}

std::optional<basis::Url> extractURLUsingRegex(const QString& text) {
  static const basis::Regex pattern(
      uR"re(\b((?:[a-z][\w-]+:(?:/{1,3}|[a-z0-9%])|www\d{0,3}[.]|[a-z0-9.\-]+[.][a-z]{2,4}/)(?:[^\s()<>]+|\(([^\s()<>]+|(\([^\s()<>]+\)))*\))+(?:\(([^\s()<>]+|(\([^\s()<>]+\)))*\)|[^\s`!()\[\]{};:'".,<>?«»“”‘’])))re",
      basis::Regex::CaseInsensitive);
  const auto match = pattern.firstMatch(text);
  if (!match) return std::nullopt;
  const QString found = match->captured(text, 1);
  if (found.isEmpty()) return std::nullopt;
  return basis::Url::fromString(found);
}

std::optional<QString> urlDomain(const basis::Url& url) {
  const auto host = url.host();
  if (!host) return std::nullopt;
  const QStringList labels = host->split(u'.');
  if (labels.size() > 2) return labels.mid(1).join(u'.');
  return host;
}

QString displayStringForURLString(const QString& link) {
  if (link.isNull()) return u""_qs;
  if (link.startsWith(u"message:") || link.startsWith(u"mailitem:")) return link;
  if (link.startsWith(QStringView(kGoogleMeetPrefix)) &&
      link.size() > QStringView(kGoogleMeetPrefix).size())
    return localized(u"Join Google Meet"_qs, u"InfoPanel"_qs);
  if (link.startsWith(QStringView(kGoogleHangoutsPrefix)) &&
      link.size() > QStringView(kGoogleHangoutsPrefix).size())
    return localized(u"Join Google Hangout"_qs, u"InfoPanel"_qs);
  // "addressbook://" links name records of the system address book, which this system
  // does not have: they show as themselves.
  if (link.startsWith(QStringView(kICloudEventReplyPrefix))) {
    const auto url = basis::Url::fromString(link);
    if (url && url->query().value_or(QString()).startsWith(u"t="))
      return localized(u"Show Invitation on iCloud.com"_qs);
  }
  if (link.startsWith(u"mailto:")) {
    const auto url = basis::Url::fromString(link);
    if (!url) return link;
    QStringList kept;
    for (const QString& part : strings::trimmed(url->path()).split(u','))
      if (const QString address = strings::trimmed(part); isValidEmail(address))
        kept.append(address);
    return kept.isEmpty() ? link : kept.join(u", "_qs);
  }
  if (link.startsWith(u"skype:")) {
    const auto url = basis::Url::fromString(link);
    if (!url) return link;
    const QString query = url->query().value_or(QString());
    QString label = localized(u"Skype:"_qs);
    if (query.contains(u"video=true"))
      label = localized(u"Skype Video:"_qs);
    else if (query.contains(u"call"))
      label = localized(u"Skype Call:"_qs);
    QStringList names;
    for (const QString& part : url->path().split(u';')) names.append(strings::trimmed(part));
    return label + u' ' + names.join(u", "_qs);
  }
  return link;
}

std::optional<QString> extractGoogleHangoutsLink(const QString& text) {
  if (text.isEmpty() || !hasDashTrigger(text)) return std::nullopt;
  return linkAfterMarker(text, googleDashMarker(), kGoogleLink);
}

std::optional<QString> extractZoomUsLink(const QString& text) {
  const auto marker = zoomMarker(text);
  if (!marker && !text.contains(u"zoom.us", Qt::CaseInsensitive)) return std::nullopt;
  return linkAfterMarker(text, marker, kZoomLink);
}

std::optional<QString> extractConferenceCallLink(const QString& text) {
  if (auto google = extractGoogleHangoutsLink(text); google && !google->isEmpty()) return google;
  return extractZoomUsLink(text);
}

std::optional<QString> extractGoogleHangoutsFooterText(const QString& text,
                                                       basis::TextRange* range) {
  return footer(text, googleDashMarker(), range);
}
std::optional<QString> extractZoomUsFooterText(const QString& text, basis::TextRange* range) {
  return footer(text, zoomMarker(text), range);
}
std::optional<QString> extractWebexFooterText(const QString& text, basis::TextRange* range) {
  return footer(text, webexMarkerFor(text), range);
}
std::optional<QString> extractGotoMeetingFooterText(const QString& text, basis::TextRange* range) {
  return footer(text, webexMarkerFor(text), range);
}

void replaceZoomUsFooterTextWith(QString& text, const QString& replacement) {
  replaceFooter(text, replacement, zoomMarker(text));
}
void replaceWebexFooterTextWith(QString& text, const QString& replacement) {
  replaceFooter(text, replacement, webexMarkerFor(text));
}
void replaceGotoMeetingFooterTextWith(QString& text, const QString& replacement) {
  replaceFooter(text, replacement, webexMarkerFor(text));
}

} // namespace zentact
