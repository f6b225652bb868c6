// The parse of one pasted text: the pre-pass (clean, address-book hint, mode, name
// tagging, greeting names, line breaks, formatted links, contexts), field detection per
// context, the whole-text stages of multi-line texts, and the final assembly of the
// ParsedContact from the running results.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

const char* kSignature = "parse(text:)";

std::optional<QString> describe(const std::optional<QString>& value) {
  return value;
}

bool containsIgnoringCase(const QString& text, const QString& needle) {
  return !needle.isEmpty() && text::contains(text, needle, text::CaseInsensitive);
}

} // namespace

basis::Task<ParsedContact> Parsella::parse(QString text) {
  co_return parseNow(text);
}

ParsedContact Parsella::parseNow(const QString& text) {
  ParseState s{text};
  s.cleaned = sanitize(text);
  if (s.cleaned.isEmpty()) throw ParsellaError(ParsellaError::Code::invalidTextToParse);
  debugLog(kSignature, [&] { return QStringLiteral(" Will parse text: ") + s.cleaned; });
  extractAddressBookHint(s);

  const bool multiLine = text.contains(u'\n');
  debugLog(kSignature, [&] {
    return multiLine ? QStringLiteral(" Text contains newlines, entering multi-line parsing mode")
                     : QStringLiteral(" Text has no newlines, processing as single context");
  });
  const QString examined = multiLine ? text : s.cleaned;
  const bool runNLP = nlLanguage().has_value() ||
                      !cachedFirstMatch(formattedEmailRegexp(), examined, fullRange(examined));
  if (runNLP) {
    debugLog(kSignature, [&] {
      return multiLine ? QStringLiteral(" Running NLP parser (language: ") +
                             nlLanguage().value_or(QStringLiteral("auto-detect")) + u')'
                       : QStringLiteral(" Running NLP parser for single-line text");
    });
    parseNLP(examined, s.name, s.companyName, s.ranges);
    if (!multiLine && s.cleaned != text) {
      // Tagging answered positions of the cleaned text.
      if (s.name && s.ranges.contains(ParsedRangeType::name())) {
        s.ranges.erase(ParsedRangeType::name());
        addRange(s.ranges, ParsedRangeType::name(),
                 s.name->localizedString(NameOrder::firstLast, false), std::nullopt, s.cleaned,
                 std::nullopt, text);
      }
      if (s.companyName && s.ranges.contains(ParsedRangeType::companyName())) {
        s.ranges.erase(ParsedRangeType::companyName());
        addRange(s.ranges, ParsedRangeType::companyName(), *s.companyName, std::nullopt, s.cleaned,
                 std::nullopt, text);
      }
    }
  } else if (multiLine) {
    debugLog(kSignature, [] {
      return QStringLiteral(
          " Skipping NLP parser due to obvious patterns or formatted email presence");
    });
  }

  if (!multiLine) {
    detectDataTypes(s.cleaned, s.name, s.companyName, s.department, s.addresses, s.emailAddresses,
                    s.phoneNumbers, s.links, s.ranges, std::nullopt, text);
    return assembleParsedContact(s);
  }

  dropGreetingName(s);
  normalizeLineBreaks(s);
  parseFormattedLinks(s.cleaned, s.links);
  const QStringList contexts = splitIntoContexts(s.cleaned);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Processing ") + QString::number(contexts.size()) +
           QStringLiteral(" contexts sequentially");
  });
  for (qsizetype i = 0; i < contexts.size(); ++i) {
    const QString& context = contexts[i];
    debugLog(kSignature, [&] {
      return QStringLiteral(" Processing context ") + QString::number(i + 1) + u'/' +
             QString::number(contexts.size()) + QStringLiteral(": ") + context.left(50) +
             QStringLiteral("...");
    });
    const QString cleanedContext = cleanContext(context);
    debugLog(kSignature, [&] {
      return QStringLiteral(" Sanitized context ") + QString::number(i + 1) + QStringLiteral(": ") +
             cleanedContext;
    });
    detectDataTypes(cleanedContext, s.name, s.companyName, s.department, s.addresses,
                    s.emailAddresses, s.phoneNumbers, s.links, s.ranges, context, text);
  }
  inferJobTitleFromStructure(s.name, s.companyName, s.emailAddresses, s.links, s.ranges, text);
  assembleAddresses(s.name, s.companyName, s.addresses, s.emailAddresses, s.phoneNumbers, s.links,
                    s.ranges, text);
  dataDetectFoundationTypes(text, std::nullopt, s.name, s.companyName, s.addresses,
                            s.emailAddresses, s.phoneNumbers, s.links, s.ranges, std::nullopt,
                            std::nullopt);
  return assembleParsedContact(s);
}

