// Name token helpers shared by the name heuristics: surname particles, the ranges that
// name words occupy, leading names and contact-data separators, and the forms of a
// surname that an e-mail local part may spell.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const text::SearchOptions kNameSearch = text::CaseInsensitive | text::DiacriticInsensitive;

bool isBlank(QStringView c) {
  return text::isWhitespaceCharacter(c) || text::isNewlineCharacter(c);
}

QStringView characterAt(QStringView text, qsizetype index) {
  return index < text.size() ? text::firstCharacter(text.mid(index)) : QStringView();
}

qsizetype skipBlanks(QStringView text, qsizetype index) {
  while (index < text.size() && isBlank(characterAt(text, index)))
    index += characterAt(text, index).size();
  return index;
}

bool isSeparatorFollower(QStringView c) {
  return c == u"+" || c == u"@" || text::isNumberCharacter(c) || text::isLetterCharacter(c);
}

QStringList nonEmptyKeys(std::initializer_list<QString> texts) {
  QStringList keys;
  for (const QString& t : texts) {
    const QString key = Parsella::normalizeSignatureToken(t);
    if (!key.isEmpty()) keys.append(key);
  }
  return keys;
}

} // namespace

const QSet<QString>& Parsella::surnameParticleSet() {
  static const QSet<QString> particles = {
      QStringLiteral("al"),  QStringLiteral("ap"),  QStringLiteral("ben"), QStringLiteral("bin"),
      QStringLiteral("da"),  QStringLiteral("de"),  QStringLiteral("del"), QStringLiteral("della"),
      QStringLiteral("den"), QStringLiteral("der"), QStringLiteral("di"),  QStringLiteral("dos"),
      QStringLiteral("du"),  QStringLiteral("el"),  QStringLiteral("la"),  QStringLiteral("le"),
      QStringLiteral("op"),  QStringLiteral("te"),  QStringLiteral("ten"), QStringLiteral("ter"),
      QStringLiteral("van"), QStringLiteral("von"), QStringLiteral("zu"),  QStringLiteral("zur")};
  return particles;
}

bool Parsella::surnameParticleSequenceIsIncomplete(const QString& text) {
  const QStringList words = splitIntoWords(text);
  if (words.isEmpty()) return false;
  for (const QString& word : words)
    if (!surnameParticleSet().contains(word.toLower())) return false;
  return true;
}

bool Parsella::isCasedOrNumericNonParticleToken(const QString& token) {
  if (surnameParticleSequenceIsIncomplete(token) || token.isEmpty()) return false;
  if (text::isCasedCharacter(text::firstCharacter(token))) return true;
  return text::containsNumberCharacter(token);
}

QSet<QString> Parsella::surnameMatchKeys(const QString& text) {
  const QStringList words = splitIntoWords(text);
  QSet<QString> keys;
  for (qsizetype i = 0; i < words.size(); ++i) {
    bool allParticles = true;
    for (qsizetype j = 0; j < i; ++j)
      if (!surnameParticleSequenceIsIncomplete(words[j])) allParticles = false;
    if (!allParticles) break;
    const QString key = normalizeSignatureToken(words.mid(i).join(u' '));
    if (!key.isEmpty()) keys.insert(key);
  }
  return keys;
}

bool Parsella::isParticleSurname(const QStringList& words) {
  if (words.size() < 2) return false;
  for (qsizetype i = 0; i + 1 < words.size(); ++i)
    if (!surnameParticleSequenceIsIncomplete(words[i])) return false;
  return true;
}

Parsella::CompoundSurnameForms Parsella::compoundSurnameEmailCandidates(
    const QString& firstName, const QString& initial, const std::optional<QString>& middleName,
    const QString& lastName) {
  CompoundSurnameForms forms;
  if (!isParticleSurname(splitIntoWords(lastName))) return forms;
  const QString middle = middleName ? text::trimmedWhitespaceAndNewlines(*middleName) : QString();
  if (middle.isEmpty()) {
    forms.full = nonEmptyKeys({firstName + lastName});
    forms.initial = nonEmptyKeys({initial + lastName});
  } else {
    const QString m = text::firstCharacter(middle).toString();
    forms.full = nonEmptyKeys(
        {firstName + lastName, firstName + middle + lastName, firstName + m + lastName});
    forms.initial =
        nonEmptyKeys({initial + lastName, initial + middle + lastName, initial + m + lastName});
  }
  forms.surname = nonEmptyKeys({lastName});
  return forms;
}

