// Job-title and company line tests: title word lists, e-mail labels, the split of one
// line into a job title and a company that a link confirms, and the lookup of the
// surname particles that stand before a family name.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const text::SearchOptions kFoldedSearch = text::CaseInsensitive | text::DiacriticInsensitive;

const QSet<QString>& executiveTitleWords() {
  static const QSet<QString> words = {QStringLiteral("ceo"),       QStringLiteral("cfo"),
                                      QStringLiteral("cio"),       QStringLiteral("cmo"),
                                      QStringLiteral("coo"),       QStringLiteral("cto"),
                                      QStringLiteral("president"), QStringLiteral("vp")};
  return words;
}

const QSet<QString>& jobRoleWords() {
  static const QSet<QString> words = {
      QStringLiteral("advocate"),   QStringLiteral("analyst"),     QStringLiteral("chief"),
      QStringLiteral("consultant"), QStringLiteral("coordinator"), QStringLiteral("designer"),
      QStringLiteral("customer"),   QStringLiteral("developer"),   QStringLiteral("director"),
      QStringLiteral("engineer"),   QStringLiteral("founder"),     QStringLiteral("head"),
      QStringLiteral("lead"),       QStringLiteral("manager"),     QStringLiteral("officer"),
      QStringLiteral("owner"),      QStringLiteral("partner"),     QStringLiteral("principal"),
      QStringLiteral("specialist"), QStringLiteral("vp")};
  return words;
}

const QSet<QString>& jobAreaWords() {
  static const QSet<QString> words = {QStringLiteral("global"), QStringLiteral("happiness"),
                                      QStringLiteral("operations"), QStringLiteral("relations"),
                                      QStringLiteral("success")};
  return words;
}

