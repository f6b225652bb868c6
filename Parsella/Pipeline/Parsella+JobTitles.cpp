// Job-title keywords and title phrases, tested against the process-wide job-title set.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"

namespace zentact {

bool Parsella::lineContainsJobTitleKeyword(const QString& line) {
  const auto set = jobTitleSetSnapshot();
  if (!set || set->isEmpty()) return false;
  for (const QString& word : lowercasedAlphanumericWords(line))
    if (set->contains(word)) return true;
  return false;
}

bool Parsella::looksLikeJobTitlePhrase(const QString& line, qsizetype wordCount,
                                       bool hasCompanyIdentifier) {
  if (wordCount < 1 || wordCount > 3 || hasCompanyIdentifier) return false;
  const QStringList words = lowercasedAlphanumericWords(line);
  if (words.isEmpty()) return false;
  if (words.first() == u"chief" && words.last() == u"officer") return true;
  const auto set = jobTitleSetSnapshot();
  return set && set->contains(words.join(u' '));
}

QString Parsella::sanitizeJobTitleCandidate(const QString& candidate) const {
  static const basis::CharacterSet trimSet = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"|"));
  return basis::trimmed(sanitize(candidate), trimSet);
}

void Parsella::dropCompanyMatchingJobTitle(const std::optional<ParsedName>& name,
                                           std::optional<QString>& companyName, RangeMap& ranges) {
  if (!name || !name->jobTitle() || !companyName) return;
  if (normalizeSignatureToken(*name->jobTitle()) != normalizeSignatureToken(*companyName)) return;
  companyName.reset();
  ranges.erase(ParsedRangeType::companyName());
}

bool Parsella::isRegionLine(const QString& text) {
  static const QSet<QString> regions = {QStringLiteral("apac"),
                                        QStringLiteral("amer"),
                                        QStringLiteral("anz"),
                                        QStringLiteral("asia pacific"),
                                        QStringLiteral("benelux"),
                                        QStringLiteral("dach"),
                                        QStringLiteral("emea"),
                                        QStringLiteral("europe"),
                                        QStringLiteral("global"),
                                        QStringLiteral("latam"),
                                        QStringLiteral("middle east"),
                                        QStringLiteral("north america"),
                                        QStringLiteral("south america"),
                                        QStringLiteral("uk"),
                                        QStringLiteral("usa")};
  return regions.contains(whitespaceSeparatedWords(text::foldedLower(text)).join(u' '));
}

} // namespace zentact
