// Name and company repairs of the final assembly: the name re-read from its whole line,
// the title and company read from what follows the name on a one-line text, a job title
// that is really a name suffix, and a company that lost the family name its domain spells.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const char* kSignature = "parse(text:)";

// The words of the name parts, without surrounding punctuation.
QStringList nameWords(const std::vector<std::optional<QString>>& parts) {
  QStringList words;
  for (const auto& part : parts)
    if (part)
      for (const QString& word : Parsella::splitIntoWords(*part)) {
        const QString bare = basis::trimmed(word, basis::CharacterSet::punctuation());
        if (!bare.isEmpty()) words.append(bare);
      }
  return words;
}

QStringList allNameWords(const ParsedName& name) {
  return nameWords(
      {name.prefix(), name.firstName(), name.middleName(), name.lastName(), name.suffix()});
}

void setCompany(std::optional<QString>& companyName, const QString& company, basis::TextRange range,
                RangeMap& ranges) {
  companyName = company;
  ranges.erase(ParsedRangeType::companyName());
  if (range.isFound()) ranges[ParsedRangeType::companyName()] = range;
}

} // namespace

std::optional<Parsella::LocatedLine> Parsella::firstLine(basis::TextRange range,
                                                         const std::vector<LocatedLine>& lines) {
  if (range.length <= 0) return std::nullopt;
  for (const LocatedLine& line : lines)
    if (line.range.length > 0 && line.range.location < range.end() &&
        range.location < line.range.end())
      return line;
  return std::nullopt;
}

void Parsella::repairNameFromLines(const QString& text, std::optional<ParsedName>& name,
                                   std::optional<QString>& companyName, RangeMap& ranges) const {
  if (!name || !text.contains(u'\n')) return;
  const auto nameRange = ranges.find(ParsedRangeType::name());
  if (nameRange == ranges.end()) return;
  const auto line = firstLine(nameRange->second, trimmedLinesWithRanges(text));
  if (!line) return;
  const QString& candidate = line->text;
  const QStringList lineWords = nameWords({candidate});
  if (lineWords.size() > 5 || candidate.contains(u'@') || candidate.contains(u'|') ||
      text::containsNumberCharacter(candidate) || looksLikeURLLine(candidate) ||
      looksLikeGreetingLine(candidate) || lineContainsJobTitleKeyword(candidate) ||
      (companyName && !companyName->isEmpty() && candidate.contains(*companyName)))
    return;
  const ParsedName reread = parseName(candidate);
  if (reread.jobTitle() || !reread.lastName() || reread.firstName() != name->firstName()) return;
  // Only a reading that keeps every word of the name and adds to it replaces it.
  const QStringList current = allNameWords(*name);
  for (const QString& word : current)
    if (!lineWords.contains(word)) return;
  if (allNameWords(reread).size() <= current.size()) return;
  debugLog(kSignature,
           [&] { return QStringLiteral(" Re-read name from its line: '") + candidate + u'\''; });
  name = ParsedName(name->jobTitle(), reread.prefix(), reread.firstName(), reread.middleName(),
                    reread.lastName(), reread.suffix());
  nameRange->second = line->range;
}

void Parsella::parseRemainderAfterName(const QString& text, const QString& baseText,
                                       QString& remainder, std::optional<ParsedName>& name,
                                       std::optional<QString>& companyName, const LabelMap& emails,
                                       const std::vector<ParsedLink>& links,
                                       RangeMap& ranges) const {
  static const basis::CharacterSet edges = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u",;:-–—|"));
  remainder = basis::trimmed(remainder, edges);
  if (!name || remainder.isEmpty()) return;
  debugLog(kSignature,
           [&] { return QStringLiteral(" Reading remainder after name: ") + remainder; });
  const bool companyEmpty = !companyName || companyName->isEmpty();
  auto companyRange = [&](const QString& company) {
    return text::find(baseText, company, text::CaseInsensitive | text::DiacriticInsensitive);
  };
  const TitleAndCompany split = jobTitleAndCompany(remainder, emails, links);
  if (split.jobTitle || split.company) {
    if (split.jobTitle && !name->jobTitle()) name = name->withJobTitle(split.jobTitle);
    if (split.company && companyEmpty)
      setCompany(companyName, *split.company, companyRange(*split.company), ranges);
    return;
  }
  if (!name->jobTitle() && lineContainsJobTitleKeyword(remainder) &&
      !looksLikeContactOrAddressLine(remainder)) {
    name = name->withJobTitle(remainder);
    return;
  }
  if (companyEmpty && !looksLikeContactOrAddressLine(remainder) &&
      cachedFirstMatch(companyNameIdentifierRegexp(), remainder, fullRange(remainder)))
    setCompany(companyName, remainder, companyRange(remainder), ranges);
}

void Parsella::repairNameAfterJobTitle(const QString& /*text*/, std::optional<ParsedName>& name,
                                       std::optional<QString>& companyName,
                                       const LabelMap& /*emails*/, RangeMap& ranges) const {
  if (!name) return;
  // The rest of the name line ("Jr.", "PhD") taken for the job title.
  if (const auto title = name->jobTitle(); title && !name->suffix() && isNameSuffix(*title)) {
    debugLog(kSignature,
             [&] { return QStringLiteral(" Moved name suffix out of the job title: ") + *title; });
    name = name->withJobTitle(std::nullopt).withSuffix(*title);
  }
  if (companyName && !companyName->isEmpty() && lineMatchesParsedName(*companyName, name)) {
    debugLog(kSignature, [&] {
      return QStringLiteral(" Dropped company that repeats the person's name: ") + *companyName;
    });
    companyName.reset();
    ranges.erase(ParsedRangeType::companyName());
  }
}

void Parsella::repairNameAndCompany(const QString& text, std::optional<ParsedName>& name,
                                    std::optional<QString>& companyName, const LabelMap& emails,
                                    const std::vector<ParsedLink>& links, RangeMap& ranges) const {
  if (!name || !companyName || companyName->isEmpty()) return;
  // "Lehmann Design" read as "Design" because it began with the family name, although the
  // domain spells the whole line.
  const QSet<QString> stems = normalizedEmailDomainStems(emails) + normalizedLinkDomainStems(links);
  if (stems.isEmpty()) return;
  for (const LocatedLine& line : trimmedLinesWithRanges(text)) {
    if (line.text == *companyName || !line.text.endsWith(*companyName) ||
        !stems.contains(normalizeSignatureToken(line.text)))
      continue;
    debugLog(kSignature, [&] {
      return QStringLiteral(" Restored company from its domain-spelled line: ") + line.text;
    });
    setCompany(companyName, line.text, line.range, ranges);
    return;
  }
}

} // namespace zentact
