#include "basis/bundle/StringsFile.h"

#include "basis/encoding/TextEncoding.h"

namespace basis {

namespace {

class Parser {
public:
  explicit Parser(QString text) : text_(std::move(text)) {}

  std::optional<QMap<QString, QString>> parse(QString* error) {
    QMap<QString, QString> table;
    skipSpaceAndComments();
    while (ok_ && pos_ < text_.size()) {
      const auto key = readString();
      if (!key) break;
      skipSpaceAndComments();
      QString value = *key;
      if (peek() == QLatin1Char('=')) {
        ++pos_;
        skipSpaceAndComments();
        const auto read = readString();
        if (!read) break;
        value = *read;
        skipSpaceAndComments();
      }
      if (peek() != QLatin1Char(';')) {
        fail(QStringLiteral("expected ';'"));
        break;
      }
      ++pos_;
      table.insert(*key, value);
      skipSpaceAndComments();
    }
    if (!ok_) {
      if (error) *error = QStringLiteral("line %1: %2").arg(lineAt(failPos_)).arg(message_);
      return std::nullopt;
    }
    return table;
  }

private:
  QChar peek() const { return pos_ < text_.size() ? text_[pos_] : QChar(); }

  void fail(const QString& message) {
    if (!ok_) return;
    ok_ = false;
    message_ = message;
    failPos_ = pos_;
  }

  int lineAt(qsizetype pos) const {
    return int(QStringView(text_).left(pos).count(QLatin1Char('\n'))) + 1;
  }

  void skipSpaceAndComments() {
    while (pos_ < text_.size()) {
      const QChar c = text_[pos_];
      if (c.isSpace()) {
        ++pos_;
      } else if (QStringView(text_).mid(pos_).startsWith(QLatin1String("//"))) {
        const qsizetype end = text_.indexOf(QLatin1Char('\n'), pos_);
        pos_ = end < 0 ? text_.size() : end + 1;
      } else if (QStringView(text_).mid(pos_).startsWith(QLatin1String("/*"))) {
        const qsizetype end = text_.indexOf(QLatin1String("*/"), pos_ + 2);
        if (end < 0) {
          fail(QStringLiteral("unterminated comment"));
          pos_ = text_.size();
          return;
        }
        pos_ = end + 2;
      } else {
        return;
      }
    }
  }

  static bool isWordCharacter(QChar c) {
    return (c.unicode() < 128 && c.isLetterOrNumber()) || QStringView(u"_$+/:.-").contains(c);
  }

  std::optional<QString> readString() {
    if (pos_ >= text_.size()) {
      fail(QStringLiteral("unexpected end of text"));
      return std::nullopt;
    }
    if (peek() == QLatin1Char('"')) return readQuoted();
    const qsizetype start = pos_;
    while (pos_ < text_.size() && isWordCharacter(text_[pos_])) ++pos_;
    if (pos_ == start) {
      fail(QStringLiteral("unexpected character '%1'").arg(peek()));
      return std::nullopt;
    }
    return text_.mid(start, pos_ - start);
  }

  std::optional<QString> readQuoted() {
    ++pos_; // opening quote
    QString out;
    while (pos_ < text_.size()) {
      const QChar c = text_[pos_++];
      if (c == QLatin1Char('"')) return out;
      if (c != QLatin1Char('\\')) {
        out.append(c);
        continue;
      }
      if (pos_ >= text_.size()) break;
      const QChar e = text_[pos_++];
      switch (e.unicode()) {
        case 'n':
          out.append(QLatin1Char('\n'));
          break;
        case 't':
          out.append(QLatin1Char('\t'));
          break;
        case 'r':
          out.append(QLatin1Char('\r'));
          break;
        case 'a':
          out.append(QChar(0x07));
          break;
        case 'b':
          out.append(QChar(0x08));
          break;
        case 'f':
          out.append(QChar(0x0c));
          break;
        case 'v':
          out.append(QChar(0x0b));
          break;
        case 'U':
        case 'u': {
          bool ok = false;
          const ushort unit = QStringView(text_).mid(pos_, 4).toUShort(&ok, 16);
          if (!ok || pos_ + 4 > text_.size()) {
            fail(QStringLiteral("\\U needs four hex digits"));
            return std::nullopt;
          }
          out.append(QChar(unit));
          pos_ += 4;
          break;
        }
        default:
          if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
            int value = e.unicode() - '0';
            for (int i = 0; i < 2 && pos_ < text_.size() && text_[pos_] >= QLatin1Char('0') &&
                            text_[pos_] <= QLatin1Char('7');
                 ++i)
              value = value * 8 + (text_[pos_++].unicode() - '0');
            out.append(QChar(value));
          } else {
            out.append(e); // \" \' \\ and any other character stand for themselves
          }
      }
    }
    fail(QStringLiteral("unterminated string"));
    return std::nullopt;
  }

  QString text_;
  qsizetype pos_ = 0;
  bool ok_ = true;
  QString message_;
  qsizetype failPos_ = 0;
};

} // namespace

std::optional<QMap<QString, QString>> parseStringsFile(QByteArrayView bytes, QString* error) {
  const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
  if (bytes.startsWith("\xef\xbb\xbf")) bytes = bytes.sliced(3);
  // Strict decoding, so that a damaged file is an error rather than U+FFFD text.
  auto text = decodeText(bytes, utf16 ? TextEncoding::UTF16 : TextEncoding::UTF8);
  if (!text) {
    if (error) *error = QStringLiteral("the bytes are not valid UTF-8 or UTF-16");
    return std::nullopt;
  }
  return Parser(std::move(*text)).parse(error);
}

namespace {

QString quotedStringsText(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '"':
        out += QLatin1String("\\\"");
        break;
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      default:
        out += c;
    }
  }
  return out + QLatin1Char('"');
}

} // namespace

QString stringsFileText(const QMap<QString, QString>& table) {
  QString text;
  for (auto it = table.cbegin(); it != table.cend(); ++it)
    text += quotedStringsText(it.key()) + QLatin1String(" = ") + quotedStringsText(it.value()) +
            QLatin1String(";\n");
  return text;
}

} // namespace basis
