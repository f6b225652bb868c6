// Tests on the characters around a found match: a link that is the domain of an e-mail
// address, a match inside a written URL, the address part of a "mailto:" value, and an
// e-mail address glued to a name or a website by "|".
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/Graphemes.h"

namespace zentact {

namespace {

const basis::CharacterSet& linkBoundaries() {
  static const basis::CharacterSet set = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"<>()[]{},;|:\"'"));
  return set;
}

const basis::CharacterSet& mailtoBoundaries() {
  static const basis::CharacterSet set = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"<>;,|()[]{}\"'"));
  return set;
}

// A boundary character: every scalar of it is in the set.
bool allScalarsIn(QStringView character, const basis::CharacterSet& set) {
  for (qsizetype i = 0; i < character.size(); ++i) {
    if (character[i].isLowSurrogate()) continue;
    if (!set.containsScalarAt(character, i)) return false;
  }
  return true;
}

// A character that holds a scalar of the set.
bool anyScalarIn(QStringView character, const basis::CharacterSet& set) {
  for (qsizetype i = 0; i < character.size(); ++i) {
    if (character[i].isLowSurrogate()) continue;
    if (set.containsScalarAt(character, i)) return true;
  }
  return false;
}

bool isValidRange(basis::TextRange range, QStringView text) {
  return range.location >= 0 && range.length >= 0 && range.end() <= text.size();
}

} // namespace

bool Parsella::linkMatchIsInsideEmailToken(basis::TextRange range, QStringView text) {
  if (range.length <= 0 || range.location < 0 || range.end() > text.size()) return false;
  const basis::TextRange token = text::widenedRange(
      text, range, [](QStringView c) { return allScalarsIn(c, linkBoundaries()); });
  return text.mid(token.location, range.location - token.location).contains(u'@') &&
         text.mid(token.location, token.length).contains(u'.');
}

bool Parsella::matchStartIsInsideURL(qsizetype position, QStringView text) {
  if (position < 0 || position > text.size()) return false;
  static const basis::CharacterSet stops = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u",;|<>"));
  qsizetype start = position;
  while (start > 0) {
    const auto previous = basis::graphemeRangeAt(text, start - 1);
    if (!previous) break;
    const QStringView c = text.mid(previous->location, previous->length);
    if (anyScalarIn(c, stops)) break;
    if (c == u"?" || c == u"#") return true;
    start = previous->location;
  }
  const QString walked = text.mid(start, position - start).toString().toLower();
  return walked.contains(u"http:") || walked.contains(u"https:");
}

std::optional<QString> Parsella::token(basis::TextRange around, QStringView text) {
  if (!isValidRange(around, text)) return std::nullopt;
  const basis::TextRange token = text::widenedRange(
      text, around, [](QStringView c) { return anyScalarIn(c, mailtoBoundaries()); });
  return text.mid(token.location, token.length).toString();
}

bool Parsella::mailtoMatchIsInsideURLPath(basis::TextRange range, QStringView text) {
  const auto whole = token(range, text);
  if (!whole) return false;
  if (whole->contains(u"/mailto:", Qt::CaseInsensitive)) return true;
  return visibleEmailEvidenceTokenIsURLPathPayload(*whole);
}

std::optional<basis::TextRange> Parsella::mailtoAddressRange(QStringView text,
                                                             basis::TextRange within) {
  if (!isValidRange(within, text)) return std::nullopt;
  const basis::TextRange scheme =
      text::find(text, u"mailto:", text::CaseInsensitive, within.location, within.end());
  if (!scheme.isFound()) return std::nullopt;
  qsizetype end = within.end();
  for (QChar stop : {QChar(u'?'), QChar(u'#')}) {
    const qsizetype at = text.indexOf(stop, scheme.end());
    if (at >= 0 && at < end) end = at;
  }
  if (end <= scheme.end()) return std::nullopt;
  return basis::TextRange{scheme.end(), end - scheme.end()};
}

bool Parsella::isFollowedByPipeWebsite(basis::TextRange range, QStringView text) const {
  if (!isValidRange(range, text) || range.end() >= text.size() || text[range.end()] != u'|')
    return false;
  static const basis::CharacterSet separators = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"|,;"));
  const QStringView after = text.mid(range.end() + 1);
  const basis::TextRange start = basis::findFirstNotOf(after, separators);
  if (!start.isFound()) return false;
  const basis::TextRange stop = basis::findFirstOf(after, separators, start.location);
  const qsizetype end = stop.isFound() ? stop.location : after.size();
  return pipeDelimitedWebsiteURL(after.mid(start.location, end - start.location).toString())
      .has_value();
}

QString Parsella::emailFromPipePair(const QString& candidate, const QString& text,
                                    basis::TextRange matchRange) const {
  const QString t = text::trimmedSpacesAndTabs(candidate);
  const qsizetype pipe = t.indexOf(u'|');
  if (pipe < 0) return sanitizeEmailAddress(candidate);
  const QString u = text::trimmedSpacesAndTabs(QStringView(t).mid(pipe + 1));
  const qsizetype lower = matchRange.location;
  const bool glued =
      u.contains(u'@') &&
      !basis::findFirstOf(t, basis::CharacterSet::whitespaceAndNewlines()).isFound() &&
      text::trimmedWhitespaceAndNewlines(text) != t;
  const bool followsParticle = pipePrefixFollowsSurnameParticle(t, text, lower);
  if (glued && !labelPunctuationPrecedes(lower, text) && pipePrefixLooksLikeSurnameTail(t, u) &&
      pipePrefixSpellsParticleSurname(t, u, text, lower) && followsParticle)
    return sanitizeEmailAddress(u);
  if (glued && isFollowedByPipeWebsite(matchRange, text) && !followsParticle) {
    const QString head = text::trimmedWhitespaceAndNewlines(QStringView(t).left(pipe));
    if (!head.isEmpty() && text::isUppercaseCharacter(text::firstCharacter(head)))
      return sanitizeEmailAddress(u);
  }
  return sanitizeEmailAddress(candidate);
}

} // namespace zentact