void Parsella::extractAddressBookHint(ParseState& s) const {
  QStringList tokens;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= s.cleaned.size(); ++i) {
    if (i < s.cleaned.size() && s.cleaned[i] != u' ' && s.cleaned[i] != u'\t' &&
        !(s.cleaned[i].category() == QChar::Separator_Space))
      continue;
    tokens.append(s.cleaned.mid(start, i - start));
    start = i + 1;
  }
  if (tokens.first().startsWith(u'/')) {
    s.addressBookHint = tokens.takeFirst().mid(1);
    debugLog(kSignature, [&] {
      return QStringLiteral(" Found addressbook hint in first component: ") + *s.addressBookHint;
    });
  } else if (tokens.last().startsWith(u'/')) {
    s.addressBookHint = tokens.takeLast().mid(1);
    debugLog(kSignature, [&] {
      return QStringLiteral(" Found addressbook hint in last component: ") + *s.addressBookHint;
    });
  } else {
    return;
  }
  s.cleaned = tokens.join(u' ');
}

void Parsella::dropGreetingName(ParseState& s) const {
  auto drop = [&] {
    s.name.reset();
    s.ranges.erase(ParsedRangeType::name());
  };
  if (const auto it = s.ranges.find(ParsedRangeType::name()); it != s.ranges.end())
    if (const auto line = firstLine(it->second, trimmedLinesWithRanges(s.text));
        line && looksLikeGreetingLine(line->text))
      return drop();
  if (s.name && looksLikeGreetingLine(s.name->localizedString(NameOrder::firstLast, false))) drop();
}

void Parsella::normalizeLineBreaks(ParseState& s) const {
  const std::vector<basis::RegexMatch> matches =
      cachedMatches(multipleLineBreaksRegexp(), s.cleaned, fullRange(s.cleaned));
  if (matches.empty()) return;
  debugLog(kSignature, [&] {
    return QStringLiteral(" Found ") + QString::number(matches.size()) +
           QStringLiteral(" multiple line break patterns, normalizing to double newlines");
  });
  for (auto it = matches.rbegin(); it != matches.rend(); ++it)
    s.cleaned.replace(it->range().location, it->range().length, QStringLiteral("\n\n"));
}

QStringList Parsella::splitIntoContexts(const QString& cleaned) const {
  if (!cleaned.contains(u"\n\n")) return cleaned.split(u'\n');
  const QStringList blocks = cleaned.split(QStringLiteral("\n\n"));
  debugLog(kSignature, [&] {
    return QStringLiteral(" Split text into ") + QString::number(blocks.size()) +
           QStringLiteral(" contexts by double newlines");
  });
  QStringList contexts;
  for (const QString& block : blocks) contexts += processingUnits(block);
  return contexts;
}

QStringList Parsella::processingUnits(const QString& context) const {
  if (!context.contains(u'\n')) return {context};
  const std::pair<const Expression*, const char*> tests[] = {
      {&enhancedPhoneRegex(), " Context contains phone pattern, splitting by newlines"},
      {&keyValuePairRegexp(), " Context contains key-value pattern, splitting by newlines"},
      {&formattedEmailRegexp(), " Context contains formatted email pattern, splitting by newlines"},
      {&idnValidEmailAddressRegexp(),
       " Context contains IDN email pattern, splitting by newlines"}};
  for (const auto& test : tests) {
    if (!cachedFirstMatch(*test.first, context, fullRange(context))) continue;
    const char* message = test.second;
    debugLog(kSignature, [message] { return QString::fromLatin1(message); });
    return context.split(u'\n');
  }
  debugLog(kSignature, [] {
    return QStringLiteral(" Context has no special patterns, keeping as single unit");
  });
  return {context};
}

