#include "VantoCore/Mail/MailboxAddressParser.h"

#include "VantoCore/Text/MailAddressText.h"
#include "VantoCore/Utilities/DoviUtilities.h"

#include "Fundex/String/StringBasics.h"

#include "basis/text/Graphemes.h"

#include <optional>

namespace zentact::mail {

namespace {

bool isLineBreak(QStringView character) {
  if (character.isEmpty()) return false;
  const char32_t first = QChar::isHighSurrogate(character[0].unicode()) && character.size() > 1
                             ? QChar::surrogateToUcs4(character[0], character[1])
                             : character[0].unicode();
  return (first >= 0x0A && first <= 0x0D) || first == 0x85 || first == 0x2028 || first == 0x2029;
}

QString trimmed(QStringView text) {
  return text.trimmed().toString();
}

QList<QString> characters(const QString& text) {
  QList<QString> list;
  basis::forEachGrapheme(text, [&](basis::TextRange range) {
    list.append(text.mid(range.location, range.length));
    return true;
  });
  return list;
}

// Words: runs of non-white characters outside quotes (quotes and escapes kept).
struct Word {
  qsizetype start;
  qsizetype end;
};

QList<Word> words(const QString& text) {
  QList<Word> list;
  bool inQuotes = false;
  qsizetype start = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!inQuotes && (c.isSpace() || isLineBreak(QStringView(text).mid(i, 1)))) {
      if (start >= 0) list.append({start, i});
      start = -1;
      continue;
    }
    if (start < 0) start = i;
    if (c == u'"')
      inQuotes = !inQuotes;
    else if (c == u'\\' && inQuotes)
      ++i;
  }
  if (start >= 0) list.append({start, text.size()});
  return list;
}

// The first "<" outside quotes at comment depth 0, else the first "(" outside quotes.
std::optional<qsizetype> delimiter(const QString& text) {
  bool inQuotes = false;
  int depth = 0;
  std::optional<qsizetype> paren;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == u'\\')
        ++i;
      else if (c == u'"')
        inQuotes = false;
      continue;
    }
    if (c == u'"') {
      inQuotes = true;
    } else if (c == u'(') {
      if (!paren) paren = i;
      ++depth;
    } else if (c == u')' && depth > 0) {
      --depth;
    } else if (c == u'<' && depth == 0) {
      return i;
    }
  }
  return paren;
}

std::optional<ParsedMailbox> mailbox(const QString& raw) {
  const auto d = delimiter(raw);
  QString name;
  QString address;
  if (!d) {
    address = trimmed(raw);
  } else {
    const QChar closer = raw[*d] == u'<' ? u'>' : u')';
    const qsizetype close = raw.lastIndexOf(closer);
    if (close < 0 || close <= *d) return std::nullopt;
    const QString before = trimmed(QStringView(raw).first(*d));
    const QString inside = trimmed(QStringView(raw).mid(*d + 1, close - *d - 1));
    if (raw[*d] == u'<') {
      name = before;
      address = inside;
    } else {
      address = before;
      name = inside;
    }
  }
  if (address.toLower().startsWith(QStringLiteral("mailto:"))) {
    const auto decoded = emailFromDoviToString(address);
    if (!decoded) return std::nullopt;
    address = trimmed(*decoded);
  }
  if (!MailboxAddressParser::isCompleteMailboxAddress(address)) return std::nullopt;
  if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"')) {
    name = name.mid(1, name.size() - 2);
    name.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  }
  return ParsedMailbox{name, address};
}

QList<ParsedMailbox> mailboxesOfToken(const QString& token) {
  QList<ParsedMailbox> result;
  const auto d = delimiter(token);
  if (!d) {
    for (const Word& word : words(token))
      if (auto m = mailbox(token.mid(word.start, word.end - word.start))) result.append(*m);
    return result;
  }
  const QString before = token.first(*d);
  const QList<Word> leading = words(before);
  const qsizetype tries =
      token[*d] == u'<' ? leading.size() : std::max<qsizetype>(0, leading.size() - 1);
  qsizetype restStart = 0;
  for (qsizetype i = 0; i < tries; ++i) {
    auto m = mailbox(token.mid(leading[i].start, leading[i].end - leading[i].start));
    if (!m) break;
    result.append(*m);
    restStart = leading[i].end;
  }
  if (auto m = mailbox(trimmed(QStringView(token).mid(restStart)))) result.append(*m);
  return result;
}

QList<QString> tokens(const QString& text) {
  QList<QString> list;
  QString current;
  bool inQuotes = false;
  bool escaped = false;
  bool inAngle = false;
  int depth = 0;
  bool addressBeforeComment = false;
  const auto flush = [&] {
    const QString t = trimmed(current);
    if (!t.isEmpty()) list.append(t);
    current.clear();
    inAngle = false;
    depth = 0;
  };
  for (const QString& character : characters(text)) {
    const QChar c = character[0];
    const bool single = character.size() == 1;
    if (escaped) {
      current += character;
      escaped = false;
      continue;
    }
    if (single && c == u'\\' && inQuotes) {
      current += character;
      escaped = true;
      continue;
    }
    if (single && c == u'"') {
      inQuotes = !inQuotes;
      current += character;
      continue;
    }
    if (inQuotes) {
      current += character;
      continue;
    }
    if (!inAngle && depth == 0 &&
        ((single && (c == u',' || c == u';')) || isLineBreak(character))) {
      flush();
      continue;
    }
    current += character;
    if (!single) continue;
    if (c == u'<' && depth == 0) {
      inAngle = true;
    } else if (c == u'>' && inAngle) {
      flush();
    } else if (c == u'(' && !inAngle) {
      if (depth == 0) {
        const QString before = current.chopped(1);
        const QList<Word> found = words(before);
        addressBeforeComment =
            !found.isEmpty() &&
            mailbox(before.mid(found.last().start, found.last().end - found.last().start))
                .has_value();
      }
      ++depth;
    } else if (c == u')' && !inAngle && depth > 0) {
      --depth;
      if (depth == 0 && addressBeforeComment) flush();
    }
  }
  if (!inQuotes && !inAngle && depth == 0) flush();
  return list;
}

bool holdsForbidden(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isSpace() || isLineBreak(text.mid(i, 1)) || QStringView(u"<>(),;\\\"").contains(c))
      return true;
  }
  return false;
}

bool holdsControl(QStringView text) {
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

} // namespace

QList<ParsedMailbox> MailboxAddressParser::mailboxes(const QString& text) {
  QList<ParsedMailbox> result;
  for (const QString& token : tokens(text)) result.append(mailboxesOfToken(token));
  return result;
}

bool MailboxAddressParser::isCompleteMailboxAddress(const QString& text) {
  if (text.isEmpty() || holdsControl(text)) return false;
  if (!text.startsWith(u'"')) return !holdsForbidden(text) && isMailboxContactAddress(text);
  // The quoted part ends at the first closing quote not escaped by a backslash.
  qsizetype end = -1;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] == u'\\') {
      ++i;
      continue;
    }
    if (text[i] == u'"') {
      end = i + 1;
      break;
    }
  }
  if (end < 3) return false;
  const QStringView rest = QStringView(text).mid(end);
  if (!rest.startsWith(u'@')) return false;
  const QStringView domain = rest.mid(1);
  return !domain.isEmpty() && !strings::contains(domain, u"@", true) && !holdsForbidden(domain);
}

} // namespace zentact::mail