QStringList spacedWords(const QString& text) {
  return text.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// --- title word tests and particle lookup ---

QStringList Parsella::lowercasedAlphanumericWords(const QString& text) {
  return text::runsOfCharacters(basis::toLower(text), text::isAlphanumericCharacter);
}

bool Parsella::isKnownJobTitlePhrase(const QString& text) {
  const auto set = jobTitleSetSnapshot();
  if (!set) return false;
  const QString phrase = lowercasedAlphanumericWords(text).join(u' ');
  return !phrase.isEmpty() && set->contains(phrase);
}

bool Parsella::titleIsMultiWordOrExecutive(const QString& title) {
  const QStringList words = lowercasedAlphanumericWords(title);
  if (words.isEmpty()) return false;
  return words.size() >= 2 || executiveTitleWords().contains(words.first());
}

bool Parsella::titleLooksFunctional(const QString& title) {
  const QStringList words = lowercasedAlphanumericWords(title);
  if (words.isEmpty()) return false;
  if (words.size() == 1) return jobRoleWords().contains(words.first());
  if (words.first() == u"chief" && words.last() == u"officer") return true;
  if (!jobRoleWords().contains(words.first())) return false;
  for (const QString& word : words.mid(1))
    if (!jobRoleWords().contains(word) && !jobAreaWords().contains(word)) return false;
  return true;
}

bool Parsella::isMailtoPseudoLabel(const QString& text) {
  static const basis::CharacterSet brackets = basis::CharacterSet::fromCharacters(u"<>");
  const QString label = basis::toLower(text::trimmedWhitespaceAndNewlines(
      basis::trimmed(text::trimmedWhitespaceAndNewlines(text), brackets)));
  return label == u"mailto:" || label.startsWith(u"mailto:?");
}

std::optional<QStringList> Parsella::particleWordsPrecedingSurname(const QString& lastName,
                                                                   const QString& text,
                                                                   const RangeMap& ranges) {
  basis::TextRange area = fullRange(text);
  if (const auto recorded = ranges.find(ParsedRangeType::name()); recorded != ranges.end())
    area = recorded->second;
  if (!area.isWithin(text.size()) || lastName.isEmpty()) return std::nullopt;
  const basis::TextRange last =
      text::findLast(text, lastName, kFoldedSearch, area.location, area.end());
  if (!last.isFound()) return std::nullopt;
  const QStringList words =
      splitIntoWords(QStringView(text).mid(area.location, last.location - area.location));
  QStringList particles;
  for (qsizetype i = words.size() - 1; i >= 0; --i) {
    if (!surnameParticleSequenceIsIncomplete(words[i])) break;
    particles.prepend(words[i]);
  }
  if (particles.isEmpty()) return std::nullopt;
  return particles;
}

// --- job title and company line tests ---

bool Parsella::isEmailLabelText(const QString& text) const {
  if (emailKeyValueLabelAllowsHashSeparator(text)) return true;
  const QStringList components = sanitizedPipeComponents(text);
  if (!components.isEmpty()) {
    bool allLabels = true;
    for (const QString& component : components)
      if (!contactLabelWords().contains(normalizeSignatureToken(component))) allLabels = false;
    if (allLabels) return true;
  }
  static const basis::CharacterSet labelPunctuation = basis::CharacterSet::fromCharacters(u":#-");
  const QString lower =
      basis::toLower(basis::trimmed(text::trimmedWhitespaceAndNewlines(text), labelPunctuation));
  return text::runsOfCharacters(lower, text::isAlphanumericCharacter) ==
         QStringList{QStringLiteral("e"), QStringLiteral("dovi")};
}

bool Parsella::leadingLineLooksLikeCompanyBeforeAddressBlock(
    const QStringList& lines, const std::optional<ParsedName>& name,
    const std::optional<QString>& companyName, const LabelMap& emails) const {
  if (lines.size() < 2 || (companyName && !companyName->isEmpty())) return false;
  const QString& first = lines.first();
  const QString key = normalizeSignatureToken(first);
  if (key.isEmpty()) return false;
  if (first.contains(u'|') || first.contains(u',') || first.contains(u'@')) return false;
  if (looksLikeContactValueLine(first)) return false;
  if (isValidCountry(first) || lineContainsJobTitleKeyword(first) ||
      lineMatchesParsedName(first, name))
    return false;
  const ParsedName parsed = parseName(first);
  if (parsed.firstName() && parsed.lastName()) return false;
  bool stemFound = false;
  for (const QString& stem : normalizedEmailDomainStems(emails))
    if (key.contains(stem)) stemFound = true;
  if (!stemFound) return false;
  const QStringList later = lines.mid(1);
  for (qsizetype i = 0; i < later.size(); ++i) {
    QStringList adjacent = later;
    adjacent.removeAt(i);
    if (looksLikeAddressComponent(later[i], adjacent)) return true;
  }
  return false;
}

QStringList Parsella::filteredPipeMetadataComponents(const QStringList& parts) const {
  QStringList kept;
  for (const QString& part : parts)
    if (!looksLikeInlineContactData(part) &&
        !contactLabelWords().contains(normalizeSignatureToken(part)))
      kept.append(part);
  return kept;
}

bool Parsella::isUncorroboratedPipeAcronymLine(const QString& line, const LabelMap& emails,
                                               const std::vector<ParsedLink>& links) const {
  if (!line.contains(u'|')) return false;
  const QStringList components = sanitizedPipeComponents(line);
  if (components.isEmpty()) return false;
  const QString& last = components.last();
  if (!pipeMetadataComponentLooksLikeStandaloneAcronym(last)) return false;
  const QSet<QString> stems = normalizedEmailDomainStems(emails) + normalizedLinkDomainStems(links);
  return !stems.contains(normalizeSignatureToken(last));
}

bool Parsella::lineNamesCompetingPerson(const QString& line,
                                        const std::optional<ParsedName>& name) const {
  if (!name || !name->lastName()) return false;
  const QString ownLast = text::trimmedWhitespaceAndNewlines(*name->lastName());
  if (ownLast.isEmpty()) return false;
  const ParsedName other = parseName(line);
  if (!other.lastName() || !other.firstName()) return false;
  const QString otherLast = text::trimmedWhitespaceAndNewlines(*other.lastName());
  if (otherLast.isEmpty()) return false;
  return basis::toLower(ownLast) == basis::toLower(otherLast);
}

QString Parsella::foldedAlphanumericKey(const QString& text) {
  QString key;
  text::forEachCharacter(text::foldedLower(text), [&](QStringView c) {
    if (text::isLetterCharacter(c) || text::isNumberCharacter(c)) key += c;
    return true;
  });
  return key;
}

bool Parsella::textMatchesLinkDomain(const QString& text, const std::vector<ParsedLink>& links) {
  const QSet<QString> keys = surnameMatchKeys(text);
  if (keys.isEmpty()) return false;
  for (const QString& stem : normalizedLinkDomainStems(links))
    if (keys.contains(stem) || explicitCompanyLineMatchesDomainStem(text, stem)) return true;
  return false;
}

Parsella::TitleCompanySplit Parsella::rebalanceJobTitleCompanySplit(const QString& title,
                                                                    const QString& company) const {
  QStringList titleWords = spacedWords(title);
  QStringList companyWords = spacedWords(company);
  while (companyWords.size() >= 2 && !titleWords.isEmpty()) {
    if (!jobRoleWords().contains(basis::toLower(titleWords.first()))) break;
    const QString lead = basis::toLower(companyWords.first());
    if (!jobAreaWords().contains(lead) && !jobRoleWords().contains(lead)) break;
    titleWords.append(companyWords.takeFirst());
  }
  return {sanitize(titleWords.join(u' ')), sanitize(companyWords.join(u' ')), companyWords.size()};
}

std::optional<std::pair<QString, QString>> Parsella::splitSingleLineJobTitleAndCompany(
    const QString& line, const std::vector<ParsedLink>& links) const {
  const QStringList words = spacedWords(line);
  if (words.size() < 2) return std::nullopt;
  struct Candidate {
    TitleCompanySplit split;
    bool known;
    bool functional;
  };
  std::vector<Candidate> candidates;
  for (qsizetype k = 1; k < words.size(); ++k) {
    const QString left = sanitize(words.mid(0, k).join(u' '));
    const QString right = sanitize(words.mid(k).join(u' '));
    if (left.isEmpty() || right.isEmpty()) continue;
    bool leftIsTitle = isKnownJobTitlePhrase(left) || lineContainsJobTitleKeyword(left);
    for (const QString& word : lowercasedAlphanumericWords(left))
      if (jobRoleWords().contains(word)) leftIsTitle = true;
    if (!leftIsTitle) continue;
    if (lineContainsJobTitleKeyword(right) || !textMatchesLinkDomain(right, links)) continue;
    const TitleCompanySplit split = rebalanceJobTitleCompanySplit(left, right);
    if (!titleIsMultiWordOrExecutive(split.title)) continue;
    candidates.push_back(
        {split, isKnownJobTitlePhrase(split.title), titleLooksFunctional(split.title)});
  }
  if (candidates.empty()) return std::nullopt;
  const Candidate* chosen = nullptr;
  for (const Candidate& c : candidates)
    if (c.known) chosen = &c;
  if (!chosen)
    for (const Candidate& c : candidates)
      if (c.functional) chosen = &c;
  if (!chosen) chosen = &candidates.front();
  return std::pair{chosen->split.title, chosen->split.company};
}

} // namespace zentact
