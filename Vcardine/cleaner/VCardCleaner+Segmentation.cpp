// Merged-line segmentation: cutting a logical line that holds several properties into
// one line per property, only where every cut is backed by a recognisable header.
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include <algorithm>
#include <set>

namespace zentact::vcard {

using namespace text;
using namespace cleaner_detail;

namespace {

const QSet<QString>& segmentationCoreNamesUpper() {
  static const QSet<QString> set{u"ADR"_qs,   u"EMAIL"_qs, u"FN"_qs,   u"GEO"_qs, u"KEY"_qs,
                                 u"LOGO"_qs,  u"N"_qs,     u"NOTE"_qs, u"ORG"_qs, u"PHOTO"_qs,
                                 u"SOUND"_qs, u"TEL"_qs,   u"UID"_qs,  u"URL"_qs};
  return set;
}

bool isSegmentationGuardCharacter(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\r':
    case U'/':
    case U':':
    case U'@':
    case U'?':
    case U'#':
    case U'+':
    case U'\\':
    case U'=':
      return true;
    default:
      return false;
  }
}

bool isSegmentationStopLineName(const QString& upperName) {
  return upperName == u"URL"_qs;
}

} // namespace

qsizetype VCardCleaner::embeddedExtendedHeaderEnd(const QString& line, qsizetype start,
                                                  int prefixLength) {
  qsizetype pos = start + prefixLength;
  while (pos < line.size()) {
    const char32_t c = codePointAt(line, pos);
    if (isUppercase(c) || isNumeric(c) || c == U'-') {
      pos += c > 0xffff ? 2 : 1;
      continue;
    }
    if (c != U':') return -1;
    const QString name = line.mid(start, pos - start);
    return name == asciiUppercased(name) ? pos + 1 : -1;
  }
  return -1;
}

QStringList VCardCleaner::splitAtEmbeddedExtendedHeaders(const QString& line) {
  const qsizetype colon = firstUnquotedColonIndex(line);
  if (colon < 0) return {line};
  std::vector<qsizetype> cuts{0};
  qsizetype search = colon + 1;
  while (search < line.size()) {
    qsizetype p = line.indexOf(u"X-"_qs, search);
    qsizetype k;
    if (p >= 0) {
      k = embeddedExtendedHeaderEnd(line, p, 2);
    } else {
      // VND- is only looked for once no X- remains in the rest of the line.
      p = line.indexOf(u"VND-"_qs, search);
      if (p < 0) break;
      k = embeddedExtendedHeaderEnd(line, p, 4);
    }
    if (k < 0) {
      search = p + 1;
      continue;
    }
    cuts.push_back(p);
    search = k;
  }
  if (cuts.size() == 1) return {line};
  cuts.push_back(line.size());
  QStringList pieces;
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    if (cuts[i + 1] > cuts[i]) pieces << line.mid(cuts[i], cuts[i + 1] - cuts[i]);
  return pieces;
}

qsizetype VCardCleaner::itemGroupSuffixOffset(const QString& text) {
  if (text.isEmpty()) return -1;
  const QString lower = asciiLowercased(text);
  const qsizetype at = lower.indexOf(u"item"_qs);
  if (at <= 0) return -1;
  const qsizetype digitsStart = at + 4;
  if (digitsStart >= lower.size()) return -1;
  for (qsizetype i = digitsStart; i < lower.size(); ++i)
    if (lower[i] < u'0' || lower[i] > u'9') return -1;
  return at;
}

qsizetype VCardCleaner::gluedItemGroupPrefixLength(const QString& line,
                                                   const basis::RegexMatch& match) {
  const basis::TextRange whole = match.range();
  if (!whole.isWithin(line.size())) return -1;
  const QString matched = line.mid(whole.location, whole.length);
  const qsizetype dot = matched.indexOf(u'.');
  if (dot < 0) return -1;
  const qsizetype offset = itemGroupSuffixOffset(matched.left(dot));
  if (offset < 1) return -1;
  return offset;
}

bool VCardCleaner::hasFourUnescapedSemicolons(const QString& text) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\') {
      ++i;
      continue;
    }
    if (text[i] == u';' && ++count >= 4) return true;
  }
  return false;
}

