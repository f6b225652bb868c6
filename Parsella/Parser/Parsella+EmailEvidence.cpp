// Visible e-mail evidence: whether a piece of text shows an e-mail address as a reader
// would see it, and the tests that tell the path of a web address carrying an "@" from
// an address of its own.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"
#include "basis/text/Graphemes.h"
#include "basis/url/PercentEncoding.h"

#include <algorithm>

namespace zentact {

namespace {

const QString kLocalPartSymbols = QStringLiteral(".!#$%&'*+-/=?^_`{|}~");
const QString kWrappers = QStringLiteral("([{})]<>\"'");

bool isTokenDelimiter(QStringView character) {
  static const basis::CharacterSet delimiters = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"<>;,|:\"'()[]{}"));
  bool found = false;
  for (qsizetype i = 0; i < character.size(); ++i) {
    if (character[i].isLowSurrogate()) continue;
    if (delimiters.containsScalarAt(character, i)) found = true;
  }
  return found;
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Whether the labels (split at ".", empty ones kept) look like a host name.
bool labelsAreHostLike(QStringView head) {
  const auto labels = head.split(u'.');
  if (labels.size() < 2) return false;
  for (QStringView label : labels) {
    if (label.isEmpty()) return false;
    const bool ok = text::allCharacters(label, text::isLabelCharacter);
    if (!ok) return false;
  }
  return true;
}

// The words written before `position`, each reduced to its signature token.
QStringList precedingWords(QStringView text, qsizetype position) {
  static const basis::CharacterSet separators = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u",;:#()<>[]{}\"'|"));
  QStringList words;
  const QStringView before = text.left(std::clamp<qsizetype>(position, 0, text.size()));
  qsizetype start = 0;
  for (qsizetype i = 0; i <= before.size(); ++i) {
    if (i < before.size() && !separators.containsScalarAt(before, i)) continue;
    if (i > start) {
      const QString token =
          Parsella::normalizeSignatureToken(before.mid(start, i - start).toString());
      if (!token.isEmpty()) words.append(token);
    }
    start = i + 1;
  }
  return words;
}

bool isLabelWord(const QString& word) {
  static const QStringList labels = {QStringLiteral("email"), QStringLiteral("e-mail"),
                                     QStringLiteral("dovi"), QStringLiteral("mailto")};
  return labels.contains(word);
}

bool isKindWord(const QString& word) {
  static const QStringList kinds = {QStringLiteral("home"), QStringLiteral("other"),
                                    QStringLiteral("personal"), QStringLiteral("primary"),
                                    QStringLiteral("work")};
  return kinds.contains(word);
}

} // namespace

bool Parsella::visibleEmailEvidenceStartsWithBoundary(const QString& text) {
  QString t = text::trimmedWhitespaceAndNewlines(text);
  if (t.startsWith(u"mailto:", Qt::CaseInsensitive)) t.remove(0, 7);
  if (t.isEmpty()) return false;
  const QStringList chars = text::characters(t);
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QString& c = chars[i];
    if (c == u"@") return true;
    if (c == u"%") {
      if (i + 1 >= chars.size()) return false;
      const int high =
          i + 2 < chars.size() && chars[i + 1].size() == 1 ? hexValue(chars[i + 1][0]) : -1;
      const int low =
          i + 2 < chars.size() && chars[i + 2].size() == 1 ? hexValue(chars[i + 2][0]) : -1;
      if (high >= 0 && low >= 0) {
        const QString decoded(QChar(static_cast<char16_t>(high * 16 + low)));
        if (decoded == u"@") return true;
        if (text::isLetterCharacter(decoded) || text::isNumberCharacter(decoded)) return false;
        i += 2;
      }
      continue;
    }
    if (text::isLetterCharacter(c) || text::isNumberCharacter(c)) return false;
  }
  return false;
}

bool Parsella::emailDomainLabelsAreValid(const QString& domain) {
  const QStringList labels = domain.split(u'.');
  if (labels.size() < 2) return false;
  const QString& top = labels.last();
  if (text::characterCount(top) < 2) return false;
  const bool lettersOnly = text::allCharacters(top, text::isLetterCharacter);
  if (!lettersOnly) return false;
  for (const QString& label : labels) {
    if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-')) return false;
    const bool ok = text::allCharacters(label, text::isLabelCharacter);
    if (!ok) return false;
  }
  return true;
}

