// Value repairs: numeric line-break references in member lists and notes, and
// dangling fragments of extended property names at the end of a value.
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

namespace zentact::vcard {

using namespace text;
using namespace cleaner_detail;

QStringList VCardCleaner::splitMemberNumericEntitiesWithHeader(const QString& header,
                                                               const QString& value) {
  QString v = value;
  v.replace(u"&#13;&#10;"_qs, u"&#10;"_qs);
  v.replace(u"&#13;"_qs, u"&#10;"_qs);
  const QStringList parts = v.split(u"&#10;"_qs);
  QStringList out;
  for (const QString& part : parts) {
    const QString t = trimWhitespaceAndLineBreaks(part);
    if (t.isEmpty()) continue;
    if (auto hp = propertyHeaderParts(t);
        hp && (canonicalPropertyTokensUpper().contains(hp->name) || hp->name.startsWith(u"X-"_qs) ||
               hp->name.startsWith(u"VND-"_qs))) {
      out << segmentMergedLineIfSafe(t);
      continue;
    }
    out << header + u':' + t;
  }
  if (out.isEmpty() && parts.size() < 2) out << header + u':' + value;
  return out;
}

QString VCardCleaner::decodeNoteNumericEntitiesToEscapes(const QString& value) {
  QString v = value;
  v.replace(u"&#13;&#10;"_qs, u"\\n"_qs);
  v.replace(u"&#10;"_qs, u"\\n"_qs);
  v.replace(u"&#13;"_qs, u"\\n"_qs);
  return v;
}

QString VCardCleaner::trimTrailingNoteSeparators(const QString& value) {
  QString v = value;
  for (;;) {
    if (v.endsWith(u"&#13;&#10;"_qs))
      v.chop(10);
    else if (v.endsWith(u"&#10;"_qs) || v.endsWith(u"&#13;"_qs))
      v.chop(5);
    else
      break;
  }
  return v;
}

QString VCardCleaner::trimDanglingExtendedFragmentsInValue(const QString& value) {
  // Every fragment begins with X- or VND-: most values hold neither.
  if (!mayHoldExtensionPrefix(value)) return value;
  QString current = value;
  bool changed = false;
  for (;;) {
    auto m = trailingExtendedHeaderFragmentRegex().firstMatch(current);
    if (!m || !m->range(1).isFound()) break;
    const qsizetype gs = m->range(1).location, ge = m->range(1).end();
    const QString fragment = trimWhitespaceAndLineBreaks(current.mid(gs, ge - gs));
    if (fragment.isEmpty() || fragment.contains(u':')) break;
    if (gs == 0) break; // a value that is nothing but a fragment stays
    if (isWhitespaceOrLineBreak(codePointBefore(current, gs))) break;
    QString name = fragment;
    if (qsizetype semi = name.indexOf(u';'); semi >= 0) name.truncate(semi);
    name = asciiUppercased(name);
    if (!name.startsWith(u"X-"_qs) && !name.startsWith(u"VND-"_qs)) break;
    if (name.size() < minExtendedFragmentLength) break;
    if (!isAllowlistedProperty(name)) break;
    current = trimTrailingWhitespace(current.left(gs) + current.mid(ge));
    changed = true;
  }
  return changed ? current : value;
}

QString cleaner_detail::trimDanglingExtendedFragmentsInLine(const QString& line,
                                                            const QString& upperName) {
  if (upperName.isNull() || upperName.startsWith(u"X-"_qs) || upperName.startsWith(u"VND-"_qs) ||
      upperName == u"NOTE"_qs)
    return QString();
  const qsizetype colon = firstUnquotedColonIndex(line);
  if (colon < 0) return QString();
  // Every fragment begins with X- or VND-: most values hold neither, and need no copy.
  const QStringView valueView = QStringView(line).mid(colon + 1);
  if (!mayHoldExtensionPrefix(valueView)) return QString();
  const QString value = valueView.toString();
  const QString repaired = VCardCleaner::trimDanglingExtendedFragmentsInValue(value);
  if (repaired == value) return QString();
  return line.left(colon) + u':' + repaired;
}

} // namespace zentact::vcard
