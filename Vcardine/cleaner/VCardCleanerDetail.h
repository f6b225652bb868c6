#pragma once
// The cleaner's own helpers: header parsing, the separator repair, the whole-text
// shortcut, and the line-level repair steps the driver calls. Internal to Vcardine
// (its cleaner and its tests); nothing else includes this header.
//
// Thread-safety: pure functions; any thread.

#include <QString>
#include <QStringView>

#include <optional>

namespace zentact::vcard {

class VCardCleaner;

namespace cleaner_detail {

// Doubled carriage returns (CR CR LF, or every break a doubled bare CR) made single;
// *changed says whether any were.
QString normalizeCRCRLFSeparators(const QString& text, bool* changed);

// The number of logical lines when no repair applies to the (separator-normalized)
// text, which then comes back unchanged; none when a repair may apply. A quick pass
// that may answer none for a text that needs nothing, never the reverse.
std::optional<qsizetype> logicalLineCountIfNothingToRepair(const QString& normalized);
// VCardCleaner::clean without that shortcut: every line through the pipeline.
QString cleanRepairingEachLine(VCardCleaner& cleaner, const QString& vCardString);

struct HeaderParts {
  QString group; // none without a group
  QString name;  // upper-cased
};
// Position of the first ':' outside double quotes; -1 when there is none.
qsizetype firstUnquotedColonIndex(const QString& line);
std::optional<HeaderParts> propertyHeaderParts(const QString& line);
// The same as views of the line, the name as written (not upper-cased).
struct HeaderViews {
  QStringView group, name;
};
std::optional<HeaderViews> propertyHeaderViews(const QString& line);
// The same when the first unquoted colon is known already.
std::optional<HeaderViews> propertyHeaderViews(const QString& line, qsizetype colon);
// False when the upper-cased name of the line's header certainly does not begin
// with "X-" or "VND-" (nor with X or V at all); a test without upper-casing.
bool nameMayStartWithExtensionPrefix(const QString& line);

// The repaired line, or none when nothing changed.
QString trimDanglingExtendedFragmentsInLine(const QString& line, const QString& upperName);
// Whether anyUpperHeaderRegex finds more than one header in the line: the lines the
// segmentation takes apart. The regex runs only when two colons may end a header.
bool holdsSeveralHeaders(const QString& line);

} // namespace cleaner_detail
} // namespace zentact::vcard
