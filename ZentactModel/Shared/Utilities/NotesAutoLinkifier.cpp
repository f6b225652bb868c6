#include "NotesAutoLinkifier.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "basis/links/LinkDetector.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"
#include "basis/time/Locale.h"
#include "basis/url/PercentEncoding.h"
#include "basis/url/UrlComponents.h"

#include <QHash>
#include <QRegularExpression>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>

namespace zentact::NotesAutoLinkifier {

namespace {

using attributed::kLinkAttribute;

// Cancellation is looked at once every this many results.
constexpr qsizetype kCancellationStride = 256;

QString trimmedText(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

bool isValid(basis::TextRange range, qsizetype length) {
  return range.location != basis::kNotFound && range.length > 0 &&
         range.location + range.length <= length;
}

const basis::Regex& explicitSchemeRegex() {
  static const basis::Regex regex(QStringLiteral("^[A-Za-z][A-Za-z0-9+\\-\\.]*:"));
  return regex;
}

// Written "tel:" links, the stand-in for the link data detector's telephone links.
const basis::Regex& telephoneLinkRegex() {
  static const basis::Regex regex(QStringLiteral("tel:[^\\s<>\"]+"), basis::Regex::CaseInsensitive);
  return regex;
}

// Sentence punctuation after a written link is not part of it.
basis::TextRange withoutTrailingPunctuation(const QString& text, basis::TextRange range) {
  static const QString kTrailing = QStringLiteral(".,:;!?)]'\"");
  while (range.length > 0 && kTrailing.contains(text.at(range.location + range.length - 1)))
    --range.length;
  return range;
}

class CoveredPositions {
public:
  explicit CoveredPositions(qsizetype length) : covered_(static_cast<size_t>(length), false) {}
  bool overlaps(basis::TextRange range) const {
    for (qsizetype i = range.location; i < range.location + range.length; ++i)
      if (covered_[static_cast<size_t>(i)]) return true;
    return false;
  }
  void add(basis::TextRange range) {
    std::fill_n(covered_.begin() + range.location, range.length, true);
  }

private:
  std::vector<bool> covered_;
};

// UTF-16 length of the first `bytes` bytes of the UTF-8 text.
qsizetype utf16Length(const std::string& utf8, size_t bytes) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(std::min(bytes, utf8.size())))
      .size();
}

bool hasLink(const basis::AttributedString& text, basis::TextRange range) {
  bool found = false;
  text.enumerateAttribute(kLinkAttribute, range,
                          [&](const basis::Value& value, basis::TextRange, bool& stop) {
                            if (!value.isNull()) found = stop = true;
                          });
  return found;
}

struct RangeKey {
  qint64 location;
  qint64 length;
  bool operator==(const RangeKey&) const = default;
};

size_t qHash(const RangeKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.location, key.length);
}

} // namespace

std::vector<ScannedLink> scanLinks(const QString& text, bool includeLinkDetection,
                                   bool includeDataDetectors, std::stop_token stop) {
  if (text.isEmpty() || stop.stop_requested()) return {};
  const qsizetype n = text.size();
  std::vector<ScannedLink> links;
  links.reserve(includeLinkDetection ? 4 : 2);
  CoveredPositions covered(n);

  if (includeLinkDetection) {
    qsizetype i = 0;
    for (const basis::DetectedLink& link : basis::detectLinks(text)) {
      if (i++ % kCancellationStride == 0 && stop.stop_requested()) return {};
      if (!isValid(link.range, n)) continue;
      links.push_back({link.range, link.url});
      covered.add(link.range);
    }
  }

  if (includeDataDetectors) {
    if (text.contains(QLatin1String("tel:"), Qt::CaseInsensitive)) {
      qsizetype counter = 0;
      bool cancelled = false;
      telephoneLinkRegex().forEachMatch(text, std::nullopt, [&](const basis::RegexMatch& match) {
        if (counter++ % kCancellationStride == 0 && stop.stop_requested()) {
          cancelled = true;
          return false;
        }
        const basis::TextRange range = withoutTrailingPunctuation(text, match.range());
        if (!isValid(range, n) || covered.overlaps(range)) return true;
        const auto url = basis::Url::fromString(text.mid(range.location, range.length));
        if (!url || url->scheme().value_or(QString()).compare(QLatin1String("tel"),
                                                              Qt::CaseInsensitive) != 0)
          return true;
        links.push_back({range, *url});
        covered.add(range);
        return true;
      });
      if (cancelled || stop.stop_requested()) return {};
    }

    const std::string utf8 = text.toStdString();
    const std::string region =
        basis::Locale::current().regionCode().value_or(QStringLiteral("US")).toStdString();
    i18n::phonenumbers::PhoneNumberMatcher matcher(
        *i18n::phonenumbers::PhoneNumberUtil::GetInstance(), utf8, region,
        i18n::phonenumbers::PhoneNumberMatcher::VALID, std::numeric_limits<int>::max());
    qsizetype counter = 0;
    i18n::phonenumbers::PhoneNumberMatch match;
    while (matcher.HasNext()) {
      if (counter++ % kCancellationStride == 0 && stop.stop_requested()) return {};
      if (!matcher.Next(&match)) break;
      const qsizetype start = utf16Length(utf8, static_cast<size_t>(match.start()));
      const QString raw = QString::fromStdString(match.raw_string());
      const basis::TextRange range{start, raw.size()};
      if (!isValid(range, n) || covered.overlaps(range)) continue;
      const auto url = telephoneURL(raw, text.mid(range.location, range.length));
      if (!url) continue;
      links.push_back({range, *url});
      covered.add(range);
    }
    if (stop.stop_requested()) return {};
  }

  std::stable_sort(links.begin(), links.end(), [](const ScannedLink& a, const ScannedLink& b) {
    if (a.range.location != b.range.location) return a.range.location < b.range.location;
    return a.range.length < b.range.length;
  });
  return links;
}

