#include "VantoCore/Utilities/MiscCategories+Decoding.h"

#include "VantoCore/Logging/Logging.h"

namespace zentact {

std::optional<basis::TextEncoding> encodingForCharset(const QString& charset) {
  if (charset.isEmpty()) return std::nullopt;
  return basis::encodingForCharset(charset);
}

std::optional<QString> stringFromData(const QByteArray& data, const QString& charset) {
  return basis::decodeTextWithFallbacks(data, charset);
}

QByteArray cleanUTF8(const QByteArray& data) {
  return basis::cleanUtf8(data);
}

bool isValidUTF8(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (text[i].isSurrogate())
      return false;
  }
  return true;
}

QString makeValidUTF8(const QString& text) {
  return isValidUTF8(text) ? text : removeInvalidCharsFromString(text);
}

QString removeInvalidCharsFromString(const QString& text) {
  if (text.isEmpty()) return text;
  QString result = text;
  for (qsizetype i = 0; i < result.size(); ++i) {
    if (result[i].isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (!result[i].isSurrogate()) continue;
    const ushort unit = result[i].unicode();
    logWarn([&] {
      return QStringLiteral(
                 "Invalid UTF-8 sequence encountered at position %1. Code: %2 (%3). "
                 "Replacing with \uFFFD")
          .arg(QString::number(i), QString::number(unit), QString::number(unit, 16).toUpper());
    });
    result[i] = QChar(0xFFFD);
  }
  return result;
}

namespace {
int upperHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
} // namespace

std::optional<QString> stringFromQuotedPrintableStringWithCharset(const QString& text,
                                                                  const QString& charset) {
  for (QChar c : text)
    if (c.unicode() > 0x7F) return text;
  const QByteArray in = text.toLatin1();
  QByteArray out;
  out.reserve(in.size());
  const qsizetype n = in.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = in[i];
    if (c != '=') {
      out += c;
      continue;
    }
    if (i + 2 >= n) // "=" at the end, or "=" and one byte at the end: decoding stops there
      break;
    const char next = in[i + 1];
    if (next == '\n') {
      ++i;
    } else if (next == '\r') {
      i += 2;
    } else if (upperHexValue(next) >= 0 && upperHexValue(in[i + 2]) >= 0) {
      out += static_cast<char>(upperHexValue(next) * 16 + upperHexValue(in[i + 2]));
      i += 2;
    }
    // any other byte after "=": the "=" alone is dropped and the byte is read as text
  }
  const qsizetype zero = out.indexOf('\0');
  if (zero >= 0) out.truncate(zero);
  return stringFromData(out, charset);
}

QString stringFromFoldedString(const QString& text) {
  if (!isValidUTF8(text)) return text;
  const QByteArray in = text.toUtf8();
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\r') continue;
    if (c == '\n' && i + 1 < in.size() && (in[i + 1] == ' ' || in[i + 1] == '\t')) {
      out += ' ';
      ++i;
      continue;
    }
    out += c;
  }
  return QString::fromUtf8(out);
}

QString escapeNewlines(const QString& text) {
  QString result = text;
  result.replace(u'\n', QStringLiteral("\\n"));
  return result;
}

QString unescapeNewlines(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\\\\n"), QStringLiteral("\n"));
  result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  return result;
}

} // namespace zentact
