#pragma once
// Turning bytes from cards, mail headers, network bodies and pasteboards into text that
// is always usable: charset names, decoding with a byte-order guess and fixed fallbacks,
// dropping invalid UTF-8, replacing unpaired UTF-16 units, quoted-printable, folded lines
// and escaped newlines.
//
// Thin names over the system's one charset layer (basis/encoding). Pure functions; any
// thread.

#include "basis/encoding/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zentact {

// The encoding a MIME charset name stands for (case ignored); none when it is not listed.
std::optional<basis::TextEncoding> encodingForCharset(const QString& charset);
// Decodes with the named charset (falling back to cleaned UTF-8 when it fails), or, for a
// missing or unknown charset, by a UTF-16 guess and then the fixed fallbacks. None when
// nothing decodes.
std::optional<QString> stringFromData(const QByteArray& data, const QString& charset = {});
// The bytes without their invalid UTF-8 sequences; only those are dropped.
QByteArray cleanUTF8(const QByteArray& data);
// Whether the text has a UTF-8 form (no unpaired surrogate).
bool isValidUTF8(QStringView text);
// The text itself when valid, else removeInvalidCharsFromString of it.
QString makeValidUTF8(const QString& text);
// Every unpaired surrogate replaced by U+FFFD (one process-log line each); well-formed
// surrogate pairs are kept.
QString removeInvalidCharsFromString(const QString& text);
// Quoted-printable decoding followed by stringFromData with the charset; the text itself
// when it is not pure ASCII; none when decoding by charset fails.
std::optional<QString> stringFromQuotedPrintableStringWithCharset(const QString& text,
                                                                  const QString& charset);
// CRs dropped; a line break followed by a blank or tab becomes one blank.
QString stringFromFoldedString(const QString& text);
// Each newline as backslash and "n", and back ("\\n" becomes a newline too).
QString escapeNewlines(const QString& text);
QString unescapeNewlines(const QString& text);

} // namespace zentact
