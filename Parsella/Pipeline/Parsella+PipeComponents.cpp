// Components of "|"-separated signature lines: cleaning, contact data, organisation
// names, and the surname-tail rules for an e-mail candidate split by a pipe.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const basis::CharacterSet& surnameWordSeparators() {
  static const basis::CharacterSet set = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u",;:()[]<>"));
  return set;
}

QStringList wordsBefore(qsizetype position, QStringView text) {
  const QStringView before = text.left(std::clamp<qsizetype>(position, 0, text.size()));
  QStringList words;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= before.size(); ++i) {
    if (i < before.size() && !surnameWordSeparators().containsScalarAt(before, i)) continue;
    if (i > start) words.append(before.mid(start, i - start).toString());
    start = i + 1;
  }
  return words;
}

bool isSurnameParticle(const QString& word) {
  return !word.contains(u' ') && Parsella::surnameParticleSequenceIsIncomplete(word);
}

// The text before the first pipe, trimmed, and the local part of the text after it.
struct PipeCandidate {
  bool hasPipe = false;
  QString head;
  QString localPart;
};

PipeCandidate splitCandidate(const QString& candidate, const QString& suffix) {
  PipeCandidate out;
  const qsizetype pipe = candidate.indexOf(u'|');
  if (pipe < 0) return out;
  out.hasPipe = true;
  out.head = text::trimmedWhitespaceAndNewlines(QStringView(candidate).left(pipe));
  const QStringList pieces = suffix.split(u'@');
  for (const QString& piece : pieces) {
    if (!piece.isEmpty()) {
      out.localPart = piece;
      break;
    }
  }
  if (!suffix.contains(u'@')) out.localPart = suffix;
  if (suffix.startsWith(u'@')) out.localPart = pieces.value(1);
  return out;
}

} // namespace

QStringList Parsella::sanitizedPipeComponents(const QString& line) const {
  QStringList components;
  for (const QString& piece : line.split(u'|')) {
    const QString cleaned = restoringLeadingCompanySymbol(piece);
    if (!cleaned.isEmpty()) components.append(cleaned);
  }
  return components;
}

bool Parsella::signaturePipeComponentLooksLikeContactData(const QString& component) const {
  const QString t = text::trimmedWhitespaceAndNewlines(component);
  if (t.isEmpty()) return false;
  if (cachedFirstMatch(enhancedPhoneRegex(), t, fullRange(t)) ||
      cachedFirstMatch(formattedContactNumberRegexp(), t, fullRange(t)) || matchesPhoneShape(t))
    return true;
  const QString value = valueAfterContactLabel(t);
  if (value != t)
    return looksLikeWebAddress(value, true) || signaturePipeComponentLooksLikeContactData(value);
  const QString lower = t.toLower();
  for (const char16_t* prefix : {u"mailto:", u"http://", u"https://", u"www."})
    if (lower.startsWith(QStringView(prefix))) return true;
  if (t.contains(u'@')) return true;
  return looksLikeWebAddress(t, false);
}

bool Parsella::pipeLeadingSegmentLooksLikeOrganizationName(const QString& segment) const {
  static const QSet<QString> organizationWords = {
      QStringLiteral("agency"),     QStringLiteral("association"), QStringLiteral("capital"),
      QStringLiteral("clinic"),     QStringLiteral("collective"),  QStringLiteral("college"),
      QStringLiteral("company"),    QStringLiteral("consulting"),  QStringLiteral("cooperative"),
      QStringLiteral("design"),     QStringLiteral("digital"),     QStringLiteral("foundation"),
      QStringLiteral("fund"),       QStringLiteral("group"),       QStringLiteral("holdings"),
      QStringLiteral("institute"),  QStringLiteral("labs"),        QStringLiteral("media"),
      QStringLiteral("partners"),   QStringLiteral("school"),      QStringLiteral("solutions"),
      QStringLiteral("studio"),     QStringLiteral("systems"),     QStringLiteral("technologies"),
      QStringLiteral("technology"), QStringLiteral("university"),  QStringLiteral("ventures")};
  const QString t = text::trimmedWhitespaceAndNewlines(segment);
  if (t.isEmpty() || t.contains(u'@') || looksLikeGreetingLine(t)) return false;
  if (cachedFirstMatch(enhancedPhoneRegex(), t, fullRange(t)) ||
      cachedFirstMatch(formattedContactNumberRegexp(), t, fullRange(t)) || matchesPhoneShape(t))
    return false;
  if (looksLikeURLLine(t)) return false;
  if (looksLikeAddressComponent(t, {}) || isValidCountry(t) || lineContainsJobTitleKeyword(t))
    return false;
  if (cachedFirstMatch(companyNameIdentifierRegexp(), t, fullRange(t))) return true;
  for (const QString& run : letterDigitRuns(text::foldedLower(t)))
    if (organizationWords.contains(run)) return true;
  return false;
}

