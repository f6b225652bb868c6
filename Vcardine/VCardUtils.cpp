#include "Vcardine/VCardUtils.h"

#include "Vcardine/VCardScanner.h"
#include "Vcardine/VCardText.h"

#include <QSet>

namespace zentact::vcard {

using namespace text;

bool isEqualToCaseInsensitiveString(const QString& text, const QString& other) {
  if (other.isNull()) return false;
  return text.compare(other, Qt::CaseInsensitive) == 0;
}

QChar firstCharacter(const QString& text) {
  if (text.isEmpty()) return QChar();
  if (nextGraphemeBoundary(text, 0) != 1) return QChar();
  return text[0];
}

namespace {

bool isXMLAllowed(char32_t c) {
  return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
         (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

} // namespace

QString validXMLString(const QString& text) {
  qsizetype i = 0;
  for (; i < text.size(); ++i) {
    char32_t c = codePointAt(text, i);
    if (!isXMLAllowed(c) || (QChar::isSurrogate(text[i].unicode()) && c <= 0xffff)) break;
    if (c > 0xffff) ++i;
  }
  if (i == text.size()) return text;
  QString out;
  out.reserve(text.size());
  out += QStringView(text).left(i);
  for (; i < text.size(); ++i) {
    char32_t c = codePointAt(text, i);
    bool loneSurrogate = c <= 0xffff && QChar::isSurrogate(char16_t(c));
    if (isXMLAllowed(c) && !loneSurrogate) {
      if (c > 0xffff) {
        out += text[i];
        out += text[i + 1];
        ++i;
      } else
        out += text[i];
    } else if (c > 0xffff) {
      ++i;
    }
  }
  return out;
}

qsizetype rangeOfUnescapedDelimiter(const QString& text, QChar delimiter, qsizetype from,
                                    qsizetype length) {
  qsizetype end = std::min(text.size(), from + length);
  for (qsizetype i = from; i < end; ++i) {
    if (text[i] == u'\\') {
      ++i;
      continue;
    }
    if (text[i] == delimiter) return i;
  }
  return -1;
}

namespace {

int hexValue(char c) {
  // Lower-case digits too: writers use them, and RFC 2045 lets decoders take them.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

} // namespace

QString stringFromQuotedPrintableStringWithCharset(const QString& text, const QString& charset) {
  if (!isAsciiOnly(text)) return text;
  const QByteArray in = text.toLatin1();
  QByteArray out;
  out.reserve(in.size());
  const qsizetype n = in.size();
  for (qsizetype i = 0; i < n; ++i) {
    char c = in[i];
    if (c != '=') {
      out += c;
      continue;
    }
    if (i + 2 >= n) break; // '=' at the end, or with one byte after it: both dropped
    char a = in[i + 1], b = in[i + 2];
    if (a == '\n') {
      i += 1;
      continue;
    }
    if (a == '\r') {
      i += 2;
      continue;
    }
    int hi = hexValue(a), lo = hexValue(b);
    if (hi >= 0 && lo >= 0) {
      out += char(hi * 16 + lo);
      i += 2;
      continue;
    }
    // '=' before anything else: the '=' goes, the rest is taken normally.
  }
  if (qsizetype z = out.indexOf('\0'); z >= 0) out.truncate(z);
  return VCardUtils::stringFromData(out, charset);
}

std::optional<basis::TextEncoding> VCardUtils::encodingForCharset(const QString& charset) {
  if (charset.isEmpty()) return std::nullopt;
  return basis::encodingForCharset(charset);
}

namespace {

// A decoded empty text is empty, not absent: callers tell "no data" from "".
QString present(const QString& text) {
  return text.isNull() ? QStringLiteral("") : text;
}

bool looksLikeUtf16(QByteArrayView bytes) {
  const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() < 2) return false;
  if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)) return true;
  return bytes.size() >= 4 &&
         ((b(1) == 0 && b(3) == 0 && b(0) != 0) || (b(0) == 0 && b(1) != 0 && b(2) == 0));
}

bool isBlankByte(char c) {
  return c == ' ' || c == '\t';
}

// The length of the UTF-8 sequence a byte leads; 0 for a byte that leads none.
int utf8SequenceLength(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool isContinuationByte(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Whether the bytes before `end` stop inside a UTF-8 sequence.
bool endsInsideCharacter(const unsigned char* b, qsizetype end) {
  qsizetype k = 0;
  while (k < 3 && end - k - 1 >= 0 && isContinuationByte(b[end - k - 1])) ++k;
  return end - k - 1 >= 0 && utf8SequenceLength(b[end - k - 1]) > k + 1;
}

// The bytes without the folds (a line break and one blank) that split a UTF-8
// sequence: servers fold by octets, and a character cut in two is valid again joined.
QByteArray joinFoldsInsideCharacters(QByteArrayView bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  QByteArray out;
  out.reserve(n);
  for (qsizetype i = 0; i < n; ++i) {
    if (b[i] == '\r' || b[i] == '\n') {
      const qsizetype blank = b[i] == '\r' && i + 1 < n && b[i + 1] == '\n' ? i + 2 : i + 1;
      if (blank + 1 < n && isBlankByte(char(b[blank])) && isContinuationByte(b[blank + 1]) &&
          endsInsideCharacter(b, i)) {
        i = blank;
        continue;
      }
    }
    out.append(char(b[i]));
  }
  return out;
}

// The charset a content line's header declares (CHARSET=...), when it is one whose
// bytes keep ASCII as ASCII and so can decode a line on its own.
std::optional<basis::TextEncoding> declaredCharset(QByteArrayView line) {
  const qsizetype colon = line.indexOf(':');
  if (colon < 0) return std::nullopt;
  const QByteArray header = line.first(colon).toByteArray().toUpper();
  const qsizetype at = header.indexOf(";CHARSET=");
  if (at < 0) return std::nullopt;
  QByteArray name = header.mid(at + 9);
  if (const qsizetype end = name.indexOf(';'); end >= 0) name.truncate(end);
  const auto encoding = basis::encodingForCharset(QString::fromLatin1(name).remove(u'"'));
  if (!encoding || *encoding == basis::TextEncoding::UTF16 ||
      *encoding == basis::TextEncoding::UTF16LE || *encoding == basis::TextEncoding::UTF16BE)
    return std::nullopt;
  return encoding;
}

// A file that is UTF-8 but for a few lines: each logical line (a line and the folded
// lines after it) that is not UTF-8 is decoded alone, by the charset its header
// declares or else by the fallback, so one stray byte garbles only its own line.
QString decodeLineByLine(QByteArrayView bytes, basis::TextEncoding fallback) {
  QString out;
  out.reserve(bytes.size());
  const qsizetype n = bytes.size();
  for (qsizetype start = 0; start < n;) {
    qsizetype end = start;
    do {
      const qsizetype lf = bytes.indexOf('\n', end);
      end = lf < 0 ? n : lf + 1;
    } while (end < n && isBlankByte(bytes[end]));
    const QByteArrayView line = bytes.sliced(start, end - start);
    std::optional<QString> text = basis::decodeText(line, basis::TextEncoding::UTF8);
    if (!text)
      if (const auto declared = declaredCharset(line)) text = basis::decodeText(line, *declared);
    if (!text) text = basis::decodeText(line, fallback, basis::ConversionMode::Lenient);
    out += *text;
    start = end;
  }
  return out;
}

} // namespace

QString VCardUtils::stringFromData(const std::optional<QByteArray>& data, const QString& charset) {
  if (!data) return QString();
  QByteArrayView bytes(*data);
  if (encodingForCharset(charset) || looksLikeUtf16(bytes)) {
    if (auto text = basis::decodeTextWithFallbacks(bytes, charset)) return present(*text);
    return QString();
  }
  // A UTF-8 byte-order mark is no character of the text.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  if (auto text = basis::decodeText(bytes, basis::TextEncoding::UTF8)) return present(*text);
  // Not UTF-8 as a whole. A file wholly in another charset reads as the fallbacks
  // decide for the whole file (Windows-1252, else ISO 8859-1, which takes any byte);
  // in a UTF-8 file only the lines that are not UTF-8 take that fallback.
  const basis::TextEncoding fallback = basis::decodeText(bytes, basis::TextEncoding::Windows1252)
                                           ? basis::TextEncoding::Windows1252
                                           : basis::TextEncoding::ISOLatin1;
  const QByteArray joined = joinFoldsInsideCharacters(bytes);
  if (auto text = basis::decodeText(joined, basis::TextEncoding::UTF8)) return present(*text);
  return present(decodeLineByLine(joined, fallback));
}

QByteArray VCardUtils::cleanUTF8(const QByteArray& data) {
  return basis::cleanUtf8(data);
}

QString VCardUtils::normalizedDecodedString(const QString& decoded, const QString& sourceText) {
  if (decoded.isNull()) return QString();
  if (!sourceText.contains(u"=0D=0A", Qt::CaseInsensitive) || !decoded.contains(u'\n') ||
      decoded.contains(u"\r\n"))
    return decoded;
  QString out;
  out.reserve(decoded.size() + 16);
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    if (decoded[i] == u'\n' && (i == 0 || decoded[i - 1] != u'\r')) out += u'\r';
    out += decoded[i];
  }
  return out;
}

QString VCardUtils::decodeTextValue(const QString& text, bool quotedPrintable,
                                    const QString& charset) {
  if (text.isNull()) return QString();
  QString result = text;
  if (qsizetype backslash = text.indexOf(u'\\'); backslash >= 0) {
    result.clear();
    result.reserve(text.size());
    // The text between escapes is copied as runs, not character by character.
    qsizetype copied = 0;
    for (; backslash >= 0; backslash = text.indexOf(u'\\', copied)) {
      result.append(text.constData() + copied, backslash - copied);
      if (backslash + 1 >= text.size()) { // a lone backslash at the end is dropped
        copied = text.size();
        break;
      }
      const QChar e = text[backslash + 1];
      if (e == u'n' || e == u'N')
        result += u'\n';
      else if (e == u'r' || e == u'R')
        result += u'\r';
      else
        result += e;
      copied = backslash + 2;
    }
    result.append(text.constData() + copied, text.size() - copied);
  }
  if (quotedPrintable)
    return normalizedDecodedString(stringFromQuotedPrintableStringWithCharset(result, charset),
                                   text);
  if (!charset.isEmpty() && isAsciiOnly(result)) return stringFromData(result.toLatin1(), charset);
  return result;
}

std::optional<QStringList> VCardUtils::decodeTextMultiValue(const QString& text,
                                                            bool quotedPrintable,
                                                            const QString& charset) {
  if (text.isNull()) return std::nullopt;
  QStringList out;
  qsizetype start = 0;
  for (;;) {
    qsizetype comma = rangeOfUnescapedDelimiter(text, u',', start, text.size() - start);
    QString piece = text.mid(start, comma < 0 ? -1 : comma - start);
    QString trimmedPiece = trimWhitespaceAndLineBreaks(piece);
    QString decoded =
        decodeTextValue(trimmedPiece.isEmpty() ? piece : trimmedPiece, quotedPrintable, charset);
    if (!decoded.isNull()) out << decoded;
    if (comma < 0) break;
    start = comma + 1;
  }
  return out;
}

QString VCardUtils::decodeParameterTextValue(const QString& text) {
  if (text.isNull() || !text.contains(u'^')) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c != u'^') {
      out += c;
      continue;
    }
    if (i + 1 >= text.size()) break; // a final caret is dropped
    QChar e = text[++i];
    if (e == u'\'')
      out += u'"';
    else if (e == u'^')
      out += u'^';
    else if (e == u'n')
      out += u'\n';
    else {
      out += u'^';
      out += e;
    }
  }
  return out;
}

