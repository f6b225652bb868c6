// The company from the domain that the e-mail addresses and links share: a company found
// so far gives way when it is an address part, a labelled link, the person or a title
// spelled by the stem's initials; the best line spelling the stem, else the domain,
// becomes the company.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

bool Parsella::lineLooksLikePostalAddressPart(const QString& line) const {
  const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
  if (trimmed.isEmpty()) return false;
  const QStringList tokens = whitespaceSeparatedWords(text::foldedLower(trimmed));
  if (looksLikeStreetStructuredAddressLine(trimmed, tokens)) return true;
  static const basis::Regex fourDigits(uR"(\b\d{4}\b)");
  if (!cachedMatches(softPostalCodeMatchRegexp(), trimmed, fullRange(trimmed)).empty() ||
      fourDigits.hasMatch(trimmed))
    return hasInlinePostalAddressContext(trimmed, tokens) || isValidCountry(trimmed);
  return isValidCountry(trimmed);
}

bool Parsella::companyNameIsAddressPart(const QString& company,
                                        const std::vector<ParsedAddress>& addresses) const {
  if (looksLikeAddressComponent(company, {})) return true;
  const QString token = normalizeSignatureToken(company);
  if (token.isEmpty()) return false;
  for (const ParsedAddress& a : addresses) {
    for (const auto& part :
         {a.street(), a.subLocality(), a.city(), a.state(), a.postalCode(), a.country()})
      if (part && normalizeSignatureToken(*part) == token) return true;
    if (normalizeSignatureToken(
            a.localizedString(ParsedAddress::AddressFormattingStyle::singleLine)) == token)
      return true;
  }
  return false;
}

bool Parsella::companyNameIsLabelledLink(const QString& company) const {
  const auto match = cachedFirstMatch(formattedLinkKeyPairs(), company, fullRange(company));
  if (!match || match->numberOfRanges() < 3 || match->range().length != company.size())
    return false;
  const auto link = safeRegexGroupString(*match, 2, company);
  return link && basis::Url::fromString(text::trimmedWhitespaceAndNewlines(*link)).has_value();
}

bool Parsella::jobTitleIsNotFollowedByAddress(const QString& text,
                                              const std::optional<ParsedName>& name) const {
  if (!name || !name->jobTitle()) return false;
  const QString title = text::trimmedWhitespaceAndNewlines(*name->jobTitle());
  if (title.isEmpty()) return false;
  const std::vector<LocatedLine> lines = trimmedLinesWithRanges(text);
  const QString token = normalizeSignatureToken(title);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (normalizeSignatureToken(lines[i].text) != token) continue;
    if (i + 1 == lines.size()) return true;
    QStringList others;
    for (size_t j = 0; j < lines.size(); ++j)
      if (j != i + 1) others.append(lines[j].text);
    const QString& following = lines[i + 1].text;
    return !looksLikeAddressComponent(following, others) &&
           !lineLooksLikePostalAddressPart(following);
  }
  return true;
}

