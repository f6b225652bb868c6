// Field detection of one context: the driver with its fast paths and stage order, the
// name and company decisions, and the address, department and handle stages over what
// the earlier stages left of the text.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

const char* kSignature =
    "detectDataTypes(in:name:companyName:department:addresses:emailAddresses:phoneNumbers:"
    "links:ranges:baseText:originalText:)";

// Profile pages of the short-message service that "@handle" words link to.
const QString kHandleProfilePrefix = QStringLiteral("https://twitter.com/");

const QStringList kEducationalWords = {QStringLiteral("university"), QStringLiteral("college"),
                                       QStringLiteral("school"), QStringLiteral("institute")};

QString nameText(const std::optional<ParsedName>& name) {
  return name ? name->localizedString(NameOrder::firstLast, false) : QStringLiteral("nil");
}

bool containsAny(const QString& text, const QStringList& words) {
  for (const QString& word : words)
    if (text.contains(word)) return true;
  return false;
}

void removeFirstOccurrence(QString& text, const QString& needle) {
  if (needle.isEmpty()) return;
  const qsizetype at = text.indexOf(needle);
  if (at >= 0) text.remove(at, needle.size());
}

bool isBlank(QChar c) {
  const char16_t u = c.unicode();
  return c.isSpace() || (u >= 10 && u <= 13) || u == 133 || u == 8232 || u == 8233;
}

std::optional<QString> labelOf(const LabelMap& values, const QString& value) {
  for (auto it = values.begin(); it != values.end(); ++it)
    if (it.value() == value) return it.key();
  return std::nullopt;
}

} // namespace

double Parsella::nameConfidence(const ParsedName& name) {
  return name.completenessScore();
}

ParsedName Parsella::nameWithPipeJobTitle(const std::optional<QString>& jobTitle,
                                          const ParsedName& name) {
  if (jobTitle == name.jobTitle()) return name;
  return name.withJobTitle(
      jobTitle ? std::optional<QString>(ParsedName::normalizedNamePart(*jobTitle)) : std::nullopt);
}

QString Parsella::companyFromRemainingText(const QString& remaining,
                                           const std::optional<ParsedName>& name,
                                           const LabelMap& emailAddresses) const {
  if (splitIntoWords(remaining).size() < 2) return remaining;
  return companyNameRemovingLeadingPersonWords(remaining, name, emailAddresses);
}

std::optional<basis::TextRange> Parsella::sourceRange(const QString& working,
                                                      basis::TextRange range, const QString& value,
                                                      const std::optional<QString>& baseText,
                                                      const std::optional<QString>& originalText) {
  if (!originalText || *originalText == working) return range;
  if (auto found = correspondingRange(working.mid(range.location, range.length), range.location,
                                      working, baseText, *originalText))
    return found;
  if (auto found = correspondingRange(value, range.location, working, baseText, *originalText))
    return found;
  return range;
}

