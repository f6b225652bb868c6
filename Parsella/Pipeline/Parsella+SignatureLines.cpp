// Line tests of the signature heuristics: greeting and sign-off lines, the company stems
// of the e-mail domains, lines with their source ranges, phone, URL and bare-domain lines,
// and company lines matched against domain stems.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

bool Parsella::looksLikeGreetingLine(const QString& line) const {
  static const QStringList signOffs = {QStringLiteral("best regards"),
                                       QStringLiteral("kind regards"),
                                       QStringLiteral("regards"),
                                       QStringLiteral("mit freundlichen grussen"),
                                       QStringLiteral("beste grusse"),
                                       QStringLiteral("freundliche grusse"),
                                       QStringLiteral("viele grusse"),
                                       QStringLiteral("herzliche grusse"),
                                       QStringLiteral("bien cordialement"),
                                       QStringLiteral("cordialement"),
                                       QStringLiteral("cordialmente"),
                                       QStringLiteral("saludos cordiales"),
                                       QStringLiteral("atentamente"),
                                       QStringLiteral("cordiali saluti"),
                                       QStringLiteral("a presto"),
                                       QStringLiteral("abracos"),
                                       QStringLiteral("atenciosamente"),
                                       QStringLiteral("com os melhores cumprimentos"),
                                       QStringLiteral("melhores cumprimentos"),
                                       QStringLiteral("respeitosamente"),
                                       QStringLiteral("met vriendelijke groet"),
                                       QStringLiteral("met vriendelijke groeten"),
                                       QStringLiteral("groet"),
                                       QStringLiteral("groeten"),
                                       QStringLiteral("z powazaniem"),
                                       QStringLiteral("z wyrazami szacunku"),
                                       QStringLiteral("pozdrawiam")};
  static const basis::Regex greeting(uR"re(^(?:hi|hello|dear)\b)re");
  static const basis::CharacterSet trimSet =
      basis::CharacterSet::whitespaceAndNewlines().united(basis::CharacterSet::punctuation());
  const QString cleaned = sanitize(line);
  const QString folded = basis::trimmed(text::foldedLower(cleaned), trimSet);
  if (folded.isEmpty()) return false;
  if (looksLikeSignOffLine(cleaned)) return true;
  if (greeting.hasMatch(folded)) return true;
  for (const QString& phrase : signOffs)
    if (folded.startsWith(phrase)) return true;
  return false;
}

bool Parsella::looksLikeSignOffLine(const QString& line) {
  static const basis::Regex signOff(uR"re(^\p{L}+(?:[ \t]+\p{L}+){0,2}[ \t]*[,!]$)re");
  return signOff.hasMatch(text::trimmedWhitespaceAndNewlines(line));
}

QSet<QString> Parsella::normalizedEmailDomainStems(const LabelMap& emailAddresses) const {
  QSet<QString> stems;
  for (const QString& address : emailAddresses) {
    if (!sanitizedVisibleEmailEvidenceIgnoringURLPath(address)) continue;
    const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) continue;
    const QString& domain = pieces.last();
    if (domain.startsWith(u'-') || domain.endsWith(u'-') || domain.contains(u"..")) continue;
    if (!emailDomainLabelsAreValid(domain)) continue;
    const auto registrable = registrableDomain(domain);
    if (!registrable) continue;
    if (auto stem = normalizedRegistrableDomainStem(*registrable)) stems.insert(*stem);
  }
  return stems;
}

std::optional<std::pair<QString, QString>> Parsella::splitTwoWordTitleAndCompany(
    const QString& line, const LabelMap& emailAddresses) const {
  const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
  if (words.size() != 2) return std::nullopt;
  const QString title = sanitize(words[0]);
  const QString company = sanitize(words[1]);
  if (title.isEmpty() || !lineContainsJobTitleKeyword(title) ||
      lineContainsJobTitleKeyword(company))
    return std::nullopt;
  const QString token = normalizeSignatureToken(company);
  if (token.isEmpty() || !normalizedEmailDomainStems(emailAddresses).contains(token))
    return std::nullopt;
  return std::make_pair(title, company);
}

std::vector<Parsella::LocatedLine> Parsella::trimmedLinesWithRanges(const QString& text) {
  std::vector<LocatedLine> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\n') continue;
    // A carriage return before the line feed forms one character with it: not a line end.
    if (i < text.size() && i > 0 && text[i - 1] == u'\r') continue;
    const QStringView line = QStringView(text).mid(start, i - start);
    const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
    if (!trimmed.isEmpty()) {
      qsizetype from = start;
      qsizetype to = i;
      while (from < to && text::isWhitespaceCharacter(
                              text::firstCharacter(QStringView(text).mid(from, to - from))))
        from += text::firstCharacter(QStringView(text).mid(from, to - from)).size();
      while (to > from && text::isWhitespaceCharacter(
                              text::lastCharacter(QStringView(text).mid(from, to - from))))
        to -= text::lastCharacter(QStringView(text).mid(from, to - from)).size();
      lines.push_back({trimmed, {from, to - from}});
    }
    start = i + 1;
  }
  return lines;
}