std::optional<std::pair<QString, basis::TextRange>> Parsella::companyLineMatchingEmailDomain(
    const QString& domain, const QString& text, const std::optional<ParsedName>& name) const {
  const auto stem = normalizedRegistrableDomainStem(domain);
  if (!stem) return std::nullopt;
  std::optional<QString> display;
  std::optional<QString> displayToken;
  if (name) {
    display =
        text::trimmedWhitespaceAndNewlines(name->localizedString(NameOrder::firstLast, false));
    displayToken = normalizeSignatureToken(*display);
  }
  const std::vector<LocatedLine> lines = trimmedLinesWithRanges(text);
  std::optional<qsizetype> nameLine;
  for (qsizetype i = 0; display && i < static_cast<qsizetype>(lines.size()) && !nameLine; ++i)
    if (lines[i].text == *display) nameLine = i;

  struct Scored {
    int score;
    QString text;
    basis::TextRange range;
  };
  std::vector<Scored> scored;
  for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
    QStringList others;
    for (qsizetype j = 0; j < static_cast<qsizetype>(lines.size()); ++j)
      if (j != i) others.append(lines[j].text);
    for (const auto& [fragment, range] : nameCandidates(lines[i].text, lines[i].range, text)) {
      const QString token = normalizeSignatureToken(fragment);
      if (token.isEmpty() || !explicitCompanyLineMatchesDomainStem(fragment, *stem)) continue;
      if (displayToken && token == *displayToken) continue;
      bool pipeContact = false;
      if (fragment.contains(u'|'))
        for (const QString& component : sanitizedPipeComponents(fragment))
          pipeContact = pipeContact || signaturePipeComponentLooksLikeContactData(component);
      const bool identifier =
          cachedFirstMatch(companyNameIdentifierRegexp(), fragment, fullRange(fragment))
              .has_value();
      if (fragment.contains(u'@') || lineContainsBareDomainWord(fragment) || pipeContact ||
          looksLikeURLLine(fragment) || companyNameIsLabelledLink(fragment) ||
          looksLikePhoneLine(fragment) || isValidCountry(fragment) ||
          looksLikeJobTitlePhrase(fragment, letterDigitRuns(fragment).size(), identifier) ||
          looksLikeAddressComponent(fragment, others) || lineLooksLikePostalAddressPart(fragment))
        continue;
      int score = nameLine ? std::max<int>(0, 10 - static_cast<int>(std::abs(*nameLine - i))) : 0;
      if (identifier) score += 100;
      score += token == *stem ? 15 : 25;
      if (fragment != lines[i].text) score -= 10;
      scored.push_back({score, fragment, range});
    }
  }
  if (scored.empty()) return std::nullopt;
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.text.size() != b.text.size()) return a.text.size() > b.text.size();
    return a.text < b.text;
  });
  return std::pair{scored.front().text, scored.front().range};
}

void Parsella::applyEmailDomainCompany(std::optional<QString>& companyName,
                                       const std::optional<ParsedName>& name, const QString& text,
                                       const std::vector<ParsedAddress>& addresses,
                                       const LabelMap& emailAddresses,
                                       const std::vector<ParsedLink>& links,
                                       bool allowDomainFallbackWithoutExistingCompany,
                                       RangeMap& ranges) const {
  const auto domain = sharedEmailAndLinkDomain(emailAddresses, links);
  if (!domain) return;
  const bool titleWithoutAddress =
      name && name->jobTitle() &&
      !text::trimmedWhitespaceAndNewlines(*name->jobTitle()).isEmpty() &&
      jobTitleIsNotFollowedByAddress(text, name);
  if (companyName && !companyName->isEmpty()) {
    const qsizetype words = letterDigitRuns(*companyName).size();
    const bool identifier =
        cachedFirstMatch(companyNameIdentifierRegexp(), *companyName, fullRange(*companyName))
            .has_value();
    const auto stem = normalizedRegistrableDomainStem(*domain);
    const bool initials = stem && companyInitialsMatchDomainStem(*companyName, *stem);
    const bool givesWay = companyNameIsAddressPart(*companyName, addresses) ||
                          companyNameIsLabelledLink(*companyName) ||
                          lineLooksLikeParsedName(*companyName, name) ||
                          (initials && looksLikeJobTitlePhrase(*companyName, words, identifier));
    if (!givesWay) return;
  } else if (!allowDomainFallbackWithoutExistingCompany && !titleWithoutAddress) {
    return;
  }
  if (const auto line = companyLineMatchingEmailDomain(*domain, text, name)) {
    companyName = line->first;
    ranges[ParsedRangeType::companyName()] = line->second;
    return;
  }
  companyName = *domain;
  if (const auto range = rangeOfDomainDerivedValue(*domain, text, links, ranges))
    ranges[ParsedRangeType::companyName()] = *range;
  else
    ranges.erase(ParsedRangeType::companyName());
}

} // namespace zentact