void Parsella::detectDataTypes(const QString& text, std::optional<ParsedName>& name,
                               std::optional<QString>& companyName,
                               std::optional<QString>& department,
                               std::vector<ParsedAddress>& addresses, LabelMap& emailAddresses,
                               LabelMap& phoneNumbers, LinkSet& links, RangeMap& ranges,
                               const std::optional<QString>& baseText,
                               const std::optional<QString>& originalText) {
  debugLog(kSignature,
           [&] { return QStringLiteral(" Starting data type detection for text: ") + text; });
  debugLog(kSignature, [&] {
    return QStringLiteral(" Initial state - name: ") + nameText(name) +
           QStringLiteral(", company: ") + companyName.value_or(QStringLiteral("nil")) +
           QStringLiteral(", emails: ") + QString::number(emailAddresses.size()) +
           QStringLiteral(", phones: ") + QString::number(phoneNumbers.size());
  });
  Detection d{text,           text,         name,  companyName, department, addresses,
              emailAddresses, phoneNumbers, links, ranges,      baseText,   originalText};
  if (originalText) {
    const qsizetype blank = originalText->indexOf(u' ');
    const QString first =
        text::trimmedWhitespaceAndNewlines(blank < 0 ? *originalText : originalText->left(blank));
    d.pathLike = first.startsWith(u'?') || first.startsWith(u"/?");
  }

  if (singleTokenFastPath(d)) return;
  if (!name && formattedEmailEarlyExit(d)) return;
  if (directPhone(d)) return;
  detectKeyValueLines(text, d.remaining, name, emailAddresses, phoneNumbers, ranges, baseText,
                      originalText);
  pipeSeparatedPatterns(d);

  debugLog(kSignature, [&] {
    return QStringLiteral(" Running NSDataDetector on remaining text: '") + d.remaining + u'\'';
  });
  d.remaining =
      dataDetectFoundationTypes(text, d.remaining, name, companyName, addresses, emailAddresses,
                                phoneNumbers, links, ranges, baseText, originalText);
  debugLog(kSignature, [&] {
    return QStringLiteral(" After NSDataDetector, remaining text: '") + d.remaining + u'\'';
  });
  static const basis::Regex strayHyphens(uR"((?<!\p{L})-|-(?!\p{L})|\n)");
  d.remaining = text::trimmedSpacesAndTabs(strayHyphens.replacing(d.remaining, QString()));

  if (!name || name->localizedString(nameOrder(), false).isEmpty()) {
    debugLog(kSignature, [&] {
      return QStringLiteral(" Name still nil/empty, retrying with NLP on: '") + d.remaining + u'\'';
    });
    const bool hadCompany = companyName.has_value();
    std::optional<QString> tagged;
    parseNLP(d.remaining, name, tagged, ranges);
    // Tagging answers positions of the remaining text; the range map holds positions of
    // the source text.
    if (name && ranges.contains(ParsedRangeType::name())) {
      ranges.erase(ParsedRangeType::name());
      addRange(ranges, ParsedRangeType::name(), name->localizedString(NameOrder::firstLast, false),
               std::nullopt, text, baseText, originalText);
    }
    if (tagged && ranges.contains(ParsedRangeType::companyName())) {
      ranges.erase(ParsedRangeType::companyName());
      addRange(ranges, ParsedRangeType::companyName(), *tagged, std::nullopt, text, baseText,
               originalText);
    }
    if (!hadCompany && tagged) {
      companyName = tagged;
      debugLog(kSignature,
               [&] { return QStringLiteral(" Set company name from NLP: '") + *tagged + u'\''; });
    }
  }
  nameConfidenceStage(d);

  if (!baseText) {
    const QString evidence = originalText.value_or(d.remaining);
    const std::vector<ParsedLink> linkList = links.links();
    if (!d.remaining.contains(u'\n'))
      completeOneLineParticleName(d.remaining, evidence, d.remaining, name, companyName,
                                  emailAddresses, linkList, ranges);
    repairLastFirstName(d.remaining, evidence, d.remaining, name, companyName, emailAddresses,
                        linkList, ranges);
  }
  static const basis::CharacterSet edges = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"|"));
  d.remaining = trimmedStrings({d.remaining}, edges).first();

  addressStage(d);
  companyFromRemainingTextStage(d);
  if (!departmentStage(d)) return;
  companyFromTitledNameStage(d);
  if (!handleStage(d)) return;
  educationalInstitutionStage(d);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Final state - name: ") + nameText(name) +
           QStringLiteral(", company: ") + companyName.value_or(QStringLiteral("nil")) +
           QStringLiteral(", addresses: ") + QString::number(addresses.size()) +
           QStringLiteral(", emails: ") + QString::number(emailAddresses.size()) +
           QStringLiteral(", phones: ") + QString::number(phoneNumbers.size()) +
           QStringLiteral(", links: ") + QString::number(links.size());
  });
}