QStringList VCardCleaner::segmentMergedLineIfSafe(const QString& line) {
  const QStringList alone{line};
  if (firstUnquotedColonIndex(line) < 0) return alone;
  const auto own = propertyHeaderParts(line);
  const QString name0 = own ? own->name : QString();

  const auto matches = anyUpperHeaderRegex().allMatches(line);
  std::set<qsizetype> cutSet;
  for (size_t k = 0; k < matches.size(); ++k) {
    const auto& m = matches[k];
    if (!m.range(1).isFound()) continue;
    const QString tok = asciiUppercased(line.mid(m.range(1).location, m.range(1).length));
    qsizetype start = m.range().location;
    if (start > 0)
      if (qsizetype glued = gluedItemGroupPrefixLength(line, m); glued >= 0) start += glued;
    const char32_t c = codePointBefore(line, start);
    bool cut;
    if (start == 0) {
      cut = true;
    } else if (isAllowlistedProperty(tok) && !segmentationCoreNamesUpper().contains(tok)) {
      cut = true;
    } else if (tok.startsWith(u"X-"_qs)) {
      cut = isNumeric(c); // as after a telephone number
    } else if (segmentationCoreNamesUpper().contains(tok)) {
      if (isAlphabetic(c)) {
        // FN glued to N: only a structured name (four separators) makes it a property.
        const qsizetype tailEnd =
            k + 1 < matches.size() ? matches[k + 1].range().location : line.size();
        cut = tok == u"N"_qs && name0 == u"FN"_qs &&
              hasFourUnescapedSemicolons(line.mid(m.range().end(), tailEnd - m.range().end()));
      } else {
        cut = !isSegmentationGuardCharacter(c);
      }
    } else {
      cut = !(isAlphabetic(c) || c == U':' || c == U'=' || c == U'\\');
    }
    if (cut) cutSet.insert(start);
  }
  if (cutSet.empty() || *cutSet.begin() != 0) return alone;

  struct NamedCut {
    qsizetype position;
    bool allowlisted;
  };
  std::vector<NamedCut> named;
  for (qsizetype position : cutSet)
    if (auto parts = propertyHeaderParts(line.mid(position)))
      named.push_back({position, isAllowlistedProperty(parts->name)});
  std::vector<qsizetype> accepted;
  for (size_t i = 0; i < named.size(); ++i) {
    if (named[i].allowlisted) {
      accepted.push_back(named[i].position);
      continue;
    }
    if (isSegmentationStopLineName(name0)) break;
    const bool laterAllowlisted = std::any_of(named.begin() + qsizetype(i) + 1, named.end(),
                                              [](const NamedCut& c) { return c.allowlisted; });
    if (!laterAllowlisted) break;
    accepted.push_back(named[i].position);
  }
  if (accepted.size() < 2) return alone;

  QStringList pieces;
  for (size_t i = 0; i < accepted.size(); ++i) {
    const qsizetype from = accepted[i];
    const qsizetype to = i + 1 < accepted.size() ? accepted[i + 1] : line.size();
    if (to - from <= 0) continue;
    const QString segment = trimWhitespaceAndLineBreaks(line.mid(from, to - from));
    if (segment.isEmpty()) continue;
    pieces << splitAtEmbeddedExtendedHeaders(segment);
  }
  if (pieces.isEmpty()) return alone;
  for (const QString& piece : pieces)
    if (!startsWithAnyHeader(piece)) return alone;
  return pieces;
}

QStringList VCardCleaner::postProcessSegmentsAfterSplit(const QStringList& input) {
  QStringList lines = input;
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    QString cur = lines[i];
    QString next = lines[i + 1];
    const qsizetype colon = firstUnquotedColonIndex(cur);
    if (colon >= 0 && colon == cur.size() - 1) {
      // Value text glued in front of the next piece's item group belongs to this piece.
      if (auto m = itemGroupRegex().firstMatch(next); m && m->range().location > 0) {
        const QString rest = next.mid(m->range().location);
        if (auto h = anyUpperHeaderRegex().firstMatch(rest); h && h->range().location == 0) {
          cur += next.left(m->range().location);
          next = rest;
        }
      }
    }
    const qsizetype curColon = firstUnquotedColonIndex(cur);
    if (asciiUppercased(next).startsWith(u"X-"_qs) && curColon >= 0) {
      if (auto nextParts = propertyHeaderParts(next)) {
        const QString value = cur.mid(curColon + 1);
        if (auto d = danglingFragmentRegex().firstMatch(value); d && d->range(1).isFound()) {
          const QString fragment =
              asciiUppercased(value.mid(d->range(1).location, d->range(1).length));
          if (!fragment.isEmpty() && nextParts->name.startsWith(fragment))
            cur = cur.left(curColon) + u':' + value.left(d->range(1).location);
        }
      }
    }
    lines[i] = cur;
    lines[i + 1] = next;
  }
  QStringList out;
  out.reserve(lines.size() * 3 / 2);
  for (const QString& line : lines) {
    const qsizetype colon = firstUnquotedColonIndex(line);
    if (line.isEmpty() || colon < 0) {
      out << line;
      continue;
    }
    const auto parts = propertyHeaderParts(line);
    const QString header = line.left(colon), value = line.mid(colon + 1);
    if (parts && parts->name == u"NOTE"_qs)
      out << header + u':' + decodeNoteNumericEntitiesToEscapes(value);
    else if (parts && parts->name == const_memberUpper())
      out << splitMemberNumericEntitiesWithHeader(header, value);
    else
      out << line;
  }
  return out;
}

namespace {

// Whether a header of anyUpperHeaderRegex may end at the colon. Its parameters begin
// with ';'. Without parameters the name touches the colon: a fixed name ends in a
// letter (matched ignoring case, so a non-ASCII character that folds to one counts
// too), an X-/VND- name may end in a digit or '-' but then lies in the run of name
// characters just before the colon.
bool colonMayEndHeader(QStringView line, qsizetype colon, bool semicolonBefore) {
  if (semicolonBefore) return true;
  if (colon == 0) return false;
  const char16_t before = line[colon - 1].unicode();
  if (before > 0x7f || isAsciiLetter(before)) return true;
  qsizetype start = colon;
  for (; start > 0; --start) {
    const char16_t c = line[start - 1].unicode();
    if (c > 0x7f) return true;
    if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'-') break;
  }
  const QStringView run = line.mid(start, colon - start);
  return mayHoldExtensionPrefix(run) &&
         (containsIgnoringCase(run, u"X-") || containsIgnoringCase(run, u"VND-"));
}

} // namespace

bool cleaner_detail::holdsSeveralHeaders(const QString& line) {
  // Every header the expression matches ends in a colon of its own: the expression
  // runs only on the few lines where two colons may end one (a REV timestamp or a URL
  // has two colons, but no header can end at the second).
  const qsizetype firstSemicolon = line.indexOf(u';');
  int candidates = 0;
  for (qsizetype colon = line.indexOf(u':'); colon >= 0; colon = line.indexOf(u':', colon + 1)) {
    if (!colonMayEndHeader(line, colon, firstSemicolon >= 0 && firstSemicolon < colon)) continue;
    if (++candidates == 2) return VCardCleaner::anyUpperHeaderRegex().countMatches(line, 2) > 1;
  }
  return false;
}

} // namespace zentact::vcard
