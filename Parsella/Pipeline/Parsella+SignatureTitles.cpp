// Job title and company from one signature line ("CTO at Acme", "Engineer - acme",
// "Acme | CTO | EMEA"), and a company candidate cleaned of the person's leading words.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

QStringList spacedWords(const QString& text) {
  return text.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

bool Parsella::hasCompanyEvidence(const QString& text, const QSet<QString>& stems) const {
  return companyLineMatchesAnyDomainStem(text, stems) ||
         cachedFirstMatch(companyNameIdentifierRegexp(), text, fullRange(text));
}

Parsella::TitleAndCompany Parsella::jobTitleAndCompany(const QString& signatureLine,
                                                       const LabelMap& emailAddresses,
                                                       const std::vector<ParsedLink>& links) const {
  const QString line = sanitize(signatureLine);
  if (line.isEmpty() || line.contains(u'@') || looksLikeContactOrAddressLine(line)) return {};
  const QSet<QString> stems =
      normalizedEmailDomainStems(emailAddresses) + normalizedLinkDomainStems(links);
  auto plausibleCompany = [&](const QString& company) {
    return !company.contains(u'@') && !looksLikeContactOrAddressLine(company);
  };
  auto titleEvidence = [&](const QString& text) {
    return lineContainsJobTitleKeyword(text) && !isRegionLine(text);
  };

  if (!line.contains(u'|')) {
    auto splitAt = [&](basis::TextRange found) {
      return std::pair{sanitize(line.left(found.location)), sanitize(line.mid(found.end()))};
    };
    auto acceptable = [&](const QString& title, const QString& company) {
      return !title.isEmpty() && !company.isEmpty() && !looksLikeAddressComponent(title, {}) &&
             plausibleCompany(company);
    };
    for (const char16_t* separator : {u" at ", u" en "}) {
      const basis::TextRange found = text::find(line, separator, text::CaseInsensitive);
      if (!found.isFound()) continue;
      const auto [title, company] = splitAt(found);
      if (hasCompanyEvidence(company, stems) && acceptable(title, company)) return {title, company};
    }
    for (const char16_t* separator : {u" - ", u" \u2013 ", u" \u2014 "}) {
      const basis::TextRange found = text::find(line, separator);
      if (!found.isFound()) continue;
      const auto [title, company] = splitAt(found);
      if (stems.contains(normalizeSignatureToken(company)) && acceptable(title, company))
        return {title, company};
    }
    return {};
  }

  const QStringList components = sanitizedPipeComponents(line);
  if (components.size() < 2) return {};
  bool anyContactData = false;
  QStringList kept;
  for (const QString& component : components) {
    const bool contact = signaturePipeComponentLooksLikeContactData(component);
    anyContactData = anyContactData || contact;
    if (!contact && !looksLikeLegalMetadataSegment(component)) kept.append(component);
  }
  if (kept.isEmpty()) return {};
  if (kept.size() == 1) {
    if (hasCompanyEvidence(kept.first(), stems)) return {std::nullopt, kept.first()};
    return {};
  }
  const QString& first = kept.first();
  const bool firstIsCompany = hasCompanyEvidence(first, stems);
  if (firstIsCompany) {
    QStringList titles;
    for (const QString& component : kept.mid(1))
      if (!isRegionLine(component)) titles.append(component);
    bool titled = false;
    for (const QString& title : titles)
      if (titleEvidence(title)) titled = true;
    if (titled) {
      const QString title = sanitize(titles.join(QStringLiteral(" | ")));
      if (!title.isEmpty()) return {title, first};
    }
    if (titles.isEmpty()) return {std::nullopt, first};
  }
  if (kept.size() == 2) {
    const QString& a = kept[0];
    const QString& b = kept[1];
    const bool aCompany = firstIsCompany;
    const bool bCompany = hasCompanyEvidence(b, stems);
    const bool aTitle = titleEvidence(a);
    const bool bTitle = titleEvidence(b);
    if (b.contains(u'.')) {
      if (const auto domain = registrableDomain(b)) {
        if (const auto stem = normalizedRegistrableDomainStem(*domain)) {
          if (!aTitle && pipeLeadingSegmentLooksLikeOrganizationName(a) &&
              explicitCompanyLineMatchesDomainStem(a, *stem))
            return {std::nullopt, a};
        }
      }
    }
    if (aCompany && bTitle && !aTitle) return {b, a};
    if (aTitle && !bTitle && bCompany) return {a, b};
    if (aCompany && isRegionLine(b) && !bCompany) return {std::nullopt, a};
  }
  const QString company = sanitize(kept.last());
  const QString title = sanitize(kept.mid(0, kept.size() - 1).join(QStringLiteral(" | ")));
  if (company.isEmpty() || title.isEmpty()) return {};
  const bool evidence = hasCompanyEvidence(company, stems);
  if (anyContactData && !evidence) return {};
  if (pipeMetadataComponentLooksLikeStandaloneAcronym(company) && !evidence) return {};
  if (!plausibleCompany(company)) return {};
  return {title, company};
}

QString Parsella::companyNameRemovingLeadingPersonWords(const QString& candidate,
                                                        const std::optional<ParsedName>& name,
                                                        const LabelMap& emailAddresses) const {
  QStringList words = spacedWords(candidate);
  if (words.size() < 2 || !name) return candidate;
  qsizetype removed = 0;
  const QString lastKey = name->lastName() ? normalizeSignatureToken(*name->lastName()) : QString();
  if (!lastKey.isEmpty() && lastKey == normalizeSignatureToken(words.first())) {
    removed = 1;
  } else if (name->jobTitle()) {
    QStringList titleKeys;
    for (const QString& word : spacedWords(*name->jobTitle()))
      titleKeys.append(normalizeSignatureToken(word));
    if (!titleKeys.isEmpty() && titleKeys.size() < words.size()) {
      bool same = true;
      for (qsizetype i = 0; i < titleKeys.size(); ++i)
        if (normalizeSignatureToken(words[i]) != titleKeys[i]) same = false;
      if (same) removed = titleKeys.size();
    }
  }
  if (removed == 0) return candidate;
  const QString& last = words.last();
  if (normalizedEmailDomainStems(emailAddresses).contains(normalizeSignatureToken(last)))
    return last;
  return candidate;
}

} // namespace zentact