void VCardUtils::writeTextValue(const QString& text, QString& out, bool escapeSemicolons) {
  if (text.isNull()) return;
  const QString clean = validXMLString(text);
  out.reserve(out.size() + clean.size() + 8);
  for (qsizetype i = 0; i < clean.size(); ++i) {
    QChar c = clean[i];
    switch (c.unicode()) {
      case u'\r':
        if (i + 1 < clean.size() && clean[i + 1] == u'\n') ++i;
        out += u"\\n";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u',':
        out += u"\\,";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u';':
        if (escapeSemicolons) out += u'\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
}

QString VCardUtils::encodeParameterTextValue(const QString& text) {
  if (text.isNull()) return QString();
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    switch (c.unicode()) {
      // Any line break, CR LF and a lone CR included, becomes ^n: a raw CR in a
      // parameter would end the content line for most readers.
      case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += u"^n";
        break;
      case u'\n':
        out += u"^n";
        break;
      case u'"':
        out += u"^'";
        break;
      case u'^':
        out += u"^^";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool VCardUtils::lineTerminatorCharacterSet(char32_t c) {
  return c == U'\r' || c == U'\n';
}
bool VCardUtils::headerWhitespaceCharacterSet(char32_t c) {
  return isHeaderWhitespace(c);
}
bool VCardUtils::spaceAndTabCharacterSet(char32_t c) {
  return c == U' ' || c == U'\t';
}

bool VCardUtils::isRecoverableStandalonePropertyName(const QString& upperName) {
  static const QSet<QString> names = {u"ADR"_qs,         u"AGENT"_qs,
                                      u"ANNIVERSARY"_qs, u"BDAY"_qs,
                                      u"BIRTHPLACE"_qs,  u"CALADRURI"_qs,
                                      u"CALURI"_qs,      u"CATEGORIES"_qs,
                                      u"CLASS"_qs,       u"CLIENTPIDMAP"_qs,
                                      u"DEATHDATE"_qs,   u"DEATHPLACE"_qs,
                                      u"EMAIL"_qs,       u"EXPERTISE"_qs,
                                      u"FBURL"_qs,       u"FN"_qs,
                                      u"GENDER"_qs,      u"GEO"_qs,
                                      u"HOBBY"_qs,       u"IMPP"_qs,
                                      u"INTEREST"_qs,    u"KEY"_qs,
                                      u"KIND"_qs,        u"LABEL"_qs,
                                      u"LANG"_qs,        u"LOGO"_qs,
                                      u"MAILER"_qs,      u"MEMBER"_qs,
                                      u"N"_qs,           u"NAME"_qs,
                                      u"NICKNAME"_qs,    u"NOTE"_qs,
                                      u"ORG"_qs,         u"ORG-DIRECTORY"_qs,
                                      u"PHOTO"_qs,       u"PRODID"_qs,
                                      u"PROFILE"_qs,     u"RELATED"_qs,
                                      u"REV"_qs,         u"ROLE"_qs,
                                      u"SORT-STRING"_qs, u"SOUND"_qs,
                                      u"SOURCE"_qs,      u"TEL"_qs,
                                      u"TITLE"_qs,       u"TZ"_qs,
                                      u"UID"_qs,         u"URL"_qs,
                                      u"VERSION"_qs,     u"XML"_qs};
  return names.contains(upperName);
}

bool VCardUtils::lineIsAddressBookServerProperty(const QString& line) {
  QString t = trimWhitespaceAndLineBreaks(line);
  qsizetype colon = t.indexOf(u':');
  if (t.isEmpty() || colon < 0) return false;
  QStringView head = QStringView(t).left(colon);
  qsizetype dot = head.lastIndexOf(u'.');
  if (dot >= 0) head = head.mid(dot + 1);
  return head.startsWith(u"X-ADDRESSBOOKSERVER-", Qt::CaseInsensitive);
}

namespace {

bool isGroupCharacter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'-';
}

// The next physical line from pos (up to CR or LF).
QStringView nextLine(const QString& s, qsizetype pos) {
  qsizetype end = pos;
  while (end < s.size() && !isLineTerminator(s[end])) ++end;
  return QStringView(s).mid(pos, end - pos);
}

} // namespace

bool VCardUtils::lineBeginsWithAddressBookServerProperty(const VCardScanner& scanner,
                                                         qsizetype location,
                                                         qsizetype* propertyStart) {
  const QString& s = scanner.string();
  qsizetype q = location;
  if (q >= s.size()) return false;
  while (q < s.size() && isSpaceOrTab(s[q])) ++q;
  if (q >= s.size()) return false;
  qsizetype nameStart = q;
  qsizetype i = q;
  while (i < s.size() && isGroupCharacter(s[i])) ++i;
  if (i > q && i < s.size() && s[i] == u'.' && i + 1 < s.size()) nameStart = i + 1;
  if (!QStringView(s).mid(nameStart).startsWith(u"X-ADDRESSBOOKSERVER-", Qt::CaseInsensitive))
    return false;
  if (!QStringView(s).mid(nameStart, 128).contains(u':')) return false;
  if (propertyStart) *propertyStart = q;
  return true;
}

bool VCardUtils::nextLineIsVCardBoundary(const VCardScanner& scanner, qsizetype location) {
  const QString& s = scanner.string();
  if (location >= s.size()) return true;
  QStringView line = nextLine(s, location);
  qsizetype b = 0, e = line.size();
  while (b < e && isSpaceOrTab(line[b])) ++b;
  while (e > b && isSpaceOrTab(line[e - 1])) --e;
  line = line.mid(b, e - b);
  if (line.isEmpty()) {
    // Only spaces and tabs remain in the whole text, or the next line is blank.
    return true;
  }
  return line.compare(u"BEGIN:VCARD", Qt::CaseInsensitive) == 0 ||
         line.compare(u"END:VCARD", Qt::CaseInsensitive) == 0;
}

bool VCardUtils::nextLineLooksLikeRecoverableStandaloneProperty(const VCardScanner& scanner,
                                                                qsizetype location) {
  const QString& s = scanner.string();
  qsizetype q = location;
  while (q < s.size() && isSpaceOrTab(s[q])) ++q;
  if (q >= s.size()) return false;
  QStringView line = nextLine(s, q);
  qsizetype colon = line.indexOf(u':');
  if (colon <= 0) return false;
  qsizetype semi = line.indexOf(u';');
  QStringView name = (semi >= 0 && semi < colon) ? line.left(semi) : line.left(colon);
  if (qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) {
    name = name.mid(dot + 1);
    if (name.isEmpty()) return false;
  }
  QString n = trimHeaderWhitespace(name.toString());
  if (n.isEmpty()) return false;
  return isRecoverableStandalonePropertyName(n.toUpper());
}

void VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(QString& line) {
  qsizetype e = line.size();
  while (e > 0 && isSpaceOrTab(line[e - 1])) --e;
  if (e > 0 && line[e - 1] == u'=') --e;
  line.truncate(e);
}

bool VCardUtils::headerDeclaresQuotedPrintable(QStringView header) {
  // Both forms hold the encoding's name: most headers fail this one search, and a
  // header too short to hold it needs none.
  if (header.size() < 16) return false;
  qsizetype i = indexOfIgnoringCase(header, u"QUOTED-PRINTABLE");
  if (i < 0) return false;
  if (containsIgnoringCase(header, u"ENCODING=QUOTED-PRINTABLE")) return true;
  // Version 2.1 allows the encoding as a bare parameter: NOTE;QUOTED-PRINTABLE:...
  for (; i >= 0; i = indexOfIgnoringCase(header, u"QUOTED-PRINTABLE", i + 1)) {
    const qsizetype end = i + 16;
    if (i > 0 && header[i - 1] == u';' && (end == header.size() || header[end] == u';'))
      return true;
  }
  return false;
}

} // namespace zentact::vcard