std::optional<QString> telephoneDigits(const QString& phoneNumber, const QString& matchedText) {
  const bool hasPlus = trimmedText(phoneNumber).startsWith(QLatin1Char('+')) ||
                       trimmedText(matchedText).startsWith(QLatin1Char('+'));
  QString kept;
  bool hasDigit = false;
  const auto& digits = basis::CharacterSet::decimalDigits();
  for (qsizetype i = 0; i < phoneNumber.size();) {
    const char32_t scalar = phoneNumber.at(i).isHighSurrogate() && i + 1 < phoneNumber.size()
                                ? QChar::surrogateToUcs4(phoneNumber.at(i), phoneNumber.at(i + 1))
                                : phoneNumber.at(i).unicode();
    const qsizetype width = scalar > 0xFFFF ? 2 : 1;
    if (scalar == U'#' || scalar == U'*' || scalar == U',' || scalar == U';' ||
        (scalar == U'+' && kept.isEmpty())) {
      kept.append(phoneNumber.mid(i, width));
    } else if (digits.contains(scalar)) {
      kept.append(phoneNumber.mid(i, width));
      hasDigit = true;
    }
    i += width;
  }
  if (!hasDigit) return std::nullopt;
  if (hasPlus && !kept.startsWith(QLatin1Char('+'))) kept.prepend(QLatin1Char('+'));
  return kept;
}

std::optional<basis::Url> telephoneURL(const QString& phoneNumber, const QString& matchedText) {
  const auto digits = telephoneDigits(phoneNumber, matchedText);
  if (!digits) return std::nullopt;
  const auto encoded =
      basis::percentEncoded(*digits, basis::UrlCharacterSet::ascii("+0123456789,;"));
  if (!encoded) return std::nullopt;
  return basis::Url::fromString(QStringLiteral("tel:") + *encoded);
}

std::optional<basis::Url> linkURL(const basis::Value& value) {
  if (const QString* text = value.stringIf()) return basis::Url::fromString(*text);
  return std::nullopt;
}

basis::Url httpsUpgradedURL(const basis::Url& url) {
  if (url.scheme().value_or(QString()).toLower() != QLatin1String("http") ||
      !url.host().value_or(QString()).toLower().startsWith(QLatin1String("www."))) {
    return url;
  }
  auto components = basis::UrlComponents::fromUrl(url, false);
  if (!components.setScheme(QStringLiteral("https"))) return url;
  return components.url().value_or(url);
}

basis::Url comparisonURL(const basis::Url& url, const QString& visibleText) {
  if (url.scheme().value_or(QString()).toLower() == QLatin1String("tel")) {
    QString rest = url.absoluteString().mid(4);
    if (rest.startsWith(QLatin1String("//"))) rest = rest.mid(2);
    const qsizetype semicolon = rest.indexOf(QLatin1Char(';'));
    QString number = semicolon < 0 ? rest : rest.left(semicolon);
    const QString parameters = semicolon < 0 ? QString() : rest.mid(semicolon);
    number.remove(QRegularExpression(QStringLiteral("[\\-(). ]")));
    return basis::Url::fromString(QStringLiteral("tel:") + number + parameters).value_or(url);
  }
  const basis::Url upgraded = httpsUpgradedURL(url);
  if (explicitSchemeRegex().hasMatch(visibleText)) return upgraded;
  const QString scheme = upgraded.scheme().value_or(QString()).toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return upgraded;
  auto components = basis::UrlComponents::fromUrl(upgraded, false);
  if (!components.setScheme(QStringLiteral("https"))) return upgraded;
  return components.url().value_or(upgraded);
}

