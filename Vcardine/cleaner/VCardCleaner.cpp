// The cleaner's driver: which repair runs on which line, and how the text is rebuilt.
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include "Vcardine/VCardUtils.h"

namespace zentact::vcard {

using namespace text;
using namespace cleaner_detail;

namespace {

const QString kSummaryCRCRLF = QStringLiteral("Normalized malformed CRCRLF separators");
const QString kSummaryMember =
    QStringLiteral("Split numeric entities in X-ADDRESSBOOKSERVER-MEMBER");
const QString kSummaryNoteExtracted =
    QStringLiteral("NOTE: extracted trailing allowlisted property");
const QString kSummaryNoteEntities = QStringLiteral("NOTE: decoded numeric entities");
const QString kSummarySplit = QStringLiteral("Split merged properties starting at ");
const QString kSummaryTrimmed = QStringLiteral("Trimmed dangling extended fragment after ");
const QString kSummaryDeduplicated = QStringLiteral("Removed duplicate metadata properties");
const QString kSummaryNormalized = QStringLiteral("Performed vCard normalization");

bool isFramedAsCards(const QString& normalized) {
  if (!containsIgnoringCase(normalized, u"BEGIN:VCARD") ||
      !containsIgnoringCase(normalized, u"END:VCARD"))
    return false;
  // The ends of the trimmed text, found without copying the whole file to trim it.
  const basis::CharacterSet& trim = VCardCleaner::envelopeTrimCharacterSet();
  const basis::TextRange first = basis::findFirstNotOf(normalized, trim);
  if (!first.isFound()) return false;
  qsizetype end = normalized.size();
  while (end > first.location && trim.contains(codePointBefore(normalized, end)))
    end -= codePointBefore(normalized, end) > 0xffff ? 2 : 1;
  const QStringView trimmedText =
      QStringView(normalized).sliced(first.location, end - first.location);
  // Upper-casing maps each character on its own (and never shortens it), so the ends
  // of the text decide alone; upper-casing a whole file would cost far more.
  return VCardCleaner::asciiUppercased(trimmedText.left(11).toString())
             .startsWith(u"BEGIN:VCARD"_qs) &&
         VCardCleaner::asciiUppercased(trimmedText.right(9).toString()).endsWith(u"END:VCARD"_qs);
}

// Whether the pipeline would leave the logical line as it is, decided the way its
// loop decides (and conservatively where a repair may still leave a line unchanged):
// no quoted-printable header (unfolding and soft-break merging treat those apart), no
// member list, no note with a colon or a "&#1" reference, no singular metadata
// property (de-duplication), no second header, no dangling extended fragment.
// Whether the name as written equals the upper-case name; names outside ASCII are
// upper-cased as the pipeline does it, the rest compared without building a string.
class NameTest {
public:
  explicit NameTest(QStringView written) : written_(written) {
    for (const QChar c : written)
      if (c.unicode() > 0x7f) {
        upper_ = upperCasedName(written);
        break;
      }
  }
  bool is(QStringView upper) const {
    if (!upper_.isNull()) return upper_ == upper;
    return written_.size() == upper.size() && equalsUpper(written_, upper);
  }
  bool startsWith(QStringView upperPrefix) const {
    if (!upper_.isNull()) return upper_.startsWith(upperPrefix);
    return written_.size() >= upperPrefix.size() &&
           equalsUpper(written_.first(upperPrefix.size()), upperPrefix);
  }
  QString upper() const { return upper_.isNull() ? upperCasedName(written_) : upper_; }

private:
  // ASCII text of the same length as the upper-case text, compared upper-cased.
  static bool equalsUpper(QStringView ascii, QStringView upper) {
    for (qsizetype i = 0; i < upper.size(); ++i) {
      const char16_t c = ascii[i].unicode();
      if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != upper[i].unicode()) return false;
    }
    return true;
  }

