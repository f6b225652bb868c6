#include "basis/links/LinkDetector.h"

#include "basis/core/Error.h"
#include "basis/text/Regex.h"
#include "basis/url/PercentEncoding.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <functional>

namespace basis {
namespace {

constexpr const char* kPublicSuffixList = "/usr/share/publicsuffix/public_suffix_list.dat";

// The last label of every rule of the public suffix list ("*.ck" and "!www.ck" give "ck").
QSet<QString> loadTopLevelDomains() {
  QFile file(QString::fromLatin1(kPublicSuffixList));
  if (!file.open(QIODevice::ReadOnly)) {
    throw Exception(
        QStringLiteral("The top-level-domain list %1 cannot be read; scripts/setup installs it "
                       "(package publicsuffix).")
            .arg(QString::fromLatin1(kPublicSuffixList)));
  }
  QSet<QString> domains;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u"//")) continue;
    const QString rule = line.section(u' ', 0, 0);
    domains.insert(rule.section(u'.', -1).toLower());
  }
  if (domains.isEmpty()) throw Exception(QStringLiteral("The top-level-domain list is empty."));
  return domains;
}

const QSet<QString>& topLevelDomains() {
  static const QSet<QString> domains = loadTopLevelDomains();
  return domains;
}

// Group 1: an e-mail address (group 2 its domain); group 3: a link with a scheme;
// group 4: a bare host with optional port and path (group 5 the host).
const Regex& linkPattern() {
  static const QString label =
      QStringLiteral("[\\p{L}\\p{N}](?:[\\p{L}\\p{N}\\-]*[\\p{L}\\p{N}])?");
  static const QString host = QStringLiteral("(?:%1\\.)+%1").arg(label);
  static const Regex pattern(
      QStringLiteral("(?<![\\p{L}\\p{N}._%+\\-])((?:mailto:)?[\\p{L}\\p{N}._%+\\-]+@(%1))"
                     "|(?<![\\p{L}\\p{N}+.\\-])([a-z][a-z0-9+.\\-]*://[^\\s<>\"]+)"
                     "|(?<![\\p{L}\\p{N}@.\\-/])((%1)(?::[0-9]{1,5})?(?:[/?#][^\\s<>\"]*)?)")
          .arg(host),
      Regex::CaseInsensitive);
  return pattern;
}

// The range without trailing sentence punctuation and closing brackets that have no
// opening partner inside the link ("(see example.org)" keeps the link clean).
TextRange trimmedLinkRange(QStringView text, TextRange range) {
  while (range.length > 0) {
    const QChar last = text[range.end() - 1];
    if (QStringView(u".,;:!?'\"").contains(last)) {
      --range.length;
      continue;
    }
    const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : QChar();
    if (!open.isNull()) {
      const QStringView link = text.mid(range.location, range.length);
      if (link.count(open) < link.count(last)) {
        --range.length;
        continue;
      }
    }
    break;
  }
  return range;
}

std::optional<Url> urlFor(const QString& text) {
  // Keep printable ASCII as written (it may hold escapes already); encode the rest.
  static const UrlCharacterSet kept = UrlCharacterSet::ascii(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%");
  const auto encoded = percentEncoded(text, kept);
  if (!encoded) return std::nullopt;
  return Url::fromString(*encoded);
}

std::optional<DetectedLink> linkFor(QStringView text, const RegexMatch& match) {
  if (match.range(1).isFound()) {
    if (!isTopLevelDomain(match.captured(text, 2).section(u'.', -1))) return std::nullopt;
    const TextRange range = match.range(1);
    const QString address = text.mid(range.location, range.length).toString();
    const bool prefixed = address.startsWith(u"mailto:", Qt::CaseInsensitive);
    auto url = urlFor(prefixed ? address : QStringLiteral("mailto:") + address);
    if (!url) return std::nullopt;
    return DetectedLink{range, *url};
  }
  if (match.range(3).isFound()) {
    const TextRange range = trimmedLinkRange(text, match.range(3));
    const QStringView link = text.mid(range.location, range.length);
    if (link.endsWith(u"://")) return std::nullopt;
    auto url = urlFor(link.toString());
    if (!url) return std::nullopt;
    return DetectedLink{range, *url};
  }
  const QString host = match.captured(text, 5);
  if (!isTopLevelDomain(host.section(u'.', -1)) && !host.startsWith(u"www.", Qt::CaseInsensitive)) {
    return std::nullopt;
  }
  const TextRange range = trimmedLinkRange(text, match.range(4));
  auto url = urlFor(QStringLiteral("http://") + text.mid(range.location, range.length).toString());
  if (!url) return std::nullopt;
  return DetectedLink{range, *url};
}

void forEachLink(QStringView text, std::optional<TextRange> range,
                 const std::function<bool(const DetectedLink&)>& visit) {
  linkPattern().forEachMatch(text, range, [&](const RegexMatch& match) {
    const auto link = linkFor(text, match);
    return !link || visit(*link);
  });
}

} // namespace

std::vector<DetectedLink> detectLinks(QStringView text, std::optional<TextRange> range) {
  std::vector<DetectedLink> links;
  forEachLink(text, range, [&](const DetectedLink& link) {
    links.push_back(link);
    return true;
  });
  return links;
}

std::optional<DetectedLink> firstLink(QStringView text) {
  std::optional<DetectedLink> first;
  forEachLink(text, std::nullopt, [&](const DetectedLink& link) {
    first = link;
    return false;
  });
  return first;
}

bool isTopLevelDomain(QStringView label) {
  return !label.isEmpty() && topLevelDomains().contains(label.toString().toLower());
}

} // namespace basis
