// Repairs of the name after the contexts were read: the name moved to the line whose
// full name the e-mail local parts evidence best, away from lines that cannot hold a
// name, or taken from a compact "name | title | company" signature line; and the tests
// on pipe lines and company lines these repairs use.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

QStringList nonEmptyTrimmedParts(const QString& line) {
  QStringList parts;
  for (const QString& part : line.split(u'|')) {
    const QString trimmed = text::trimmedWhitespaceAndNewlines(part);
    if (!trimmed.isEmpty()) parts.append(trimmed);
  }
  return parts;
}

QStringList linesOf(const std::vector<Parsella::LocatedLine>& located) {
  QStringList lines;
  for (const auto& line : located) lines.append(line.text);
  return lines;
}

} // namespace

bool Parsella::pipeLineStartsWithContactName(const QString& line, const ParsedName& name) const {
  const QStringList parts = nonEmptyTrimmedParts(line);
  if (parts.size() < 2) return false;
  const QString nameToken =
      normalizeSignatureToken(name.localizedString(NameOrder::firstLast, false));
  if (nameToken.isEmpty() || normalizeSignatureToken(parts.first()) != nameToken) return false;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const ParsedName other = parseName(parts[i]);
    if (other.firstName() && other.lastName() && other.completenessScore() >= 0.5 &&
        !lineContainsJobTitleKeyword(parts[i]) && !isRegionLine(parts[i]) &&
        !cachedFirstMatch(companyNameIdentifierRegexp(), parts[i], fullRange(parts[i])))
      return false;
  }
  return true;
}

std::vector<std::pair<QString, basis::TextRange>> Parsella::nameCandidates(
    const QString& line, basis::TextRange lineRange, const QString& text) const {
  auto withRange = [&](const QString& candidate) {
    const basis::TextRange found =
        text::find(text, candidate, text::CaseInsensitive | text::DiacriticInsensitive,
                   lineRange.location, lineRange.end());
    return std::pair{candidate, found.isFound() ? found : lineRange};
  };
  const QString cleaned = strippingLegalMetadata(line);
  const QStringList parts = sanitizedPipeComponents(line);
  const bool leadUsable =
      parts.size() >= 2 && !parts.first().isEmpty() &&
      !(splitIntoWords(parts.first()).size() >= 2 && lineContainsBareDomainWord(parts.first()));
  if (leadUsable) {
    for (qsizetype i = 1; i < parts.size(); ++i) {
      const QString& part = parts[i];
      const bool bareDomain = part.contains(u'.') && !part.contains(u' ') && !part.contains(u'@') &&
                              registrableDomain(part).has_value();
      if (signaturePipeComponentLooksLikeContactData(part) || bareDomain)
        return {withRange(parts.first())};
    }
  }
  std::vector<std::pair<QString, basis::TextRange>> candidates = {withRange(cleaned)};
  if (leadUsable && normalizeSignatureToken(parts.first()) != normalizeSignatureToken(cleaned))
    candidates.push_back(withRange(parts.first()));
  return candidates;
}

bool Parsella::lineHasCompanyEvidence(const QString& line, const LabelMap& emailAddresses,
                                      const std::vector<ParsedLink>& links) const {
  if (cachedFirstMatch(companyNameIdentifierRegexp(), line, fullRange(line))) return true;
  const auto shared = sharedEmailAndLinkDomain(emailAddresses, links);
  if (!shared) return false;
  const auto stem = normalizedRegistrableDomainStem(*shared);
  if (!stem) return false;
  QStringList tokens;
  for (const QString& piece : letterDigitRuns(line)) {
    const QString token = normalizeSignatureToken(piece);
    if (!token.isEmpty()) tokens.append(token);
  }
  return tokens.size() <= 3 && tokens.contains(*stem);
}

bool Parsella::personLineGate(const QString& line, const ParsedName& name, QString& parsedLastToken,
                              QString& nameLastToken) const {
  if (line.contains(u'@') || looksLikeURLLine(line) || looksLikePhoneLine(line) ||
      looksLikeGreetingLine(line) || looksLikeAddressComponent(line, {}) || isValidCountry(line))
    return false;
  const ParsedName parsed = parseName(line);
  if (!parsed.lastName() || !name.lastName() || !parsed.firstName()) return false;
  parsedLastToken = normalizeSignatureToken(*parsed.lastName());
  nameLastToken = normalizeSignatureToken(*name.lastName());
  return !parsedLastToken.isEmpty();
}

bool Parsella::lineRepeatsNameWithSameSurname(const QString& line, const ParsedName& name) const {
  QString a, b;
  return personLineGate(line, name, a, b) && a == b;
}

bool Parsella::lineNamesAnotherPerson(const QString& line, const ParsedName& name) const {
  QString a, b;
  return personLineGate(line, name, a, b) && a != b;
}

bool Parsella::greetingLineMentionsName(const QString& line, const ParsedName& name) const {
  if (!looksLikeGreetingLine(line)) return false;
  const QString folded = text::foldedLower(line);
  for (const auto& part : {name.firstName(), name.middleName(), name.lastName()}) {
    if (!part) continue;
    const QString trimmed = text::trimmedWhitespaceAndNewlines(*part);
    if (!trimmed.isEmpty() && folded.contains(text::foldedLower(trimmed))) return true;
  }
  return false;
}

