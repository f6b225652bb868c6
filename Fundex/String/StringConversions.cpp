#include "Fundex/String/StringConversions.h"

#include "Fundex/String/Characters.h"
#include "Fundex/String/LocaleNumber.h"
#include "Fundex/String/StringBasics.h"

#include "basis/bundle/Bundle.h"
#include "basis/data/Base64.h"
#include "basis/encoding/TextEncoding.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/Graphemes.h"
#include "basis/time/DateFormatter.h"
#include "basis/url/PercentEncoding.h"
#include "basis/values/NumberText.h"

#include <charconv>
#include <cmath>

namespace zentact::strings {
namespace {

template <typename Real>
std::optional<Real> parseCReal(QStringView text) {
  QByteArray ascii;
  for (const QChar unit : text) {
    if (unit.unicode() > 0x7F) return std::nullopt;
    ascii += static_cast<char>(unit.unicode());
  }
  const char* begin = ascii.constData();
  const char* const end = begin + ascii.size();
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
  std::chars_format format = std::chars_format::general;
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
    format = std::chars_format::hex;
  }
  // from_chars takes no sign of its own after ours, and no white space.
  if (begin == end || *begin == '+' || *begin == '-') return std::nullopt;
  Real value{};
  const auto result = std::from_chars(begin, end, value, format);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return negative ? -value : value;
}

std::optional<basis::Date> parseDate(const QString& text, const QString& pattern) {
  basis::DateFormatter formatter;
  formatter.setCalendar(basis::Calendar(basis::Calendar::Identifier::gregorian));
  formatter.setDateFormat(pattern);
  return formatter.date(text);
}

std::optional<QString> utf8Text(const std::optional<QByteArray>& bytes) {
  if (!bytes) return std::nullopt;
  return basis::decodeText(*bytes, basis::TextEncoding::UTF8);
}

[[noreturn]] void throwRangeError(QStringView text, basis::TextRange range) {
  throw StringRangeError(QStringLiteral("Failed to find range {%1, %2} in %3")
                             .arg(range.location)
                             .arg(range.length)
                             .arg(text.toString()));
}

// The path without trailing separators, except that the root stays "/".
QStringView withoutTrailingSlashes(QStringView path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

} // namespace

std::optional<std::int64_t> intValue(QStringView text) {
  if (text.startsWith(u'+')) {
    text = text.mid(1);
    if (text.isEmpty() || !text.front().isDigit()) return std::nullopt;
  }
  return basis::parseInt64(text);
}

std::optional<double> doubleValue(QStringView text) {
  return parseCReal<double>(text);
}

std::optional<float> floatValue(QStringView text) {
  return parseCReal<float>(text);
}

std::optional<double> doubleValue(QStringView text, const basis::Locale& locale) {
  const auto number = detail::parseLocaleNumber(text, 0, locale);
  if (!number || number->end != text.size()) return std::nullopt;
  return number->value;
}

std::optional<float> floatValue(QStringView text, const basis::Locale& locale) {
  const auto value = doubleValue(text, locale);
  if (!value) return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<basis::Date> dateValue(QStringView text) {
  return parseDate(basis::toLower(trimmed(text)), QStringLiteral("yyyy-MM-dd"));
}

std::optional<basis::Date> dateTimeValue(QStringView text) {
  return parseDate(basis::toLower(trimmed(text)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<basis::Date> dateValue(QStringView text, const QString& pattern) {
  return parseDate(text.toString(), pattern);
}

std::optional<basis::Url> urlValue(const QString& text) {
  return basis::Url::fromString(text);
}

std::optional<QString> fromBase64(QStringView base64) {
  return utf8Text(basis::base64Decode(base64, basis::Base64Decoding::Strict));
}

std::optional<QString> base64Decoded(QStringView text) {
  QString padded = text.toString();
  while (basis::graphemeCount(padded) % 4 != 0) padded += u'=';
  return utf8Text(basis::base64Decode(padded, basis::Base64Decoding::IgnoreUnknownCharacters));
}

QString base64Encoded(QStringView text) {
  return QString::fromLatin1(basis::base64Encode(text.toUtf8()));
}

QString urlEncoded(const QString& text) {
  return basis::percentEncoded(text, basis::UrlCharacterSet::urlHostAllowed()).value_or(text);
}

QString urlDecoded(const QString& text) {
  return basis::percentDecoded(text).value_or(text);
}

QString& urlEncode(QString& text) {
  text = urlEncoded(text);
  return text;
}

QString& urlDecode(QString& text) {
  text = urlDecoded(text);
  return text;
}

QString lastPathComponent(QStringView path) {
  const QStringView trimmedPath = withoutTrailingSlashes(path);
  if (trimmedPath == u"/") return QStringLiteral("/");
  return trimmedPath.mid(trimmedPath.lastIndexOf(u'/') + 1).toString();
}

QString pathExtension(QStringView path) {
  const QString last = lastPathComponent(path);
  const qsizetype dot = last.lastIndexOf(u'.');
  return dot > 0 ? last.mid(dot + 1) : QString();
}

QString deletingLastPathComponent(QStringView path) {
  const QStringView trimmedPath = withoutTrailingSlashes(path);
  const qsizetype slash = trimmedPath.lastIndexOf(u'/');
  if (slash < 0) return QString();
  if (slash == 0) return QStringLiteral("/");
  return withoutTrailingSlashes(trimmedPath.left(slash)).toString();
}

QString deletingPathExtension(QStringView path) {
  const QStringView trimmedPath = withoutTrailingSlashes(path);
  const qsizetype slash = trimmedPath.lastIndexOf(u'/');
  const qsizetype dot = trimmedPath.lastIndexOf(u'.');
  if (dot <= slash + 1) return trimmedPath.toString();
  return trimmedPath.left(dot).toString();
}

QStringList pathComponents(QStringView path) {
  QStringList components;
  if (path.startsWith(u'/')) components.append(QStringLiteral("/"));
  for (const QStringView part : path.split(u'/', Qt::SkipEmptyParts))
    components.append(part.toString());
  return components;
}

QString appendingPathComponent(QStringView path, QStringView component) {
  QStringView tail = component;
  while (tail.startsWith(u'/')) tail = tail.mid(1);
  QStringView head = path;
  while (head.endsWith(u'/')) head.chop(1);
  if (path.isEmpty()) return component.toString();
  QString joined = head.toString();
  joined += u'/';
  joined += tail;
  return joined;
}

std::optional<QString> appendingPathExtension(QStringView path, QStringView extension) {
  const QStringView trimmedPath = withoutTrailingSlashes(path);
  if (trimmedPath.isEmpty() || trimmedPath == u"/" || extension.isEmpty() ||
      extension.contains(u'/')) {
    return std::nullopt;
  }
  QString out = trimmedPath.toString();
  out += u'.';
  out += extension;
  return out;
}

basis::TextRange fullNSRange(QStringView text) {
  return {0, text.size()};
}

basis::TextRange nsRange(QStringView text, CharacterRange range) {
  const auto utf16 = basis::utf16RangeFromGraphemes(text, range.location, range.length);
  if (!utf16) {
    throw StringRangeError(QStringLiteral("Failed to find character range {%1, %2} in %3")
                               .arg(range.location)
                               .arg(range.length)
                               .arg(text.toString()));
  }
  return *utf16;
}

CharacterRange characterRange(QStringView text, basis::TextRange range) {
  if (!range.isWithin(text.size())) throwRangeError(text, range);
  const auto start = basis::graphemeIndexFromUtf16(text, range.location);
  const auto end = basis::graphemeIndexFromUtf16(text, range.end());
  if (!start || !end) throwRangeError(text, range);
  return {*start, *end - *start};
}

QString substring(QStringView text, basis::TextRange range) {
  characterRange(text, range);
  return text.mid(range.location, range.length).toString();
}

QString localized(const QString& key, const QString& /*comment*/) {
  return basis::Bundle::main().localizedString(key);
}

namespace {

// Where the line or paragraph terminator at i ends ("\r\n" counts as one), or none
// when the unit at i ends nothing. U+2028 ends a line but not a paragraph.
std::optional<qsizetype> terminatorEnd(QStringView text, qsizetype i, bool lineSeparatorEnds) {
  const char16_t unit = text[i].unicode();
  if (unit == u'\r') return i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
  if (unit == u'\n' || unit == 0x0085 || unit == 0x2029 || (lineSeparatorEnds && unit == 0x2028))
    return i + 1;
  return std::nullopt;
}

} // namespace

QStringList lines(QStringView text) {
  QStringList out;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto end = terminatorEnd(text, i, true);
    if (!end) continue;
    out.append(text.mid(start, i - start).toString());
    start = *end;
    i = *end - 1;
  }
  if (start < text.size()) out.append(text.mid(start).toString());
  return out;
}

std::vector<basis::TextRange> paragraphRanges(QStringView text) {
  std::vector<basis::TextRange> out;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto end = terminatorEnd(text, i, false);
    if (!end) continue;
    out.push_back({start, *end - start});
    start = *end;
    i = *end - 1;
  }
  if (start < text.size()) out.push_back({start, text.size() - start});
  return out;
}

QStringList charactersArray(QStringView text) {
  QStringList out;
  for (const QStringView character : detail::characterViews(text)) out.append(character.toString());
  return out;
}

std::vector<char32_t> unicodeArray(QStringView text) {
  const QList<uint> scalars = text.toUcs4();
  return std::vector<char32_t>(scalars.begin(), scalars.end());
}

std::optional<QString> firstCharacterAsString(QStringView text) {
  if (text.isEmpty()) return std::nullopt;
  return text.left(detail::endOfCharacters(text, 1)).toString();
}

std::optional<QString> lastCharacterAsString(QStringView text) {
  const auto characters = detail::characterViews(text);
  if (characters.empty()) return std::nullopt;
  return characters.back().toString();
}

} // namespace zentact::strings
