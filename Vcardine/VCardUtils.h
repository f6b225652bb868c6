#pragma once
// Text, byte and lookup helpers of the vCard library: charset names, decoding bytes
// with charset guessing, quoted-printable, the escaping of text values and lists, the
// caret encoding of parameter values, the XML character filter, UTF-8 cleaning,
// case-insensitive comparison and lookup, and the look-ahead tests of the card reader.
//
// Thread-safety: every helper may run on any thread; the shared tables and sets are
// built once, on first use, and read-only afterwards. Nothing here logs.
//
// "None" is a null QString (QString().isNull()); an empty text is a different thing.

#include "basis/encoding/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact::vcard {

class VCardScanner;

// Whether the two texts are equal ignoring case; false when other is none.
bool isEqualToCaseInsensitiveString(const QString& text, const QString& other);
// The first UTF-16 unit when the first user-perceived character is that one unit; 0 otherwise.
QChar firstCharacter(const QString& text);
// The text without the characters XML 1.0 does not allow.
QString validXMLString(const QString& text);
// Position of the first delimiter in [from, from+length) not shielded by a backslash; -1 if none.
qsizetype rangeOfUnescapedDelimiter(const QString& text, QChar delimiter, qsizetype from,
                                    qsizetype length);
// The text decoded as quoted-printable, then as bytes of the charset (guessed when none).
QString stringFromQuotedPrintableStringWithCharset(const QString& text, const QString& charset);

// The entry of key itself, else of the first key equal ignoring case (iteration order).
template <typename Map>
auto objectForCaseInsensitiveKey(const Map& map, const QString& key)
    -> std::optional<typename Map::mapped_type> {
  auto it = map.find(key);
  if (it != map.end()) return *it;
  for (auto i = map.begin(); i != map.end(); ++i)
    if (i.key().compare(key, Qt::CaseInsensitive) == 0) return *i;
  return std::nullopt;
}

class VCardUtils {
public:
  // The encoding of a vCard CHARSET name; none for an unknown or missing name.
  static std::optional<basis::TextEncoding> encodingForCharset(const QString& charset);
  // Bytes to text: by the charset when it is known, else by guessing. None when the
  // bytes are none or no decoding succeeds.
  static QString stringFromData(const std::optional<QByteArray>& data, const QString& charset);
  // The bytes with every invalid UTF-8 sequence removed.
  static QByteArray cleanUTF8(const QByteArray& data);

  static QString decodeTextValue(const QString& text, bool quotedPrintable, const QString& charset);
  // Split at unescaped commas, trimmed, each decoded; none for no text.
  static std::optional<QStringList> decodeTextMultiValue(const QString& text, bool quotedPrintable,
                                                         const QString& charset);
  // RFC 6868 caret decoding.
  static QString decodeParameterTextValue(const QString& text);
  // Appends text escaped for a vCard text value (XML-invalid characters removed).
  static void writeTextValue(const QString& text, QString& out, bool escapeSemicolons);
  // RFC 6868 caret encoding; every line break (CR LF, CR, LF) becomes ^n.
  static QString encodeParameterTextValue(const QString& text);
  // Restores CR LF line breaks that a quoted-printable source spelled as =0D=0A.
  static QString normalizedDecodedString(const QString& decoded, const QString& sourceText);

  // The character sets of the reader, as tests on one code point.
  static bool lineTerminatorCharacterSet(char32_t c);
  static bool headerWhitespaceCharacterSet(char32_t c);
  static bool spaceAndTabCharacterSet(char32_t c);

  // The 50 standard property names a line after a quoted-printable soft break may
  // start with and still be taken as a property of its own.
  static bool isRecoverableStandalonePropertyName(const QString& upperName);

  // Look-ahead tests of the logical-line reader (each reads only the next physical line).
  static bool lineIsAddressBookServerProperty(const QString& line);
  static bool lineBeginsWithAddressBookServerProperty(const VCardScanner& scanner,
                                                      qsizetype location, qsizetype* propertyStart);
  static bool nextLineIsVCardBoundary(const VCardScanner& scanner, qsizetype location);
  static bool nextLineLooksLikeRecoverableStandaloneProperty(const VCardScanner& scanner,
                                                             qsizetype location);
  static void trimQuotedPrintableSoftBreakSuffixFromLine(QString& line);

  // Whether a property header (the text before its value's colon) declares
  // quoted-printable: ENCODING=QUOTED-PRINTABLE, or the bare QUOTED-PRINTABLE
  // parameter that version 2.1 allows and phones write.
  static bool headerDeclaresQuotedPrintable(QStringView header);
};

} // namespace zentact::vcard