bool Parsella::singleTokenFastPath(Detection& d) const {
  const QStringList components = d.text.split(u' ');
  if (components.size() != 1) return false;
  const QString& c = components.first();
  debugLog(kSignature,
           [&] { return QStringLiteral(" Fast path: single component '") + c + u'\''; });
  auto storeEmail = [&](const QString& address, basis::TextRange range) {
    const QString key = nextKey(otherKey(), d.emailAddresses.keys()).value_or(otherKey());
    d.emailAddresses.insert(key, address);
    d.ranges[ParsedRangeType::emailAddress(key)] =
        *sourceRange(d.text, range, address, d.baseText, d.originalText);
    return key;
  };

  if (c.toLower().startsWith(u"mailto:")) {
    const auto cleaned = sanitizeMailtoEmailAddress(c);
    const auto address =
        cleaned ? acceptedVisibleEmailEvidence(*cleaned, fullRange(d.text), d.text) : std::nullopt;
    if (address && !labelOf(d.emailAddresses, *address)) {
      const auto found = caseInsensitiveRange(*address, d.text, 0, d.text.size());
      if (found) {
        storeEmail(*address, *found);
      } else {
        const QString key = nextKey(otherKey(), d.emailAddresses.keys()).value_or(otherKey());
        d.emailAddresses.insert(key, *address);
        addRange(d.ranges, ParsedRangeType::emailAddress(key), *address, std::nullopt, d.text,
                 d.baseText, d.originalText);
      }
    }
    return true;
  }
  if (c.contains(u'|') &&
      parsePipeDelimitedContactLine(c, fullRange(c), d.text, d.links, d.emailAddresses,
                                    d.phoneNumbers, d.ranges, d.baseText, d.originalText))
    return true;
  const bool scheme = c.startsWith(u"http://") || c.startsWith(u"https://");
  if (!scheme && !c.startsWith(u'@') && !d.pathLike && c.contains(u'@') && c.contains(u'.')) {
    if (const auto hashed = hashLabelledEmailToken(0, c.size(), d.text)) {
      if (!labelOf(d.emailAddresses, hashed->first)) storeEmail(hashed->first, hashed->second);
      return true;
    }
    if (safeNumberOfMatches(idnValidEmailAddressRegexp(), c, fullRange(c)) >= 1) {
      if (const auto address = sanitizedVisibleEmailEvidence(c);
          address && !labelOf(d.emailAddresses, *address)) {
        const QString key = nextKey(otherKey(), d.emailAddresses.keys()).value_or(otherKey());
        d.emailAddresses.insert(key, *address);
        debugLog(kSignature, [&] {
          return QStringLiteral(" Fast path: detected email '") + *address +
                 QStringLiteral("' with key '") + key + u'\'';
        });
        addRange(d.ranges, ParsedRangeType::emailAddress(key), *address, std::nullopt, d.text,
                 d.baseText, d.originalText);
      }
    }
    return true;
  }
  if (scheme) {
    if (const auto url = basis::Url::fromString(c)) {
      d.links.insert(ParsedLink(QStringLiteral("Website"), *url));
      addRange(d.ranges, ParsedRangeType::link(*url), d.text, std::nullopt, d.text, d.baseText,
               d.originalText);
      debugLog(kSignature, [&] {
        return QStringLiteral(" Fast path: detected URL '") + url->absoluteString() + u'\'';
      });
      return true;
    }
    return false;
  }
  const ParsedName parsed = parseName(c);
  const double confidence = nameConfidence(parsed);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Fast path: parsed as name '") + nameText(parsed) +
           QStringLiteral("' with confidence ") + QString::number(confidence);
  });
  if ((!d.name && confidence > 0) || (d.name && confidence > nameConfidence(*d.name))) {
    d.name = parsed;
    debugLog(kSignature,
             [] { return QStringLiteral(" Fast path: accepted name with higher confidence"); });
    return true;
  }
  return false;
}

