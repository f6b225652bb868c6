// Lines that carry the person's name: the full-name test, the choice of the company line
// among the parts of a signature line, the tests that compare a line or an e-mail local
// part with a parsed name, and a suffix written after the name on its line.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Pipeline/Orderings.h"
#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const text::SearchOptions kFoldedSearch = text::CaseInsensitive | text::DiacriticInsensitive;

bool rangesOverlap(basis::TextRange a, basis::TextRange b) {
  return a.length > 0 && b.length > 0 && a.location < b.end() && b.location < a.end();
}

QString joinedPresent(std::initializer_list<const std::optional<QString>*> parts) {
  QStringList present;
  for (const auto* part : parts)
    if (*part) present.append(**part);
  return text::trimmedWhitespaceAndNewlines(present.join(u' '));
}

bool isNameLineSeparator(QStringView c) {
  static const QStringList separators = {
      QStringLiteral("."),      QStringLiteral(","),      QStringLiteral("-"),
      QStringLiteral("\u2013"), QStringLiteral("\u2014"), QStringLiteral("\u00b7"),
      QStringLiteral("|"),      QStringLiteral("\u2022"), QStringLiteral("("),
      QStringLiteral("["),      QStringLiteral("{")};
  return separators.contains(c);
}

// Trimmed at both ends of punctuation other than ".".
QString trimmedPunctuationButPeriods(const QString& word) {
  auto strips = [](QStringView c) {
    return c != u"." && basis::CharacterSet::punctuation().containsScalarAt(c, 0);
  };
  QStringView view(word);
  while (!view.isEmpty() && strips(text::firstCharacter(view)))
    view = view.mid(text::firstCharacter(view).size());
  while (!view.isEmpty() && strips(text::lastCharacter(view)))
    view.chop(text::lastCharacter(view).size());
  return view.toString();
}

} // namespace

bool Parsella::lineLooksLikePersonName(const QString& line) const {
  const QString text = text::trimmedWhitespaceAndNewlines(line);
  if (text.isEmpty() || looksLikeGreetingLine(text) || isRegionLine(text) ||
      lineContainsJobTitleKeyword(text) || text.contains(u'@') || looksLikeContactValueLine(text))
    return false;
  if (looksLikeAddressComponent(text, {}) || isValidCountry(text)) return false;
  if (cachedFirstMatch(companyNameIdentifierRegexp(), text, fullRange(text))) return false;
  const ParsedName name = parseName(text);
  return name.firstName() && name.lastName() && name.completenessScore() >= 0.5;
}

std::optional<QString> Parsella::bestCompanyLine(const QStringList& lines,
                                                 const std::optional<QString>& jobTitleLine,
                                                 const LabelMap& emailAddresses,
                                                 const std::vector<ParsedLink>& links) const {
  std::vector<std::pair<QString, qsizetype>> candidates;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (!lineContainsJobTitleKeyword(lines[i])) candidates.emplace_back(lines[i], i);
  if (candidates.empty()) return std::nullopt;
  const qsizetype titleIndex = jobTitleLine ? lines.indexOf(*jobTitleLine) : -1;
  const bool titlePlaced = titleIndex >= 0;
  const bool single = candidates.size() == 1;
  const QSet<QString> stems =
      normalizedEmailDomainStems(emailAddresses) + normalizedLinkDomainStems(links);

  std::vector<ScoredLine> scored;
  for (const auto& [line, index] : candidates) {
    if (isRegionLine(line)) continue;
    const bool domain = companyLineMatchesAnyDomainStem(line, stems);
    const bool identifier =
        cachedFirstMatch(companyNameIdentifierRegexp(), line, fullRange(line)).has_value();
    const bool beforeTitle = titlePlaced ? index < titleIndex : single;
    if (!domain && !identifier && (!beforeTitle || lineLooksLikePersonName(line))) continue;
    qint64 score = identifier && domain ? 180 : domain ? 100 : identifier ? 80 : 0;
    if (beforeTitle) score += titlePlaced ? 20 : 10;
    if (looksLikeBareDomain(line)) score -= 30;
    scored.push_back({score, line});
  }
  if (scored.empty()) return std::nullopt;
  sortScoredLines(scored);
  return scored.front().line;
}

bool Parsella::lineMatchesParsedName(const QString& line, const std::optional<ParsedName>& name) {
  if (!name || !name->firstName() || !name->lastName()) return false;
  const QString text = text::trimmedWhitespaceAndNewlines(basis::toLower(line));
  const QString first = basis::toLower(*name->firstName());
  const QString last = basis::toLower(*name->lastName());
  const QString lastInitial =
      last.isEmpty() ? QStringLiteral(" ") : text::firstCharacter(last).toString();
  for (const QString& form :
       {first + u' ' + last, last + u' ' + first, first + last, first + u' ' + lastInitial})
    if (text == form) return true;
  return !first.isEmpty() && !last.isEmpty() && text.contains(first) && text.contains(last);
}