Parsella::ParticleSurnameForms Parsella::particleSurnameEmailCandidates(const QString& firstName,
                                                                        const QString& initial,
                                                                        const QString& lastName) {
  ParticleSurnameForms forms;
  const QStringList words = splitIntoWords(lastName);
  if (!isParticleSurname(words)) return forms;
  const QString finalWord = normalizeSignatureToken(words.last());
  if (finalWord.isEmpty()) return forms;
  forms.full = nonEmptyKeys({firstName + finalWord, initial + finalWord});
  forms.surname = {finalWord};
  forms.finalWord = finalWord;
  return forms;
}

bool Parsella::ParticleSurnameForms::matches(const QString& localPart) const {
  return localPartMatchesSurnameWordForms(localPart, full, surname);
}

bool Parsella::localPartMatchesSurnameWordForms(const QString& localPart,
                                                const QStringList& containedForms,
                                                const QStringList& exactForms) {
  for (const QString& form : containedForms)
    if (localPart.contains(form)) return true;
  return exactForms.contains(localPart);
}

std::optional<basis::TextRange> Parsella::rangeOfTokenSequence(const QStringList& tokens,
                                                               const QString& text,
                                                               qsizetype from) {
  if (tokens.isEmpty()) return std::nullopt;
  std::optional<qsizetype> start;
  qsizetype position = from;
  qsizetype end = from;
  for (const QString& token : tokens) {
    position = skipBlanks(text, position);
    if (position >= text.size()) return std::nullopt;
    qsizetype wordEnd = position;
    while (wordEnd < text.size()) {
      const QStringView c = characterAt(text, wordEnd);
      if (isBlank(c) || isContactDataSeparator(text, wordEnd)) break;
      wordEnd += c.size();
    }
    while (wordEnd > position) {
      const QStringView last =
          text::lastCharacter(QStringView(text).mid(position, wordEnd - position));
      if (containsNonPunctuation(last)) break;
      wordEnd -= last.size();
    }
    if (wordEnd == position) return std::nullopt;
    if (normalizeSignatureToken(text.mid(position, wordEnd - position)) !=
        normalizeSignatureToken(token))
      return std::nullopt;
    if (!start) start = position;
    end = wordEnd;
    position = wordEnd;
  }
  return basis::TextRange{*start, end - *start};
}

std::optional<basis::TextRange> Parsella::rangeOfNameToken(const QString& token,
                                                           const QString& text, qsizetype from) {
  const basis::TextRange found = text::find(text, token, kNameSearch, from);
  if (found.isFound()) return found;
  const QString key = normalizeSignatureToken(token);
  if (key.isEmpty()) return std::nullopt;
  const qsizetype start = skipBlanks(text, from);
  qsizetype index = start;
  QString collected;
  while (index < text.size()) {
    const QStringView c = characterAt(text, index);
    if (text::isLetterCharacter(c) || text::isNumberCharacter(c)) {
      collected += c;
    } else if (!(c == u"-" || c == u"'" || c == u"\u2019")) {
      break;
    }
    index += c.size();
  }
  if (index == start || normalizeSignatureToken(collected) != key) return std::nullopt;
  return basis::TextRange{start, index - start};
}

std::optional<basis::TextRange> Parsella::rangeOfTokenAndFollowingWord(
    const std::optional<QString>& token, const QString& text, qsizetype from) {
  if (!token) return std::nullopt;
  const qsizetype start = skipBlanks(text, from);
  const basis::TextRange found = text::find(text, *token, kNameSearch, start);
  if (!found.isFound() || found.location != start || found.end() >= text.size())
    return std::nullopt;
  if (!isBlank(characterAt(text, found.end()))) return std::nullopt;
  const qsizetype wordStart = skipBlanks(text, found.end());
  qsizetype index = wordStart;
  while (index < text.size()) {
    const QStringView c = characterAt(text, index);
    if (!(text::isLetterCharacter(c) || c == u"-" || c == u"'" || c == u"\u2019")) break;
    index += c.size();
  }
  if (index == wordStart) return std::nullopt;
  return basis::TextRange{start, index - start};
}