bool Parsella::formattedEmailEarlyExit(Detection& d) const {
  const bool hadNoEmail = d.emailAddresses.isEmpty();
  debugLog(kSignature,
           [] { return QStringLiteral(" No name yet, attempting to parse formatted email"); });
  parseFormattedEmail(d.text, d.name, d.emailAddresses, d.ranges);
  if (d.text.contains(u'\n') || !hadNoEmail || d.emailAddresses.isEmpty()) return false;

  detectLinks(d.text, d.links, d.ranges, d.baseText, d.originalText);
  detectTokenEmailAddresses(d.text, d.emailAddresses, d.ranges, d.baseText, d.originalText);
  recordEmailAddressRanges(d.emailAddresses, d.originalText, d.ranges);
  refineNameRange(d.name, d.originalText, d.ranges);

  const QString source = d.originalText.value_or(d.text);
  const qsizetype bracket = source.indexOf(u'<');
  const QString beforeBracket = bracket < 0 ? source : source.left(bracket);
  static const basis::CharacterSet quotes = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"\""));
  QString display = trimmedStrings({beforeBracket}, quotes).first();
  if (const auto it = d.ranges.find(ParsedRangeType::name()); it != d.ranges.end()) {
    const qsizetype after = source.indexOf(u'<', it->second.end());
    if (after >= 0)
      display = text::trimmedWhitespaceAndNewlines(
          QStringView(source).mid(it->second.end(), after - it->second.end()));
  }
  if (d.name) {
    QStringList parts;
    for (const auto& part : {d.name->prefix(), d.name->firstName(), d.name->middleName(),
                             d.name->lastName(), d.name->suffix()})
      if (part && !part->isEmpty()) parts.append(*part);
    const QString joined = parts.join(u' ');
    const QString head = text::trimmedWhitespaceAndNewlines(beforeBracket);
    if (!joined.isEmpty()) {
      const basis::TextRange lead =
          text::find(head, joined, text::CaseInsensitive | text::DiacriticInsensitive);
      if (lead.isFound() && lead.location == 0)
        display = text::trimmedWhitespaceAndNewlines(QStringView(head).mid(lead.end()));
    }
  }
  const std::vector<ParsedLink> linkList = d.links.links();
  repairParticleSurname(display, display, d.name, d.emailAddresses, d.ranges);
  QString remainder = display;
  completeOneLineParticleName(display, display, remainder, d.name, d.companyName, d.emailAddresses,
                              linkList, d.ranges);
  repairLastFirstName(display, display, remainder, d.name, d.companyName, d.emailAddresses,
                      linkList, d.ranges);
  reconcileNameAndCompanyRanges(d);
  recordEmailAddressRanges(d.emailAddresses, d.originalText, d.ranges);
  refineNameRange(d.name, d.originalText, d.ranges);
  debugLog(kSignature,
           [] { return QStringLiteral(" Found formatted email in single-line text, early exit"); });
  return true;
}

void Parsella::reconcileNameAndCompanyRanges(Detection& d) const {
  if (d.name) {
    const QString display = d.name->localizedString(nameOrder(), false);
    if (!display.isEmpty()) {
      d.ranges.erase(ParsedRangeType::name());
      addRange(d.ranges, ParsedRangeType::name(), display, std::nullopt, d.text, d.baseText,
               d.originalText);
    }
  }
  if (d.companyName && !d.companyName->isEmpty()) {
    d.ranges.erase(ParsedRangeType::companyName());
    addRange(d.ranges, ParsedRangeType::companyName(), *d.companyName, std::nullopt, d.text,
             d.baseText, d.originalText);
  }
}

bool Parsella::directPhone(Detection& d) const {
  if (trimmedStrings({d.text}, basis::CharacterSet::whitespaceAndNewlines().united(
                                   basis::CharacterSet::punctuation()))
          .first()
          .isEmpty())
    return false;
  if (!d.remaining.startsWith(u'+') || digitsOnly(d.remaining).size() < 8) return false;
  const QString phone = sanitizePhoneNumber(d.remaining);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Direct string detection found phone: '") + d.remaining +
           QStringLiteral("' -> sanitized: '") + phone + u'\'';
  });
  if (d.phoneNumbers.values().contains(phone)) return false;
  const QString key = nextKey(otherKey(), d.phoneNumbers.keys()).value_or(otherKey());
  d.phoneNumbers.insert(key, phone);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Added phone '") + phone + QStringLiteral("' with key '") + key +
           QStringLiteral("' from direct detection");
  });
  addRange(d.ranges, ParsedRangeType::phoneNumber(key), d.remaining, std::nullopt, d.text,
           d.baseText, d.originalText);
  d.remaining.clear();
  debugLog(kSignature, [] {
    return QStringLiteral(
        " Cleared text after phone detection to prevent NSDataDetector interference");
  });
  return true;
}

