#include "basis/encoding/TextEncoding.h"

#include "basis/core/Error.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace basis {
namespace {

struct EncodingInfo {
  TextEncoding encoding;
  const char* mimeName;  // what charsetName() reports
  const char* converter; // the ICU converter name
};

constexpr std::array<EncodingInfo, 43> kEncodings{{
    {TextEncoding::ASCII, "US-ASCII", "US-ASCII"},
    {TextEncoding::UTF8, "UTF-8", "UTF-8"},
    {TextEncoding::UTF16, "UTF-16", "UTF-16"},
    {TextEncoding::UTF16LE, "UTF-16LE", "UTF-16LE"},
    {TextEncoding::UTF16BE, "UTF-16BE", "UTF-16BE"},
    {TextEncoding::ISOLatin1, "ISO-8859-1", "ISO-8859-1"},
    {TextEncoding::ISOLatin2, "ISO-8859-2", "ISO-8859-2"},
    {TextEncoding::ISOLatin3, "ISO-8859-3", "ISO-8859-3"},
    {TextEncoding::ISOLatin4, "ISO-8859-4", "ISO-8859-4"},
    {TextEncoding::ISOLatinCyrillic, "ISO-8859-5", "ISO-8859-5"},
    {TextEncoding::ISOLatinArabic, "ISO-8859-6", "ISO-8859-6"},
    {TextEncoding::ISOLatinGreek, "ISO-8859-7", "ISO-8859-7"},
    {TextEncoding::ISOLatinHebrew, "ISO-8859-8", "ISO-8859-8"},
    {TextEncoding::ISOLatin5, "ISO-8859-9", "ISO-8859-9"},
    {TextEncoding::ISOLatin6, "ISO-8859-10", "ISO-8859-10"},
    {TextEncoding::ISOLatinThai, "ISO-8859-11", "ISO-8859-11"},
    {TextEncoding::ISOLatin7, "ISO-8859-13", "ISO-8859-13"},
    {TextEncoding::ISOLatin8, "ISO-8859-14", "ISO-8859-14"},
    {TextEncoding::ISOLatin9, "ISO-8859-15", "ISO-8859-15"},
    {TextEncoding::ISO2022CN, "ISO-2022-CN", "ISO-2022-CN"},
    {TextEncoding::ISO2022KR, "ISO-2022-KR", "ISO-2022-KR"},
    {TextEncoding::ISO2022JP, "ISO-2022-JP", "ISO-2022-JP"},
    {TextEncoding::KOI8R, "KOI8-R", "KOI8-R"},
    {TextEncoding::KOI8U, "KOI8-U", "KOI8-U"},
    {TextEncoding::Big5, "Big5", "Big5"},
    {TextEncoding::EUCKR, "EUC-KR", "EUC-KR"},
    {TextEncoding::EUCJP, "EUC-JP", "EUC-JP"},
    {TextEncoding::EUCCN, "EUC-CN", "EUC-CN"},
    {TextEncoding::EUCTW, "EUC-TW", "EUC-TW"},
    {TextEncoding::HZGB2312, "HZ-GB-2312", "HZ-GB-2312"},
    {TextEncoding::GB18030, "GB18030", "GB18030"},
    {TextEncoding::ShiftJIS, "Shift_JIS", "Shift_JIS"},
    {TextEncoding::Windows1250, "windows-1250", "windows-1250"},
    {TextEncoding::Windows1251, "windows-1251", "windows-1251"},
    {TextEncoding::Windows1252, "windows-1252", "windows-1252"},
    {TextEncoding::Windows1253, "windows-1253", "windows-1253"},
    {TextEncoding::Windows1254, "windows-1254", "windows-1254"},
    {TextEncoding::Windows1255, "windows-1255", "windows-1255"},
    {TextEncoding::Windows1256, "windows-1256", "windows-1256"},
    {TextEncoding::Windows1257, "windows-1257", "windows-1257"},
    {TextEncoding::Windows1258, "windows-1258", "windows-1258"},
}};

const EncodingInfo& info(TextEncoding encoding) {
  for (const auto& entry : kEncodings) {
    if (entry.encoding == encoding) return entry;
  }
  // Only reachable by casting an unlisted integer to TextEncoding.
  throw basis::InvalidArgument(QStringLiteral("basis::TextEncoding: unknown encoding value"));
}

// Lower-case MIME charset names as they appear in cards and mail headers.
constexpr std::pair<const char*, TextEncoding> kCharsetNames[] = {
    {"ascii", TextEncoding::ASCII},
    {"us-ascii", TextEncoding::ASCII},
    {"utf-8", TextEncoding::UTF8},
    {"utf-16", TextEncoding::UTF16},
    {"utf-16le", TextEncoding::UTF16LE},
    {"utf-16be", TextEncoding::UTF16BE},
    {"iso-8859-1", TextEncoding::ISOLatin1},
    {"iso8859_1", TextEncoding::ISOLatin1},
    {"iso-8859-2", TextEncoding::ISOLatin2},
    {"iso-8859-3", TextEncoding::ISOLatin3},
    {"iso-8859-4", TextEncoding::ISOLatin4},
    {"iso-8859-5", TextEncoding::ISOLatinCyrillic},
    {"iso-8859-6", TextEncoding::ISOLatinArabic},
    {"iso-8859-7", TextEncoding::ISOLatinGreek},
    {"iso-8859-8", TextEncoding::ISOLatinHebrew},
    {"iso-8859-9", TextEncoding::ISOLatin5},
    {"iso-8859-10", TextEncoding::ISOLatin6},
    {"iso-8859-11", TextEncoding::ISOLatinThai},
    {"iso-8859-13", TextEncoding::ISOLatin7},
    {"iso-8859-14", TextEncoding::ISOLatin8},
    {"iso-8859-15", TextEncoding::ISOLatin9},
    {"iso-2022-cn", TextEncoding::ISO2022CN},
    {"iso-2022-kr", TextEncoding::ISO2022KR},
    {"iso-2022-jp", TextEncoding::ISO2022JP},
    {"koi8-r", TextEncoding::KOI8R},
    {"koi8-u", TextEncoding::KOI8U},
    {"big5", TextEncoding::Big5},
    {"euc-kr", TextEncoding::EUCKR},
    {"ks_c_5601-1987", TextEncoding::EUCKR},
    {"euc-jp", TextEncoding::EUCJP},
    {"euc-cn", TextEncoding::EUCCN},
    {"euc-tw", TextEncoding::EUCTW},
    {"hz-gb-2312", TextEncoding::HZGB2312},
    // GB 18030 decodes every GB 2312 text and the many senders that label GBK or
    // GB 18030 text as "gb2312".
    {"gb-2312", TextEncoding::GB18030},
    {"gb2312", TextEncoding::GB18030},
    {"shift_jis", TextEncoding::ShiftJIS},
    {"windows-1250", TextEncoding::Windows1250},
    {"windows-1251", TextEncoding::Windows1251},
    {"windows-1252", TextEncoding::Windows1252},
    {"windows-1253", TextEncoding::Windows1253},
    {"windows-1254", TextEncoding::Windows1254},
    {"windows-1255", TextEncoding::Windows1255},
    {"windows-1256", TextEncoding::Windows1256},
    {"windows-1257", TextEncoding::Windows1257},
    {"windows-1258", TextEncoding::Windows1258},
};

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Lenient decoding writes U+FFFD for every bad sequence. ICU's own substitute callback
// writes U+001A instead for some single-byte charsets, which would hide the damage as a
// control character.
void writeReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                               UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return; // reset, close and clone need nothing
  static const UChar kReplacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

// Opens the converter for an encoding with the callbacks of the mode. ICU shares the
// converter tables between instances, so opening per call costs little.
Converter openConverter(TextEncoding encoding, ConversionMode mode) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(info(encoding).converter, &status));
  if (U_FAILURE(status) || !converter) {
    throw basis::Exception(QString::fromStdString(std::string(
        std::string("basis::TextEncoding: ICU has no converter for ") + info(encoding).converter)));
  }
  if (mode == ConversionMode::Strict) {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
  } else {
    ucnv_setToUCallBack(converter.get(), writeReplacementCharacter, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                          nullptr, &status);
  }
  return converter;
}

} // namespace

