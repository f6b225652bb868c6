#include "basis/url/PercentEncoding.h"

#include <QChar>

namespace basis {

namespace {

constexpr const char* kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

UrlCharacterSet unreservedPlus(const char* extra) {
  return UrlCharacterSet::ascii((QByteArray(kAlnum) + "-._~" + extra).constData());
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

} // namespace

UrlCharacterSet UrlCharacterSet::ascii(const char* characters) {
  UrlCharacterSet set;
  for (const char* p = characters; *p; ++p) set.ascii_.set(static_cast<unsigned char>(*p) & 0x7f);
  return set;
}

const UrlCharacterSet& UrlCharacterSet::urlUserAllowed() {
  static const UrlCharacterSet set = unreservedPlus("!$&'()*+,;=");
  return set;
}

const UrlCharacterSet& UrlCharacterSet::urlPasswordAllowed() {
  static const UrlCharacterSet set = unreservedPlus("!$&'()*+,;=");
  return set;
}

const UrlCharacterSet& UrlCharacterSet::urlHostAllowed() {
  static const UrlCharacterSet set = unreservedPlus("!$&'()*+,;=:[]");
  return set;
}

const UrlCharacterSet& UrlCharacterSet::urlPathAllowed() {
  // ";" stays escaped in paths: older parsers read it as the start of parameters.
  static const UrlCharacterSet set = unreservedPlus("!$&'()*+,=:@/");
  return set;
}

const UrlCharacterSet& UrlCharacterSet::urlQueryAllowed() {
  static const UrlCharacterSet set = unreservedPlus("!$&'()*+,;=:@/?");
  return set;
}

const UrlCharacterSet& UrlCharacterSet::urlFragmentAllowed() {
  static const UrlCharacterSet set = unreservedPlus("!$&'()*+,;=:@/?");
  return set;
}

const UrlCharacterSet& UrlCharacterSet::alphanumerics() {
  static const UrlCharacterSet set = [] {
    UrlCharacterSet s = ascii(kAlnum);
    s.unicodeAlphanumerics_ = true;
    return s;
  }();
  return set;
}

bool UrlCharacterSet::contains(char32_t scalar) const {
  if (scalar < 128) return ascii_.test(scalar);
  if (!unicodeAlphanumerics_) return false;
  switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
      return true;
    default:
      return false;
  }
}

UrlCharacterSet UrlCharacterSet::removing(const char* characters) const {
  UrlCharacterSet copy = *this;
  for (const char* p = characters; *p; ++p)
    copy.ascii_.reset(static_cast<unsigned char>(*p) & 0x7f);
  return copy;
}

std::optional<QString> percentEncoded(const QString& text, const UrlCharacterSet& allowed) {
  static const char kHex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t scalar = text[i].unicode();
    qsizetype units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
      units = 2;
    } else if (text[i].isSurrogate()) {
      return std::nullopt;
    }
    if (allowed.contains(scalar)) {
      out.append(QStringView(text).mid(i, units));
    } else {
      const QByteArray utf8 = QStringView(text).mid(i, units).toUtf8();
      for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        out.append(QLatin1Char('%'));
        out.append(QLatin1Char(kHex[b >> 4]));
        out.append(QLatin1Char(kHex[b & 0xf]));
      }
    }
    i += units - 1;
  }
  return out;
}

std::optional<QString> percentDecoded(const QString& text) {
  if (!text.contains(QLatin1Char('%'))) return text;
  QByteArray bytes;
  bytes.reserve(text.size());
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('%')) continue;
    bytes.append(QStringView(text).mid(runStart, i - runStart).toUtf8());
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.append(static_cast<char>(hi * 16 + lo));
    i += 2;
    runStart = i + 1;
  }
  bytes.append(QStringView(text).mid(runStart).toUtf8());
  // Strict UTF-8: a decoder that replaced bad bytes would hide a damaged escape.
  const QString decoded = QString::fromUtf8(bytes);
  if (decoded.toUtf8() != bytes) return std::nullopt;
  return decoded;
}

} // namespace basis