std::optional<qsizetype> Parsella::indexOfLineAboveName(qsizetype index, const ParsedName& name,
                                                        const QStringList& lines) const {
  if (index <= 0) return std::nullopt;
  qsizetype current = index - 1;
  if (index >= 2 && !greetingLineMentionsName(lines[index - 2], name) &&
      lineNamesAnotherPerson(lines[index - 1], name))
    current = index - 2;
  while (current >= 0 && lineRepeatsNameWithSameSurname(lines[current], name)) --current;
  if (current < 0) return std::nullopt;
  return current;
}

bool Parsella::lineLooksLikeStandaloneJobTitle(const QString& line, const LabelMap& emailAddresses,
                                               const std::vector<ParsedLink>& links) const {
  if (looksLikePhoneLine(line) || looksLikeURLLine(line) || looksLikeGreetingLine(line) ||
      looksLikeAddressComponent(line, {}) || isValidCountry(line))
    return false;
  for (const QString& piece : letterDigitRuns(line)) {
    const QString token = normalizeSignatureToken(piece);
    if (token.isEmpty()) continue;
    if (token == u"please" || token == u"fyi") return false;
    break;
  }
  if (lineContainsJobTitleKeyword(line) || looksLikeTitleCaseWords(line))
    return !lineHasCompanyEvidence(line, emailAddresses, links);
  return false;
}

bool Parsella::reselectNameByEmailLocalParts(const QString& text, std::optional<ParsedName>& name,
                                             std::optional<QString>& companyName,
                                             const LabelMap& emailAddresses,
                                             const std::vector<ParsedLink>& links,
                                             RangeMap& ranges) const {
  if (!text.contains(u'\n') || !name || emailAddresses.isEmpty()) return false;
  const QStringList lines = linesOf(trimmedLinesWithRanges(text));
  const QString display = normalizeSignatureToken(
      text::trimmedWhitespaceAndNewlines(name->localizedString(NameOrder::firstLast, false)));
  qsizetype current = -1;
  for (qsizetype i = 0; i < lines.size() && current < 0; ++i) {
    const QString bare = trimmedStrings({lines[i]}, basis::CharacterSet::punctuation()).first();
    if (normalizeSignatureToken(bare) == display) current = i;
  }
  if (current < 0) return false;
  const QSet<QString> localParts = normalizedEmailLocalParts(emailAddresses);
  if (localParts.isEmpty()) return false;

  struct Candidate {
    qsizetype index;
    ParsedName parsed;
    int score;
  };
  std::vector<Candidate> candidates;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (i == current || line.contains(u'@') || looksLikeURLLine(line) || looksLikePhoneLine(line) ||
        looksLikeGreetingLine(line) || isValidCountry(line))
      continue;
    const ParsedName parsed = parseName(line);
    const int score = emailLocalPartNameScore(parsed, localParts);
    if (parsed.firstName() && parsed.lastName() && score > 0)
      candidates.push_back({i, parsed, score});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
    if (a.score != b.score) return a.score > b.score;
    const bool aBelow = a.index == current + 1;
    const bool bBelow = b.index == current + 1;
    if (aBelow != bBelow) return aBelow;
    return a.index < b.index;
  });
  const int currentScore = emailLocalPartNameScore(*name, localParts);
  if (candidates.empty()) return false;
  const Candidate& best = candidates.front();
  if (currentScore > 0) {
    if (best.score < currentScore) return false;
    if (best.score == currentScore && !(best.score == 1 && looksLikeGreetingLine(lines[current])))
      return false;
  }

  ParsedName replacement = best.parsed;
  if (!name->jobTitle()) {
    if (const auto above = indexOfLineAboveName(best.index, best.parsed, lines)) {
      const QString& line = lines[*above];
      if (lineLooksLikeStandaloneJobTitle(line, emailAddresses, links)) {
        replacement = replacement.withJobTitle(line);
      } else if (lineHasCompanyEvidence(line, emailAddresses, links)) {
        bool replace = !companyName || companyName->isEmpty();
        if (!replace) {
          const QString companyToken = normalizeSignatureToken(*companyName);
          const QString lineToken = normalizeSignatureToken(line);
          replace = !lineToken.isEmpty() &&
                    (lineToken == companyToken ||
                     (lineToken.size() > companyToken.size() && lineToken.contains(companyToken)));
        }
        if (replace) {
          companyName = line;
          if (const auto range = rangeOfTrimmedLine(*above, text))
            ranges[ParsedRangeType::companyName()] = *range;
        }
      }
    }
  }
  if (companyName && lineMatchesFormattedName(*companyName, *name)) {
    companyName.reset();
    ranges.erase(ParsedRangeType::companyName());
  }
  const auto range = rangeOfTrimmedLine(best.index, text);
  if (!range) return false;
  name = replacement;
  ranges[ParsedRangeType::name()] = *range;
  return true;
}

