// Name evidence: yes/no tests that weigh a reading of a name against the contact's own
// e-mail addresses, links and text (mailbox names repeat names, domains repeat family
// names), and the particle-surname repairs that act on that evidence.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const text::SearchOptions kFoldedSearch = text::CaseInsensitive | text::DiacriticInsensitive;

// An address cut at its first "@", empty pieces dropped.
QStringList splitAddress(const QString& address) {
  const qsizetype at = address.indexOf(u'@');
  QStringList pieces =
      at < 0 ? QStringList{address} : QStringList{address.left(at), address.mid(at + 1)};
  pieces.removeAll(QString());
  return pieces;
}

QString firstCharacterOf(const QString& text) {
  return text::firstCharacter(text).toString();
}

// Labels of a registrable domain, or none with fewer than two.
std::optional<QStringList> registrableLabels(const QString& domain) {
  const auto registrable = Parsella::registrableDomain(domain);
  if (!registrable) return std::nullopt;
  const QStringList labels = registrable->split(u'.', Qt::SkipEmptyParts);
  if (labels.size() < 2) return std::nullopt;
  return labels;
}

bool isSecondLevelLabel(const QString& label) {
  static const QSet<QString> labels = {QStringLiteral("co"), QStringLiteral("com"),
                                       QStringLiteral("net"), QStringLiteral("org")};
  return labels.contains(basis::toLower(label));
}

} // namespace

QStringList Parsella::emailAddressEvidence(const LabelMap& emailAddresses,
                                           const QString& text) const {
  QStringList evidence;
  auto append = [&](const QString& address) {
    if (!evidence.contains(address)) evidence.append(address);
  };
  for (const QString& address : emailAddresses) append(address);

  for (const basis::RegexMatch& match :
       cachedMatches(idnValidEmailAddressRegexp(), text, fullRange(text))) {
    const basis::TextRange range = match.range();
    if (tokenIsInsideURL(text, range)) continue;
    if (!rangeLiesInVisibleEmailEvidence(range, text)) continue;
    const QString matched = match.captured(text);
    if (visibleEmailEvidenceTokenIsURLPathPayload(matched)) continue;
    if (const auto address = sanitizedVisibleEmailEvidenceIgnoringURLPath(matched))
      append(*address);
  }

  static const basis::CharacterSet delimiters =
      basis::CharacterSet::fromCharacters(u" \t\r\n,;:()<>[]{}\"'");
  for (const QString& piece : splitIntoWordsAtCommas(text)) {
    const QString token = basis::trimmed(piece, delimiters);
    if (visibleEmailEvidenceTokenIsURLPathPayload(token)) continue;
    if (const auto address = sanitizedVisibleEmailEvidenceIgnoringURLPath(token)) append(*address);
  }
  return evidence;
}

std::optional<QStringList> Parsella::emailDomainLabels(const QString& domain) const {
  const QString probe = QStringLiteral("local@") + domain;
  if (visibleEmailEvidenceTokenIsURLPathPayload(probe) ||
      !sanitizedVisibleEmailEvidenceIgnoringURLPath(probe))
    return std::nullopt;
  return registrableLabels(domain);
}

bool Parsella::genericDomainStemEquals(const QString& token, const QString& domain) const {
  static const QSet<QString> genericTopLabels = {
      QStringLiteral("ai"),  QStringLiteral("app"),  QStringLiteral("biz"), QStringLiteral("co"),
      QStringLiteral("com"), QStringLiteral("corp"), QStringLiteral("dev"), QStringLiteral("inc"),
      QStringLiteral("io"),  QStringLiteral("net"),  QStringLiteral("org")};
  const auto labels = emailDomainLabels(domain);
  if (!labels) return false;
  QString stem;
  if (genericTopLabels.contains(basis::toLower(labels->last()))) {
    stem = labels->mid(0, labels->size() - 1).join(QString());
  } else {
    if (labels->size() == 2 || !isSecondLevelLabel(labels->at(labels->size() - 2))) return false;
    stem = labels->mid(0, labels->size() - 2).join(QString());
  }
  return normalizeSignatureToken(stem) == token;
}