std::optional<basis::TextRange> Parsella::rangeOfTrimmedLine(qsizetype index, const QString& text) {
  const auto lines = trimmedLinesWithRanges(text);
  if (index < 0 || index >= static_cast<qsizetype>(lines.size())) return std::nullopt;
  return lines[static_cast<size_t>(index)].range;
}

bool Parsella::looksLikePhoneLine(const QString& line) const {
  if (cachedFirstMatch(enhancedPhoneRegex(), line, fullRange(line))) return true;
  if (cachedFirstMatch(formattedContactNumberRegexp(), line, fullRange(line))) return true;
  return matchesPhoneShape(line);
}

bool Parsella::matchesPhoneShape(const QString& text) {
  static const basis::Regex phoneShape(uR"re(^\+?[\d\s\-\(\)\.]{7,}$)re");
  return phoneShape.hasMatch(text);
}

bool Parsella::looksLikeURLLine(const QString& line) {
  const QString lower = line.toLower();
  return lower.startsWith(u"http://") || lower.startsWith(u"https://") || lower.startsWith(u"www.");
}

bool Parsella::lineContainsBareDomainWord(const QString& line) {
  static const basis::CharacterSet trimSet =
      basis::CharacterSet::fromCharacters(u" \t\r\n,;()<>[]{}\"'");
  QStringList words;
  for (const QString& word : whitespaceSeparatedWords(text::trimmedWhitespaceAndNewlines(line))) {
    const QString trimmed = basis::trimmed(word, trimSet);
    if (!trimmed.isEmpty()) words.append(trimmed);
  }
  if (words.size() < 2) return false;
  for (const QString& word : words) {
    if (word.contains(u'.') && !word.contains(u'@') && word == word.toLower() &&
        registrableDomain(word))
      return true;
  }
  return false;
}

QStringList Parsella::normalizedCompanyTokens(const QString& line) {
  QStringList tokens;
  for (const QString& run : letterDigitRuns(text::foldedLower(line))) {
    const QString token = normalizeSignatureToken(run);
    if (!token.isEmpty()) tokens.append(token);
  }
  return tokens;
}

bool Parsella::companyInitialsMatchDomainStem(const QString& line, const QString& stem) {
  if (text::characterCount(stem) < 3) return false;
  QString initials;
  for (const QString& token : normalizedCompanyTokens(line))
    initials += text::firstCharacter(token);
  return initials == stem;
}

bool Parsella::explicitCompanyLineMatchesDomainStem(const QString& line, const QString& stem) {
  if (stem.isEmpty()) return false;
  const QString whole = normalizeSignatureToken(line);
  if (whole.isEmpty()) return false;
  if (whole == stem) return true;
  const QStringList tokens = normalizedCompanyTokens(line);
  if (tokens.isEmpty()) return false;
  if (tokens.contains(stem)) return true;
  if (tokens.join(QString()) == stem) return true;
  if (companyInitialsMatchDomainStem(line, stem)) return true;
  QString prefix;
  for (const QString& token : tokens) {
    prefix += token;
    if (prefix == stem) return true;
  }
  return false;
}

bool Parsella::companyLineMatchesAnyDomainStem(const QString& line, const QSet<QString>& stems) {
  for (const QString& stem : stems)
    if (explicitCompanyLineMatchesDomainStem(line, stem)) return true;
  return false;
}

std::optional<basis::TextRange> Parsella::rangeOfDomainDerivedValue(
    const QString& value, const QString& text, const std::vector<ParsedLink>& links,
    const RangeMap& ranges) {
  const QString locale = text::currentLocaleIdentifier();
  for (const ParsedLink& link : links) {
    const auto host = link.url().host();
    if (!host) continue;
    QString cleaned = text::trimmedWhitespaceAndNewlines(*host).toLower();
    if (cleaned.isEmpty()) continue;
    if (cleaned.startsWith(u"www.")) cleaned.remove(0, 4);
    if (!basis::equalFolded(cleaned, value, basis::FoldCase, locale)) continue;
    const auto recorded = ranges.find(ParsedRangeType::link(link.url()));
    if (recorded == ranges.end() || !recorded->second.isWithin(text.size())) continue;
    const basis::TextRange found =
        text::find(text, value, text::CaseInsensitive | text::DiacriticInsensitive,
                   recorded->second.location, recorded->second.end());
    if (found.isFound()) return found;
  }
  if (const auto exact = text::find(text, value); exact.isFound()) return exact;
  const auto loose = text::find(text, value, text::CaseInsensitive | text::DiacriticInsensitive);
  if (loose.isFound()) return loose;
  return std::nullopt;
}

} // namespace zentact