void Parsella::pipeSeparatedPatterns(Detection& d) const {
  auto record = [&](const ParsedRangeType& type, const QString& value) {
    addRange(d.ranges, type, value, std::nullopt, d.text, d.baseText, d.originalText);
  };
  if (d.remaining.contains(u'|') && d.name) {
    const std::vector<ParsedLink> linkList = d.links.links();
    const TitleAndCompany split = jobTitleAndCompany(d.remaining, d.emailAddresses, linkList);
    if (split.company) {
      const QString& c = *split.company;
      const QStringList components = sanitizedPipeComponents(d.remaining);
      bool holds = (c.contains(u'.') && !signaturePipeComponentLooksLikeContactData(c)) ||
                   companyCandidateMatchesValueDomain(c, components);
      for (const QString& component : components)
        holds = holds || signaturePipeComponentLooksLikeContactData(component);
      if (holds) {
        if (!d.name->jobTitle() && split.jobTitle && !split.jobTitle->isEmpty())
          d.name = nameWithPipeJobTitle(split.jobTitle, *d.name);
        if (!d.companyName || d.companyName->isEmpty()) {
          d.companyName = c;
          record(ParsedRangeType::companyName(), c);
        }
      }
    }
  }

  qsizetype from = 0;
  for (const QString& line : d.remaining.split(u'\n')) {
    if (!line.contains(u'|')) continue;
    const QString t = text::trimmedWhitespaceAndNewlines(line);
    if (t.isEmpty() || !(t.contains(u" |") || t.contains(u"| "))) continue;
    basis::TextRange found = text::find(d.text, t, 0, from);
    if (!found.isFound()) found = text::find(d.text, t);
    if (!found.isFound()) continue;
    parsePipeDelimitedContactLine(t, found, d.text, d.links, d.emailAddresses, d.phoneNumbers,
                                  d.ranges, d.baseText, d.originalText);
    from = found.end();
  }

  const QStringList parts = trimmedLines(d.remaining.split(u'|'));
  if (parts.size() != 2) return;
  const QString& p0 = parts[0];
  const QString& p1 = parts[1];
  const auto e = sanitizedVisibleEmailEvidence(p1);
  if (e && anyTokenLooksLikeWebAddress(whitespaceSeparatedWords(p0))) {
    if (!labelOf(d.emailAddresses, *e)) {
      const QString key = nextKey(otherKey(), d.emailAddresses.keys()).value_or(otherKey());
      d.emailAddresses.insert(key, *e);
      record(ParsedRangeType::emailAddress(key), *e);
    }
    const basis::Regex tail(QStringLiteral("\\|\\s*") + basis::Regex::escapedPattern(p1));
    if (const auto m = tail.firstMatch(d.remaining))
      d.remaining.remove(m->range().location, m->range().length);
    d.remaining = text::trimmedSpacesAndTabs(d.remaining);
  }
  bool companyFlag = !cachedMatches(companyNameIdentifierRegexp(), p0, fullRange(p0)).empty();
  companyFlag = companyFlag || containsAny(p0.toLower(), kEducationalWords);
  if (!e && p1.contains(u'.') && !p1.contains(u' ') && text::characterCount(p1) > 3 &&
      companyFlag && !d.companyName) {
    d.companyName = p0;
    debugLog(kSignature, [&] {
      return QStringLiteral(" Set company name from pipe-separated pattern: '") + p0 + u'\'';
    });
    record(ParsedRangeType::companyName(), p0);
    const basis::Regex head(basis::Regex::escapedPattern(p0) + QStringLiteral("\\s*\\|"));
    if (const auto m = head.firstMatch(d.remaining))
      d.remaining.remove(m->range().location, m->range().length);
    d.remaining = text::trimmedSpacesAndTabs(d.remaining);
    debugLog(kSignature, [&] {
      return QStringLiteral(" Remaining text after pipe-separated parsing: '") + d.remaining +
             u'\'';
    });
  }
}