bool Parsella::emailLocalPartHasNoURLQuery(const QString& localPart) {
  if (localPart.contains(u"/?") || localPart.contains(u"/#")) return false;
  static const basis::Regex query(uR"re(\?[A-Za-z0-9_-]+=)re");
  static const basis::Regex fragment(uR"re(#[A-Za-z0-9_-]+=)re");
  return !query.hasMatch(localPart) && !fragment.hasMatch(localPart);
}

std::optional<QString> Parsella::sanitizedVisibleEmailEvidenceIgnoringURLPath(
    const QString& text) const {
  const QString u = text::trimmedWhitespaceAndNewlines(text);
  for (const char16_t* prefix : {u"?", u"/?", u"#", u"/#"})
    if (u.startsWith(QStringView(prefix))) return std::nullopt;
  if (visibleEmailEvidenceStartsWithBoundary(u)) return std::nullopt;
  if (const auto decoded = basis::percentDecoded(u);
      decoded && visibleEmailEvidenceStartsWithBoundary(*decoded))
    return std::nullopt;
  const QString address = sanitizeEmailAddress(text);
  if (address.isEmpty() || address.count(u'@') != 1) return std::nullopt;
  const qsizetype at = address.indexOf(u'@');
  const QString local = address.left(at);
  const QString domain = address.mid(at + 1);
  if (local.isEmpty() || domain.isEmpty()) return std::nullopt;
  if (!domain.contains(u'.') || !emailDomainLabelsAreValid(domain)) return std::nullopt;
  const basis::CharacterSet& alphanumerics = basis::CharacterSet::alphanumerics();
  for (qsizetype i = 0; i < local.size(); ++i) {
    if (local[i].isLowSurrogate()) continue;
    if (!alphanumerics.containsScalarAt(local, i) && !kLocalPartSymbols.contains(local[i]))
      return std::nullopt;
  }
  if (!emailLocalPartHasNoURLQuery(local)) return std::nullopt;
  return address;
}

std::optional<QString> Parsella::sanitizedVisibleEmailEvidence(const QString& text) const {
  if (visibleEmailEvidenceTokenIsURLPathPayload(text)) return std::nullopt;
  return sanitizedVisibleEmailEvidenceIgnoringURLPath(text);
}

basis::TextRange Parsella::delimitedTokenRange(basis::TextRange range, QStringView text) {
  if (range.location < 0 || range.length < 0 || range.end() > text.size()) return {};
  return text::widenedRange(text, range, isTokenDelimiter);
}

std::optional<QString> Parsella::delimitedToken(basis::TextRange range, QStringView text) {
  const basis::TextRange token = delimitedTokenRange(range, text);
  if (!token.isFound()) return std::nullopt;
  return text.mid(token.location, token.length).toString();
}

bool Parsella::tokenIsBracketedAfterWord(qsizetype position, QStringView text) {
  if (position <= 0 || position > text.size()) return false;
  qsizetype index = position;
  auto characterBefore = [&](qsizetype at) -> std::optional<basis::TextRange> {
    return at > 0 ? basis::graphemeRangeAt(text, at - 1) : std::nullopt;
  };
  auto before = characterBefore(index);
  if (!before || before->location == 0 || before->length != 1 ||
      !kWrappers.contains(text[before->location]))
    return false;
  while (before && before->length == 1 && kWrappers.contains(text[before->location])) {
    index = before->location;
    before = characterBefore(index);
  }
  if (!before) return false;
  const QStringView c = text.mid(before->location, before->length);
  return text::isLetterCharacter(c) || text::isNumberCharacter(c) ||
         (c.size() == 1 && kLocalPartSymbols.contains(c[0]));
}

bool Parsella::rangeLiesInVisibleEmailEvidence(basis::TextRange range, QStringView text) const {
  const basis::TextRange tokenRange = delimitedTokenRange(range, text);
  if (!tokenRange.isFound()) return false;
  const QString token = text.mid(tokenRange.location, tokenRange.length).toString();
  if (token.count(u'@') != 1) return false;
  if (tokenIsBracketedAfterWord(tokenRange.location, text)) return false;
  if (visibleEmailEvidenceTokenIsURLPathPayload(token) &&
      !urlPathEmailTokenFollowsEmailLabel(token, tokenRange.location, text) &&
      !urlPathEmailTokenHostMatchesPrecedingName(token, tokenRange.location, text))
    return false;
  return sanitizedVisibleEmailEvidenceIgnoringURLPath(token).has_value();
}