bool Parsella::domainStemEquals(const QString& token, const QString& domain) const {
  const auto labels = emailDomainLabels(domain);
  if (!labels) return false;
  QString stem;
  if (labels->size() == 2)
    stem = labels->first();
  else if (isSecondLevelLabel(labels->at(labels->size() - 2)))
    stem = labels->mid(0, labels->size() - 2).join(QString());
  else
    stem = labels->mid(0, labels->size() - 1).join(QString());
  return normalizeSignatureToken(stem) == token;
}

bool Parsella::emailEvidenceConfirmsParticleSurname(
    const ParsedName& name, const LabelMap& emailAddresses,
    const std::optional<QString>& companyName) const {
  if (!name.firstName() || name.firstName()->isEmpty() || !name.lastName()) return false;
  const QString& first = *name.firstName();
  const QString& last = *name.lastName();
  const auto compound =
      compoundSurnameEmailCandidates(first, firstCharacterOf(first), name.middleName(), last);
  const auto finalWord = particleSurnameEmailCandidates(first, firstCharacterOf(first), last);
  const QString family = normalizeSignatureToken(last);
  const bool particlesOnly = surnameParticleSequenceIsIncomplete(last);
  const QString companyKey = companyName ? normalizeSignatureToken(*companyName) : QString();

  for (const QString& address : emailAddresses) {
    const auto evidence = sanitizedVisibleEmailEvidenceIgnoringURLPath(address);
    if (!evidence) continue;
    const QStringList pieces = splitAddress(*evidence);
    if (pieces.isEmpty()) continue;
    const QString local = normalizeSignatureToken(pieces.first());
    for (const QString& form : compound.full)
      if (local.contains(form)) return true;
    for (const QString& form : compound.initial)
      if (local.startsWith(form)) return true;
    if (compound.surname.contains(local)) return true;
    if (particlesOnly && !family.isEmpty() && local.contains(family)) return true;
    if (pieces.size() == 2 && finalWord.matches(local)) {
      if (companyName && (companyKey == finalWord.finalWord || companyKey == family)) continue;
      if (genericDomainStemEquals(finalWord.finalWord, pieces[1])) continue;
      return true;
    }
  }
  return false;
}

bool Parsella::firstNameMatchesEmailLocalPart(const ParsedName& name,
                                              const LabelMap& emailAddresses,
                                              const QString& text) const {
  if (!name.firstName()) return false;
  const QString given = normalizeSignatureToken(*name.firstName());
  if (given.isEmpty()) return false;
  for (const QString& address : emailAddressEvidence(emailAddresses, text)) {
    const QStringList pieces = splitAddress(address);
    if (pieces.size() == 2 && normalizeSignatureToken(pieces.first()) == given) return true;
  }
  return false;
}

bool Parsella::surnameMatchesLinkOrEmailDomain(const QString& lastName,
                                               const LabelMap& emailAddresses,
                                               const std::vector<ParsedLink>& links,
                                               const QString& text) const {
  const QSet<QString> forms = surnameMatchKeys(lastName);
  if (forms.isEmpty()) return false;
  if (textMatchesLinkDomain(lastName, links)) return true;
  for (const QString& address : emailAddressEvidence(emailAddresses, text)) {
    const QStringList pieces = splitAddress(address);
    if (pieces.size() != 2) continue;
    for (const QString& form : forms)
      if (domainStemEquals(form, pieces[1])) return true;
  }
  return false;
}

