// Repairs of the company after the job-title parser: the title split off a company that
// carries it, a company from a legal pipe line, a title-like company moved to the job
// title, and the clean-up of the settled company (symbols, pipes, boilerplate,
// greetings).
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

constexpr auto kInsensitive = text::CaseInsensitive | text::DiacriticInsensitive;

} // namespace

void Parsella::splitJobTitleFromCompanyName(std::optional<ParsedName>& name,
                                            std::optional<QString>& companyName,
                                            const LabelMap& emailAddresses,
                                            const std::vector<ParsedLink>& links,
                                            const QString& text, RangeMap& ranges) const {
  if (!name || name->jobTitle() || !companyName) return;
  const TitleAndCompany split = jobTitleAndCompany(*companyName, emailAddresses, links);
  if (!split.jobTitle && !split.company) return;
  if (split.jobTitle) name = name->withJobTitle(text::capitalizedWords(*split.jobTitle));
  companyName = split.company;
  if (!companyName) {
    ranges.erase(ParsedRangeType::companyName());
    return;
  }
  basis::TextRange found;
  if (const auto it = ranges.find(ParsedRangeType::companyName()); it != ranges.end())
    found = text::find(text, *companyName, kInsensitive, it->second.location, it->second.end());
  if (!found.isFound()) found = text::find(text, *companyName, kInsensitive);
  if (found.isFound()) ranges[ParsedRangeType::companyName()] = found;
}

void Parsella::fillCompanyFromLegalPipeLine(const QString& text,
                                            const std::optional<ParsedName>& name,
                                            std::optional<QString>& companyName,
                                            RangeMap& ranges) const {
  if (companyName && !companyName->isEmpty()) return;
  const std::optional<QString> display =
      name ? std::optional(name->localizedString(NameOrder::firstLast, false)) : std::nullopt;
  const std::vector<LocatedLine> lines = trimmedLinesWithRanges(text);
  for (size_t i = 0; i < std::min<size_t>(6, lines.size()); ++i) {
    const LocatedLine& line = lines[i];
    const QString candidate = strippingLegalMetadata(line.text);
    if (candidate == line.text || candidate.isEmpty() || candidate == display) continue;
    if (looksLikeGreetingLine(candidate) || looksLikeAddressComponent(candidate, {}) ||
        looksLikePhoneLine(candidate) || looksLikeURLLine(candidate) || candidate.contains(u'@'))
      continue;
    companyName = candidate;
    const basis::TextRange found =
        text::find(text, candidate, kInsensitive, line.range.location, line.range.end());
    ranges[ParsedRangeType::companyName()] = found.isFound() ? found : line.range;
    return;
  }
}

void Parsella::moveTitleLikeCompanyToJobTitle(std::optional<ParsedName>& name,
                                              std::optional<QString>& companyName,
                                              RangeMap& ranges) const {
  if (!name || name->jobTitle() || !companyName) return;
  const QString company = text::trimmedWhitespaceAndNewlines(*companyName);
  if (company.isEmpty()) return;
  const bool identifier =
      cachedFirstMatch(companyNameIdentifierRegexp(), company, fullRange(company)).has_value();
  if (!looksLikeJobTitlePhrase(company, letterDigitRuns(company).size(), identifier)) return;
  name = name->withJobTitle(company);
  companyName.reset();
  ranges.erase(ParsedRangeType::companyName());
}

std::optional<std::pair<QString, basis::TextRange>> Parsella::companyFromPipeLine(
    const QString& company, const QString& text) const {
  const QString token = normalizeSignatureToken(company);
  if (token.isEmpty() || !company.contains(u'|')) return std::nullopt;
  for (const LocatedLine& line : trimmedLinesWithRanges(text)) {
    if (!line.text.contains(u'|')) continue;
    const QStringList components = sanitizedPipeComponents(line.text);
    if (components.size() < 2 || components.first().isEmpty()) continue;
    const QString& first = components.first();
    if (looksLikeURLLine(first) || looksLikePhoneLine(first) ||
        looksLikeAddressComponent(first, {}) || lineContainsBareDomainWord(first) ||
        first.contains(u'@'))
      continue;
    const QString firstToken = normalizeSignatureToken(first);
    if (text::characterCount(firstToken) <= text::characterCount(token) ||
        !firstToken.contains(token))
      continue;
    const basis::TextRange found =
        text::find(text, first, kInsensitive, line.range.location, line.range.end());
    return std::pair{first, found.isFound() ? found : line.range};
  }
  return std::nullopt;
}

void Parsella::cleanCompanyName(const QString& text, std::optional<QString>& companyName,
                                RangeMap& ranges) const {
  if (!companyName) return;
  const QString entry = *companyName;
  const QString cleaned = restoringLeadingCompanySymbol(entry);
  if (const auto fromLine = companyFromPipeLine(cleaned, text)) {
    companyName = fromLine->first;
    ranges[ParsedRangeType::companyName()] = fromLine->second;
    return;
  }
  const QString candidate = strippingLegalMetadata(cleaned);
  if (looksLikeGreetingLine(candidate)) {
    companyName.reset();
    ranges.erase(ParsedRangeType::companyName());
    return;
  }
  if (candidate == entry) return;
  companyName = candidate;
  const basis::TextRange found = text::find(text, candidate, kInsensitive);
  if (found.isFound()) ranges[ParsedRangeType::companyName()] = found;
}

void Parsella::restoreSymbolPrefixedCompanyLine(const QString& text,
                                                std::optional<QString>& companyName,
                                                RangeMap& ranges) const {
  if (!companyName || companyName->isEmpty()) return;
  const QString token = normalizeSignatureToken(*companyName);
  if (token.isEmpty()) return;
  const std::vector<LocatedLine> lines = trimmedLinesWithRanges(text);
  for (size_t i = 0; i < std::min<size_t>(6, lines.size()); ++i) {
    const QString& line = lines[i].text;
    if (line.isEmpty() || !QStringView(u"#&.*").contains(line.front())) continue;
    if (!line.contains(*companyName) || line.contains(u'@') || looksLikePhoneLine(line) ||
        looksLikeURLLine(line))
      continue;
    if (line.startsWith(u'*') && line.endsWith(u'*') && line.size() > 1) continue;
    if (!normalizeSignatureToken(line).endsWith(token)) continue;
    if (line.compare(*companyName, Qt::CaseInsensitive) == 0) continue;
    companyName = line;
    ranges[ParsedRangeType::companyName()] = lines[i].range;
    return;
  }
}

} // namespace zentact