void Parsella::nameConfidenceStage(Detection& d) const {
  const bool doubtful = !d.name || nameConfidence(*d.name) < 0.5 ||
                        d.name->localizedString(nameOrder(), false).isEmpty();
  if (doubtful) {
    const double current = d.name ? nameConfidence(*d.name) : 0;
    debugLog(kSignature, [&] {
      return QStringLiteral(" Name confidence too low (") + QString::number(current) +
             QStringLiteral("), attempting raw parsing on: '") + d.remaining + u'\'';
    });
    const ParsedName raw = parseName(d.remaining);
    const double confidence = nameConfidence(raw);
    const QString display = raw.localizedString(NameOrder::firstLast, false);
    debugLog(kSignature, [&] {
      return QStringLiteral(" Raw parsed name: '") + display +
             QStringLiteral("' with confidence ") + QString::number(confidence);
    });
    const bool better = (!d.name && confidence > 0) || (d.name && confidence > current);
    if (better && !(d.companyName && display == *d.companyName)) {
      d.name = raw;
      debugLog(kSignature,
               [] { return QStringLiteral(" Accepted raw parsed name with higher confidence"); });
      d.ranges.erase(ParsedRangeType::name());
      addRange(d.ranges, ParsedRangeType::name(), display, std::nullopt, d.text, d.baseText,
               d.originalText);
      removeFirstOccurrence(d.remaining, display);
    }
  } else {
    const QString display = d.name->localizedString(NameOrder::firstLast, false);
    if (d.remaining.contains(display)) {
      removeFirstOccurrence(d.remaining, display);
    } else if (const auto& part = d.name->firstName() ? d.name->firstName() : d.name->lastName();
               part && !part->isEmpty() && d.remaining.contains(*part)) {
      removeFirstOccurrence(d.remaining, *part);
    } else {
      for (const QString& part : d.name->components())
        if (!part.isEmpty()) d.remaining.remove(part);
    }
  }
  d.remaining = text::trimmedSpacesAndTabs(d.remaining);
}

void Parsella::companyFromRemainingTextStage(Detection& d) const {
  if (d.remaining.isEmpty()) return;
  if (!cachedMatches(companyNameIdentifierRegexp(), d.remaining, fullRange(d.remaining)).empty()) {
    debugLog(kSignature, [&] {
      return QStringLiteral(" Company name pattern found in remaining text: '") + d.remaining +
             u'\'';
    });
    std::optional<QString> candidate = d.remaining;
    if (d.remaining.contains(u','))
      candidate = firstCompanyIdentifierLine(trimmedLines(d.remaining.split(u',')));
    if (d.companyName && candidate &&
        text::characterCount(*d.companyName) < text::characterCount(*candidate)) {
      debugLog(kSignature, [&] {
        return QStringLiteral(" Updated company name from '") + *d.companyName +
               QStringLiteral("' to longer '") + *candidate + u'\'';
      });
      d.companyName = candidate;
      d.ranges.erase(ParsedRangeType::companyName());
      addRange(d.ranges, ParsedRangeType::companyName(), *candidate, std::nullopt, d.text,
               d.baseText, d.originalText);
    }
    return;
  }
  for (const QString& address : d.emailAddresses) {
    if (!text::contains(address, d.remaining, text::CaseInsensitive)) continue;
    d.companyName = d.remaining;
    debugLog(kSignature, [&] {
      return QStringLiteral(" Inferred company name '") + d.remaining +
             QStringLiteral("' from email domain");
    });
    return;
  }
}

