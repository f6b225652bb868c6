// Preparing logical lines for the content-line grammar: numeric character references
// and lines into which servers merged several X-ADDRESSBOOKSERVER- properties.
#include "Vcardine/VCard.h"

#include "Vcardine/VCardText.h"

#include "basis/text/Regex.h"

#include <limits>

namespace zentact::vcard {

namespace {

const basis::Regex& numericEntityRegex() {
  static const basis::Regex re(QStringLiteral("&#(?:(?:x|X)([0-9A-Fa-f]+)|([0-9]+));"));
  return re;
}

const basis::Regex& propertyBoundaryRegex() {
  static const basis::Regex re(
      QStringLiteral("(?i)(?:^|[;\\r\\n]\\s*)((?:[A-Z0-9_-]+\\.)?[A-Z0-9_-]+(?:;[^:\\r\\n]*)*:)"),
      0, u':');
  return re;
}

bool isSeparatorToStrip(QChar c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u';';
}

// Trimmed, then leading and trailing ';' removed with trimming after each.
QString cleanSegment(const QString& s, bool trailingToo) {
  QString t = text::trimWhitespaceAndLineBreaks(s);
  while (t.startsWith(u';')) t = text::trimWhitespaceAndLineBreaks(t.mid(1));
  if (trailingToo)
    while (t.endsWith(u';')) t = text::trimWhitespaceAndLineBreaks(t.chopped(1));
  return t;
}

} // namespace

QString VCard::stringFromUnicodeScalar(quint64 scalar) {
  if (scalar < 1 || scalar > 0x10FFFF) return QString();
  const char32_t c = char32_t(scalar);
  return QString::fromUcs4(&c, 1);
}

std::optional<quint64> VCard::numberFromString(const QString& text, int radix) {
  if (text.isEmpty() || (radix != 10 && radix != 16)) return std::nullopt;
  quint64 v = 0;
  bool overflow = false;
  for (QChar c : text) {
    int d;
    if (c >= u'0' && c <= u'9')
      d = c.unicode() - u'0';
    else if (radix == 16 && c >= u'a' && c <= u'f')
      d = c.unicode() - u'a' + 10;
    else if (radix == 16 && c >= u'A' && c <= u'F')
      d = c.unicode() - u'A' + 10;
    else
      return std::nullopt;
    if (v > (std::numeric_limits<quint64>::max() - quint64(d)) / quint64(radix))
      overflow = true;
    else
      v = v * quint64(radix) + quint64(d);
  }
  return overflow ? std::numeric_limits<quint64>::max() : v;
}

QString VCard::normalizedStringByDecodingNumericEntitiesFromString(const QString& text) {
  if (text.isNull() || !text::containsPair(text, u"&#")) return text;
  const auto matches = numericEntityRegex().allMatches(text);
  QString out;
  qsizetype last = 0;
  bool decoded = false;
  for (const auto& m : matches) {
    const basis::TextRange whole = m.range();
    out += QStringView(text).mid(last, whole.location - last);
    std::optional<quint64> n;
    if (m.range(1).isFound())
      n = numberFromString(m.captured(text, 1), 16);
    else if (m.range(2).isFound())
      n = numberFromString(m.captured(text, 2), 10);
    QString c = n ? stringFromUnicodeScalar(*n) : QString();
    if (!c.isNull()) {
      out += c;
      decoded = true;
    } else {
      out += QStringView(text).mid(whole.location, whole.length);
    }
    last = whole.end();
  }
  if (!decoded) return text;
  out += QStringView(text).mid(last);
  return out;
}

bool VCard::mayHoldMergedAddressBookServerProperties(const QString& line) {
  // Two occurrences of the 20-character prefix need 40 characters: most lines are shorter.
  if (line.size() < 40) return false;
  const qsizetype first = text::indexOfIgnoringCase(line, u"X-ADDRESSBOOKSERVER-");
  return first >= 0 && text::indexOfIgnoringCase(line, u"X-ADDRESSBOOKSERVER-", first + 1) >= 0;
}

QStringList VCard::candidatePropertyLinesFromLine(const QString& line) {
  if (line.isNull()) return {};
  const QStringList alone{line};
  if (!mayHoldMergedAddressBookServerProperties(line)) return alone;
  qsizetype pos = 0;
  while (pos < line.size() && text::isWhitespaceOrLineBreak(line[pos].unicode())) ++pos;
  if (pos >= line.size()) return alone;
  qsizetype i = pos;
  while (i < line.size() &&
         ((line[i].isLetterOrNumber() && line[i].unicode() < 0x80) || line[i] == u'-'))
    ++i;
  if (i > pos && i < line.size() && line[i] == u'.' && i + 1 < line.size()) pos = i + 1;
  if (!QStringView(line).mid(pos).startsWith(u"X-ADDRESSBOOKSERVER-", Qt::CaseInsensitive))
    return alone;

  const auto matches = propertyBoundaryRegex().allMatches(line);
  if (matches.empty()) return alone;
  QStringList candidates;
  auto take = [&](const QString& t) {
    if (!t.isEmpty() && t.contains(u':')) candidates << t;
  };
  qsizetype previousEnd = 0;
  for (size_t k = 0; k < matches.size(); ++k) {
    const qsizetype s = matches[k].range(1).location;
    if (s > previousEnd) take(cleanSegment(line.mid(previousEnd, s - previousEnd), true));
    const qsizetype rawEnd = k + 1 < matches.size() ? matches[k + 1].range().location : line.size();
    qsizetype end = rawEnd;
    if (end > s) {
      while (end > s && isSeparatorToStrip(line[end - 1])) --end;
      if (end > s) take(cleanSegment(line.mid(s, end - s), false));
    }
    previousEnd = rawEnd;
  }
  if (previousEnd < line.size()) {
    qsizetype b = previousEnd, e = line.size();
    while (b < e && isSeparatorToStrip(line[b])) ++b;
    while (e > b && isSeparatorToStrip(line[e - 1])) --e;
    QString rest = line.mid(b, e - b);
    if (rest.contains(u':')) candidates << rest;
  }
  return candidates.isEmpty() ? alone : candidates;
}

} // namespace zentact::vcard
