#pragma once
// Text encodings: bytes in a named character set to QString and back.
//
// The one place in the system that converts between character sets (libraries keep
// thin wrappers under their own names). Conversions run over ICU converters. Every
// function is stateless and may be called from any thread; the charset table is built
// once and read-only afterwards.
//
// Two decoding modes exist because callers need two different things: a strict decode
// that fails on the first invalid or unmappable byte sequence (so that a caller can
// fall back to another charset), and a lenient decode that always yields text,
// replacing what cannot be decoded with U+FFFD.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace basis {

// The charsets the system can name. Values are stable (they may be stored).
enum class TextEncoding : int {
  ASCII = 1,
  UTF8,
  UTF16,     // byte order from a byte-order mark (consumed); big-endian without one
  UTF16LE,   // a leading byte-order mark stays in the text as U+FEFF
  UTF16BE,   // likewise
  ISOLatin1, // ISO 8859-1
  ISOLatin2, // ISO 8859-2
  ISOLatin3,
  ISOLatin4,
  ISOLatinCyrillic, // ISO 8859-5
  ISOLatinArabic,   // ISO 8859-6
  ISOLatinGreek,    // ISO 8859-7
  ISOLatinHebrew,   // ISO 8859-8
  ISOLatin5,        // ISO 8859-9
  ISOLatin6,        // ISO 8859-10
  ISOLatinThai,     // ISO 8859-11
  ISOLatin7,        // ISO 8859-13
  ISOLatin8,        // ISO 8859-14
  ISOLatin9,        // ISO 8859-15
  ISO2022CN,
  ISO2022KR,
  ISO2022JP,
  KOI8R,
  KOI8U,
  Big5,
  EUCKR,
  EUCJP,
  EUCCN,
  EUCTW,
  HZGB2312,
  GB18030, // also what "gb2312" names: GB 18030 is a superset of GB 2312
  ShiftJIS,
  Windows1250, // Central European
  Windows1251, // Cyrillic
  Windows1252, // Western
  Windows1253, // Greek
  Windows1254, // Turkish
  Windows1255, // Hebrew
  Windows1256, // Arabic
  Windows1257, // Baltic
  Windows1258, // Vietnamese
};

enum class ConversionMode {
  Strict,  // fail on the first invalid or unmappable sequence
  Lenient, // replace it (U+FFFD when decoding, the charset's substitute byte when encoding)
};

// The encoding a MIME charset name stands for, looked up case-insensitively in the
// system's fixed charset table ("utf-8", "iso-8859-1", "iso8859_1", "windows-1252",
// "gb2312", "ks_c_5601-1987", ...). Names outside the table (e.g. "latin1") give none.
std::optional<TextEncoding> encodingForCharset(QStringView charset);

// The preferred MIME name of an encoding ("UTF-8", "ISO-8859-1", "GB18030", ...).
QString charsetName(TextEncoding encoding);

// Decodes bytes. Strict: none when any sequence is invalid or truncated. Lenient: never none.
std::optional<QString> decodeText(QByteArrayView bytes, TextEncoding encoding,
                                  ConversionMode mode = ConversionMode::Strict);
// Decodes bytes by charset name from the table; none for an unknown name or (strict) bad bytes.
std::optional<QString> decodeText(QByteArrayView bytes, QStringView charset,
                                  ConversionMode mode = ConversionMode::Strict);

// Encodes text. Strict: none when a character has no mapping in the charset or the text
// holds a lone surrogate. Lenient: never none.
std::optional<QByteArray> encodeText(QStringView text, TextEncoding encoding,
                                     ConversionMode mode = ConversionMode::Strict);

// Decodes bytes whose charset may be missing or unknown, the way text arriving in cards
// and mail is read:
//  - a charset from the table decodes strictly with it; when that fails, the bytes are
//    cleaned (cleanUtf8) and decoded as UTF-8; none when that fails too;
//  - otherwise a UTF-16 byte order is guessed (FF FE / FE FF byte-order mark, consumed;
//    else from four bytes: b1 = b3 = 0, b0 != 0 -> little-endian; b0 = b2 = 0, b1 != 0 ->
//    big-endian); a guess that decodes is the result;
//  - otherwise the fallbacks in this order, first success wins: UTF-8, UTF-16 (with
//    byte-order mark), UTF-16LE, UTF-16BE, Windows-1252, ISO 8859-1, Shift_JIS, ASCII.
// An empty charset counts as missing. Empty bytes decode to an empty text.
std::optional<QString> decodeTextWithFallbacks(QByteArrayView bytes, QStringView charset = {});

// The bytes with every invalid UTF-8 sequence removed (ill-formed, overlong, encoded
// surrogates, beyond U+10FFFF, truncated); valid sequences, NUL included, are kept as
// they are. A truncated last character loses only that character.
QByteArray cleanUtf8(QByteArrayView bytes);

} // namespace basis
