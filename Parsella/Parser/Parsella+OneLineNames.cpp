// One-line names: where a family name with particles ends and a company begins on the
// same line ("Anna van Acme", "Maria de Souza Imports"), settled by the domains of the
// contact's links and addresses and by its mailbox names.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const text::SearchOptions kFoldedSearch = text::CaseInsensitive | text::DiacriticInsensitive;

bool allParticles(const QStringList& words) {
  for (const QString& word : words)
    if (!Parsella::surnameParticleSequenceIsIncomplete(word)) return false;
  return true;
}

QString fullName(const ParsedName& name) {
  QStringList parts;
  for (const auto* part : {&name.prefix(), &name.firstName(), &name.middleName(), &name.lastName()})
    if (*part) parts.append(**part);
  return parts.join(u' ');
}

std::optional<basis::TextRange> recordedRange(const RangeMap& ranges, const ParsedRangeType& type) {
  const auto found = ranges.find(type);
  if (found == ranges.end()) return std::nullopt;
  return found->second;
}

ParsedName withFamilyName(const ParsedName& name, const QString& family,
                          std::optional<QString> middle) {
  return ParsedName(name.jobTitle(), name.prefix(), name.firstName(), std::move(middle), family,
                    name.suffix());
}

} // namespace

std::optional<Parsella::SurnameCompanySplit> Parsella::splitSurnameAtDomainStem(
    const QStringList& words, const QString& text, qsizetype from, qsizetype floor,
    const QSet<QString>& stems, bool allowingNoParticle) {
  for (qsizetype k = 0; k < words.size(); ++k) {
    if (!allParticles(words.mid(0, k))) return std::nullopt;
    qsizetype companyFrom = from;
    if (k > 0) {
      const auto particles = rangeOfTokenSequence(words.mid(0, k), text, from);
      if (!particles) continue;
      companyFrom = particles->end();
    }
    const QStringList companyWords = words.mid(k);
    const QString key = normalizeSignatureToken(companyWords.join(u' '));
    if (key.isEmpty() || !stems.contains(key)) continue;
    const auto companyRange = rangeOfTokenSequence(companyWords, text, companyFrom);
    if (!companyRange) continue;
    if (k == 0 && !allowingNoParticle) continue;
    SurnameCompanySplit split;
    split.particles = words.mid(0, k).join(u' ');
    split.company = text.mid(companyRange->location, companyRange->length);
    split.companyRange = *companyRange;
    split.nameEnd = text::positionBeforeBlanks(text, companyRange->location, floor);
    return split;
  }
  return std::nullopt;
}