  QStringView written_;
  QString upper_; // only for a name outside ASCII
};

// Iterated for every line whose name starts with X or V: a list, not the hashed set.
const QStringList& singularNames() {
  static const QStringList names = VCardCleaner::singularPropertiesUpper().values();
  return names;
}

bool lineNeedsNoRepair(const QString& line) {
  static const QString kNote = QStringLiteral("NOTE"), kX = QStringLiteral("X"),
                       kV = QStringLiteral("V"), kExtension = QStringLiteral("X-"),
                       kVendor = QStringLiteral("VND-");
  if (line.isEmpty()) return true;
  const qsizetype colon = cleaner_detail::firstUnquotedColonIndex(line);
  if (colon >= 0 && VCardUtils::headerDeclaresQuotedPrintable(QStringView(line).left(colon)))
    return false;
  const auto views = cleaner_detail::propertyHeaderViews(line, colon);
  // Without a name no repair but the split of a merged line applies.
  if (!views) return !cleaner_detail::holdsSeveralHeaders(line);
  const NameTest name(views->name);
  if (name.is(VCardCleaner::const_memberUpper())) return false;
  const QStringView value = QStringView(line).mid(colon + 1);
  // One pass over the value finds what the repairs need there: a second header needs
  // a colon, a dangling fragment a '-', a decoded entity a '&'.
  bool valueColon = false, valueDash = false, valueAmpersand = false;
  if (value.size() > 48) { // long values (photos) take the vectorised searches
    valueColon = value.contains(u':');
    valueDash = value.contains(u'-');
    valueAmpersand = value.contains(u'&');
  } else {
    for (const QChar c : value) {
      const char16_t u = c.unicode();
      valueColon |= u == u':';
      valueDash |= u == u'-';
      valueAmpersand |= u == u'&';
    }
  }
  if (name.is(kNote)) return !valueColon && !(valueAmpersand && value.contains(u"&#1"));
  if (name.startsWith(kX) || name.startsWith(kV))
    for (const QString& singular : singularNames())
      if (name.is(singular)) return false;
  // Two colons that may end a header: without one in the value, only a quoted colon in
  // the parameters can be the second.
  if ((valueColon || QStringView(line).left(colon).contains(u'"')) &&
      cleaner_detail::holdsSeveralHeaders(line))
    return false;
  // A dangling fragment is never trimmed after an extended name, and needs "X-" or
  // "VND-" in the value: most lines are decided before the name is upper-cased.
  if (name.startsWith(kExtension) || name.startsWith(kVendor) || colon < 0 || !valueDash ||
      !mayHoldExtensionPrefix(value))
    return true;
  return cleaner_detail::trimDanglingExtendedFragmentsInLine(line, name.upper()).isNull();
}

} // namespace

std::optional<qsizetype> cleaner_detail::logicalLineCountIfNothingToRepair(const QString& text) {
  // The logical lines as unfoldLines cuts them: a physical line (ended by CR LF, CR or
  // LF) and the lines after it that begin with a space or tab, each without that blank.
  // A line without folds is only viewed; a folded one is joined in a reused buffer.
  const QChar* const data = text.constData();
  const qsizetype size = text.size();
  if (size > 0 && isSpaceOrTab(data[0])) return std::nullopt; // a text that opens with a fold
  auto lineEnd = [&](qsizetype from) { return text::lineEnd(data, from, size); };
  // Where the physical line after a terminator at end starts; -1 after the last line.
  auto nextLineStart = [&](qsizetype end) -> qsizetype {
    if (end >= size) return -1;
    return data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n' ? end + 2 : end + 1;
  };
  auto isFold = [&](qsizetype start) {
    return start >= 0 && start < size && isSpaceOrTab(data[start]);
  };

  QString joined;
  qsizetype lines = 0, trailingEmptyLines = 0;
  for (qsizetype pos = 0; pos >= 0;) {
    const qsizetype end = lineEnd(pos);
    qsizetype next = nextLineStart(end);
    QString line;
    if (isFold(next)) {
      joined.resize(0);
      joined.append(data + pos, end - pos);
      while (isFold(next)) {
        const qsizetype foldEnd = lineEnd(next);
        joined.append(data + next + 1, foldEnd - next - 1);
        next = nextLineStart(foldEnd);
      }
      line = joined;
    } else {
      line = QString::fromRawData(data + pos, end - pos);
    }
    if (!lineNeedsNoRepair(line)) return std::nullopt;
    ++lines;
    trailingEmptyLines = line.isEmpty() ? trailingEmptyLines + 1 : 0;
    pos = next;
  }
  // unfoldLines drops the empty lines at the end.
  return lines - trailingEmptyLines;
}

QString VCardCleaner::clean(const QString& vCardString) {
  return run(vCardString, true);
}

QString cleaner_detail::cleanRepairingEachLine(VCardCleaner& cleaner, const QString& vCardString) {
  return cleaner.run(vCardString, false);
}

QString VCardCleaner::finishUnrepaired(const QString& normalized, bool separatorsRepaired) {
  // Clean cards are not re-serialised: the text comes back with its own breaks.
  if (separatorsRepaired) {
    m_lastCleaningSummaries = QStringList{kSummaryCRCRLF};
    m_lastDidClean = true;
  }
  return normalized;
}