std::optional<basis::Url> fullRangeScannedURL(const QString& text) {
  const QString trimmed = trimmedText(text);
  if (trimmed.isEmpty()) return std::nullopt;
  for (const ScannedLink& link : scanLinks(trimmed, true, true)) {
    if (link.range.location == 0 && link.range.length == trimmed.size()) return link.url;
  }
  return std::nullopt;
}

bool visibleText(const QString& text, const basis::Url& url) {
  const QString trimmed = trimmedText(text);
  const auto scanned = fullRangeScannedURL(trimmed);
  if (!scanned) return false;
  return comparisonURL(*scanned, trimmed) == comparisonURL(url, trimmed);
}

void applyDisplayLinks(const std::vector<ScannedLink>& links, basis::AttributedString& text) {
  for (const ScannedLink& link : links) {
    if (!isValid(link.range, text.length()) || hasLink(text, link.range)) continue;
    text.addAttribute(kLinkAttribute, link.url.absoluteString(), link.range);
    text.addAttribute(kAutoLinkMarkerAttribute, true, link.range);
  }
}

void applyLinks(const std::vector<ScannedLink>& links, LinkableTextView& textView,
                const basis::Value::Dictionary& baseTypingAttributes, bool markAutoLinkedRanges) {
  const basis::AttributedString* storage = textView.textStorage();
  if (!storage) return;
  if (storage->length() == 0) {
    if (textView.typingAttributes().isEmpty()) textView.setTypingAttributes(baseTypingAttributes);
    return;
  }
  QHash<RangeKey, basis::Url> scanned;
  for (const ScannedLink& link : links)
    scanned.insert({link.range.location, link.range.length}, link.url);

  std::vector<basis::TextRange> stale;
  storage->enumerateAttribute(
      kLinkAttribute, storage->fullRange(),
      [&](const basis::Value& value, basis::TextRange range, bool&) {
        if (value.isNull() || range.length <= 0) return;
        const bool marked = !storage->attribute(kAutoLinkMarkerAttribute, range.location).isNull();
        const auto url = linkURL(value);
        const auto same = scanned.constFind({range.location, range.length});
        if (marked || (url && same != scanned.constEnd() && *same == *url)) stale.push_back(range);
      });
  if (!stale.empty()) {
    textView.editTextStorage([&](basis::AttributedString& text) {
      for (const basis::TextRange& range : stale) {
        text.removeAttribute(kLinkAttribute, range);
        text.removeAttribute(kAutoLinkMarkerAttribute, range);
      }
    });
  }

  storage = textView.textStorage();
  std::vector<basis::TextRange> orphans;
  storage->enumerateAttribute(kAutoLinkMarkerAttribute, storage->fullRange(),
                              [&](const basis::Value& value, basis::TextRange range, bool&) {
                                if (value.isNull() || range.length <= 0) return;
                                if (storage->attribute(kLinkAttribute, range.location).isNull())
                                  orphans.push_back(range);
                              });
  if (!orphans.empty()) {
    textView.editTextStorage([&](basis::AttributedString& text) {
      for (const basis::TextRange& range : orphans)
        text.removeAttribute(kAutoLinkMarkerAttribute, range);
    });
  }

  if (!links.empty()) {
    textView.editTextStorage([&](basis::AttributedString& text) {
      for (const ScannedLink& link : links) {
        if (!isValid(link.range, text.length()) || hasLink(text, link.range)) continue;
        text.addAttribute(kLinkAttribute, link.url.absoluteString(), link.range);
        if (markAutoLinkedRanges) text.addAttribute(kAutoLinkMarkerAttribute, true, link.range);
      }
    });
  }

  // Typing after a link must not continue it.
  basis::Value::Dictionary typing = textView.typingAttributes();
  if (typing.contains(kLinkAttribute)) {
    typing.remove(kLinkAttribute);
    textView.setTypingAttributes(typing);
  }
  if (textView.typingAttributes().isEmpty()) textView.setTypingAttributes(baseTypingAttributes);
}

void relink(LinkableTextView& textView, const basis::Value::Dictionary& baseTypingAttributes) {
  const basis::AttributedString* storage = textView.textStorage();
  const QString text = storage ? storage->string() : QString();
  applyLinks(scanLinks(text, textView.isAutomaticLinkDetectionEnabled(),
                       textView.isAutomaticDataDetectionEnabled()),
             textView, baseTypingAttributes, true);
}

} // namespace zentact::NotesAutoLinkifier