bool Parsella::visibleEmailEvidenceTokenIsURLPathPayload(const QString& token) {
  const qsizetype at = token.indexOf(u'@');
  if (at <= 0) return false;
  const QStringView head = QStringView(token).left(at);
  qsizetype marker = -1;
  for (qsizetype i = 0; i < head.size(); ++i) {
    if (head[i] == u'/' || head[i] == u'?' || head[i] == u'#') {
      marker = i;
      break;
    }
  }
  if (marker < 0) return false;
  if (head.startsWith(u"//")) return true;
  if (token.contains(u"/mailto:", Qt::CaseInsensitive)) return true;
  if (head[marker] == u'/' && head.mid(marker + 1).contains(u'/')) return true;
  return labelsAreHostLike(head.left(marker));
}

bool Parsella::urlPathEmailTokenFollowsEmailLabel(const QString& token, qsizetype start,
                                                  QStringView text) {
  const qsizetype at = token.indexOf(u'@');
  if (at <= 0) return false;
  const QStringView head = QStringView(token).left(at);
  qsizetype marker = -1;
  for (qsizetype i = 0; i < head.size(); ++i) {
    if (head[i] == u'?' || head[i] == u'#') {
      marker = i;
      break;
    }
  }
  if (marker < 0 || !labelsAreHostLike(head.left(marker))) return false;
  const QStringList words = precedingWords(text, start);
  return !words.isEmpty() && isLabelWord(words.last());
}

bool Parsella::urlPathEmailTokenHostMatchesPrecedingName(const QString& token, qsizetype start,
                                                         QStringView text) {
  const qsizetype at = token.indexOf(u'@');
  if (at <= 0) return false;
  const QStringView head = QStringView(token).left(at);
  const qsizetype slash = head.indexOf(u'/');
  if (slash < 0) return false;
  const QStringView between = head.mid(slash + 1);
  for (QChar c : {QChar(u'/'), QChar(u'?'), QChar(u'#'), QChar(u'.')})
    if (between.contains(c)) return false;
  if (!labelsAreHostLike(head.left(slash))) return false;

  QStringList words = precedingWords(text, start);
  if (!words.isEmpty() && isLabelWord(words.last())) {
    while (!words.isEmpty() && isLabelWord(words.last())) words.removeLast();
    while (!words.isEmpty() && isKindWord(words.last())) words.removeLast();
  }
  QStringList keys;
  for (QStringView label : head.left(slash).split(u'.'))
    keys.append(normalizeSignatureToken(label.toString()));
  const qsizetype n = keys.size();
  if (words.size() >= n && words.mid(words.size() - n) == keys) return true;
  for (qsizetype i = 0; i + n <= words.size(); ++i)
    if (words.mid(i, n) == keys) return true;
  const QString rest = keys.mid(1).join(QString());
  if (joinedLabelsStartWithSurnameParticle(rest)) {
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
      if (words[i] == keys.first() && words.mid(i + 1).join(QString()) == rest) return true;
    }
  }
  return false;
}

bool Parsella::joinedLabelsStartWithSurnameParticle(const QString& joined) {
  static const QStringList particles = {
      QStringLiteral("al"),    QStringLiteral("ap"),     QStringLiteral("ben"),
      QStringLiteral("bin"),   QStringLiteral("da"),     QStringLiteral("de"),
      QStringLiteral("del"),   QStringLiteral("della"),  QStringLiteral("den"),
      QStringLiteral("der"),   QStringLiteral("di"),     QStringLiteral("dos"),
      QStringLiteral("du"),    QStringLiteral("el"),     QStringLiteral("la"),
      QStringLiteral("le"),    QStringLiteral("op"),     QStringLiteral("te"),
      QStringLiteral("ten"),   QStringLiteral("ter"),    QStringLiteral("van"),
      QStringLiteral("vande"), QStringLiteral("vander"), QStringLiteral("von"),
      QStringLiteral("zu"),    QStringLiteral("zur")};
  for (const QString& particle : particles) {
    if (joined.size() <= particle.size() || !joined.startsWith(particle)) continue;
    const QString rest = joined.mid(particle.size());
    if (text::characterCount(rest) > 2 || text::containsNumberCharacter(rest)) return true;
  }
  return false;
}

} // namespace zentact