QString VCardCleaner::run(const QString& vCardString, bool allowShortcut) {
  m_lastDidClean = false;
  m_lastCleaningSummaries.clear();

  bool separatorsRepaired = false;
  const QString normalized = normalizeCRCRLFSeparators(vCardString, &separatorsRepaired);
  if (!isFramedAsCards(normalized)) return vCardString;
  if (m_debugLoggingEnabled) debug_totalLines = debug_fastPathLines = debug_sanitizedLines = 0;

  // Most texts need no repair: one pass that proves it spares building, testing and
  // freeing a list of every line.
  if (allowShortcut)
    if (const auto lines = logicalLineCountIfNothingToRepair(normalized)) {
      debug_totalLines += *lines;
      debug_fastPathLines += *lines;
      return finishUnrepaired(normalized, separatorsRepaired);
    }

  const QStringList unfolded = unfoldLines(normalized);
  const QStringList merged = mergeQuotedPrintableSoftBreaks(unfolded);
  bool repaired = merged != unfolded;
  QStringList output;
  output.reserve(merged.size());
  QStringList& summaries = m_lastCleaningSummaries;
  auto sanitized = [&](const QString& summary) {
    summaries << summary;
    ++debug_sanitizedLines;
    repaired = true;
  };

  for (const QString& line : merged) {
    ++debug_totalLines;
    if (line.isEmpty()) {
      output << line;
      ++debug_fastPathLines;
      continue;
    }
    const auto parts = propertyHeaderParts(line);
    const QString name = parts ? parts->name : QString();
    const qsizetype colon = firstUnquotedColonIndex(line);

    if (name == const_memberUpper() && colon >= 0) {
      const QStringList split =
          splitMemberNumericEntitiesWithHeader(line.left(colon), line.mid(colon + 1));
      if (!(split.size() == 1 && split.first() == line)) {
        output << postProcessSegmentsAfterSplit(split);
        sanitized(kSummaryMember);
        continue;
      }
    } else if (name == u"NOTE"_qs && colon >= 0) {
      const QStringView valueView = QStringView(line).mid(colon + 1);
      // Without a colon no property trails the note, and without "&#1" no line-break
      // reference is decoded: the line stays as it is.
      if (!valueView.contains(u':') && !valueView.contains(u"&#1")) {
        output << line;
        ++debug_fastPathLines;
        continue;
      }
      const QString header = line.left(colon), value = line.mid(colon + 1);
      std::optional<basis::RegexMatch> last;
      // Every header ends in a colon: a value without one holds no trailing property.
      if (value.contains(u':'))
        if (auto all = anyUpperHeaderRegex().allMatches(value); !all.empty()) last = all.back();
      bool extracted = false;
      const qsizetype lastStart = last ? last->range().location : 0;
      if (lastStart > 0 && last->range(1).isFound()) {
        const QString tok = asciiUppercased(last->captured(value, 1));
        const char32_t before = codePointBefore(value, lastStart);
        if ((tok.startsWith(u"X-"_qs) || tok.startsWith(u"VND-"_qs)) &&
            isAllowlistedProperty(tok) && !isUWhiteSpace(before) && before != U'.' &&
            before != U'\\') {
          const QString note =
              decodeNoteNumericEntitiesToEscapes(trimTrailingNoteSeparators(value.left(lastStart)));
          output << header + u':' + note;
          output << postProcessSegmentsAfterSplit(segmentMergedLineIfSafe(value.mid(lastStart)));
          sanitized(kSummaryNoteExtracted);
          extracted = true;
        }
      }
      if (extracted) continue;
      const QString decodedLine = header + u':' + decodeNoteNumericEntitiesToEscapes(value);
      if (decodedLine == line) {
        output << line;
        ++debug_fastPathLines;
      } else {
        output << decodedLine;
        sanitized(kSummaryNoteEntities);
      }
      continue;
    }

    if (holdsSeveralHeaders(line)) {
      const QStringList segments = segmentMergedLineIfSafe(line);
      const QStringList processed = postProcessSegmentsAfterSplit(segments);
      output << processed;
      const bool unchanged = segments.size() == 1 && segments.first() == line &&
                             processed.size() == 1 && processed.first() == line;
      if (unchanged)
        ++debug_fastPathLines;
      else
        sanitized(kSummarySplit + (name.isNull() ? QStringLiteral("UNKNOWN") : name));
      continue;
    }

    const QString trimmedLine = trimDanglingExtendedFragmentsInLine(line, name);
    if (!trimmedLine.isNull()) {
      output << trimmedLine;
      sanitized(kSummaryTrimmed + (name.isNull() ? QStringLiteral("UNKNOWN") : name));
    } else {
      output << line;
      ++debug_fastPathLines;
    }
  }

  bool deduplicated = false;
  if (containsSingularPropertyIn(output)) {
    const QStringList deduped = deduplicateSingularProperties(output);
    if (deduped != output) {
      output = deduped;
      summaries << kSummaryDeduplicated;
      deduplicated = true;
    }
  }

  if (!repaired && !deduplicated) return finishUnrepaired(normalized, separatorsRepaired);

  // Quoted-printable lines must not be refolded: readers join their soft breaks, not folds.
  bool keepUnfolded = false;
  for (const QString& line : output) {
    const qsizetype colon = firstUnquotedColonIndex(line);
    if (colon > 0 && VCardUtils::headerDeclaresQuotedPrintable(QStringView(line).left(colon))) {
      keepUnfolded = true;
      break;
    }
  }
  QStringList physical;
  if (keepUnfolded) {
    physical = output;
  } else {
    physical.reserve(output.size() * 3 / 2);
    for (const QString& line : output) physical << foldLine75(line);
  }
  if (separatorsRepaired) summaries.prepend(kSummaryCRCRLF);
  if (summaries.isEmpty()) summaries << kSummaryNormalized;
  m_lastDidClean = true;
  return physical.join(CRLF());
}

} // namespace zentact::vcard