std::optional<basis::TextRange> Parsella::nameRange(const QString& name, const QString& text,
                                                    const RangeMap& ranges) {
  const auto recorded = ranges.find(ParsedRangeType::name());
  if (recorded != ranges.end() && recorded->second.isWithin(text.size()) &&
      normalizeSignatureToken(text.mid(recorded->second.location, recorded->second.length)) ==
          normalizeSignatureToken(name))
    return recorded->second;
  const basis::TextRange found = text::find(text, name, kNameSearch);
  if (!found.isFound()) return std::nullopt;
  return found;
}

QString Parsella::textAfterLeadingName(const QString& text, const QString& name) {
  static const basis::CharacterSet punctuation = basis::CharacterSet::fromCharacters(u",.;:");
  const QString t = basis::trimmed(text::trimmedWhitespaceAndNewlines(text), punctuation);
  const basis::TextRange found = text::find(t, name, kNameSearch);
  if (found.isFound() && found.location == 0 && found.end() < t.size() &&
      isBlank(characterAt(t, found.end())))
    return basis::trimmed(text::trimmedWhitespaceAndNewlines(QStringView(t).mid(found.end())),
                          punctuation);
  return t;
}

bool Parsella::isContactDataSeparator(const QString& text, qsizetype position) {
  if (position < 0 || position + 1 >= text.size()) return false;
  const QChar c = text[position];
  if (c != u',' && c != u';' && c != u'|') return false;
  return isSeparatorFollower(characterAt(text, position + 1));
}

QString Parsella::textBeforeContactDataSeparator(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    bool cut = isContactDataSeparator(text, i);
    if (!cut && text[i] == u'|') {
      const qsizetype next = skipBlanks(text, i + 1);
      cut = next >= text.size() || isSeparatorFollower(characterAt(text, next));
    }
    if (cut) return text::trimmedWhitespaceAndNewlines(QStringView(text).left(i));
  }
  return text;
}

bool Parsella::tokenIsInsideURL(const QString& text, basis::TextRange range) {
  if (!range.isWithin(text.size())) return false;
  qsizetype start = range.location;
  while (start > 0 && !isBlank(text::lastCharacter(QStringView(text).left(start))))
    start -= text::lastCharacter(QStringView(text).left(start)).size();
  qsizetype end = range.end();
  while (end < text.size() && !isBlank(characterAt(text, end)))
    end += characterAt(text, end).size();
  const QString before = text.mid(start, range.location - start).toLower();
  if (before.contains(u"http:") || before.contains(u"https:")) return true;
  return visibleEmailEvidenceTokenIsURLPathPayload(text.mid(start, end - start));
}

std::optional<ParsedName> Parsella::extendedNameWithTrailingSurname(const ParsedName& parsed,
                                                                    const ParsedName& current,
                                                                    const QString& lastName,
                                                                    const QString& continuation) {
  const QString continuationKey = normalizeSignatureToken(continuation);
  const QString lastNameKey = normalizeSignatureToken(lastName);
  if (parsed.firstName() == current.firstName() && parsed.lastName()) {
    const QString parsedKey = normalizeSignatureToken(*parsed.lastName());
    if (parsedKey != lastNameKey && parsedKey.endsWith(continuationKey)) return parsed;
  }
  const QString combined = lastName + u' ' + continuation;
  const QString combinedKey = normalizeSignatureToken(combined);
  if (combinedKey == lastNameKey || !combinedKey.endsWith(continuationKey)) return std::nullopt;
  return ParsedName(current.jobTitle(), current.prefix(), current.firstName(), current.middleName(),
                    combined, current.suffix());
}

} // namespace zentact
