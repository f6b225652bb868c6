// Quoted-printable soft breaks: joining a value broken over several logical lines
// without swallowing a real property line that follows the break.
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include "Vcardine/VCardUtils.h"

namespace zentact::vcard {

using namespace text;
using namespace cleaner_detail;

bool VCardCleaner::lineUsesQuotedPrintable(const QString& line) {
  const qsizetype colon = firstUnquotedColonIndex(line);
  return colon >= 0 && VCardUtils::headerDeclaresQuotedPrintable(QStringView(line).left(colon));
}

bool VCardCleaner::lineHasQuotedPrintableSoftBreak(const QString& line) {
  qsizetype e = line.size();
  while (e > 0 && isSpaceOrTab(line[e - 1])) --e;
  return e > 0 && line[e - 1] == u'=';
}

QString VCardCleaner::removeQuotedPrintableSoftBreakSuffixFrom(const QString& line) {
  QString out = line;
  VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(out);
  return out;
}

bool VCardCleaner::lineLooksLikeStandaloneUriContinuation(const QString& line) {
  static const QSet<QString> standaloneSchemes{u"facetime"_qs, u"facetime-audio"_qs, u"mailto"_qs,
                                               u"sip"_qs,      u"sips"_qs,           u"sms"_qs};
  static const basis::Regex schemePattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
  const QString t = trimWhitespaceAndLineBreaks(line);
  if (t.isEmpty()) return false;
  const qsizetype colon = t.indexOf(u':');
  if (colon < 0) return false;
  const QString scheme = t.left(colon);
  if (!schemePattern.hasMatch(scheme)) return false;
  const QString lower = asciiLowercased(scheme);
  if (!(t.contains(u"://"_qs) || lower == u"urn"_qs || standaloneSchemes.contains(lower)))
    return false;
  const QString upper = asciiUppercased(scheme);
  if (canonicalPropertyTokensUpper().contains(upper) || upper.startsWith(u"X-"_qs) ||
      upper.startsWith(u"VND-"_qs))
    return false;
  return colon + 1 < t.size();
}

QStringList VCardCleaner::mergeQuotedPrintableSoftBreaks(const QStringList& lines) {
  QStringList out;
  out.reserve(lines.size());
  for (const QString& line : lines) {
    auto append = [&] { out << line; };
    // Only a line after a quoted-printable soft break can be merged; the tests are
    // ordered cheapest first, and all of them must pass for a merge.
    if (out.isEmpty() || !lineHasQuotedPrintableSoftBreak(out.last()) ||
        !lineUsesQuotedPrintable(out.last())) {
      append();
      continue;
    }
    const QString key = asciiUppercased(line.left(11));
    if (key.startsWith(u"BEGIN:VCARD"_qs) || key.startsWith(u"END:VCARD"_qs)) {
      append();
      continue;
    }
    if (trimWhitespaceAndLineBreaks(line).isEmpty()) {
      append();
      continue;
    }
    if (auto parts = propertyHeaderParts(line)) {
      const QString& name = parts->name;
      if (canonicalPropertyTokensUpper().contains(name) || name.startsWith(u"X-"_qs) ||
          name.startsWith(u"VND-"_qs)) {
        append();
        continue;
      }
    }
    bool merge;
    if (lineLooksLikeStandaloneUriContinuation(line))
      merge = true;
    else if (startsWithAnyHeader(line))
      merge = false;
    else
      merge = !isPlausiblePropertyHeader(line);
    if (!merge) {
      append();
      continue;
    }
    // Joined in place: a long value broken at every line grows once, not by a copy per join.
    QString& joined = out.last();
    VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(joined);
    joined += line;
  }
  return out;
}

} // namespace zentact::vcard
