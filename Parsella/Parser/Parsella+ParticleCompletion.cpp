// Completion of a family name that came out as particles only ("van der"): from the job
// title that took its last word on a one-line context, or from the name line parsed
// again on a multi-line one.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

const text::SearchOptions kFoldedSearch = text::CaseInsensitive | text::DiacriticInsensitive;

QString fullName(const ParsedName& name) {
  QStringList parts;
  for (const auto* part : {&name.prefix(), &name.firstName(), &name.middleName(), &name.lastName()})
    if (*part) parts.append(**part);
  return parts.join(u' ');
}

} // namespace

void Parsella::completeParticleSurnameFromJobTitle(const QString& text,
                                                   std::optional<ParsedName>& name,
                                                   std::optional<QString>& companyName,
                                                   const LabelMap& emailAddresses,
                                                   RangeMap& ranges) const {
  if (text.contains(u'\n') || emailAddresses.isEmpty() || !name || !name->lastName()) return;
  const QString particles = text::trimmedWhitespaceAndNewlines(*name->lastName());
  if (!surnameParticleSequenceIsIncomplete(particles) || !name->jobTitle()) return;
  const QString title = text::trimmedWhitespaceAndNewlines(*name->jobTitle());
  if (title.isEmpty() || !isCasedOrNumericNonParticleToken(title)) return;
  if (looksLikeContactValueLine(title) || looksLikeAddressComponent(title, {})) return;

  const QString full = fullName(*name);
  if (full.isEmpty()) return;
  basis::TextRange nameRange = text::find(text, full, kFoldedSearch);
  if (!nameRange.isFound()) {
    const auto recorded = ranges.find(ParsedRangeType::name());
    if (recorded == ranges.end()) return;
    nameRange = recorded->second;
  }
  const auto titleRange = rangeOfNameToken(title, text, nameRange.end());
  if (!titleRange || titleRange->location < nameRange.end()) return;
  if (!text::trimmedWhitespaceAndNewlines(
           QStringView(text).mid(nameRange.end(), titleRange->location - nameRange.end()))
           .isEmpty())
    return;

  const QString word = text.mid(titleRange->location, titleRange->length);
  const ParsedName candidate(std::nullopt, name->prefix(), name->firstName(), name->middleName(),
                             particles + u' ' + word, name->suffix());
  if (!emailEvidenceConfirmsParticleSurname(candidate, emailAddresses, companyName)) return;
  name = candidate;
  ranges[ParsedRangeType::name()] = {nameRange.location, titleRange->end() - nameRange.location};
  if (companyName && normalizeSignatureToken(*companyName) == normalizeSignatureToken(title)) {
    companyName.reset();
    ranges.erase(ParsedRangeType::companyName());
  }
}

void Parsella::completeParticleSurnameFromNameLine(const QString& text,
                                                   std::optional<ParsedName>& name,
                                                   std::optional<QString>& companyName,
                                                   RangeMap& ranges) const {
  if (!text.contains(u'\n') || !name || !name->firstName() || !name->lastName()) return;
  const QString particles = text::trimmedWhitespaceAndNewlines(*name->lastName());
  if (!surnameParticleSequenceIsIncomplete(particles)) return;
  const QString full = text::trimmedWhitespaceAndNewlines(fullName(*name));
  if (full.isEmpty()) return;

  std::optional<basis::TextRange> recorded;
  if (const auto found = ranges.find(ParsedRangeType::name()); found != ranges.end())
    recorded = found->second;
  const LocatedLine* nameLine = nullptr;
  const auto lines = trimmedLinesWithRanges(text);
  for (const LocatedLine& line : lines) {
    if (lineBeginsWithName(line, recorded, full)) {
      nameLine = &line;
      break;
    }
  }
  if (!nameLine) return;

  const ParsedName parsed = parseName(nameLine->text);
  if (!parsed.firstName() || !parsed.lastName()) return;
  if (normalizeSignatureToken(*parsed.firstName()) != normalizeSignatureToken(*name->firstName()))
    return;
  const QString parsedFamily = normalizeSignatureToken(*parsed.lastName());
  const QString particleKey = normalizeSignatureToken(particles);
  if (parsedFamily == particleKey || !parsedFamily.startsWith(particleKey)) return;
  if (name->completenessScore() > parsed.completenessScore()) return;

  name = ParsedName(name->jobTitle(), parsed.prefix() ? parsed.prefix() : name->prefix(),
                    parsed.firstName(), parsed.middleName(), parsed.lastName(),
                    parsed.suffix() ? parsed.suffix() : name->suffix());
  ranges[ParsedRangeType::name()] = nameLine->range;
  if (companyName && lineLooksLikeParsedName(*companyName, parsed)) {
    companyName.reset();
    ranges.erase(ParsedRangeType::companyName());
  }
}

bool Parsella::lineBeginsWithName(const LocatedLine& line,
                                  const std::optional<basis::TextRange>& nameRange,
                                  const QString& fullName) const {
  if (nameRange) {
    const basis::TextRange r = line.range;
    const basis::TextRange n = *nameRange;
    if (r.length == 0 || n.length == 0 || !(r.location < n.end() && n.location < r.end()))
      return false;
  }
  const QString& text = line.text;
  if (text.contains(u'@') || looksLikeContactValueLine(text) || looksLikeGreetingLine(text) ||
      looksLikeAddressComponent(text, {}) || isValidCountry(text) ||
      cachedFirstMatch(companyNameIdentifierRegexp(), text, fullRange(text)))
    return false;
  const basis::TextRange found = text::find(text, fullName, kFoldedSearch);
  if (!found.isFound() || found.location != 0 || found.end() >= text.size()) return false;
  return text::isWhitespaceCharacter(text::firstCharacter(QStringView(text).mid(found.end())));
}

} // namespace zentact