void Parsella::relocateNameFromUnsuitableLine(const QString& text, std::optional<ParsedName>& name,
                                              RangeMap& ranges) const {
  const auto entry = ranges.find(ParsedRangeType::name());
  if (!name || entry == ranges.end()) return;
  const basis::TextRange nameRange = entry->second;
  const std::vector<LocatedLine> lines = trimmedLinesWithRanges(text);
  qsizetype nameLine = -1;
  for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
    const basis::TextRange r = lines[i].range;
    if (r.length > 0 && nameRange.length > 0 && r.location < nameRange.end() &&
        nameRange.location < r.end()) {
      nameLine = i;
      break;
    }
  }
  if (nameLine < 0) return;
  const QString& line = lines[nameLine].text;
  if (pipeLineStartsWithContactName(line, *name)) return;
  bool look =
      looksLikeGreetingLine(line) || line.contains(u'|') || looksLikeAddressComponent(line, {});
  if (!look && lineContainsJobTitleKeyword(line))
    look = parseName(line).completenessScore() >= name->completenessScore();
  if (!look) return;

  struct Candidate {
    qsizetype index;
    ParsedName parsed;
    qsizetype distance;
  };
  std::vector<Candidate> candidates;
  for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
    const QString& other = lines[i].text;
    if (i == nameLine || looksLikeGreetingLine(other) || looksLikeAddressComponent(other, {}) ||
        looksLikeURLLine(other) || looksLikePhoneLine(other) || other.contains(u'@') ||
        isValidCountry(other) || other.contains(u'|'))
      continue;
    const ParsedName parsed = parseName(other);
    if (parsed.firstName() && parsed.lastName())
      candidates.push_back({i, parsed, std::abs(i - nameLine)});
  }
  if (candidates.empty()) return;
  std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
  name = candidates.front().parsed;
  ranges[ParsedRangeType::name()] = lines[candidates.front().index].range;
}

void Parsella::applyPipeSignatureNameLine(const QString& text, std::optional<ParsedName>& name,
                                          std::optional<QString>& companyName,
                                          const LabelMap& emailAddresses,
                                          const std::vector<ParsedLink>& links,
                                          RangeMap& ranges) const {
  const std::vector<LocatedLine> lines = trimmedLinesWithRanges(text);
  const qsizetype count = std::min<qsizetype>(4, lines.size());
  auto unsuitable = [&](const QString& t) {
    return looksLikeAddressComponent(t, {}) || looksLikePhoneLine(t) || looksLikeURLLine(t) ||
           t.contains(u'@');
  };
  const auto insensitive = text::CaseInsensitive | text::DiacriticInsensitive;
  for (qsizetype i = 0; i < count; ++i) {
    const LocatedLine& line = lines[i];
    const QStringList components = sanitizedPipeComponents(line.text);
    if (components.size() < 2) continue;
    const QStringList words = whitespaceSeparatedWords(components.first());
    QString candidate = components.first();
    if (anyTokenLooksLikeWebAddress(words)) {
      QStringList kept;
      for (const QString& word : words)
        if (!word.contains(u'@') && !looksLikeURLLine(word)) kept.append(word);
      candidate = kept.join(u' ');
    }
    const ParsedName parsed = parseName(candidate);
    if (!parsed.firstName() || !parsed.lastName() || lineContainsJobTitleKeyword(candidate))
      continue;
    if (looksLikeGreetingLine(candidate) || unsuitable(candidate)) continue;
    QStringList rest;
    for (qsizetype c = 1; c < components.size(); ++c) {
      const QString& part = components[c];
      if (part.contains(u'@') || pipeMetadataComponentIsStandaloneContactLabel(part) ||
          looksLikePhoneLine(part) || looksLikeURLLine(part) ||
          looksLikeAddressComponent(part, {}) || isValidCountry(part))
        continue;
      rest.append(part);
    }
    std::optional<QString> title;
    for (const QString& part : rest) {
      if (lineContainsJobTitleKeyword(part)) {
        title = part;
        break;
      }
    }
    const auto company = bestCompanyLine(rest, title, emailAddresses, links);
    const ParsedName replacement = title ? parsed.withJobTitle(*title) : parsed;
    if (!nameLineHasOtherContent(name, ranges, lines, line.range)) continue;
    name = replacement;
    if (const basis::TextRange found =
            text::find(text, candidate, insensitive, line.range.location, line.range.end());
        found.isFound())
      ranges[ParsedRangeType::name()] = found;
    if (companyName && !companyName->isEmpty() && !companyName->contains(u'|')) return;
    if (company) {
      companyName = company;
      if (const basis::TextRange found =
              text::find(text, *company, insensitive, line.range.location, line.range.end());
          found.isFound())
        ranges[ParsedRangeType::companyName()] = found;
      return;
    }
    if (i + 1 >= static_cast<qsizetype>(lines.size())) return;
    const LocatedLine& next = lines[i + 1];
    if (looksLikeGreetingLine(next.text) || lineLooksLikePersonName(next.text) ||
        isRegionLine(next.text) || unsuitable(next.text) || isValidCountry(next.text))
      return;
    companyName = next.text;
    ranges[ParsedRangeType::companyName()] = next.range;
    return;
  }
}

} // namespace zentact