void Parsella::companyFromTitledNameStage(Detection& d) const {
  if (!d.name || !d.name->jobTitle() || d.companyName || d.remaining.isEmpty()) return;
  const QString& r = d.remaining;
  const char* reason = nullptr;
  if (cachedFirstMatch(enhancedPhoneRegex(), r, fullRange(r)) ||
      cachedFirstMatch(formattedContactNumberRegexp(), r, fullRange(r)))
    reason = "' as company name - looks like phone number";
  else if (cachedFirstMatch(pronounRegex(), r, fullRange(r)))
    reason = "' as company name - detected as pronoun declaration";
  else if (lineMatchesParsedName(r, d.name))
    reason = "' as company name - matches person's name";
  else if (isValidCountry(r))
    reason = "' as company name - detected as country";
  else if (looksLikeAddressComponent(r, {}))
    reason = "' as company name - looks like address";
  if (reason) {
    debugLog(kSignature, [&] {
      return QStringLiteral(" Skipped setting '") + r + QString::fromLatin1(reason);
    });
    return;
  }
  d.companyName = companyFromRemainingText(r, d.name, d.emailAddresses);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Set remaining text as company name '") + *d.companyName +
           QStringLiteral("' from '") + r + QStringLiteral("' (has job title but no company)");
  });
}

void Parsella::educationalInstitutionStage(Detection& d) const {
  if (d.remaining.isEmpty()) return;
  const QString l = d.remaining.toLower();
  if (!containsAny(l, kEducationalWords)) return;
  if (d.companyName) {
    if (!l.contains(u"university")) return;
    const QString company = d.companyName->toLower();
    if (company.contains(u"university") && !company.contains(u"college")) return;
  }
  d.companyName = d.remaining;
  debugLog(kSignature, [&] {
    return QStringLiteral(" Detected university/educational institution as company: '") +
           d.remaining + u'\'';
  });
  d.ranges.erase(ParsedRangeType::companyName());
  addRange(d.ranges, ParsedRangeType::companyName(), d.remaining, std::nullopt, d.text, d.baseText,
           d.originalText);
}

void Parsella::addressStage(Detection& d) const {
  bool postal =
      !cachedMatches(softPostalCodeMatchRegexp(), d.remaining, fullRange(d.remaining)).empty();
  if (!d.remaining.contains(u'\n')) postal = looksLikeAddressComponent(d.remaining, {});
  if (!d.addresses.empty() || !postal) return;
  const auto address = parseAddress(d.remaining, std::nullopt);
  if (!address) return;
  d.addresses.push_back(*address);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Found address in remaining text: '") +
           address->localizedString(ParsedAddress::AddressFormattingStyle::singleLine) + u'\'';
  });
  basis::TextRange found;
  if (!d.baseText) {
    found = text::find(d.text, d.remaining);
  } else {
    if (d.originalText) found = text::find(*d.originalText, d.remaining);
    if (!found.isFound()) found = text::find(*d.baseText, d.remaining);
  }
  if (found.isFound()) d.ranges[ParsedRangeType::addresses(d.remaining)] = found;
}

bool Parsella::departmentStage(Detection& d) const {
  if (d.department || d.remaining.isEmpty()) return true;
  const std::vector<basis::RegexMatch> matches =
      cachedMatches(departmentRegex(), d.remaining, fullRange(d.remaining));
  if (matches.empty() || matches.front().numberOfRanges() < 2) return true;
  const basis::RegexMatch& m = matches.front();
  const QString full = text::trimmedSpacesAndTabs(m.captured(d.remaining));
  std::optional<QString> group;
  for (qsizetype i = 1; i < m.numberOfRanges() && !group; ++i) {
    const QString captured = m.captured(d.remaining, i);
    if (!captured.isNull() && !text::trimmedSpacesAndTabs(captured).isEmpty())
      group = text::trimmedSpacesAndTabs(captured);
  }
  const QString value = full == u"College/Division and Department" ? full : group.value_or(full);
  if (value.isEmpty()) return false;
  d.department = value;
  debugLog(kSignature, [&] {
    return QStringLiteral(" Detected department: '") + value + QStringLiteral("' from '") + full +
           u'\'';
  });
  // The match lies in the remaining text; its full text is located again in the working
  // text, where the range map's positions refer.
  addRange(d.ranges, ParsedRangeType::department(), full, std::nullopt, d.text, d.baseText,
           d.originalText);
  d.remaining.remove(m.range().location, m.range().length);
  d.remaining = text::trimmedWhitespaceAndNewlines(d.remaining);
  return !d.remaining.isEmpty();
}

