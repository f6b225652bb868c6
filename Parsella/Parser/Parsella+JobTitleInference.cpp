// Job title and company inference from the layout around the name: the text between the
// name and a known company, the text after the name when the company stands above it,
// or the text between the name and the first e-mail address; then the company from the
// line structure and from a legal-form line just above the name.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const char* const kSignature =
    "parseJobTitle(from:name:companyName:emails:links:ranges:"
    "allowDomainFallbackWithoutExistingCompany:)";

bool isEmpty(const std::optional<QString>& text) {
  return !text || text->isEmpty();
}

// The text's lines trimmed of white space (`newlinesToo`: and line breaks), blank ones
// dropped.
QStringList linesOf(const QString& text, bool newlinesToo) {
  QStringList pieces{QString()};
  text::forEachCharacter(text, [&](QStringView c) {
    if (text::isNewlineCharacter(c))
      pieces.append(QString());
    else
      pieces.last() += c;
    return true;
  });
  QStringList lines;
  for (const QString& piece : pieces) {
    const QString line =
        newlinesToo ? text::trimmedWhitespaceAndNewlines(piece) : text::trimmedSpacesAndTabs(piece);
    if (!line.isEmpty()) lines.append(line);
  }
  return lines;
}

bool isPlainPhone(const QString& text) {
  static const basis::Regex phone(uR"re(^\+?[\d\s\-\(\)\.]+$)re");
  return phone.hasMatch(text);
}

QString withoutLeadingLastName(const QString& text, const ParsedName& name) {
  if (!name.lastName() || name.lastName()->isEmpty() || !text.startsWith(*name.lastName()))
    return text;
  return text::trimmedSpacesAndTabs(QStringView(text).mid(name.lastName()->size()));
}

