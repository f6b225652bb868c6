// Property-header recognition: where a header ends, its group and name, and whether
// a line begins a property or is only value text.
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

namespace zentact::vcard {

using namespace text;
using namespace cleaner_detail;

qsizetype cleaner_detail::firstUnquotedColonIndex(const QString& line) {
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == u'"')
      quoted = !quoted;
    else if (c == u':' && !quoted)
      return i;
  }
  return -1;
}

namespace {

// What groupPrefixRegex matches at the start of a header, without the cost of a
// regular-expression matcher on every line: a letter, at most nine letters, digits or
// hyphens taken atomically, then a dot. The length includes the dot; 0 for no group.
qsizetype groupPrefixLength(QStringView header) {
  if (header.isEmpty() || !isAsciiLetter(header[0])) return 0;
  qsizetype i = 1;
  while (i < header.size() && i < 10 &&
         (isAsciiLetter(header[i]) || header[i].isDigit() || header[i] == u'-') &&
         header[i].unicode() < 0x80)
    ++i;
  return i < header.size() && header[i] == u'.' ? i + 1 : 0;
}

} // namespace

std::optional<cleaner_detail::HeaderViews> cleaner_detail::propertyHeaderViews(
    const QString& line) {
  return propertyHeaderViews(line, cleaner_detail::firstUnquotedColonIndex(line));
}

std::optional<cleaner_detail::HeaderViews> cleaner_detail::propertyHeaderViews(const QString& line,
                                                                               qsizetype colon) {
  if (colon < 0) return std::nullopt;
  const QStringView header = QStringView(line).left(colon);
  HeaderViews views;
  views.name = header;
  if (qsizetype end = groupPrefixLength(header); end > 0) {
    views.group = header.left(end - 1);
    views.name = header.mid(end);
  }
  if (qsizetype semi = views.name.indexOf(u';'); semi >= 0) {
    views.name.truncate(semi);
    if (views.name.endsWith(u'\\')) views.name.chop(1); // TEL\;TYPE=HOME gives TEL
  }
  return views;
}

std::optional<cleaner_detail::HeaderParts> cleaner_detail::propertyHeaderParts(
    const QString& line) {
  const auto views = propertyHeaderViews(line);
  if (!views) return std::nullopt;
  HeaderParts parts;
  if (!views->group.isNull()) parts.group = views->group.toString();
  parts.name = upperCasedName(views->name);
  return parts;
}

bool cleaner_detail::nameMayStartWithExtensionPrefix(const QString& line) {
  const auto views = propertyHeaderViews(line);
  if (!views) return false;
  if (views->name.isEmpty()) return false;
  // Upper-casing maps no character but x and v to a text beginning with X or V.
  const char16_t first = views->name[0].unicode();
  return first > 0x7f || first == u'x' || first == u'X' || first == u'v' || first == u'V';
}

bool VCardCleaner::isAllowlistedProperty(const QString& upperName) {
  if (allowlistFixedUpper().contains(upperName)) return true;
  for (const basis::Regex& re : allowlistPatternRegexes())
    if (re.hasMatch(upperName)) return true;
  return false;
}

bool VCardCleaner::startsWithAllowedHeader(const QString& line) {
  auto m = allowedHeaderRegex().firstMatch(line);
  return m && m->range().location == 0;
}

bool VCardCleaner::startsWithAnyHeader(const QString& line) {
  auto m = anyUpperHeaderRegex().firstMatch(line);
  return m && m->range().location == 0;
}

bool VCardCleaner::isPlausiblePropertyHeader(const QString& line) {
  const qsizetype colon = firstUnquotedColonIndex(line);
  if (colon <= 0) return false;
  QString name = line.left(colon);
  if (qsizetype semi = name.indexOf(u';'); semi >= 0) name.truncate(semi);
  if (qsizetype dot = name.indexOf(u'.'); dot >= 0) name = name.mid(dot + 1);
  if (name.isEmpty() || !isAlphabetic(codePointAt(name, 0))) return false;
  const QString upper = asciiUppercased(name);
  for (qsizetype i = 0; i < upper.size();) {
    const char32_t c = codePointAt(upper, i);
    if (!(isAlphabetic(c) || isNumeric(c) || c == U'-')) return false;
    i += c > 0xffff ? 2 : 1;
  }
  const QString lower = line.toLower();
  if (lower.contains(u"://"_qs) || lower.startsWith(u"mailto:"_qs) ||
      lower.startsWith(u"tel:"_qs) || lower.startsWith(u"geo:"_qs)) {
    // Possibly a bare link split off a value: only a known property or a *URI/*URL
    // name makes it a property line.
    return canonicalPropertyTokensUpper().contains(upper) || upper.endsWith(u"URI"_qs) ||
           upper.endsWith(u"URL"_qs);
  }
  return true;
}

int VCardCleaner::countColonsIn(const QString& text) {
  return int(text.count(u':'));
}

bool VCardCleaner::fastContains(const QString& text, const QString& substring) {
  if (substring.isEmpty()) return false;
  return text.contains(substring, Qt::CaseInsensitive);
}

QString VCardCleaner::trimTrailingWhitespace(const QString& text) {
  qsizetype e = text.size();
  while (e > 0) {
    const char32_t c = codePointBefore(text, e);
    if (!isWhitespaceOrLineBreak(c)) break;
    e -= c > 0xffff ? 2 : 1;
  }
  return e == text.size() ? text : text.left(e);
}

QString VCardCleaner::asciiUppercased(const QString& text) {
  return text.toUpper();
}
QString VCardCleaner::asciiLowercased(const QString& text) {
  return text.toLower();
}

} // namespace zentact::vcard