bool Parsella::handleStage(Detection& d) const {
  static const basis::Regex handleExpression(uR"(@([a-zA-Z0-9_.]+))");
  const std::vector<basis::RegexMatch> matches = handleExpression.allMatches(d.remaining);
  const bool pathFlag = d.originalText && [&] {
    const QString t = text::trimmedWhitespaceAndNewlines(*d.originalText);
    return t.startsWith(u'?') || t.startsWith(u"/?");
  }();
  static const basis::Regex doubledAt(uR"(^[^\s@]+@@[^\s@]+\.[^\s@]+$)");
  const QString& r = d.remaining;
  for (const basis::RegexMatch& m : matches) {
    if (pathFlag) break;
    const qsizetype start = m.range().location;
    qsizetype tokenStart = start;
    while (tokenStart > 0 && !isBlank(r[tokenStart - 1])) --tokenStart;
    qsizetype tokenEnd = m.range().end();
    while (tokenEnd < r.size() && !isBlank(r[tokenEnd])) ++tokenEnd;
    const QString prefix = r.mid(tokenStart, start - tokenStart);
    const QString token = r.mid(tokenStart, tokenEnd - tokenStart);
    const QString tail = r.mid(start, tokenEnd - start);
    if (prefix.contains(u'?') || prefix.contains(u'#') || prefix.contains(u'/')) continue;
    const bool atFlag = visibleEmailEvidenceStartsWithBoundary(tail) && tail.mid(1).contains(u'@');
    if (prefix.contains(u'|') || atSignCount(token) < 2 || !token.contains(u'.')) {
      if (atFlag) continue;
    } else if (visibleEmailEvidenceStartsWithBoundary(token) || atFlag ||
               doubledAt.hasMatch(token)) {
      continue;
    }
    if (start > 0) {
      const QStringView before = text::lastCharacter(QStringView(r).left(start));
      if (text::isLetterCharacter(before) || text::isNumberCharacter(before)) continue;
    }
    QString handle = m.captured(r).mid(1);
    while (handle.startsWith(u'.')) handle.remove(0, 1);
    while (handle.endsWith(u'.')) handle.chop(1);
    if (handle.isEmpty()) continue;
    const auto url = basis::Url::fromString(kHandleProfilePrefix + handle);
    if (!url) continue;
    bool present = false;
    for (const ParsedLink& link : d.links) present = present || link.url() == *url;
    if (present) continue;
    d.links.insert(ParsedLink(QStringLiteral("Twitter"), *url));
    debugLog(kSignature, [&] {
      return QStringLiteral(" Detected Twitter handle: '") + handle + QStringLiteral("' -> ") +
             url->absoluteString();
    });
    addRange(d.ranges, ParsedRangeType::link(*url), m.captured(r), std::nullopt, d.text, d.baseText,
             d.originalText);
  }
  if (matches.empty()) return true;
  for (auto it = matches.rbegin(); it != matches.rend(); ++it)
    d.remaining.remove(it->range().location, it->range().length);
  d.remaining = text::trimmedWhitespaceAndNewlines(d.remaining);
  if (d.companyName) {
    const QString c = text::trimmedWhitespaceAndNewlines(*d.companyName);
    const QString lower = c.toLower();
    if ((lower == u"twitter" || lower == u"x") &&
        text::contains(d.text, c + u':', text::CaseInsensitive | text::DiacriticInsensitive)) {
      d.companyName.reset();
      d.ranges.erase(ParsedRangeType::companyName());
    }
  }
  return !d.remaining.isEmpty();
}

} // namespace zentact