void Parsella::splitCompanyFromParticleSurname(const QString& text, std::optional<ParsedName>& name,
                                               std::optional<QString>& companyName,
                                               const LabelMap& emailAddresses,
                                               const std::vector<ParsedLink>& links,
                                               RangeMap& ranges) const {
  if (!name) return;
  moveTrailingParticlesToSurname(text, name, companyName, emailAddresses, ranges);
  if (!name || !name->firstName() || !name->lastName()) return;
  const bool singleLine = !text.contains(u'\n');
  const QString company =
      companyName ? text::trimmedWhitespaceAndNewlines(*companyName) : QString();
  const auto recordedName = recordedRange(ranges, ParsedRangeType::name());
  if (singleLine && !company.isEmpty()) {
    const basis::TextRange found =
        text::find(text, company, kFoldedSearch, recordedName ? recordedName->end() : 0);
    if (found.isFound()) ranges[ParsedRangeType::companyName()] = found;
  }

  static const basis::CharacterSet brackets = basis::CharacterSet::fromCharacters(u"<>()[]{}");
  QStringList family;
  for (const QString& word : splitIntoWords(*name->lastName())) {
    const QString trimmed = basis::trimmed(word, brackets);
    if (!trimmed.isEmpty()) family.append(trimmed);
  }
  if (family.isEmpty()) return;
  const QString& given = *name->firstName();

  if (family.size() == 1) {
    if (surnameParticleSequenceIsIncomplete(family.first()) && !company.isEmpty()) {
      const ParsedName candidate =
          withFamilyName(*name, family.first() + u' ' + company, name->middleName());
      if (emailLocalPartConfirmsCompoundSurname(candidate, emailAddresses)) {
        name = candidate;
        companyName.reset();
        ranges.erase(ParsedRangeType::companyName());
        return;
      }
    }
    const ParsedName current = *name;
    splitCompanyAfterSurnameParticle(text, current, given, family.first(), emailAddresses, links,
                                     name, companyName, ranges);
    return;
  }
  if (!surnameParticleSequenceIsIncomplete(family.first())) return;

  const QSet<QString> emailStems = normalizedEmailDomainStems(emailAddresses);
  const QSet<QString> linkStems = normalizedLinkDomainStems(links);
  const QSet<QString> stems = emailStems + linkStems;
  std::optional<SurnameCompanySplit> split;
  std::optional<qsizetype> start;
  if (recordedName)
    start = recordedName->location;
  else if (const auto located = rangeOfTokenSequence(QStringList{given} + family, text, 0))
    start = located->location;
  if (start && !stems.isEmpty()) {
    if (const auto givenRange = rangeOfTokenSequence({given}, text, *start))
      split = splitSurnameAtDomainStem(family, text, givenRange->end(), givenRange->location, stems,
                                       false);
  }

  const QString defaultCompany = family.last();
  const QString defaultKey = normalizeSignatureToken(defaultCompany);
  const QString candidateCompany = split ? split->company : defaultCompany;
  const QString candidateKey = normalizeSignatureToken(candidateCompany);
  if (!company.isEmpty()) {
    const QString key = normalizeSignatureToken(company);
    if (!((split && key == normalizeSignatureToken(split->company)) || key == defaultKey)) return;
  }

  const ParsedName& n = *name;
  const bool g4 = emailLocalPartConfirmsCompoundSurname(n, emailAddresses);
  const bool g1 = emailEvidenceConfirmsParticleSurname(n, emailAddresses, std::nullopt);
  const bool g5 = emailLocalPartMatchesSurnameFinalWord(n, emailAddresses);
  const bool g6 = emailLocalPartHasInitialAndSurnameFinalWord(n, emailAddresses, links);
  const bool g2 = firstNameMatchesEmailLocalPart(n, emailAddresses, text);
  const bool g7 = emailLocalPartContainsParticleSurname(n, emailAddresses, text);
  const bool digits = text::containsNumberCharacter(candidateCompany);

  const bool nameTest = !g4 && (digits || (split && g2) || g5 || g6 || !g1);
  const bool stemTest =
      singleLine || (linkStems.contains(candidateKey) && !emailStems.contains(candidateKey));
  const bool mailboxEvidence = g2 || g5 || g6;
  const bool fallback = mailboxEvidence || text.contains(u'<');
  bool evidence = g7;
  if (emailAddresses.isEmpty())
    evidence = evidence || (split && splitIntoWords(split->company).size() >= 2) || fallback;
  else
    evidence = evidence || mailboxEvidence;
  if (candidateKey.isEmpty() || !stems.contains(candidateKey) || !nameTest || !stemTest ||
      !evidence)
    return;

  const QString newFamily = split ? split->particles : family.mid(0, family.size() - 1).join(u' ');
  name = withFamilyName(n, newFamily, n.middleName());
  companyName = candidateCompany;

  basis::TextRange companyRange;
  if (split) {
    companyRange = split->companyRange;
  } else if (!recordedName) {
    companyRange = text::find(text, candidateCompany, kFoldedSearch);
  } else {
    companyRange = text::findLast(text, candidateCompany, kFoldedSearch, recordedName->location,
                                  recordedName->end());
    if (!companyRange.isFound())
      companyRange = text::find(text, candidateCompany, kFoldedSearch, recordedName->end());
  }
  if (!companyRange.isFound()) return;
  if (recordedName && companyRange.location >= recordedName->location) {
    const qsizetype end =
        text::positionBeforeBlanks(text, companyRange.location, recordedName->location);
    ranges[ParsedRangeType::name()] = {recordedName->location, end - recordedName->location};
  }
  ranges[ParsedRangeType::companyName()] = companyRange;
}