bool Parsella::pipePrefixLooksLikeSurnameTail(const QString& candidate, const QString& suffix) {
  const PipeCandidate c = splitCandidate(candidate, suffix);
  if (!c.hasPipe) return false;
  const QString head = normalizeSignatureToken(c.head);
  if (head.isEmpty()) return false;
  if (c.localPart.contains(u'|')) return true;
  return normalizeSignatureToken(c.localPart).contains(head);
}

std::optional<QString> Parsella::surnameParticles(qsizetype position, QStringView text) {
  const QStringList words = wordsBefore(position, text);
  QStringList particles;
  for (qsizetype i = words.size() - 1; i >= 0 && isSurnameParticle(words[i]); --i)
    particles.prepend(words[i]);
  if (particles.isEmpty()) return std::nullopt;
  return particles.join(u' ');
}

std::optional<QString> Parsella::wordBeforeSurnameParticles(qsizetype position, QStringView text) {
  const QStringList words = wordsBefore(position, text);
  if (words.isEmpty() || !isSurnameParticle(words.last())) return std::nullopt;
  qsizetype i = words.size() - 1;
  while (i >= 0 && isSurnameParticle(words[i])) --i;
  if (i < 0) return std::nullopt;
  return words[i];
}

bool Parsella::labelPunctuationPrecedes(qsizetype position, QStringView text) {
  if (position <= 0 || text.isEmpty()) return false;
  qsizetype i = std::min(position, text.size());
  while (i > 0 && basis::CharacterSet::whitespaceAndNewlines().contains(text[i - 1].unicode())) --i;
  const QChar c = i > 0 ? text[i - 1] : text[0];
  return c == u':' || c == u'-' || c == u'#';
}

bool Parsella::pipePrefixSpellsParticleSurname(const QString& candidate, const QString& suffix,
                                               QStringView text, qsizetype position) {
  const PipeCandidate c = splitCandidate(candidate, suffix);
  if (c.localPart.contains(u'|')) return true;
  if (!c.hasPipe) return false;
  const QString head = normalizeSignatureToken(c.head);
  const QString local = normalizeSignatureToken(c.localPart);
  if (head.isEmpty() || !local.contains(head)) return false;
  const auto particles = surnameParticles(position, text);
  if (!particles) return false;
  const QString normalizedParticles = normalizeSignatureToken(*particles);
  if (local == head) return c.localPart.compare(c.head, Qt::CaseInsensitive) == 0;
  if (normalizedParticles + head == local) return true;
  const auto word = wordBeforeSurnameParticles(position, text);
  if (!word) return false;
  const QString normalizedWord = normalizeSignatureToken(*word);
  if (normalizedWord.isEmpty()) return false;
  if (local.contains(text::firstCharacter(normalizedWord).toString() + normalizedParticles + head))
    return true;
  return local.contains(normalizedWord);
}

bool Parsella::pipePrefixFollowsSurnameParticle(const QString& candidate, QStringView text,
                                                qsizetype position) {
  const qsizetype pipe = candidate.indexOf(u'|');
  if (pipe < 0) return false;
  const QString head = text::trimmedWhitespaceAndNewlines(QStringView(candidate).left(pipe));
  if (head.isEmpty() ||
      basis::findFirstOf(head, basis::CharacterSet::whitespaceAndNewlines()).isFound())
    return false;
  if (position <= 0) return false;
  const QStringList words = wordsBefore(position, text);
  return !words.isEmpty() && isSurnameParticle(words.last());
}

bool Parsella::keyValueMatch(const basis::RegexMatch& match, basis::TextRange range) {
  const basis::TextRange m = match.range();
  const qsizetype lower = std::max(m.location, range.location);
  const qsizetype upper = std::min(m.end(), range.end());
  return upper - lower > 0;
}

} // namespace zentact
