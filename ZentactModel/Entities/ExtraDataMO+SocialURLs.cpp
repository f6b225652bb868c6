// Canonical social-profile addresses built from what a user types into a profile field.

#include "ExtraDataMO.h"
#include "SocialProfileData.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"
#include "basis/url/Url.h"
#include "basis/url/UrlComponents.h"

#include <QStringList>

namespace zentact {

namespace {

namespace D = SocialDomains;

QString domain(const char* d) {
  return QString::fromLatin1(d);
}
QString www(const char* d) {
  return QStringLiteral("www.") + domain(d);
}

QString withoutLeadingAt(const QString& text) {
  return text.startsWith(u'@') ? text.mid(1) : text;
}

QString withLeadingAt(const QString& text) {
  return text.startsWith(u'@') ? text : u'@' + text;
}

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes,
                   Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) {
  for (const char* prefix : prefixes)
    if (text.startsWith(QLatin1String(prefix), sensitivity)) return true;
  return false;
}

// An address on one of the network's own hosts is kept as typed.
bool hasOwnPrefix(const QString& lower, std::initializer_list<QString> hosts,
                  const QString& path = QStringLiteral("/")) {
  for (const QString& host : hosts)
    if (lower.startsWith(QStringLiteral("https://") + host + path)) return true;
  return false;
}

// The LinkedIn address of a member or company; none for other paths.
enum class LinkedInTarget { profile, feed };

QString normalizedLinkedIn(const QString& input, LinkedInTarget target) {
  const QString text = basis::trimmed(input, basis::CharacterSet::whitespaceAndNewlines());
  const QString lower = text.toLower();
  const bool feed = target == LinkedInTarget::feed;
  const QString member = feed ? QStringLiteral("/recent-activity/all/") : QString();
  const QString company = feed ? QStringLiteral("/posts/") : QString();
  if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
    const auto components = basis::UrlComponents::fromString(text);
    if (!components || !ExtraDataMO::isLinkedInHost(components->host())) return text;
    const QString base = ExtraDataMO::linkedInBaseURLFrom(*components);
    if (feed) {
      const QString path = components->path().toLower();
      for (const char* activity : {"/feed/update/", "/posts/", "/pulse/", "/recent-activity/",
                                   "/recommend/", "/comments/"})
        if (path.contains(QLatin1String(activity))) return text;
    }
    const QStringList pieces = components->path().split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() < 2) return text;
    const QString kind = pieces[0].toLower();
    const QString& value = pieces[1];
    if (kind == u"in") return base + QStringLiteral("/in/") + value + member;
    if (kind == u"company") return base + QStringLiteral("/company/") + value + company;
    if (kind == u"profile" && value.toLower() == u"view") {
      const auto identifier = ExtraDataMO::linkedInLegacyProfileIdentifierFrom(*components);
      if (!identifier || !ExtraDataMO::isRecoverableLinkedInVanityIdentifier(*identifier))
        return text;
      return base + QStringLiteral("/in/") + *identifier + member;
    }
    return text;
  }
  const QString host = QStringLiteral("https://") + www(D::kLinkedIn);
  const QString rest = withoutLeadingAt(text);
  if (feed && startsWithAny(rest, {"feed/", "posts/", "pulse/", "recommend/", "comments/"},
                            Qt::CaseInsensitive))
    return host + u'/' + rest;
  if (rest.startsWith(QLatin1String("company/"), Qt::CaseInsensitive))
    return host + QStringLiteral("/company/") + rest.mid(8) + company;
  if (rest.startsWith(QLatin1String("in/"), Qt::CaseInsensitive))
    return host + QStringLiteral("/in/") + rest.mid(3) + member;
  return host + QStringLiteral("/in/") + rest + member;
}

QString mastodonAddress(const QString& text, const QString& last) {
  if (!last.startsWith(u'@')) return last;
  const QStringList parts = last.split(u'@');
  if (parts.size() == 3)
    return QStringLiteral("https://") + parts[2] + QStringLiteral("/@") + parts[1];
  const QString lower = text.toLower();
  if (lower.startsWith(QLatin1String("https://")) &&
      ExtraDataMO::secondLastComponentFromURL(text) == QStringLiteral("/"))
    return text;
  const QString path = (ExtraDataMO::secondLastComponentFromURL(text) + u'/' + last).toLower();
  if (lower == path) return QStringLiteral("https://") + text;
  if (text.contains(u'.')) return QStringLiteral("https://") + text + u'/' + last;
  return QStringLiteral("https://") + domain(D::kMastodonDefaultServer) + u'/' + last;
}

