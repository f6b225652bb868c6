// Repair of a name read family name first (name order lastFirst) although the line gives
// it given name first with a family name of several words ("Jan van der Berg"), with the
// company that may follow it on the same line, when the contact's addresses and links
// bear the repaired reading out.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const text::SearchOptions kFoldedSearch = text::CaseInsensitive | text::DiacriticInsensitive;

QString trimmedBoth(const QString& text) {
  static const basis::CharacterSet punctuation = basis::CharacterSet::fromCharacters(u",.;:");
  return text::trimmedWhitespaceAndNewlines(
      basis::trimmed(text::trimmedWhitespaceAndNewlines(text), punctuation));
}

} // namespace

bool Parsella::looksLikeContactOrAddressLine(const QString& text) const {
  return looksLikeContactValueLine(text) || looksLikeAddressComponent(text, {});
}

void Parsella::repairLastFirstName(const QString& text, const QString& evidenceText,
                                   QString& remainder, std::optional<ParsedName>& name,
                                   std::optional<QString>& companyName,
                                   const LabelMap& emailAddresses,
                                   const std::vector<ParsedLink>& links, RangeMap& ranges) const {
  if (nameOrder() != NameOrder::lastFirst || text.contains(u'\n')) return;
  if (emailAddresses.isEmpty() && links.empty()) return;
  if (!name || !name->lastName()) return;
  if (name->middleName() && !text::trimmedWhitespaceAndNewlines(*name->middleName()).isEmpty())
    return;
  const ParsedName old = *name;
  const QString family = text::trimmedWhitespaceAndNewlines(*old.lastName());
  if (family.isEmpty() || surnameParticleSequenceIsIncomplete(family)) return;
  const QString given =
      old.firstName() ? text::trimmedWhitespaceAndNewlines(*old.firstName()) : QString();
  auto continuation = lastFirstContinuation(given);
  if (!given.isEmpty() && !continuation) return;
  const auto familyRange = nameRange(family, text, ranges);
  if (!familyRange) return;

  QString following = trimmedBoth(remainder);
  if (old.prefix()) {
    const basis::TextRange found = text::find(following, *old.prefix(), kFoldedSearch);
    if (found.isFound() && found.location == 0) following = trimmedBoth(following.mid(found.end()));
  }
  const QString rest = textBeforeContactDataSeparator(textAfterLeadingName(following, family));
  if (given.isEmpty()) continuation = lastFirstContinuation(rest);
  const std::optional<QString> particlePrefix =
      continuation ? continuation->parsedParticlePrefix : std::nullopt;
  const std::optional<QString> middleOfContinuation =
      continuation ? continuation->middleName : std::nullopt;
  const QString joined = joinedLastFirstContinuation(rest, particlePrefix, middleOfContinuation);

  QString surnameText = joined;
  if (continuation && continuation->trailingContinuation) {
    const QString& trailing = *continuation->trailingContinuation;
    const QString joinedKey = normalizeSignatureToken(joined);
    const QString trailingKey = normalizeSignatureToken(trailing);
    if (joined.isEmpty() || joinedKey == trailingKey) {
      surnameText = trailing;
    } else if (joinedKey.startsWith(trailingKey)) {
      const auto after = text::indexAfterCharacters(joined, 0, text::characterCount(trailing));
      const QString tail = text::trimmedWhitespaceAndNewlines(
          QStringView(joined).mid(after.value_or(joined.size())));
      surnameText = lineLooksLikeNameContinuation(tail) ? joined : trailing;
    } else {
      surnameText = lineLooksLikeNameContinuation(joined) ? trailing + u' ' + joined : trailing;
    }
  }

  auto surnameRange = rangeOfNameToken(surnameText, text, familyRange->end());
  if (!surnameRange)
    surnameRange = rangeOfTokenAndFollowingWord(particlePrefix, text, familyRange->end());
  if (!surnameRange || !surnameRange->isWithin(text.size())) return;
  const QString surname = text.mid(surnameRange->location, surnameRange->length);
  const QStringList surnameWords = splitIntoWords(surname);
  if (surname.isEmpty() || surname.contains(u'@') || surnameWords.isEmpty() ||
      !isCasedOrNumericNonParticleToken(surnameWords.last()) ||
      looksLikeContactOrAddressLine(surname))
    return;
  if (surnameRange->location < familyRange->end()) return;
  const QString between = text::trimmedWhitespaceAndNewlines(
      QStringView(text).mid(familyRange->end(), surnameRange->location - familyRange->end()));
  if (!between.isEmpty()) {
    if (middleOfContinuation) {
      if (normalizeSignatureToken(*middleOfContinuation) != normalizeSignatureToken(between))
        return;
    } else if (!given.isEmpty()) {
      return;
    }
    if (between.contains(u'@') || looksLikeContactOrAddressLine(between)) return;
  }
  const std::optional<QString> middle =
      middleOfContinuation ? middleOfContinuation
                           : (between.isEmpty() ? std::nullopt : std::optional(between));
  const ParsedName repaired(old.jobTitle(), old.prefix(), family, middle, surname, old.suffix());

  const QString surnameKey = normalizeSignatureToken(surname);
  const QString familySurnameKey = normalizeSignatureToken(family + u' ' + surname);
  if (companyName && !looksLikePhoneLine(*companyName) &&
      !surnameParticleSequenceIsIncomplete(*companyName)) {
    const QString key = normalizeSignatureToken(*companyName);
    if (key != surnameKey && key != familySurnameKey &&
        key != normalizeSignatureToken(surnameWords.last()))
      return;
  }

  const QString& source = evidenceText.isEmpty() ? text : evidenceText;
  const bool a = emailEvidenceConfirmsParticleSurname(repaired, emailAddresses, companyName);
  const bool b = firstNameMatchesEmailLocalPart(repaired, emailAddresses, source);
  const bool c = surnameMatchesLinkOrEmailDomain(surname, emailAddresses, links, source);
  const bool d = emailLocalPartPipeSegmentMatchesSurnameFinalWord(repaired, emailAddresses);
  const bool e = emailLocalPartConfirmsCompoundSurname(repaired, emailAddresses);
  const bool f = emailLocalPartMatchesSurnameFinalWord(repaired, emailAddresses);
  const bool g = emailLocalPartHasInitialAndSurnameFinalWord(repaired, emailAddresses, links);
  const bool h = emailLocalPartContainsParticleSurname(repaired, emailAddresses, source);

  const auto sourceNameRange = nameRange(family, source, ranges);
  if (!sourceNameRange) return;
  qsizetype nameStart = sourceNameRange->location;
  if (old.prefix()) {
    const basis::TextRange found =
        text::find(source, *old.prefix(), kFoldedSearch, 0, sourceNameRange->location);
    if (found.isFound() &&
        text::trimmedWhitespaceAndNewlines(
            QStringView(source).mid(found.end(), sourceNameRange->location - found.end()))
            .isEmpty())
      nameStart = found.location;
  }
  auto surnameSource = rangeOfNameToken(surname, source, sourceNameRange->end());
  if (!surnameSource)
    surnameSource = rangeOfTokenSequence(surnameWords, source, sourceNameRange->end());
  if (!surnameSource) return;

  std::optional<SurnameCompanySplit> candidate;
  const QSet<QString> stems =
      normalizedEmailDomainStems(emailAddresses) + normalizedLinkDomainStems(links);
  if (!stems.isEmpty())
    candidate = splitSurnameAtDomainStem(surnameWords, source, sourceNameRange->end(),
                                         sourceNameRange->location, stems, false);
  bool agreement = false;
  if (candidate) {
    const QString existing = normalizeSignatureToken(companyName.value_or(QString()));
    if (existing == normalizeSignatureToken(candidate->company) || existing == surnameKey ||
        existing == familySurnameKey)
      agreement = true;
    else if (companyName)
      agreement = false;
    else if (b || f || g || h)
      agreement = true;
    else if (emailAddresses.isEmpty() && source.contains(u'<'))
      agreement = true;
    else
      agreement = c && d;
  }

  const bool dOnly = d && !c;
  bool gate = false;
  if (!e) {
    if (text::containsNumberCharacter(surnameWords.last()) || b || f || !a)
      gate = c;
    else if (c)
      gate = g;
  }
  if (candidate && gate && agreement) {
    name = ParsedName(old.jobTitle(), old.prefix(), family, middle, candidate->particles,
                      old.suffix());
    companyName = candidate->company;
    ranges[ParsedRangeType::name()] = {nameStart, candidate->nameEnd - nameStart};
    ranges[ParsedRangeType::companyName()] = candidate->companyRange;
    remainder.clear();
    return;
  }
  if (a || dOnly) {
    name = repaired;
    companyName.reset();
    ranges[ParsedRangeType::name()] = {nameStart, surnameSource->end() - nameStart};
    ranges.erase(ParsedRangeType::companyName());
    remainder.clear();
  }
}

} // namespace zentact
