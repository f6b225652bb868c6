#include "SocialProfileData.h"

#include "ExtraDataMO.h"
#include "FieldDataMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"
#include "basis/url/UrlComponents.h"

#include <QStringList>

#include <cstdlib>
#include <functional>
#include <vector>

namespace zentact {

namespace {

namespace D = SocialDomains;

QString trimmedText(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

QString withoutLeadingAt(const QString& text) {
  return text.startsWith(u'@') ? text.mid(1) : text;
}

QString domain(const char* d) {
  return QString::fromLatin1(d);
}

std::optional<QString> textOf(const basis::Value::Dictionary& dictionary, const char* key) {
  const auto it = dictionary.constFind(QString::fromLatin1(key));
  if (it == dictionary.constEnd()) return std::nullopt;
  if (const QString* text = it->stringIf()) return *text;
  return std::nullopt;
}

// A Mastodon server is told by its host name only; these are the names servers commonly
// take.
bool looksLikeMastodonHost(const QString& host) {
  for (const char* part : {"mastodon.", "mstdn.", "fed.", "fedi."})
    if (host.contains(QLatin1String(part))) return true;
  return host.endsWith(QLatin1String(".social"));
}

struct RegexPattern {
  basis::Regex expression;
  std::uint64_t profileType;
  // Maps the default user group 2 to the group that holds the user name.
  std::function<int(int)> userIdPosition;
  // When present, a match counts only when one of its groups passes.
  std::function<bool(const QString&, int)> specialValidator;
  // A text the expression can match only when it holds this domain (ignoring case); the
  // cheap test spares most rows their expression. Empty for the rows of any host.
  QString domain;
};

// The table is constant: a pattern that does not compile is a programming error.
basis::Regex compiled(const QString& pattern) {
  try {
    return basis::Regex(pattern, basis::Regex::CaseInsensitive | basis::Regex::AnchorsMatchLines);
  } catch (const basis::RegexError& error) {
    logError([&] {
      return QStringLiteral("Invalid regex pattern: ") + pattern + QStringLiteral(", error: ") +
             error.message();
    });
    std::abort();
  }
}

const std::vector<RegexPattern>& patterns() {
  static const std::vector<RegexPattern> table = [] {
    std::vector<RegexPattern> t;
    auto row = [&t](std::uint64_t type, const char* sub, const char* d, const char* path) {
      t.push_back({compiled(QStringLiteral("https?://") + QLatin1String(sub) + u'(' +
                            basis::Regex::escapedPattern(domain(d)) + u')' + QLatin1String(path)),
                   type,
                   {},
                   {},
                   domain(d)});
    };
    const char* facebookSub = R"((?:www\.|m\.|mobile\.)?)";
    const char* www = R"((?:www\.)?)";
    const char* any = R"((?:.+\.)?)";
    row(1, facebookSub, D::kFacebook, R"(/profile\.php\?id=(\d+)$)");
    row(1, facebookSub, D::kFacebook, R"(/([%\w\d\.\-]+)/?$)");
    row(2, R"((?:plus\.)?)", D::kGoogle, R"(/([%\+\w\d]+)(?:/.*)?$)");
    row(5, www, D::kFlickr, R"((?:/photos|/people)?/([%\w\d]+)/?$)");
    row(4, any, D::kLinkedIn, R"(/in/([%\w\d\-_\.]+)/?$)");
    row(4, any, D::kLinkedIn, R"(/pub/([%\w\d\-_\.]+)(?:/[\w\d\-_\.]+)*/?$)");
    row(4, any, D::kLinkedIn, R"(/profile/view\?id=([\d]+).*)");
    row(4, any, D::kLinkedIn, R"(/company/([%\w\d\-_\.]+)/?$)");
    row(22, any, D::kLinkedIn, R"(/feed/update/([%\w\d:\-_\.]+)/?$)");
    row(22, any, D::kLinkedIn, R"(/posts/([%\w\d\-_\.]+)/?$)");
    row(22, any, D::kLinkedIn, R"(/pulse/([%\w\d\-_\.]+)/?$)");
    row(22, any, D::kLinkedIn,
        R"(/in/([%\w\d\-_\.]+)/recent-activity/(?:all|shares|articles|posts)/?$)");
    row(21, www, D::kPinterest, R"(/([%\w\d\-\.]+)/?$)");
    row(21, www, D::kPinterest, R"(/pin/([%\w\d\-\.]+)/?$)");
    row(21, www, D::kPinterest, R"(/([%\w\d\-\.]+)/([%\w\d\-\.]+)/?$)");
    row(6, www, D::kMySpace, R"(/([%\w\d]+)/?$)");
    row(3, R"((?:www\.|mobile\.)?)", D::kTwitterFormer, R"(/(?:#!/)?([%\w\d]+)/?$)");
    row(3, www, D::kTwitterCurrent, R"(/(?:#!/)?([%\w\d]+)/?$)");
    row(7, www, D::kSinaWeibo, R"(/u/(\d+)/?$)");
    row(7, www, D::kSinaWeibo, R"(/(?:n/)?([%\w\d]+)/?$)");
    row(8, www, D::kTencentWeibo, R"(/([%\w\d]+)/?$)");
    row(9, R"((?:link\.)?)", D::kGameCenter, R"(/([%\w\d\.]+)$)");
    row(10, www, D::kYouTube, R"(/user/([%\w\d\.]+)/?$)");
    row(10, www, D::kYouTube, R"(/c/([%\w\d\.]+)/?$)");
    row(10, www, D::kYouTube, R"(/@([%\w\d\.]+)/?$)");
    row(11, www, D::kXing, R"(/profile/([%\w\d\.]+)/?$)");
    // The Yelp user is the sub-domain: group 1.
    t.push_back({compiled(QStringLiteral(R"(https?://([%\w\d]+)\.()") +
                          basis::Regex::escapedPattern(domain(D::kYelp)) + QStringLiteral(")$")),
                 12,
                 [](int group) { return group - 1; },
                 {},
                 domain(D::kYelp)});
    row(13, R"((?:www\.|m\.)?)", D::kInstagram, R"(/([%\w\d\.]+)/?$)");
    row(15, www, D::kBlueskyApp, R"(/profile/([%\w\d\.]+)/?$)");
    row(16, R"((?:www\.|vm\.)?)", D::kTikTok, R"(/@([%\w\d\.\-_]+)/?$)");
    row(18, www, D::kReddit, R"(/user/([%\w\d\.\-_]+)/?$)");
    row(18, www, D::kReddit, R"(/u/([%\w\d\.\-_]+)/?$)");
    row(18, www, D::kReddit, R"(/r/([%\w\d\.\-_]+)/?$)");
    row(17, www, D::kThreads, R"(/@?([%\w\d\.\-_]+)/?$)");
    row(20, www, D::kGitHub, R"(/([%\w\d\-]+)/?$)");
    row(20, www, D::kGitHub, R"(/([%\w\d\-]+)/([%\w\d\-\.]+)/?$)");
    row(19, www, D::kDribbble, R"(/([%\w\d\-]+)/?$)");
    row(19, www, D::kDribbble, R"(/shots/([%\w\d\-]+)/?$)");
    t.push_back(
        {compiled(QStringLiteral(R"(https?://(?:www\.)?([%\w\d\.\-]+)/@([%\w\d\.\-_]+)/?$)")),
         14,
         {},
         [](const QString& text, int group) { return group == 1 && looksLikeMastodonHost(text); }});
    // Any host, "/@" and a user that no row above took: group 2 is the "@" itself, so
    // every match counts.
    t.push_back({compiled(QStringLiteral(R"(https?://([%\w\d\.\-]+)/(@)([%\w\d\.\-_@]+)/?$)")),
                 14,
                 {},
                 [](const QString& text, int group) {
                   return (group == 1 && looksLikeMastodonHost(text)) ||
                          (group == 2 && text == QStringLiteral("@"));
                 }});
    return t;
  }();
  return table;
}

std::optional<QString> firstQueryValue(const basis::UrlComponents& components,
                                       const QString& name) {
  const auto items = components.queryItems();
  if (!items) return std::nullopt;
  for (const auto& item : *items)
    if (item.name.compare(name, Qt::CaseInsensitive) == 0) return item.value;
  return std::nullopt;
}

bool allDecimalDigits(const QString& text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// "https://facebook.com/profile.php?id=<digits>": the numeric account.
std::optional<SocialProfileData> facebookNumericProfile(const QString& text) {
  const auto components = basis::UrlComponents::fromString(text);
  if (!components || !ExtraDataMO::isFacebookHost(components->host()) ||
      components->path().compare(QStringLiteral("/profile.php"), Qt::CaseInsensitive) != 0)
    return std::nullopt;
  const auto id = firstQueryValue(*components, QStringLiteral("id"));
  if (!id) return std::nullopt;
  const QString digits = trimmedText(*id);
  if (digits.isEmpty() || !allDecimalDigits(digits)) return std::nullopt;
  return SocialProfileData(1, text, std::nullopt, digits, std::nullopt);
}

// A one-piece Facebook address with a query or fragment: the user is the piece; the
// address loses what follows it.
std::optional<SocialProfileData> facebookVanityProfile(const QString& text) {
  const auto components = basis::UrlComponents::fromString(text);
  if (!components || !ExtraDataMO::isFacebookHost(components->host()) ||
      components->path().toLower().endsWith(QLatin1String(".php")) ||
      (!components->percentEncodedQuery() && !components->percentEncodedFragment()))
    return std::nullopt;
  const QStringList pieces = components->path().split(u'/', Qt::SkipEmptyParts);
  static const basis::Regex piecePattern(QStringLiteral(R"(^[%\w\d\.\-]+$)"));
  if (pieces.size() != 1 || !piecePattern.firstMatch(pieces[0])) return std::nullopt;
  return SocialProfileData(1, SocialProfileHelper::addressWithoutQuery(text), std::nullopt,
                           std::nullopt, pieces[0]);
}

// One match of a row; none when it does not yield a profile.
std::optional<SocialProfileData> profileFromMatch(const RegexPattern& row,
                                                  const basis::RegexMatch& match,
                                                  const QString& text, bool* stop) {
  const auto took = [&](qsizetype group) {
    return group < match.numberOfRanges() && match.range(group).isFound();
  };
  if (row.specialValidator) {
    bool passed = false;
    for (qsizetype group = 1; group < match.numberOfRanges() && !passed; ++group)
      if (took(group))
        passed = row.specialValidator(match.captured(text, group), static_cast<int>(group));
    if (!passed) return std::nullopt;
  }
  const int userGroup = row.userIdPosition ? row.userIdPosition(2) : 2;
  if (userGroup >= match.numberOfRanges()) {
    *stop = true;
    return std::nullopt;
  }
  if (!took(userGroup)) return std::nullopt;
  QString name = match.captured(text, userGroup);
  if (row.profileType == 14) {
    if (name == QStringLiteral("@") && took(userGroup + 1))
      name = match.captured(text, userGroup + 1);
    if (!name.startsWith(u'@')) name.prepend(u'@');
  } else {
    name = withoutLeadingAt(name);
    if (row.profileType == 1 && name.toLower().endsWith(QLatin1String(".php"))) return std::nullopt;
  }
  *stop = true;
  const qsizetype start = match.range(userGroup).location;
  if (start >= 3 && text.mid(start - 3, 3) == QStringLiteral("id="))
    return SocialProfileData(row.profileType, text, std::nullopt, name, std::nullopt);
  return SocialProfileData(row.profileType, text, std::nullopt, std::nullopt, name);
}

} // namespace

SocialProfileData::SocialProfileData(std::uint64_t type, std::optional<QString> url,
                                     std::optional<QString> displayName,
                                     std::optional<QString> userId, std::optional<QString> user)
    : type(type),
      url(std::move(url)),
      displayName(std::move(displayName)),
      userId(std::move(userId)),
      user(std::move(user)) {}

SocialProfileData::SocialProfileData(std::uint64_t type, const basis::Value::Dictionary& dictionary)
    : SocialProfileData(type, textOf(dictionary, "url"), textOf(dictionary, "name"),
                        textOf(dictionary, "userid"), textOf(dictionary, "user")) {}

basis::Value::Dictionary SocialProfileData::toDictionary() const {
  basis::Value::Dictionary out;
  const std::pair<const char*, const std::optional<QString>*> entries[] = {
      {"url", &url}, {"name", &displayName}, {"userid", &userId}, {"user", &user}};
  for (const auto& [key, value] : entries)
    if (*value) out.insert(QString::fromLatin1(key), **value);
  return out;
}

std::optional<QString> SocialProfileData::screenName(bool withDecorations) const {
  const std::optional<QString>& first = user ? user : (userId ? userId : displayName);
  if (!first) return std::nullopt;
  const QString name = trimmedText(*first);
  return withDecorations ? name : withoutLeadingAt(name);
}

std::optional<QString> SocialProfileData::profileURL() const {
  if (url && url->toLower().startsWith(QLatin1String("http")) && type != 4 && type != 22)
    return url;
  const auto screen = screenName(true);
  if (!screen) return std::nullopt;
  const QString& name = *screen;
  const QString https = QStringLiteral("https://");
  const QString wwwHttps = QStringLiteral("https://www.");
  switch (type) {
    case 1:
      return https + domain(D::kFacebook) + u'/' + name;
    case 3:
      return https + domain(D::kTwitterCurrent) + u'/' + name;
    case 4:
    case 22:
      return ExtraDataMO::socialProfileURLFromScreenName(url ? url : screen, type);
    case 10:
      if (name.startsWith(QLatin1String("user/")) || name.startsWith(QLatin1String("c/")))
        return https + domain(D::kYouTube) + u'/' + name;
      return https + domain(D::kYouTube) + QStringLiteral("/@") + withoutLeadingAt(name);
    case 13:
      return wwwHttps + domain(D::kInstagram) + u'/' + name;
    case 14: {
      const QStringList parts = name.split(u'@');
      if (name.contains(u'@') && parts.size() >= 3)
        return https + parts[2] + QStringLiteral("/@") + parts[1];
      return https + domain(D::kMastodonDefaultServer) + QStringLiteral("/@") +
             withoutLeadingAt(name);
    }
    case 15: {
      QString address = https + domain(D::kBlueskyApp) + QStringLiteral("/profile/") + name;
      if (!name.contains(u'.')) address += u'.' + domain(D::kBlueskyHandles);
      return address;
    }
    case 16:
      return wwwHttps + domain(D::kTikTok) + QStringLiteral("/@") + withoutLeadingAt(name);
    case 17:
      if (name.startsWith(u'@')) return wwwHttps + domain(D::kThreads) + u'/' + name;
      return wwwHttps + domain(D::kThreads) + QStringLiteral("/@") + name;
    case 18:
      if (name.startsWith(QLatin1String("r/")) || name.startsWith(QLatin1String("u/")) ||
          name.startsWith(QLatin1String("user/")))
        return wwwHttps + domain(D::kReddit) + u'/' + name;
      return wwwHttps + domain(D::kReddit) + QStringLiteral("/user/") + name;
    case 19:
      return https + domain(D::kDribbble) + u'/' + withoutLeadingAt(name);
    case 20:
      return https + domain(D::kGitHub) + u'/' + name;
    case 21:
      return wwwHttps + domain(D::kPinterest) + u'/' + name;
    default:
      return std::nullopt;
  }
}

namespace SocialProfileHelper {

QString addressWithoutQuery(const QString& text) {
  qsizetype end = text.size();
  for (const QChar mark : {u'?', u'#'})
    if (const qsizetype at = text.indexOf(mark); at >= 0 && at < end) end = at;
  qsizetype start = 0;
  while (start < end && text[start] == u'/') ++start;
  while (end > start && text[end - 1] == u'/') --end;
  return text.mid(start, end - start);
}

std::optional<SocialProfileData> socialProfileFieldDataFromURL(const std::optional<QString>& text,
                                                               std::uint64_t labelHint) {
  if (!text) return std::nullopt;
  const QString& t = *text;
  const QString lower = t.toLower();
  if (lower.startsWith(QLatin1String("x-apple:")))
    return SocialProfileData(0, std::nullopt, std::nullopt, std::nullopt, t.mid(8));
  const bool isWebAddress = t.contains(QLatin1String("://")) || lower.startsWith(u"http");
  if (!isWebAddress && labelHint != 0)
    return SocialProfileData(labelHint, std::nullopt, std::nullopt, std::nullopt, trimmedText(t));

  if (auto profile = facebookNumericProfile(t)) return profile;
  if (auto profile = facebookVanityProfile(t)) return profile;
  for (const RegexPattern& row : patterns()) {
    if (!row.domain.isEmpty() && !t.contains(row.domain, Qt::CaseInsensitive)) continue;
    bool stop = false;
    for (const auto& match : row.expression.allMatches(t)) {
      if (auto profile = profileFromMatch(row, match, t, &stop)) return profile;
      if (stop) break;
    }
  }

  if (labelHint != 0) {
    const QString trimmed = trimmedText(t);
    return SocialProfileData(labelHint,
                             isWebAddress ? std::optional<QString>(trimmed) : std::nullopt,
                             std::nullopt, std::nullopt, trimmed);
  }
  return SocialProfileData(0, t, std::nullopt, std::nullopt, std::nullopt);
}

} // namespace SocialProfileHelper

std::optional<SocialProfileData> FieldDataMO::socialProfileFieldDataFromURL() const {
  return SocialProfileHelper::socialProfileFieldDataFromURL(fieldString(), subLabelType());
}

} // namespace zentact