std::vector<QStringList> Parsella::processingUnits(const QStringList& contexts) const {
  std::vector<QStringList> units;
  for (const QString& context : contexts) units.push_back(processingUnits(context));
  return units;
}

QString Parsella::cleanContext(const QString& context) const {
  QString cleaned = sanitize(context);
  if (cleaned.contains(u'\n'))
    cleaned.replace(u'\n', QStringLiteral(", "))
        .replace(QStringLiteral(", ,"), QStringLiteral(","));
  return cleaned;
}

std::optional<QString> Parsella::plainNameText(const std::optional<ParsedName>& name) {
  if (!name) return std::nullopt;
  QStringList parts;
  for (const auto& part : {name->prefix(), name->firstName(), name->middleName(), name->lastName()})
    if (part) parts.append(*part);
  return parts.join(u' ');
}

std::vector<ParsedAddress> Parsella::deduplicatedAddresses(
    const std::vector<ParsedAddress>& addresses) {
  std::vector<ParsedAddress> unique;
  for (const ParsedAddress& address : addresses)
    if (std::find(unique.begin(), unique.end(), address) == unique.end()) unique.push_back(address);
  return unique;
}

ParsedContact Parsella::assembleParsedContact(ParseState& s) const {
  const QString& text = s.text;
  auto dropPhoneLikeCompany = [&] {
    if (s.companyName && looksLikePhoneLine(*s.companyName)) {
      s.companyName.reset();
      s.ranges.erase(ParsedRangeType::companyName());
    }
  };
  std::vector<ParsedLink> links = s.links.links();

  const bool reselected =
      reselectNameByEmailLocalParts(text, s.name, s.companyName, s.emailAddresses, links, s.ranges);
  relocateNameFromUnsuitableLine(text, s.name, s.ranges);
  repairNameFromLines(text, s.name, s.companyName, s.ranges);
  applyPipeSignatureNameLine(text, s.name, s.companyName, s.emailAddresses, links, s.ranges);
  reconcilePipeTokensWithLinks(text, s.name, s.companyName, s.links, s.ranges);

  const bool singleLine = !s.cleaned.contains(u'\n');
  if (singleLine) {
    if (const auto anchor = nameAnchor(s)) {
      std::optional<QString> remainder;
      if (text.contains(u'|'))
        remainder = text.mid(*anchor).section(u'|', 0, 0);
      else if (s.emailAddresses.isEmpty() && !links.empty())
        remainder = text.mid(*anchor);
      if (remainder)
        parseRemainderAfterName(text, text, *remainder, s.name, s.companyName, s.emailAddresses,
                                links, s.ranges);
    }
    QString remainder = text;
    repairLastFirstName(text, text, remainder, s.name, s.companyName, s.emailAddresses, links,
                        s.ranges);
    dropPhoneLikeCompany();
  }
  if (singleLine && s.name) {
    debugLog(kSignature, [&] {
      return QStringLiteral(" Checking for name prefix/suffix for: ") +
             s.name->localizedString(NameOrder::firstLast, false);
    });
    if (const auto found = namePrefix(s.cleaned)) {
      const QString prefix = text::trimmedSpacesAndTabs(*found);
      if (prefix != s.name->prefix()) {
        debugLog(kSignature, [&] { return QStringLiteral(" Found name prefix: ") + prefix; });
        s.name = s.name->withPrefix(prefix);
        const auto it = s.ranges.find(ParsedRangeType::name());
        const qsizetype at = text.indexOf(prefix);
        if (it != s.ranges.end() && at >= 0 && at <= it->second.end())
          it->second = {at, it->second.end() - at};
      }
    }
    if (const auto suffix = trailingNameSuffix(*s.name, s.cleaned);
        suffix && suffix != s.name->suffix()) {
      debugLog(kSignature, [&] { return QStringLiteral(" Found name suffix: ") + *suffix; });
      s.name = s.name->withSuffix(*suffix);
      const auto it = s.ranges.find(ParsedRangeType::name());
      const qsizetype at = text.indexOf(*suffix);
      if (it != s.ranges.end() && at >= 0 && at + suffix->size() >= it->second.location)
        it->second = {it->second.location, at + suffix->size() - it->second.location};
    }
  }

  const std::optional<QString> companyBeforeTitleParser = s.companyName;
  bool domainFallbackAllowed = reselected && !companyBeforeTitleParser;
  debugLog(kSignature, [] { return QStringLiteral(" Running job title parser"); });
  parseJobTitle(text, s.name, s.companyName, s.emailAddresses, links, s.ranges,
                domainFallbackAllowed);
  reconcilePipeTokensWithLinks(text, s.name, s.companyName, s.links, s.ranges);

  repairNameAfterJobTitle(text, s.name, s.companyName, s.emailAddresses, s.ranges);
  dropPhoneLikeCompany();
  splitJobTitleFromCompanyName(s.name, s.companyName, s.emailAddresses, links, text, s.ranges);
  dropCompanyMatchingJobTitle(s.name, s.companyName, s.ranges);
  fillCompanyFromLegalPipeLine(text, s.name, s.companyName, s.ranges);
  moveTitleLikeCompanyToJobTitle(s.name, s.companyName, s.ranges);
  applyEmailDomainCompany(s.companyName, s.name, text, deduplicatedAddresses(s.addresses),
                          s.emailAddresses, links, domainFallbackAllowed, s.ranges);
  repairNameAndCompany(text, s.name, s.companyName, s.emailAddresses, links, s.ranges);
  cleanCompanyName(text, s.companyName, s.ranges);
  restoreSymbolPrefixedCompanyLine(text, s.companyName, s.ranges);
  if (s.companyName) {
    std::erase_if(s.addresses, [&](const ParsedAddress& a) {
      for (const auto& part : {a.subLocality(), a.city(), a.state(), a.postalCode(), a.country()})
        if (part && !part->isEmpty()) return false;
      const QString line = a.localizedString(ParsedAddress::AddressFormattingStyle::singleLine);
      return (a.street() && a.street()->compare(*s.companyName, Qt::CaseInsensitive) == 0) ||
             line.compare(*s.companyName, Qt::CaseInsensitive) == 0;
    });
    s.ranges.erase(ParsedRangeType::addresses(*s.companyName));
  }
  if (s.name && s.name->jobTitle() && s.companyName) {
    std::erase_if(s.addresses, [&](const ParsedAddress& a) {
      for (const auto& part : {a.state(), a.postalCode(), a.country()})
        if (part && !part->isEmpty()) return false;
      const QString line = a.localizedString(ParsedAddress::AddressFormattingStyle::singleLine);
      return containsIgnoringCase(line, *s.name->jobTitle()) &&
             containsIgnoringCase(line, *s.companyName);
    });
  }

  reconcilePipeTokensWithLinks(text, s.name, s.companyName, s.links, s.ranges);
  if (s.companyName && s.companyName->contains(u'.') && !text.contains(u'|') && s.name &&
      s.name->jobTitle())
    checkDottedCompany(s);
  if (!text.contains(u'\n') && s.emailAddresses.isEmpty() && !links.empty()) {
    QString remainder;
    parseRemainderAfterName(text, text, remainder, s.name, s.companyName, s.emailAddresses, links,
                            s.ranges);
  }
  if (s.companyName && s.companyName != companyBeforeTitleParser &&
      !s.ranges.contains(ParsedRangeType::companyName())) {
    basis::TextRange found = text::find(text, *s.companyName);
    if (!found.isFound())
      found = text::find(text, *s.companyName, text::CaseInsensitive | text::DiacriticInsensitive);
    if (found.isFound()) s.ranges[ParsedRangeType::companyName()] = found;
  }

  const std::vector<ParsedAddress> addresses = deduplicatedAddresses(s.addresses);
  if (addresses.size() != s.addresses.size())
    debugLog(kSignature, [&] {
      return QStringLiteral(" Deduplicated addresses from ") + QString::number(s.addresses.size()) +
             QStringLiteral(" to ") + QString::number(addresses.size());
    });
  if (debugLogging()) {
    QStringList lines;
    for (const ParsedAddress& a : addresses)
      lines.append(a.localizedString(ParsedAddress::AddressFormattingStyle::singleLine));
    QStringList emails;
    for (auto it = s.emailAddresses.begin(); it != s.emailAddresses.end(); ++it)
      emails.append(it.key() + u'=' + it.value());
    writeDebugLine(
        QStringLiteral("final list of components: name: ") +
        (s.name ? s.name->localizedString(NameOrder::firstLast, true) : QStringLiteral("nil")) +
        QStringLiteral("; companyName: ") +
        describe(s.companyName).value_or(QStringLiteral("nil")) + QStringLiteral("; department: ") +
        describe(s.department).value_or(QStringLiteral("nil")) + QStringLiteral("; addresses: [") +
        lines.join(QStringLiteral(", ")) + QStringLiteral("]; emails: [") +
        emails.join(QStringLiteral(", ")) + u']');
  }

  if (s.name && s.name->lastName()) {
    static const QStringList labels = {QStringLiteral("work"), QStringLiteral("personal"),
                                       QStringLiteral("mobile"), QStringLiteral("home")};
    if (labels.contains(s.name->lastName()->toLower())) {
      s.name = ParsedName(s.name->jobTitle(), s.name->prefix(), s.name->firstName(),
                          s.name->middleName(), std::nullopt, s.name->suffix());
      const basis::TextRange found =
          text::find(text, s.name->localizedString(NameOrder::firstLast, false));
      if (found.isFound()) s.ranges[ParsedRangeType::name()] = found;
    }
  }
  return ParsedContact(s.addressBookHint, s.name, s.companyName, s.department, s.phoneNumbers,
                       s.emailAddresses, addresses, s.links.links(), s.ranges);
}

