// The cleaner's driver: which repair runs on which line, and how the text is rebuilt.
#include "Vcardine/cleaner/VCardCleaner.h"

#include "Vcardine/VCardUtils.h"

namespace zentact::vcard {

using namespace text;

namespace {

const QString kSummaryCRCRLF = QStringLiteral("Normalized malformed CRCRLF separators");
const QString kSummaryMember = QStringLiteral("Split numeric entities in X-ADDRESSBOOKSERVER-MEMBER");
const QString kSummaryNoteExtracted = QStringLiteral("NOTE: extracted trailing allowlisted property");
const QString kSummaryNoteEntities = QStringLiteral("NOTE: decoded numeric entities");
const QString kSummarySplit = QStringLiteral("Split merged properties starting at ");
const QString kSummaryTrimmed = QStringLiteral("Trimmed dangling extended fragment after ");
const QString kSummaryDeduplicated = QStringLiteral("Removed duplicate metadata properties");
const QString kSummaryNormalized = QStringLiteral("Performed vCard normalization");

bool isFramedAsCards(const QString& normalized) {
  if (!containsIgnoringCase(normalized, u"BEGIN:VCARD") || !containsIgnoringCase(normalized, u"END:VCARD"))
    return false;
  const QString trimmedText = trimmed(normalized, VCardCleaner::envelopeTrimCharacterSet);
  if (trimmedText.isEmpty()) return false;
  // Upper-casing maps each character on its own (and never shortens it), so the ends
  // of the text decide alone; upper-casing a whole file would cost far more.
  return VCardCleaner::asciiUppercased(trimmedText.left(11)).startsWith(u"BEGIN:VCARD"_qs) &&
         VCardCleaner::asciiUppercased(trimmedText.right(9)).endsWith(u"END:VCARD"_qs);
}

} // namespace

QString VCardCleaner::clean(const QString& vCardString) {
  m_lastDidClean = false;
  m_lastCleaningSummaries.clear();

  bool separatorsRepaired = false;
  const QString normalized = normalizeCRCRLFSeparators(vCardString, &separatorsRepaired);
  if (!isFramedAsCards(normalized)) return vCardString;
  if (m_debugLoggingEnabled) debug_totalLines = debug_fastPathLines = debug_sanitizedLines = 0;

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
      const QStringList split = splitMemberNumericEntitiesWithHeader(line.left(colon), line.mid(colon + 1));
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
      std::optional<VCardRegex::Match> last;
      // Every header ends in a colon: a value without one holds no trailing property.
      if (value.contains(u':'))
        if (auto all = anyUpperHeaderRegex().allMatches(value); !all.empty()) last = all.back();
      bool extracted = false;
      if (last && last->start > 0 && last->hasGroup(1)) {
        const QString tok =
            asciiUppercased(value.mid(last->groupStart(1), last->groupEnd(1) - last->groupStart(1)));
        const char32_t before = codePointBefore(value, last->start);
        if ((tok.startsWith(u"X-"_qs) || tok.startsWith(u"VND-"_qs)) && isAllowlistedProperty(tok) &&
            !isUWhiteSpace(before) && before != U'.' && before != U'\\') {
          const QString note = decodeNoteNumericEntitiesToEscapes(trimTrailingNoteSeparators(value.left(last->start)));
          output << header + u':' + note;
          output << postProcessSegmentsAfterSplit(segmentMergedLineIfSafe(value.mid(last->start)));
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

    if (countColonsIn(line) >= 2 && anyUpperHeaderRegex().countMatches(line, 2) > 1) {
      const QStringList segments = segmentMergedLineIfSafe(line);
      const QStringList processed = postProcessSegmentsAfterSplit(segments);
      output << processed;
      const bool unchanged = segments.size() == 1 && segments.first() == line && processed.size() == 1 &&
                             processed.first() == line;
      if (unchanged) ++debug_fastPathLines;
      else sanitized(kSummarySplit + (name.isNull() ? QStringLiteral("UNKNOWN") : name));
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

  if (!repaired && !deduplicated) {
    // Clean cards are not re-serialised: the text comes back with its own breaks.
    if (separatorsRepaired) {
      summaries = QStringList{kSummaryCRCRLF};
      m_lastDidClean = true;
    }
    return normalized;
  }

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