bool hasLineBreak(const QString& text) {
  return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

bool Parsella::isPhoneLikeTitleText(const QString& text) const {
  return cachedFirstMatch(enhancedPhoneRegex(), text, fullRange(text)) ||
         cachedFirstMatch(formattedContactNumberRegexp(), text, fullRange(text)) ||
         isPlainPhone(text);
}

void Parsella::parseJobTitle(const QString& text, std::optional<ParsedName>& name,
                             std::optional<QString>& companyName, const LabelMap& emails,
                             const std::vector<ParsedLink>& links, const RangeMap& ranges,
                             bool& allowDomainFallbackWithoutExistingCompany) const {
  auto trace = [&](const QString& message) { debugLog(kSignature, [&] { return message; }); };
  const auto nameEntry = ranges.find(ParsedRangeType::name());
  if (!name || name->jobTitle() || nameEntry == ranges.end()) {
    trace(QStringLiteral(" Skipping job title parsing - name: %1, jobTitle nil: %2, nameRange: %3")
              .arg(name ? u"true" : u"false", name && name->jobTitle() ? u"false" : u"true",
                   nameEntry != ranges.end() ? u"true" : u"false"));
    return;
  }
  const basis::TextRange nameRange = nameEntry->second;
  if (!nameRange.isWithin(text.size())) return;
  trace(QStringLiteral(" Parsing job title for name: ") +
        text::trimmedWhitespaceAndNewlines(name->localizedString(NameOrder::firstLast, false)));

  std::optional<QString> candidate;
  auto skipIf = [&](const QString& line, const QString& what) {
    trace(QStringLiteral(" Skipped ") + what + QStringLiteral("-like text as job title: ") + line);
  };

  const auto companyEntry = ranges.find(ParsedRangeType::companyName());
  const bool hasCompanyRange = companyEntry != ranges.end();
  const basis::TextRange companyRange = hasCompanyRange ? companyEntry->second : basis::TextRange{};

  if (hasCompanyRange && companyRange.end() < nameRange.location) {
    // Company first: the job title is the line after the name.
    if (nameRange.end() >= text.size()) return;
    QString after = text::trimmedWhitespaceAndNewlines(QStringView(text).mid(nameRange.end()));
    if (text::characterCount(after) >= 2) {
      trace(QStringLiteral(" Found text after name (company first order): ") + after);
      bool usable = true;
      if (hasLineBreak(after)) {
        const auto first = firstNonBlankString(after.split(u'\n'));
        if (first)
          after = text::trimmedSpacesAndTabs(*first);
        else
          usable = false;
      }
      if (usable) {
        if (isPhoneLikeTitleText(after))
          skipIf(after, QStringLiteral("phone number"));
        else if (after.contains(u'@'))
          skipIf(after, QStringLiteral("email"));
        else if (basis::toLower(after).startsWith(u"http") ||
                 basis::toLower(after).startsWith(u"www."))
          skipIf(after, QStringLiteral("URL"));
        else if (looksLikeAddressComponent(after, {}))
          skipIf(after, QStringLiteral("address"));
        else if (isValidCountry(after))
          skipIf(after, QStringLiteral("country"));
        else {
          candidate = after;
          trace(QStringLiteral(" Extracted job title (after name): ") + after);
        }
      }
    }
  } else if (hasCompanyRange && nameRange.end() < companyRange.location) {
    // Between the name and the company.
    if (companyRange.location <= nameRange.end()) return;
    QString between =
        withoutLeadingLastName(text::trimmedWhitespaceAndNewlines(QStringView(text).mid(
                                   nameRange.end(), companyRange.location - nameRange.end())),
                               *name);
    if (!between.isEmpty()) {
      trace(QStringLiteral(" Found text between name and company: ") + between);
      const QStringList lines = linesOf(between, false);
      if (!lines.isEmpty()) {
        const QString& first = lines.first();
        if (normalizeSignatureToken(first).isEmpty()) return;
        const bool phone = isPhoneLikeTitleText(first);
        const bool address = looksLikeAddressComponent(first, lines.mid(1));
        const TitleAndCompany split = jobTitleAndCompany(first, emails, links);
        if (split.company && split.jobTitle) {
          if (isEmpty(companyName)) companyName = split.company;
          candidate = split.jobTitle;
          trace(QStringLiteral(" Split delimited metadata before company range into job title '") +
                *split.jobTitle + QStringLiteral("' and company '") + *split.company + u'\'');
        } else if (split.company) {
          if (isEmpty(companyName) || lineLooksLikeParsedName(*companyName, name))
            companyName = split.company;
          trace(QStringLiteral(
                    " Recovered company-only delimited metadata before company range as '") +
                *split.company + u'\'');
        } else if (phone) {
          skipIf(first, QStringLiteral("phone number"));
        } else if (address) {
          skipIf(first, QStringLiteral("address"));
        } else {
          candidate = sanitizeJobTitleCandidate(first);
          trace(QStringLiteral(" Extracted job title: ") + *candidate);
        }
      }
      if (lines.size() >= 2) {
        const QString& second = lines[1];
        const QString companyFromLine = companyNameRemovingLeadingPersonWords(second, name, emails);
        const bool keep =
            !isEmpty(companyName) && !isValidCountry(*companyName) &&
            !lineLooksLikeParsedName(*companyName, name) &&
            !(normalizeSignatureToken(*companyName) == normalizeSignatureToken(second) &&
              normalizeSignatureToken(*companyName) != normalizeSignatureToken(companyFromLine));
        if (!keep) {
          QStringList adjacent{lines.first()};
          adjacent += lines.mid(2);
          if (!isPhoneLikeTitleText(companyFromLine) && !companyFromLine.contains(u'@') &&
              !isValidCountry(companyFromLine) &&
              !looksLikeAddressComponent(companyFromLine, adjacent)) {
            companyName = companyFromLine;
            trace(QStringLiteral(" Inferred company name from line after job title: ") +
                  companyFromLine);
          }
        }
      }
    }
  } else if (!hasCompanyRange && !emails.isEmpty()) {
    // Between the name and the first e-mail address.
    trace(QStringLiteral(" No company range found, checking for job title before email address"));
    std::optional<basis::TextRange> emailRange;
    if (emails.size() == 1) {
      trace(QStringLiteral(" Single email found: ") + emails.firstKey());
      if (const auto found = ranges.find(ParsedRangeType::emailAddress(emails.firstKey()));
          found != ranges.end())
        emailRange = found->second;
    } else {
      trace(QStringLiteral(" Multiple emails found, selecting first occurrence"));
      emailRange = earliestEmailAddressRange(emails, ranges, std::nullopt);
    }
    if (emailRange && emailRange->location > nameRange.end() &&
        emailRange->location <= text.size()) {
      const QString stretch =
          withoutLeadingLastName(text::trimmedWhitespaceAndNewlines(QStringView(text).mid(
                                     nameRange.end(), emailRange->location - nameRange.end())),
                                 *name);
      const QStringList lines = linesOf(stretch, false);
      if (leadingLineLooksLikeCompanyBeforeAddressBlock(lines, name, companyName, emails)) {
        companyName = lines.first();
        trace(QStringLiteral(" Preserved leading company-like line before address block: ") +
              lines.first());
      } else {
        candidate = titleBeforeEmail(stretch, companyName, emails, links);
        if (candidate)
          trace(QStringLiteral(" Extracted job title from email context: ") + *candidate);
      }
    } else if (emailRange && emailRange->location == nameRange.end()) {
      return;
    }
  }

  if (candidate) {
    trace(QStringLiteral(" Setting final job title: ") + *candidate);
    name = name->withJobTitle(candidate);
    if (!companyName)
      companyFromStructure(text, *name, companyName, emails, links,
                           allowDomainFallbackWithoutExistingCompany);
  }
  companyAboveName(text, *name, companyName);
}

std::optional<QString> Parsella::titleBeforeEmail(const QString& stretch,
                                                  std::optional<QString>& companyName,
                                                  const LabelMap& emails,
                                                  const std::vector<ParsedLink>& links) const {
  auto trace = [&](const QString& message) { debugLog(kSignature, [&] { return message; }); };
  QString text = stretch;
  if (text.contains(u',')) {
    QStringList pieces;
    for (const QString& piece : text.split(u',')) pieces.append(text::trimmedSpacesAndTabs(piece));
    if (const auto first = firstNonEmptyString(pieces)) text = *first;
  }
  if (hasLineBreak(text)) {
    QStringList pieces;
    for (const QString& piece : text.split(u'\n')) pieces.append(text::trimmedSpacesAndTabs(piece));
    if (const auto first = firstNonEmptyString(pieces)) text = *first;
  }
  if (text::characterCount(text) < 2) return std::nullopt;
  trace(QStringLiteral(" Processing text between name and email: ") + text);
  if (isMailtoPseudoLabel(text)) {
    trace(QStringLiteral(" Skipped contact-data syntax as job title: ") + text);
    return std::nullopt;
  }
  if (isEmailLabelText(text)) {
    trace(QStringLiteral(" Skipped email label as job title: ") + text);
    return std::nullopt;
  }
  const TitleAndCompany split = jobTitleAndCompany(text, emails, links);
  if (split.company) {
    if (isEmpty(companyName)) companyName = split.company;
    trace(QStringLiteral(" Split delimited metadata in email context into job title '") +
          split.jobTitle.value_or(QStringLiteral("<none>")) + QStringLiteral("' and company '") +
          *split.company + u'\'');
    return split.jobTitle;
  }
  if (text.contains(u'|')) return titleFromPipeLine(text, companyName, emails, links);

  if (!text.contains(u',') || text.contains(u'@')) {
    if (isPhoneLikeTitleText(text)) {
      trace(QStringLiteral(" Skipped phone number-like text as job title: ") + text);
      return std::nullopt;
    }
    if (looksLikeAddressComponent(text, {})) {
      trace(QStringLiteral(" Skipped address-like text as job title: ") + text);
      return std::nullopt;
    }
    static const basis::CharacterSet angles = basis::CharacterSet::fromCharacters(u"<>");
    const QString cleaned =
        text::trimmedWhitespaceAndNewlines(basis::trimmed(sanitize(text), angles));
    if (const auto titled = splitSingleLineJobTitleAndCompany(text, links)) {
      if (isEmpty(companyName)) companyName = titled->second;
      return titled->first;
    }
    if (!cleaned.isEmpty() && textMatchesLinkDomain(cleaned, links)) {
      if (isEmpty(companyName)) companyName = cleaned;
      return std::nullopt;
    }
    if (const auto titled = splitTwoWordTitleAndCompany(text, emails)) {
      if (isEmpty(companyName)) companyName = titled->second;
      return titled->first;
    }
    return sanitizeJobTitleCandidate(text);
  }
  // Only blank comma-separated pieces were left: the pieces themselves.
  QStringList pieces;
  for (const QString& piece : text.split(u',')) pieces.append(sanitize(piece));
  trace(QStringLiteral(" Found comma-separated components: ") + pieces.join(QStringLiteral(", ")));
  if (pieces.isEmpty()) return std::nullopt;
  if (pieces.size() >= 2 && isEmpty(companyName) && !pieces[1].isEmpty()) {
    companyName = pieces[1];
    trace(QStringLiteral(" Set company name from comma-separated component: ") + pieces[1]);
  }
  if (pieces.first().isEmpty()) return std::nullopt;
  return pieces.first();
}

std::optional<QString> Parsella::titleFromPipeLine(const QString& text,
                                                   std::optional<QString>& companyName,
                                                   const LabelMap& emails,
                                                   const std::vector<ParsedLink>& links) const {
  auto trace = [&](const QString& message) { debugLog(kSignature, [&] { return message; }); };
  QStringList parts;
  for (const QString& part : text.split(u'|')) {
    const QString cleaned = sanitize(part);
    if (!cleaned.isEmpty()) parts.append(cleaned);
  }
  const bool contactData = containsContactLabelToken(parts);
  const QStringList kept = filteredPipeMetadataComponents(parts);
  const bool legalTail = laterComponentsContainLegalMetadata(kept);
  trace(QStringLiteral(" Found pipe-separated components: ") + parts.join(QStringLiteral(", ")));

  std::optional<QString> candidate;
  bool companyFromLast = false;
  if (kept.isEmpty()) {
    trace(QStringLiteral(" Skipped pipe-separated fallback because components are contact data: ") +
          text);
    companyFromLast = !contactData && !legalTail;
  } else if (kept.size() == 1 && !kept.first().isEmpty() &&
             text::trimmedWhitespaceAndNewlines(text).endsWith(u'|')) {
    if (isEmpty(companyName)) companyName = kept.first();
    trace(QStringLiteral(" Kept trailing-pipe metadata as company: ") + kept.first());
    companyFromLast = !contactData && !legalTail;
  } else if (!contactData && !legalTail) {
    candidate =
        kept.size() < 3
            ? kept.first()
            : sanitizeJobTitleCandidate(kept.mid(0, kept.size() - 1).join(QStringLiteral(" | ")));
    companyFromLast = true;
  } else if (!contactData) {
    trace(QStringLiteral(
              " Skipped pipe-separated fallback because line looks like legal metadata: ") +
          text);
    return std::nullopt;
  } else {
    candidate = sanitizeJobTitleCandidate(kept.join(QStringLiteral(" | ")));
    trace(QStringLiteral(" Kept pipe-separated non-contact components as job title: ") +
          *candidate);
    return candidate;
  }
  if (companyFromLast && isEmpty(companyName) && !kept.isEmpty() && !kept.last().isEmpty()) {
    const QString& last = kept.last();
    const QSet<QString> stems =
        normalizedLinkDomainStems(links) + normalizedEmailDomainStems(emails);
    if (!(pipeMetadataComponentLooksLikeStandaloneAcronym(last) &&
          !stems.contains(normalizeSignatureToken(last)))) {
      companyName = last;
      trace(QStringLiteral(" Set company name from pipe-separated component: ") + last);
    }
  }
  return candidate;
}

void Parsella::companyFromStructure(const QString& text, const ParsedName& name,
                                    std::optional<QString>& companyName, const LabelMap& emails,
                                    const std::vector<ParsedLink>& links,
                                    bool& allowDomainFallbackWithoutExistingCompany) const {
  const std::optional<QString> namePart = name.firstName() ? name.firstName() : name.lastName();
  if (!namePart || !name.jobTitle()) return;
  if (text.toUtf8().size() < name.jobTitle()->toUtf8().size() || !hasLineBreak(text)) return;
  // A greeting or sign-off above the name is never the company.
  QStringList lines = linesOf(text, false);
  lines.removeIf([&](const QString& line) { return looksLikeGreetingLine(line); });
  const auto line = firstString(lines, *name.jobTitle(), *namePart);
  if (!line) return;
  const QString candidate = companyNameRemovingLeadingPersonWords(*line, name, emails);
  const QString lower = basis::toLower(candidate);
  const bool competing = lineNamesCompetingPerson(*line, name);
  if (competing) allowDomainFallbackWithoutExistingCompany = true;
  const std::pair<bool, const char*> tests[] = {
      {isPlainPhone(candidate), "phone number-like text"},
      {candidate.contains(u'@'), "email-like text"},
      {lower.startsWith(u"http") || lower.startsWith(u"www."), "URL-like text"},
      {cachedFirstMatch(pronounRegex(), candidate, fullRange(candidate)).has_value(),
       "pronoun declaration"},
      {lineMatchesParsedName(candidate, name), "person's name"},
      {isUncorroboratedPipeAcronymLine(candidate, emails, links),
       "uncorroborated pipe acronym line"},
      {competing, "competing person line"},
      {looksLikeAddressComponent(candidate, {}), "address-like text"},
      {isValidCountry(candidate), "country-like text"}};
  for (const auto& test : tests) {
    if (!test.first) continue;
    const QString what = QString::fromLatin1(test.second);
    debugLog(kSignature, [&] {
      return QStringLiteral(" Skipped ") + what + QStringLiteral(" as company name: ") + candidate;
    });
    return;
  }
  companyName = candidate;
  debugLog(kSignature, [&] {
    return QStringLiteral(" Inferred company name from text structure: ") + candidate;
  });
}

void Parsella::companyAboveName(const QString& text, const ParsedName& name,
                                std::optional<QString>& companyName) const {
  const QStringList lines = linesOf(text, true);
  const QString shown =
      text::trimmedWhitespaceAndNewlines(name.localizedString(NameOrder::firstLast, false));
  const qsizetype index = lines.indexOf(shown);
  if (index <= 0) return;
  const QString& above = lines[index - 1];
  const QString companyKey = foldedAlphanumericKey(companyName.value_or(QString()));
  const QString lineKey = foldedAlphanumericKey(above);
  const bool acceptable =
      companyKey.isEmpty() || (companyKey.size() < lineKey.size() && lineKey.contains(companyKey));
  if (!cachedFirstMatch(companyNameIdentifierRegexp(), above, fullRange(above))) return;
  const QString lower = basis::toLower(above);
  if (isPlainPhone(above) || above.contains(u'@') || lower.startsWith(u"http") ||
      lower.startsWith(u"www.") || looksLikeAddressComponent(above, {}) || isValidCountry(above))
    return;
  if (acceptable) companyName = above;
}

} // namespace zentact