bool Parsella::lineLooksLikeParsedName(const QString& line, const std::optional<ParsedName>& name) {
  if (!name) return false;
  if (lineMatchesParsedName(line, name)) return true;
  const QString key = normalizeSignatureToken(line);
  if (key.isEmpty()) return false;
  for (const auto* part : {&name->prefix(), &name->firstName(), &name->middleName(),
                           &name->lastName(), &name->suffix()})
    if (*part && normalizeSignatureToken(**part) == key) return true;
  return false;
}

bool Parsella::lineMatchesFormattedName(const QString& line, const ParsedName& name) {
  const QString key = normalizeSignatureToken(line);
  const QString nameKey =
      normalizeSignatureToken(name.localizedString(NameOrder::firstLast, false));
  return !key.isEmpty() && !nameKey.isEmpty() && key == nameKey;
}

int Parsella::emailLocalPartNameScore(const ParsedName& name, const QSet<QString>& localParts) {
  if (!name.firstName() || !name.lastName()) return 0;
  const QString first = normalizeSignatureToken(*name.firstName());
  const QString last = normalizeSignatureToken(*name.lastName());
  if (first.isEmpty() || last.isEmpty()) return 0;
  const QString initial = text::firstCharacter(first).toString();
  int best = 0;
  for (const QString& part : localParts) {
    int score = 0;
    if (part.contains(first) && part.contains(last))
      score = 3;
    else if (part.contains(last) &&
             (part.contains(initial + last) || part.contains(last + initial)))
      score = 2;
    else if (part.contains(last))
      score = 1;
    best = std::max(best, score);
  }
  return best;
}

bool Parsella::nameLineHasOtherContent(const std::optional<ParsedName>& name,
                                       const RangeMap& ranges,
                                       const std::vector<LocatedLine>& lines,
                                       basis::TextRange candidateRange) const {
  if (!name || !name->firstName() || !name->lastName()) return true;
  const auto recorded = ranges.find(ParsedRangeType::name());
  if (recorded == ranges.end()) return true;
  const basis::TextRange nameRange = recorded->second;
  const LocatedLine* nameLine = nullptr;
  for (const LocatedLine& line : lines) {
    if (rangesOverlap(line.range, nameRange)) {
      nameLine = &line;
      break;
    }
  }
  if (!nameLine || rangesOverlap(candidateRange, nameRange)) return true;
  const QString& text = nameLine->text;
  if (looksLikeGreetingLine(text) || text.contains(u'|') || lineContainsJobTitleKeyword(text) ||
      looksLikeAddressComponent(text, {}) || looksLikeContactValueLine(text))
    return true;
  return text.contains(u'@');
}

std::optional<QString> Parsella::trailingNameSuffix(const ParsedName& name,
                                                    const QString& line) const {
  const auto& n = name;
  QStringList forms;
  for (const QString& form :
       {joinedPresent({&n.prefix(), &n.firstName(), &n.middleName(), &n.lastName()}),
        joinedPresent({&n.prefix(), &n.lastName(), &n.middleName(), &n.firstName()}),
        joinedPresent({&n.firstName(), &n.middleName(), &n.lastName()}),
        joinedPresent({&n.lastName(), &n.middleName(), &n.firstName()})})
    if (!form.isEmpty()) forms.append(form);
  basis::TextRange match;
  for (const QString& form : forms) {
    match = text::find(line, form, kFoldedSearch);
    if (match.isFound()) break;
  }
  if (!match.isFound()) return std::nullopt;
  if (!text::trimmedWhitespaceAndNewlines(QStringView(line).left(match.location)).isEmpty())
    return std::nullopt;
  QString after = text::trimmedWhitespaceAndNewlines(QStringView(line).mid(match.end()));
  if (after.isEmpty()) return std::nullopt;
  qsizetype start = 0;
  while (start < after.size()) {
    const QStringView c = text::firstCharacter(QStringView(after).mid(start));
    if (!text::isWhitespaceCharacter(c) && !text::isNewlineCharacter(c) && !isNameLineSeparator(c))
      break;
    start += c.size();
  }
  const QStringList words = splitIntoWords(QStringView(after).mid(start));
  if (words.isEmpty()) return std::nullopt;

  const QString candidate =
      text::trimmedWhitespaceAndNewlines(trimmedPunctuationButPeriods(words.first()));
  if (candidate.isEmpty() || !isNameSuffix(candidate)) return std::nullopt;
  const QString letters =
      text::runsOfCharacters(basis::toUpper(candidate), text::isLetterCharacter).join(QString());
  if (letters.size() != 1 || !QStringLiteral("IVX").contains(letters)) return candidate;
  if (words.size() == 1) return candidate;
  const QString next = basis::trimmed(words[1], basis::CharacterSet::punctuation());
  if (next.isEmpty()) return std::nullopt;
  qsizetype digits = 0;
  text::forEachCharacter(next, [&](QStringView c) {
    if (c.size() == 1 && c[0].isDigit()) ++digits;
    return true;
  });
  if (next.contains(u'@') || next.startsWith(u'+') || digits >= 7 || next[0].isDigit())
    return candidate;
  return std::nullopt;
}

} // namespace zentact
