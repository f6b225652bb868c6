#pragma once
// VCardCleaner: repairs malformed vCard text before the reader parses it. It fixes
// doubled carriage returns, quoted-printable soft breaks, several properties run
// together on one line, numeric character entities in NOTE and member values,
// properties glued to the end of a NOTE, dangling fragments of extended property
// names, and repeated single-valued metadata properties. The text is rebuilt only when
// something was repaired, and every repair leaves one short English summary.
//
// Thread-safety: an instance is used by one thread at a time (a run mutates it; the
// reader makes one per text). The class operations are pure and may run on any thread;
// the shared constants (token sets, compiled expressions) are built once, on first use.
//
// Lines are logical lines (unfolded, without terminators). Positions are UTF-16 units.
// The helpers the repairs share without being part of this interface are in
// VCardCleanerDetail.h.

#include "Vcardine/VCardText.h"

#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zentact::vcard {

class VCardCleaner;
namespace cleaner_detail {
QString cleanRepairingEachLine(VCardCleaner& cleaner, const QString& vCardString);
}

class VCardCleaner {
public:
  VCardCleaner() = default;

  // Cleans the whole text (none counts as empty); never fails. Sets lastDidClean and
  // lastCleaningSummaries. A text that one quick pass proves to need no repair skips
  // the line-by-line pipeline; the result is the same either way.
  QString clean(const QString& vCardString);
  QString cleanWithVCardString(const QString& vCardString) { return clean(vCardString); }

  // Whether the last run returned a rebuilt or separator-repaired text.
  bool lastDidClean() const { return m_lastDidClean; }
  void setLastDidClean(bool v) { m_lastDidClean = v; }
  // The summaries of the last run, in line order.
  const QStringList& lastCleaningSummaries() const { return m_lastCleaningSummaries; }
  void setLastCleaningSummaries(const QStringList& v) { m_lastCleaningSummaries = v; }
  // When on, each run resets the debug counters first; otherwise they accumulate.
  bool debugLoggingEnabled() const { return m_debugLoggingEnabled; }
  void setDebugLoggingEnabled(bool v) { m_debugLoggingEnabled = v; }
  qint64 debugTotalLines() const { return debug_totalLines; }
  qint64 debugFastPathLines() const { return debug_fastPathLines; }
  qint64 debugSanitizedLines() const { return debug_sanitizedLines; }

  // --- Constants ---
  static const QString& CRLF();
  static const QString& const_memberUpper();
  static const QString& identifierLocale();
  // White space and newlines plus U+FEFF and U+200B.
  static const basis::CharacterSet& envelopeTrimCharacterSet();
  static constexpr int minExtendedFragmentLength = 6;
  static const QStringList& allowlistPatternAlternations();
  static const std::vector<basis::Regex>& allowlistPatternRegexes();
  static const QSet<QString>& canonicalPropertyTokensUpper();
  static const QSet<QString>& allowlistFixedUpper();
  static const QSet<QString>& singularPropertiesUpper();
  static const basis::Regex& allowedHeaderRegex();
  static const basis::Regex& anyUpperHeaderRegex();
  static const basis::Regex& groupPrefixRegex();
  static const basis::Regex& danglingFragmentRegex();
  static const basis::Regex& trailingExtendedHeaderFragmentRegex();
  static const basis::Regex& itemGroupRegex();

  // --- Line breaks, unfolding, folding ---
  static QStringList unfoldLines(const QString& text);
  // Physical lines of at most 75 octets; every one after the first begins with a space.
  static QStringList foldLine75(const QString& line);

  // --- Header recognition ---
  static bool isAllowlistedProperty(const QString& upperName);
  static bool startsWithAllowedHeader(const QString& line);
  static bool startsWithAnyHeader(const QString& line);
  static bool isPlausiblePropertyHeader(const QString& line);
  static int countColonsIn(const QString& text);
  static bool fastContains(const QString& text, const QString& substring);
  static QString trimTrailingWhitespace(const QString& text);
  static QString asciiUppercased(const QString& text);
  static QString asciiLowercased(const QString& text);

  // --- Value repairs ---
  static QStringList splitMemberNumericEntitiesWithHeader(const QString& header,
                                                          const QString& value);
  static QString decodeNoteNumericEntitiesToEscapes(const QString& value);
  static QString trimTrailingNoteSeparators(const QString& value);
  static QString trimDanglingExtendedFragmentsInValue(const QString& value);

  // --- Quoted-printable soft breaks ---
  static bool lineUsesQuotedPrintable(const QString& line);
  static bool lineHasQuotedPrintableSoftBreak(const QString& line);
  static QString removeQuotedPrintableSoftBreakSuffixFrom(const QString& line);
  static bool lineLooksLikeStandaloneUriContinuation(const QString& line);
  static QStringList mergeQuotedPrintableSoftBreaks(const QStringList& lines);

  // --- Merged lines ---
  static QStringList segmentMergedLineIfSafe(const QString& line);
  static QStringList postProcessSegmentsAfterSplit(const QStringList& lines);
  static QStringList splitAtEmbeddedExtendedHeaders(const QString& line);
  // Just after the colon of an upper-case extended header starting at start; -1 if none.
  static qsizetype embeddedExtendedHeaderEnd(const QString& line, qsizetype start,
                                             int prefixLength);
  // Offset where a trailing "item" and digits begin; -1 if none.
  static qsizetype itemGroupSuffixOffset(const QString& text);
  // UTF-16 length of the value text glued in front of an item group in the match; -1 if none.
  static qsizetype gluedItemGroupPrefixLength(const QString& line, const basis::RegexMatch& match);
  static bool hasFourUnescapedSemicolons(const QString& text);

  // --- De-duplication ---
  static bool containsSingularPropertyIn(const QStringList& lines);
  static QStringList deduplicateSingularProperties(const QStringList& lines);
  static QStringList deduplicateSingularPropertiesWithinCard(const QStringList& lines);
  static QStringList deduplicateMemberDuplicatesWithinCard(const QStringList& lines);

private:
  friend QString cleaner_detail::cleanRepairingEachLine(VCardCleaner&, const QString&);
  QString run(const QString& vCardString, bool allowShortcut);
  // The end of a run that repaired nothing: the normalized text, its summary if any.
  QString finishUnrepaired(const QString& normalized, bool separatorsRepaired);

  bool m_debugLoggingEnabled = false;
  qint64 debug_totalLines = 0;
  qint64 debug_fastPathLines = 0;
  qint64 debug_sanitizedLines = 0;
  bool m_lastDidClean = false;
  QStringList m_lastCleaningSummaries;
};

} // namespace zentact::vcard