std::optional<TextEncoding> encodingForCharset(QStringView charset) {
  if (charset.isEmpty()) return std::nullopt;
  const QString lowered = charset.toString().toLower();
  for (const auto& [name, encoding] : kCharsetNames) {
    if (lowered == QLatin1StringView(name)) return encoding;
  }
  return std::nullopt;
}

QString charsetName(TextEncoding encoding) {
  return QString::fromLatin1(info(encoding).mimeName);
}

std::optional<QString> decodeText(QByteArrayView bytes, TextEncoding encoding,
                                  ConversionMode mode) {
  // Strict UTF-8, the commonest decoding by far: Qt's vectorised validator rejects what
  // ICU's converter rejects (overlong forms, surrogates, code points past U+10FFFF,
  // truncated sequences) and its decoder is several times faster. A byte-order mark,
  // which Qt's decoder would drop and ICU's keeps, takes the converter.
  if (encoding == TextEncoding::UTF8 && mode == ConversionMode::Strict && !bytes.isEmpty() &&
      !bytes.startsWith("\xEF\xBB\xBF")) {
    if (!bytes.isValidUtf8()) return std::nullopt;
    return QString::fromUtf8(bytes);
  }
  Converter converter = openConverter(encoding, mode);
  QString out;
  // One byte never yields more than two UTF-16 units in any listed charset; the loop
  // grows the buffer anyway should a converter disagree.
  out.resize(bytes.size() * 2 + 4);
  const char* source = bytes.data();
  const char* sourceEnd = source + bytes.size();
  qsizetype written = 0;
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    auto* begin = reinterpret_cast<UChar*>(out.data());
    UChar* target = begin + written;
    ucnv_toUnicode(converter.get(), &target, begin + out.size(), &source, sourceEnd, nullptr,
                   /*flush=*/true, &status);
    written = target - begin;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    break;
  }
  out.truncate(written);
  return out;
}

