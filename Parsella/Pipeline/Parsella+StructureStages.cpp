// The job title and company read from the structure of the lines after the name: the
// first line after the name as the job-title line (with its pipe, comma or two-word
// structure), a claim on that line, and the line after it as the company line when it
// is close enough and nothing marks it as something else.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include <QUuid>

namespace zentact {

namespace {

const char* kSignature = "parse(text:)";

QString quotedList(const QStringList& items) {
  QStringList quoted;
  for (const QString& item : items) quoted.append(u'"' + item + u'"');
  return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

QStringList trimmedComponents(const QString& line, QChar separator) {
  QStringList components;
  for (const QString& piece : line.split(separator))
    components.append(text::trimmedSpacesAndTabs(piece));
  return components;
}

} // namespace

bool Parsella::companyCandidateIsValid(const QString& company,
                                       const std::optional<ParsedName>& name) {
  if (company.isEmpty()) return false;
  const QString lower = company.toLower();
  if (lower == u"state" || lower == u"city") return false;
  for (const char16_t* mark : {u"≤", u"•", u"©"})
    if (company.contains(QStringView(mark))) return false;
  return !lineLooksLikeParsedName(company, name);
}

std::optional<bool> Parsella::proximityRuleSelectsCandidate(const std::optional<QString>& company,
                                                            const QString& secondLine,
                                                            const QString& candidate) {
  if (!company) return std::nullopt;
  const QString token = normalizeSignatureToken(*company);
  return token == normalizeSignatureToken(secondLine) &&
         token != normalizeSignatureToken(candidate);
}

bool Parsella::allLinesAreGreetings(const QStringList& lines) const {
  return std::all_of(lines.begin(), lines.end(),
                     [&](const QString& line) { return looksLikeGreetingLine(line); });
}

bool Parsella::componentsContainContactData(const QStringList& components) const {
  return std::any_of(components.begin(), components.end(), [&](const QString& component) {
    return signaturePipeComponentLooksLikeContactData(component);
  });
}

bool Parsella::laterComponentsContainLegalMetadata(const QStringList& components) {
  return std::any_of(
      components.begin() + std::min<qsizetype>(1, components.size()), components.end(),
      [](const QString& component) { return looksLikeLegalMetadataSegment(component); });
}

void Parsella::claimJobTitleRange(const QString& line, const QString& originalText,
                                  RangeMap& ranges) const {
  const basis::TextRange found = text::find(originalText, line);
  if (!found.isFound()) return;
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const auto url = basis::Url::fromString(QStringLiteral("temp://jobtitle-") + uuid);
  if (!url) return;
  ranges[ParsedRangeType::link(*url)] = found;
  debugLog(kSignature, [&] {
    return QStringLiteral(" Claimed job title range to prevent leftovers confusion: '") + line +
           u'\'';
  });
}

void Parsella::inferJobTitleFromStructure(std::optional<ParsedName>& name,
                                          std::optional<QString>& companyName,
                                          const LabelMap& emailAddresses, const LinkSet& links,
                                          RangeMap& ranges, const QString& originalText) const {
  const auto nameEntry = ranges.find(ParsedRangeType::name());
  if (!name || name->jobTitle() || nameEntry == ranges.end()) return;
  const basis::TextRange nameRange = nameEntry->second;
  QStringList linesBefore;
  for (const QString& piece : originalText.left(nameRange.location).split(u'\n'))
    if (const QString trimmed = text::trimmedWhitespaceAndNewlines(piece); !trimmed.isEmpty())
      linesBefore.append(trimmed);
  if (!allLinesAreGreetings(linesBefore)) return;
  if (companyName) {
    const QString lower = companyName->toLower();
    if (lower != u"state" && lower != u"city" && !lineLooksLikeParsedName(*companyName, name))
      return;
  }
  const QString after =
      text::trimmedWhitespaceAndNewlines(QStringView(originalText).mid(nameRange.end()));
  if (after.isEmpty()) return;
  QStringList lines;
  for (const QString& piece : after.split(u'\n')) {
    const QString trimmed = text::trimmedSpacesAndTabs(piece);
    if (!trimmed.isEmpty()) lines.append(trimmed);
  }
  if (lines.isEmpty()) return;
  const QString line = lines.first();
  if (text::trimmedWhitespaceAndNewlines(line).startsWith(u'|')) {
    debugLog(kSignature, [&] {
      return QStringLiteral(" Skipping trailing inline pipe metadata fragment: ") + line;
    });
    return;
  }

  const std::vector<ParsedLink> linkList = links.links();
  const bool addressFlag = looksLikeAddressComponent(line, lines.mid(1));
  const TitleAndCompany split = jobTitleAndCompany(line, emailAddresses, linkList);
  const bool splitPair = split.jobTitle && split.company && !split.jobTitle->isEmpty();
  const bool candidate = !addressFlag && (lineContainsJobTitleKeyword(line) || splitPair);
  const bool phone =
      candidate && cachedFirstMatch(enhancedPhoneRegex(), line, fullRange(line)).has_value();
  const bool accepted = candidate && !line.contains(u'@') && !phone;

  // The company found in the line itself, with its range inside the line when it occurs.
  auto setInlineCompany = [&](const QString& company) {
    companyName = company;
    const basis::TextRange lineRange = text::find(originalText, line);
    if (!lineRange.isFound()) return;
    const basis::TextRange found =
        text::find(originalText, company, text::CaseInsensitive | text::DiacriticInsensitive,
                   lineRange.location, lineRange.end());
    if (found.isFound()) ranges[ParsedRangeType::companyName()] = found;
  };
  auto hasCompany = [&] { return companyName && !companyName->isEmpty(); };

  if (!accepted) {
    debugLog(kSignature, [&] {
      const char* reason = (addressFlag || candidate) && line.contains(u'@') ? "looks like email"
                           : addressFlag                                     ? "looks like address"
                           : phone                                           ? "looks like phone"
                                   : "not recognized as job title";
      return QStringLiteral(" Skipping potential job title '") + line + QStringLiteral("' - ") +
             QString::fromLatin1(reason);
    });
  } else {
    debugLog(kSignature,
             [&] { return QStringLiteral(" Found potential job title from structure: ") + line; });
    std::optional<QString> title;
    // The last component as the company, unless it is contact data of some kind or a sales
    // region qualifying the title ("Head of Sales, EMEA").
    auto componentCompany = [&](const QString& last, bool pipe) {
      if (hasCompany() || last.isEmpty()) return;
      static const basis::Regex numberOnly(uR"(^\+?[\d\s\-\(\)\.]+$)");
      if (numberOnly.hasMatch(last) || last.contains(u'@') || last.contains(u"≤") ||
          last.contains(u"•") || last.contains(u"©") || isRegionLine(last) ||
          cachedFirstMatch(pronounRegex(), last, fullRange(last)) ||
          (pipe && signaturePipeComponentLooksLikeContactData(last)))
        return;
      companyName = last;
      const basis::TextRange found = text::find(originalText, last);
      if (found.isFound()) ranges[ParsedRangeType::companyName()] = found;
      debugLog(kSignature, [&] {
        return (pipe ? QStringLiteral(" Set company name from pipe-separated component: ")
                     : QStringLiteral(" Set company name from comma-separated component: ")) +
               last;
      });
    };
    if (splitPair) {
      title = split.jobTitle;
      if (!hasCompany()) setInlineCompany(*split.company);
    } else if (line.contains(u'|')) {
      const QStringList components = trimmedComponents(line, u'|');
      debugLog(kSignature, [&] {
        return QStringLiteral(" Found pipe-separated components in job title: ") +
               quotedList(components);
      });
      if (laterComponentsContainLegalMetadata(components)) {
        debugLog(kSignature, [&] {
          return QStringLiteral(
                     " Skipped pipe-separated fallback because line looks like legal metadata: ") +
                 line;
        });
      } else {
        if (components.size() == 2) {
          title = components.first();
          debugLog(kSignature, [&] {
            return QStringLiteral(" Set job title from first component: ") + *title;
          });
        } else {
          title = components.mid(0, components.size() - 1).join(QStringLiteral(" | "));
          debugLog(kSignature,
                   [&] { return QStringLiteral(" Set multi-component job title: ") + *title; });
        }
        componentCompany(components.last(), true);
      }
    } else if (line.contains(u',')) {
      const QStringList components = trimmedComponents(line, u',');
      debugLog(kSignature, [&] {
        return QStringLiteral(" Found comma-separated components: ") + quotedList(components);
      });
      if (!components.first().isEmpty()) {
        title = components.first();
        debugLog(kSignature, [&] {
          return QStringLiteral(" Set job title from comma-separated component: ") + *title;
        });
      }
      componentCompany(components.last(), false);
    } else if (const auto pair = splitTwoWordTitleAndCompany(line, emailAddresses)) {
      title = pair->first;
      if (!hasCompany()) setInlineCompany(pair->second);
    } else {
      title = line;
    }
    if (title) name = name->withJobTitle(text::capitalizedWords(*title));
    if (name->jobTitle()) claimJobTitleRange(line, originalText, ranges);
  }

  if (split.company && !split.jobTitle) {
    if (!(hasCompany() && !lineLooksLikeParsedName(*companyName, name)))
      setInlineCompany(*split.company);
  }
  if (name->jobTitle() && lines.size() >= 2)
    overrideCompanyByProximity(lines, name, companyName, emailAddresses, ranges, originalText);
}

void Parsella::overrideCompanyByProximity(const QStringList& lines,
                                          const std::optional<ParsedName>& name,
                                          std::optional<QString>& companyName,
                                          const LabelMap& emailAddresses, RangeMap& ranges,
                                          const QString& originalText) const {
  const QString& second = lines.at(1);
  const QString candidate = companyNameRemovingLeadingPersonWords(second, name, emailAddresses);
  QStringList others = {lines.first()};
  others += lines.mid(2);
  auto matches = [&](const Expression& e) {
    return cachedFirstMatch(e, candidate, fullRange(candidate)).has_value();
  };
  const QString lowerSecond = second.toLower();
  bool contactData =
      looksLikeURLLine(second) || second.contains(u'@') || looksLikePhoneLine(second);
  if (!contactData && second.contains(u'|'))
    contactData = componentsContainContactData(sanitizedPipeComponents(second));
  static const basis::Regex phoneFormat(QString::fromUtf8(R"(^\+?[\d\s\-\(\)\.≤•©]+$)"));
  const QString lowerCandidate = candidate.toLower();

  const char* reason = nullptr;
  if (matches(enhancedPhoneRegex()))
    reason = "phone number";
  else if (candidate.contains(u'@'))
    reason = "email";
  else if (lowerCandidate.startsWith(u"http") || lowerCandidate.startsWith(u"www."))
    reason = "URL";
  else if (contactData)
    reason = "contact data";
  else if (candidate.contains(u':') || candidate.contains(u"•") || candidate.contains(u"©") ||
           candidate.contains(u"≤"))
    reason = "data markers";
  else if (phoneFormat.hasMatch(candidate))
    reason = "phone format";
  else if (matches(pronounRegex()))
    reason = "pronoun declaration";
  else if (matches(departmentRegex()))
    reason = "department";
  else if (isValidCountry(candidate))
    reason = "country";
  else if (looksLikeAddressComponent(candidate, others))
    reason = "address pattern";
  else if (lineMatchesParsedName(candidate, name))
    reason = "person's name";
  else if (!proximityRuleSelectsCandidate(companyName, second, candidate).value_or(false) &&
           companyName && companyCandidateIsValid(*companyName, name))
    reason = "existing company is valid";
  if (reason) {
    debugLog(kSignature, [&] {
      return QStringLiteral(" Skipping potential company override '") + candidate +
             QStringLiteral("' - looks like ") + QString::fromLatin1(reason);
    });
    return;
  }
  debugLog(kSignature, [&] {
    return QStringLiteral(" Overwriting company name based on proximity. Old: '") +
           companyName.value_or(QStringLiteral("nil")) + QStringLiteral("'. New: '") + candidate +
           u'\'';
  });
  companyName = candidate;
  const basis::TextRange lineRange = text::find(originalText, second);
  if (!lineRange.isFound()) return;
  const basis::TextRange found =
      text::find(originalText, candidate, text::CaseInsensitive | text::DiacriticInsensitive,
                 lineRange.location, lineRange.end());
  if (found.isFound()) ranges[ParsedRangeType::companyName()] = found;
}

} // namespace zentact