std::optional<Parsella::FinalWordForms> Parsella::finalWordForms(const ParsedName& name,
                                                                 bool initialOnly) {
  if (!name.firstName() || !name.lastName()) return std::nullopt;
  if (initialOnly && name.firstName()->isEmpty()) return std::nullopt;
  const QStringList words = splitIntoWords(*name.lastName());
  if (!isParticleSurname(words) || words.last().contains(u'-')) return std::nullopt;
  const QString& word = words.last();
  const QString lead = initialOnly ? firstCharacterOf(*name.firstName()) : *name.firstName();
  FinalWordForms forms{normalizeSignatureToken(word), normalizeSignatureToken(lead + word)};
  if (forms.word.isEmpty() || forms.leadAndWord.isEmpty()) return std::nullopt;
  return forms;
}

QStringList Parsella::evidenceLocalParts(const LabelMap& emailAddresses) const {
  QStringList locals;
  for (const QString& address : emailAddresses) {
    if (visibleEmailEvidenceTokenIsURLPathPayload(address)) continue;
    const auto evidence = sanitizedVisibleEmailEvidenceIgnoringURLPath(address);
    if (!evidence) continue;
    const QStringList pieces = splitAddress(*evidence);
    if (!pieces.isEmpty()) locals.append(normalizeSignatureToken(pieces.first()));
  }
  return locals;
}

bool Parsella::emailLocalPartMatchesSurnameFinalWord(const ParsedName& name,
                                                     const LabelMap& emailAddresses) const {
  const auto forms = finalWordForms(name, false);
  if (!forms) return false;
  for (const QString& local : evidenceLocalParts(emailAddresses))
    if (local == forms->word || local.contains(forms->leadAndWord)) return true;
  return false;
}

bool Parsella::emailLocalPartHasInitialAndSurnameFinalWord(
    const ParsedName& name, const LabelMap& emailAddresses,
    const std::vector<ParsedLink>& links) const {
  const auto forms = finalWordForms(name, true);
  if (!forms) return false;
  const QString finalWord = splitIntoWords(*name.lastName()).last();
  if (!textMatchesLinkDomain(finalWord, links)) {
    bool domainPasses = false;
    for (const QString& address : emailAddresses) {
      if (visibleEmailEvidenceTokenIsURLPathPayload(address)) continue;
      const auto evidence = sanitizedVisibleEmailEvidenceIgnoringURLPath(address);
      if (!evidence) continue;
      const QStringList pieces = splitAddress(*evidence);
      if (pieces.size() == 2 && genericDomainStemEquals(forms->word, pieces[1])) {
        domainPasses = true;
        break;
      }
    }
    if (!domainPasses) return false;
  }
  for (const QString& local : evidenceLocalParts(emailAddresses))
    if (local.contains(forms->leadAndWord)) return true;
  return false;
}

bool Parsella::emailLocalPartContainsParticleSurname(const ParsedName& name,
                                                     const LabelMap& emailAddresses,
                                                     const QString& text) const {
  if (!name.lastName() || !isParticleSurname(splitIntoWords(*name.lastName()))) return false;
  const QString family = normalizeSignatureToken(*name.lastName());
  if (family.isEmpty()) return false;
  for (const QString& address : emailAddresses) {
    const QStringList pieces = splitAddress(address);
    if (!pieces.isEmpty() && normalizeSignatureToken(pieces.first()).contains(family)) return true;
  }
  const QString locale = text::currentLocaleIdentifier();
  for (QString piece : splitIntoWordsAtCommas(text)) {
    const basis::TextRange mailto =
        text::find(piece, u"mailto:", text::CaseInsensitive, 0, -1, locale);
    if (!piece.contains(u'@') && !mailto.isFound()) continue;
    if (mailto.isFound()) piece = piece.mid(mailto.end());
    const QString cleaned = sanitizeEmailAddress(piece);
    if (visibleEmailEvidenceTokenIsURLPathPayload(cleaned)) continue;
    const auto evidence = sanitizedVisibleEmailEvidenceIgnoringURLPath(cleaned);
    if (!evidence) continue;
    const QStringList pieces = splitAddress(*evidence);
    if (!pieces.isEmpty() && normalizeSignatureToken(pieces.first()).contains(family)) return true;
  }
  return false;
}