void Parsella::completeOneLineParticleName(const QString& text, const QString& rangeText,
                                           QString& remainder, std::optional<ParsedName>& name,
                                           std::optional<QString>& companyName,
                                           const LabelMap& emailAddresses,
                                           const std::vector<ParsedLink>& links,
                                           RangeMap& ranges) const {
  if (text.contains(u'\n')) return;
  const QString& searched = rangeText.isEmpty() ? text : rangeText;

  // Phase 1: a company that repeats the name line.
  if (!links.empty() && name && name->firstName() && companyName) {
    const ParsedName& n = *name;
    const QString full = fullName(n);
    QStringList working = splitIntoWords(full);
    const QStringList companyWords = splitIntoWords(*companyName);
    if (!companyWords.isEmpty() &&
        normalizeSignatureToken(companyWords.first()) == normalizeSignatureToken(*n.firstName()))
      working = companyWords;
    const QStringList tail = working.mid(1);
    const ParsedName candidate(n.jobTitle(), n.prefix(), n.firstName(), std::nullopt,
                               tail.join(u' '), n.suffix());
    if (normalizeSignatureToken(*companyName) == normalizeSignatureToken(working.join(u' ')) &&
        !emailLocalPartConfirmsCompoundSurname(candidate, emailAddresses) && !tail.isEmpty()) {
      std::optional<qsizetype> start;
      if (const auto recorded = recordedRange(ranges, ParsedRangeType::name()))
        start = recorded->location;
      else if (const auto found = text::find(text, full, kFoldedSearch); found.isFound())
        start = found.location;
      else if (const auto found = text::find(text, working.join(u' '), kFoldedSearch);
               found.isFound())
        start = found.location;
      const QSet<QString> stems = normalizedLinkDomainStems(links);
      if (start && !stems.isEmpty()) {
        const auto givenRange = rangeOfTokenSequence({*n.firstName()}, text, *start);
        if (givenRange && rangeOfTokenSequence(tail, text, givenRange->end())) {
          if (const auto split = splitSurnameAtDomainStem(tail, text, givenRange->end(),
                                                          givenRange->location, stems, false)) {
            name = ParsedName(n.jobTitle(), n.prefix(), n.firstName(), std::nullopt,
                              split->particles, n.suffix());
            companyName = split->company;
            ranges[ParsedRangeType::name()] = {*start, split->nameEnd - *start};
            ranges[ParsedRangeType::companyName()] = split->companyRange;
            remainder.clear();
            return;
          }
        }
      }
    }
  }

  // Phase 2: a family name made only of particles.
  if ((links.empty() && emailAddresses.isEmpty()) || !name || !name->lastName()) return;
  const QString particles = text::trimmedWhitespaceAndNewlines(*name->lastName());
  const QString full = fullName(*name);
  if (!surnameParticleSequenceIsIncomplete(particles) || full.isEmpty()) return;
  basis::TextRange nameRange = text::find(text, full, kFoldedSearch);
  if (!nameRange.isFound()) {
    const auto recorded = recordedRange(ranges, ParsedRangeType::name());
    if (!recorded) return;
    nameRange = *recorded;
  }
  const QString following = textAfterLeadingName(remainder, particles);
  const auto restRange = rangeOfNameToken(following, text, nameRange.end());
  if (!restRange || !restRange->isWithin(text.size())) return;
  const QString rest = text.mid(restRange->location, restRange->length);
  const QStringList restWords = splitIntoWords(rest);
  if (rest.isEmpty() || rest.contains(u'@') || restWords.isEmpty() ||
      !isCasedOrNumericNonParticleToken(restWords.last()))
    return;
  if (looksLikeContactValueLine(rest) || looksLikeAddressComponent(rest, {})) return;
  if (companyName) {
    const QString key = normalizeSignatureToken(*companyName);
    if (key != normalizeSignatureToken(rest) && key != normalizeSignatureToken(restWords.last()))
      return;
  }
  if (restRange->location < nameRange.end() ||
      !text::trimmedWhitespaceAndNewlines(
           QStringView(text).mid(nameRange.end(), restRange->location - nameRange.end()))
           .isEmpty())
    return;
  const ParsedName parsed =
      parseName(text.mid(nameRange.location, restRange->end() - nameRange.location));
  const auto extended = extendedNameWithTrailingSurname(parsed, *name, particles, rest);
  if (!extended) return;

  const bool e1 = emailEvidenceConfirmsParticleSurname(*extended, emailAddresses, companyName);
  const bool e2 = firstNameMatchesEmailLocalPart(*extended, emailAddresses, searched);
  const bool e3 = surnameMatchesLinkOrEmailDomain(rest, emailAddresses, links, searched);
  const bool e4 = emailLocalPartConfirmsCompoundSurname(*extended, emailAddresses);
  const bool e5 = emailLocalPartMatchesSurnameFinalWord(*extended, emailAddresses);
  const bool e6 = emailLocalPartHasInitialAndSurnameFinalWord(*extended, emailAddresses, links);
  const bool e7 = emailLocalPartContainsParticleSurname(*extended, emailAddresses, searched);

  const bool sameText = rangeText.isEmpty() || rangeText == text;
  basis::TextRange nameIn = nameRange;
  basis::TextRange restIn = *restRange;
  if (const auto located = rangeOfTokenSequence(
          splitIntoWords(text.mid(nameRange.location, nameRange.length)), searched, 0)) {
    nameIn = *located;
  } else if (!sameText) {
    return;
  }
  if (const auto located = rangeOfTokenSequence(restWords, searched, nameIn.end())) {
    restIn = *located;
  } else if (!sameText) {
    return;
  }

  const bool digits = text::containsNumberCharacter(restWords.last());
  const bool hasCompany = companyName.has_value();
  enum class Outcome { none, accept, split };
  auto testI = [&] { return e1 || !e3 ? Outcome::accept : Outcome::none; };
  auto testH = [&] { return e1 ? Outcome::accept : Outcome::none; };
  auto testG = [&] { return e2 ? testI() : testH(); };
  Outcome outcome;
  if (e4 || (!digits && e1 && !e2 && !e5 && !e6)) {
    outcome = e2 && !hasCompany ? testI() : testH();
  } else if (hasCompany) {
    outcome = testH();
  } else if (e2 || e5 || e6 || e7) {
    outcome = e3 ? Outcome::split : testG();
  } else if (!emailAddresses.isEmpty()) {
    outcome = testG();
  } else {
    outcome = searched.contains(u'<') && e3 ? Outcome::split : testG();
  }

  if (outcome == Outcome::accept) {
    name = *extended;
    companyName.reset();
    ranges[ParsedRangeType::name()] = {nameIn.location, restIn.end() - nameIn.location};
    ranges.erase(ParsedRangeType::companyName());
    remainder.clear();
  } else if (outcome == Outcome::split) {
    const QSet<QString> stems =
        normalizedEmailDomainStems(emailAddresses) + normalizedLinkDomainStems(links);
    const ParsedName& n = *name;
    if (!stems.isEmpty()) {
      if (const auto split = splitSurnameAtDomainStem(restWords, searched, nameIn.end(),
                                                      nameIn.location, stems, true)) {
        QStringList family{particles};
        if (!split->particles.isEmpty()) family.append(split->particles);
        name = withFamilyName(n, family.join(u' '), n.middleName());
        companyName = split->company;
        ranges[ParsedRangeType::name()] = {nameIn.location, split->nameEnd - nameIn.location};
        ranges[ParsedRangeType::companyName()] = split->companyRange;
        remainder.clear();
        return;
      }
    }
    companyName = rest;
    ranges[ParsedRangeType::name()] = nameIn;
    ranges[ParsedRangeType::companyName()] = restIn;
    remainder.clear();
  }
}

} // namespace zentact