std::optional<qsizetype> Parsella::nameAnchor(const ParseState& s) {
  const basis::TextRange found = text::find(s.text, plainNameText(s.name).value_or(QString()),
                                            text::CaseInsensitive | text::DiacriticInsensitive);
  if (found.isFound() && s.name) return found.end();
  if (const auto it = s.ranges.find(ParsedRangeType::name()); it != s.ranges.end())
    return it->second.end();
  return std::nullopt;
}

void Parsella::checkDottedCompany(ParseState& s) const {
  const std::vector<LocatedLine> lines = trimmedLinesWithRanges(s.text);
  auto lineIndex = [&](const QString& token) -> std::optional<qsizetype> {
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i)
      if (normalizeSignatureToken(lines[i].text) == token) return i;
    return std::nullopt;
  };
  const auto nameLine =
      lineIndex(normalizeSignatureToken(s.name->localizedString(nameOrder(), false)));
  const auto titleLine = lineIndex(normalizeSignatureToken(*s.name->jobTitle()));
  if (!nameLine || !titleLine || *nameLine >= *titleLine) return;
  bool phoneAfter = false;
  for (qsizetype i = *titleLine + 1; i < static_cast<qsizetype>(lines.size()); ++i)
    phoneAfter = phoneAfter || looksLikePhoneLine(lines[i].text);
  if (!phoneAfter) return;
  // A company set by the job-title parser has no range yet: its first occurrence stands in.
  basis::TextRange companyRange = text::find(s.text, *s.companyName);
  if (const auto it = s.ranges.find(ParsedRangeType::companyName()); it != s.ranges.end())
    companyRange = it->second;
  if (companyRange.isFound()) {
    for (const LocatedLine& line : lines) {
      if (line.range.location > companyRange.location || line.range.end() < companyRange.end())
        continue;
      if (normalizeSignatureToken(line.text) == normalizeSignatureToken(*s.companyName) &&
          !looksLikeURLLine(line.text) && !looksLikePhoneLine(line.text) &&
          !looksLikeAddressComponent(line.text, {}) && !line.text.contains(u'@'))
        return;
      break;
    }
  }
  s.companyName.reset();
  s.ranges.erase(ParsedRangeType::companyName());
}

} // namespace zentact