bool Parsella::emailLocalPartPipeSegmentMatchesSurnameFinalWord(
    const ParsedName& name, const LabelMap& emailAddresses) const {
  if (!name.lastName()) return false;
  const QStringList words = splitIntoWords(*name.lastName());
  if (!isParticleSurname(words)) return false;
  const QString finalWord = normalizeSignatureToken(words.last());
  if (finalWord.isEmpty()) return false;
  for (const QString& address : emailAddresses) {
    const auto evidence = sanitizedVisibleEmailEvidenceIgnoringURLPath(address);
    if (!evidence) continue;
    const QStringList pieces = splitAddress(*evidence);
    if (pieces.isEmpty() || !pieces.first().contains(u'|')) continue;
    for (const QString& segment : pieces.first().split(u'|', Qt::SkipEmptyParts))
      if (normalizeSignatureToken(segment) == finalWord) return true;
  }
  return false;
}

// --- particle surnames confirmed by e-mail ---

bool Parsella::emailLocalPartConfirmsCompoundSurname(const ParsedName& name,
                                                     const LabelMap& emailAddresses) const {
  if (!name.firstName() || name.firstName()->isEmpty() || !name.lastName()) return false;
  const auto forms = compoundSurnameEmailCandidates(
      *name.firstName(), firstCharacterOf(*name.firstName()), name.middleName(), *name.lastName());
  if (forms.full.isEmpty() && forms.initial.isEmpty() && forms.surname.isEmpty()) return false;
  for (const QString& address : emailAddresses) {
    const auto evidence = sanitizedVisibleEmailEvidenceIgnoringURLPath(address);
    if (!evidence) continue;
    QStringView local(*evidence);
    while (local.startsWith(u'@')) local = local.mid(1);
    if (const qsizetype at = local.indexOf(u'@'); at >= 0) local = local.left(at);
    const QString key = normalizeSignatureToken(local.toString());
    for (const QString& form : forms.full)
      if (key.contains(form)) return true;
    for (const QString& form : forms.initial)
      if (key.startsWith(form)) return true;
    if (forms.surname.contains(key)) return true;
  }
  return false;
}

void Parsella::repairParticleSurname(const QString& text, const QString& rangeText,
                                     std::optional<ParsedName>& name,
                                     const LabelMap& emailAddresses, RangeMap& ranges) const {
  if (emailAddresses.isEmpty() || !name) return;
  const QStringList words = splitIntoWords(text);
  if (words.size() < 3) return;
  qsizetype particle = -1;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (surnameParticleSequenceIsIncomplete(words[i])) {
      particle = i;
      break;
    }
  }
  if (particle <= 0 || particle == words.size() - 1) return;
  for (qsizetype i = particle; i + 1 < words.size(); ++i)
    if (!surnameParticleSequenceIsIncomplete(words[i])) return;
  if (!isCasedOrNumericNonParticleToken(words.last())) return;
  const std::optional<QString> middle =
      particle > 1 ? std::optional(words.mid(1, particle - 1).join(u' ')) : std::nullopt;
  const ParsedName candidate(name->jobTitle(), name->prefix(), words.first(), middle,
                             words.mid(particle).join(u' '), name->suffix());
  if (!emailLocalPartConfirmsCompoundSurname(candidate, emailAddresses)) return;
  const auto range = rangeOfTokenSequence(words, rangeText, 0);
  if (!range) return;
  name = candidate;
  ranges[ParsedRangeType::name()] = *range;
}

// --- particle repairs of name candidates ---