QString blueskyHandle(const QString& text) {
  const QString handle = withoutLeadingAt(text);
  if (!handle.toLower().startsWith(QLatin1String("http"))) return handle;
  const auto url = basis::Url::fromString(handle);
  if (!url) return handle;
  const auto host = url->host();
  const QString path = url->path();
  if (host && host->toLower() == domain(D::kBlueskyApp) &&
      path.startsWith(QLatin1String("/profile/")))
    return path.mid(9);
  if (host && host->contains(u'.')) return *host;
  if (path.size() >= 2) return path.mid(1);
  return handle;
}

QString redditName(const QString& name) {
  if (name.startsWith(QLatin1String("u/")) || name.startsWith(QLatin1String("r/"))) return name;
  if (name.startsWith(QLatin1String("/u/")) || name.startsWith(QLatin1String("/r/")))
    return name.mid(1);
  return QStringLiteral("user/") + withoutLeadingAt(name);
}

} // namespace

std::optional<QString> ExtraDataMO::socialProfileURLFromScreenName(
    const std::optional<QString>& input, std::uint64_t labelType) {
  if (!input) return std::nullopt;
  const QString text = basis::trimmed(*input, basis::CharacterSet::whitespaceAndNewlines());
  if (text.isEmpty()) return std::nullopt;
  const std::uint64_t network = labelType & 0x0FFF;
  if ((text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"))) &&
      network != 1 && network != 4 && network != 22)
    return text;

  const QString last = lastComponentFromURL(text);
  const QString lower = text.toLower();
  const QString https = QStringLiteral("https://");
  auto clean = [&text](const char* d) { return cleanUsernameFromURL(text, domain(d)); };
  auto ownHosts = [&lower](const char* d) { return hasOwnPrefix(lower, {domain(d), www(d)}); };

  switch (network) {
    case 1: {
      if (auto address = normalizedFacebookProfileURLFrom(text)) return address;
      return https + domain(D::kFacebook) + u'/' +
             clean(D::kFacebook).value_or(withoutLeadingAt(last));
    }
    case 2:
      return https + QStringLiteral("plus.") + domain(D::kGoogle) + u'/' + last +
             QStringLiteral("/posts");
    case 3: {
      if (hasOwnPrefix(lower, {domain(D::kTwitterFormer),
                               QStringLiteral("mobile.") + domain(D::kTwitterFormer),
                               domain(D::kTwitterCurrent), www(D::kTwitterCurrent)}))
        return text;
      auto name = clean(D::kTwitterFormer);
      if (!name) name = clean(D::kTwitterCurrent);
      return https + domain(D::kTwitterCurrent) + u'/' + name.value_or(withoutLeadingAt(last));
    }
    case 4:
      return normalizedLinkedInProfileURLFrom(text);
    case 5:
      return https + domain(D::kFlickr) + QStringLiteral("/photos/") + last;
    case 6:
      return https + domain(D::kMySpace) + u'/' + last;
    case 7:
      return https + domain(D::kSinaWeibo) + QStringLiteral("/n/") + last;
    case 8:
      return https + domain(D::kTencentWeibo) + u'/' + last;
    case 9:
      return https + QStringLiteral("link.") + domain(D::kGameCenter) + QStringLiteral("/user/") +
             last;
    case 10: {
      if (ownHosts(D::kYouTube)) return text;
      QString name = clean(D::kYouTube).value_or(last);
      if (!startsWithAny(name, {"@", "c/", "channel/", "user/"})) name.prepend(u'@');
      return https + www(D::kYouTube) + u'/' + name;
    }
    case 11:
      return https + domain(D::kXing) + QStringLiteral("/profile/") + last;
    case 12:
      return https + last + u'.' + domain(D::kYelp);
    case 13:
      if (ownHosts(D::kInstagram)) return text;
      return https + www(D::kInstagram) + u'/' +
             clean(D::kInstagram).value_or(withoutLeadingAt(last));
    case 14:
      return mastodonAddress(text, last);
    case 15:
      if (hasOwnPrefix(lower, {domain(D::kBlueskyApp)}, QStringLiteral("/profile/"))) return text;
      return https + domain(D::kBlueskyApp) + QStringLiteral("/profile/") + blueskyHandle(text);
    case 16:
      if (ownHosts(D::kTikTok)) return text;
      return https + www(D::kTikTok) + u'/' +
             withLeadingAt(clean(D::kTikTok).value_or(withoutLeadingAt(last)));
    case 17:
      if (ownHosts(D::kThreads)) return text;
      return https + www(D::kThreads) + u'/' + clean(D::kThreads).value_or(withLeadingAt(last));
    case 18:
      if (ownHosts(D::kReddit)) return text;
      return https + www(D::kReddit) + u'/' + redditName(clean(D::kReddit).value_or(last));
    case 19:
      if (ownHosts(D::kDribbble)) return text;
      return https + domain(D::kDribbble) + u'/' +
             clean(D::kDribbble).value_or(withoutLeadingAt(last));
    case 20:
      if (ownHosts(D::kGitHub)) return text;
      return https + domain(D::kGitHub) + u'/' + clean(D::kGitHub).value_or(withoutLeadingAt(last));
    case 21:
      if (ownHosts(D::kPinterest)) return text;
      return https + www(D::kPinterest) + u'/' +
             clean(D::kPinterest).value_or(withoutLeadingAt(last));
    case 22:
      return normalizedLinkedInFeedURLFrom(text);
    default:
      return text;
  }
}

QString ExtraDataMO::normalizedLinkedInProfileURLFrom(const QString& text) {
  return normalizedLinkedIn(text, LinkedInTarget::profile);
}

QString ExtraDataMO::normalizedLinkedInFeedURLFrom(const QString& text) {
  return normalizedLinkedIn(text, LinkedInTarget::feed);
}

std::optional<QString> ExtraDataMO::normalizedFacebookProfileURLFrom(const QString& text) {
  const auto components = basis::UrlComponents::fromString(text);
  if (!components || !isFacebookHost(components->host())) return std::nullopt;
  if (components->path().toLower().endsWith(QLatin1String(".php"))) return text;
  const QStringList pieces = components->path().split(u'/', Qt::SkipEmptyParts);
  static const basis::Regex piecePattern(QStringLiteral(R"(^[%\w\d\.\-]+$)"));
  if (pieces.size() == 1 && piecePattern.hasMatch(pieces[0]))
    return SocialProfileHelper::addressWithoutQuery(text);
  return text;
}

bool ExtraDataMO::isLinkedInHost(const std::optional<QString>& host) {
  if (!host) return false;
  const QString lower = host->toLower();
  return lower == domain(D::kLinkedIn) || lower.endsWith(u'.' + domain(D::kLinkedIn));
}

bool ExtraDataMO::isFacebookHost(const std::optional<QString>& host) {
  if (!host) return false;
  const QString lower = host->toLower();
  for (const char* label : {"", "www.", "m.", "mobile."})
    if (lower == QLatin1String(label) + domain(D::kFacebook)) return true;
  return false;
}

QString ExtraDataMO::linkedInBaseURLFrom(const basis::UrlComponents& components) {
  const QString scheme =
      components.scheme() ? components.scheme()->toLower() : QStringLiteral("https");
  const QString host = components.host() ? components.host()->toLower() : www(D::kLinkedIn);
  return scheme + QStringLiteral("://") + host;
}

std::optional<QString> ExtraDataMO::linkedInLegacyProfileIdentifierFrom(
    const basis::UrlComponents& components) {
  const auto items = components.queryItems();
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    if (item.name.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0) continue;
    if (!item.value) return std::nullopt;
    const QString value = basis::trimmed(*item.value, basis::CharacterSet::whitespaceAndNewlines());
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
  }
  return std::nullopt;
}