std::optional<QString> decodeText(QByteArrayView bytes, QStringView charset, ConversionMode mode) {
  const auto encoding = encodingForCharset(charset);
  if (!encoding) return std::nullopt;
  return decodeText(bytes, *encoding, mode);
}

std::optional<QByteArray> encodeText(QStringView text, TextEncoding encoding, ConversionMode mode) {
  Converter converter = openConverter(encoding, mode);
  QByteArray out;
  out.resize(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter.get())));
  auto* source = reinterpret_cast<const UChar*>(text.utf16());
  const UChar* sourceEnd = source + text.size();
  qsizetype written = 0;
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    char* begin = out.data();
    char* target = begin + written;
    ucnv_fromUnicode(converter.get(), &target, begin + out.size(), &source, sourceEnd, nullptr,
                     /*flush=*/true, &status);
    written = target - begin;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    break;
  }
  out.truncate(written);
  return out;
}

std::optional<QString> decodeTextWithFallbacks(QByteArrayView bytes, QStringView charset) {
  if (const auto encoding = encodingForCharset(charset)) {
    if (auto text = decodeText(bytes, *encoding)) return text;
    return decodeText(cleanUtf8(bytes), TextEncoding::UTF8);
  }

  std::optional<TextEncoding> guess;
  const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2) {
    if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)) {
      // The UTF-16 converter reads the byte order from the mark and consumes it.
      guess = TextEncoding::UTF16;
    } else if (bytes.size() >= 4) {
      if (b(1) == 0 && b(3) == 0 && b(0) != 0) {
        guess = TextEncoding::UTF16LE;
      } else if (b(0) == 0 && b(1) != 0 && b(2) == 0) {
        guess = TextEncoding::UTF16BE;
      }
    }
  }
  if (guess) {
    if (auto text = decodeText(bytes, *guess)) return text;
  }

  // The single-byte Western charsets come before BOM-less UTF-16: UTF-16 accepts
  // almost any even-length data, so trying it first would turn an unlabelled Latin-1
  // file ("\xE9a") into CJK text. Clear UTF-16 evidence was already taken by the
  // guess above.
  static constexpr TextEncoding kFallbacks[] = {
      TextEncoding::UTF8,     TextEncoding::Windows1252, TextEncoding::ISOLatin1,
      TextEncoding::UTF16,    TextEncoding::UTF16LE,     TextEncoding::UTF16BE,
      TextEncoding::ShiftJIS, TextEncoding::ASCII,
  };
  for (const TextEncoding encoding : kFallbacks) {
    if (auto text = decodeText(bytes, encoding)) return text;
  }
  return std::nullopt;
}

QByteArray cleanUtf8(QByteArrayView bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const qsizetype length = bytes.size();
  QByteArray out;
  out.reserve(length);
  qsizetype i = 0;
  while (i < length) {
    const qsizetype start = i;
    UChar32 c;
    // U8_NEXT rejects overlongs, surrogates and values past U+10FFFF and steps over
    // the maximal ill-formed subpart, so valid text after a bad byte is never eaten.
    U8_NEXT(data, i, length, c);
    if (c >= 0) out.append(reinterpret_cast<const char*>(data + start), i - start);
  }
  return out;
}

} // namespace basis
