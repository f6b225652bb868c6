// Small operations the field detection passes share: the address of a "mailto:" value,
// which e-mail-like text may be kept, web addresses among tokens, the line naming a
// company, company candidates against value domains, social handles and line trimming.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include <QUrl>

namespace zentact {

std::optional<QString> Parsella::sanitizeMailtoEmailAddress(const QString& value) const {
  QString address = text::trimmedWhitespaceAndNewlines(value);
  if (address.startsWith(u"mailto:", Qt::CaseInsensitive)) address.remove(0, 7);
  const qsizetype queryOrFragment =
      basis::findFirstOf(address, basis::CharacterSet::fromCharacters(u"?#")).location;
  if (queryOrFragment >= 0) address.truncate(queryOrFragment);
  if (address.isEmpty() || visibleEmailEvidenceStartsWithBoundary(address)) return std::nullopt;
  const QString decoded = QUrl::fromPercentEncoding(address.toUtf8());
  if (visibleEmailEvidenceStartsWithBoundary(decoded)) return std::nullopt;
  return sanitizeEmailAddress(address);
}

std::optional<QString> Parsella::acceptedVisibleEmailEvidence(const QString& candidate,
                                                              basis::TextRange range,
                                                              const QString& text) const {
  if (!visibleEmailEvidenceTokenIsURLPathPayload(candidate))
    return sanitizedVisibleEmailEvidenceIgnoringURLPath(candidate);
  const auto address = sanitizedVisibleEmailEvidenceIgnoringURLPath(candidate);
  if (!address || range.location < 0 || range.end() > text.size()) return std::nullopt;
  const basis::TextRange found =
      text::find(text, *address, text::CaseInsensitive, range.location, range.end());
  if (found.isFound() && urlPathEmailTokenHostMatchesPrecedingName(*address, found.location, text))
    return address;
  return std::nullopt;
}

bool Parsella::anyTokenLooksLikeWebAddress(const QStringList& tokens) {
  for (const QString& token : tokens)
    if (looksLikeURLLine(token)) return true;
  return false;
}

std::optional<QString> Parsella::firstCompanyIdentifierLine(const QStringList& lines) const {
  for (const QString& line : lines)
    if (!cachedMatches(companyNameIdentifierRegexp(), line, fullRange(line)).empty()) return line;
  return std::nullopt;
}

bool Parsella::companyCandidateMatchesValueDomain(const QString& candidate,
                                                  const QStringList& values) const {
  const QString candidateToken = normalizeSignatureToken(candidate);
  for (const QString& value : values) {
    if (normalizeSignatureToken(value) == candidateToken || !value.contains(u'.')) continue;
    const auto domain = registrableDomain(value);
    if (!domain) continue;
    const auto stem = normalizedRegistrableDomainStem(*domain);
    if (!stem || !pipeLeadingSegmentLooksLikeOrganizationName(candidate)) continue;
    if (explicitCompanyLineMatchesDomainStem(candidate, *stem)) return true;
  }
  return false;
}

QStringView Parsella::handlePrefix(QStringView text) {
  qsizetype end = 0;
  text::forEachCharacter(text, [&](QStringView c) {
    if (!text::isLetterCharacter(c) && !text::isNumberCharacter(c) && c != u"_" && c != u".")
      return false;
    end += c.size();
    return true;
  });
  return text.left(end);
}

qsizetype Parsella::atSignCount(QStringView text) {
  return text.count(u'@');
}

QStringList Parsella::trimmedLines(const QStringList& lines) {
  QStringList out;
  out.reserve(lines.size());
  for (const QString& line : lines) out.append(text::trimmedSpacesAndTabs(line));
  return out;
}

} // namespace zentact