void Parsella::moveTrailingParticlesToSurname(const QString& text, std::optional<ParsedName>& name,
                                              std::optional<QString>& companyName,
                                              const LabelMap& emailAddresses,
                                              RangeMap& ranges) const {
  if (!name || !name->firstName() || !name->middleName() || !name->lastName()) return;
  const QString middle = text::trimmedWhitespaceAndNewlines(*name->middleName());
  const QString last = text::trimmedWhitespaceAndNewlines(*name->lastName());
  if (middle.isEmpty() || last.isEmpty() || surnameParticleSequenceIsIncomplete(last)) return;

  QStringList middleWords = splitIntoWords(middle);
  QStringList moved;
  if (surnameParticleSequenceIsIncomplete(middleWords.last())) {
    moved = {middleWords.takeLast()};
  } else {
    for (const QString& word : middleWords)
      if (surnameParticleSequenceIsIncomplete(word)) return;
    const auto preceding = particleWordsPrecedingSurname(last, text, ranges);
    if (!preceding) return;
    moved = *preceding;
  }
  const QString family = (moved + QStringList{last}).join(u' ');
  const std::optional<QString> newMiddle =
      middleWords.isEmpty() ? std::nullopt : std::optional(middleWords.join(u' '));
  const ParsedName candidate(name->jobTitle(), name->prefix(), name->firstName(), newMiddle, family,
                             name->suffix());
  if (!emailLocalPartConfirmsCompoundSurname(candidate, emailAddresses)) return;
  name = candidate;

  if (companyName) {
    const QString companyKey = normalizeSignatureToken(*companyName);
    if (companyKey == normalizeSignatureToken(last) ||
        companyKey == normalizeSignatureToken(family)) {
      companyName.reset();
      ranges.erase(ParsedRangeType::companyName());
    }
  }
  const auto companyRange = ranges.find(ParsedRangeType::companyName());
  const auto nameRange = ranges.find(ParsedRangeType::name());
  if (companyRange != ranges.end() && nameRange != ranges.end()) {
    const basis::TextRange c = companyRange->second;
    const basis::TextRange n = nameRange->second;
    if (n.length > 0 && c.length > 0 && n.location < c.end() && c.location < n.end())
      ranges.erase(companyRange);
  }
}

bool Parsella::splitCompanyAfterSurnameParticle(
    const QString& text, const ParsedName& current, const QString& givenName,
    const QString& companyWord, const LabelMap& emailAddresses,
    const std::vector<ParsedLink>& links, std::optional<ParsedName>& result,
    std::optional<QString>& company, RangeMap& ranges) const {
  const auto regex = basis::Regex::tryCompile(
      QStringLiteral("\\b") + basis::Regex::escapedPattern(givenName) +
          QStringLiteral("\\s+([\\p{L}]+)\\s+(") + basis::Regex::escapedPattern(companyWord) +
          QStringLiteral(")\\b"),
      basis::Regex::CaseInsensitive);
  if (!regex) return false;
  const auto match = regex->firstMatch(text);
  if (!match || match->numberOfRanges() < 3) return false;
  const basis::TextRange particleRange = match->range(1);
  const basis::TextRange companyRange = match->range(2);
  if (!particleRange.isFound() || !companyRange.isFound()) return false;
  const QString particle = match->captured(text, 1);
  if (!surnameParticleSequenceIsIncomplete(particle)) return false;

  const ParsedName candidate(current.jobTitle(), current.prefix(), givenName, current.middleName(),
                             particle + u' ' + companyWord, current.suffix());
  const QString companyKey = normalizeSignatureToken(companyWord);
  const QSet<QString> stems =
      normalizedEmailDomainStems(emailAddresses) + normalizedLinkDomainStems(links);
  if (companyKey.isEmpty() || !stems.contains(companyKey)) return false;
  if (emailAddresses.isEmpty() && !looksLikePhoneLine(text) && !text.contains(u'<')) return false;
  if (emailLocalPartConfirmsCompoundSurname(candidate, emailAddresses)) return false;

  result = ParsedName(current.jobTitle(), current.prefix(), givenName, current.middleName(),
                      particle, current.suffix());
  company = companyWord;
  const basis::TextRange whole = match->range();
  const qsizetype end = text::positionBeforeBlanks(text, companyRange.location, whole.location);
  ranges[ParsedRangeType::name()] = {whole.location, end - whole.location};
  ranges[ParsedRangeType::companyName()] = companyRange;
  return true;
}

} // namespace zentact