bool ExtraDataMO::isRecoverableLinkedInVanityIdentifier(const QString& identifier) {
  for (const char32_t c : identifier.toUcs4())
    if (QChar::isLetter(c)) return true;
  return false;
}

std::optional<QString> ExtraDataMO::cleanUsernameFromURL(const QString& text,
                                                         const QString& domainName) {
  if (text.startsWith(u'@')) return text.mid(1);
  if (!text.toLower().startsWith(QLatin1String("http"))) return std::nullopt;
  const auto url = basis::Url::fromString(text);
  if (!url || !url->host()) return std::nullopt;
  const QString host = url->host()->toLower();
  if (host != domainName && host != QStringLiteral("www.") + domainName) return std::nullopt;
  const QString path = url->path();
  if (path.size() < 2) return std::nullopt;
  return path.mid(1);
}

QString ExtraDataMO::lastComponentFromURL(const QString& text) {
  if (text.isEmpty()) return text;
  const auto url = basis::Url::fromString(text);
  return url ? url->lastPathComponent() : text;
}

QString ExtraDataMO::secondLastComponentFromURL(const QString& text) {
  if (text.isEmpty()) return text;
  const auto url = basis::Url::fromString(text);
  return url ? url->deletingLastPathComponent().lastPathComponent() : text;
}

} // namespace zentact
