// The data-detector pass: pipe-separated lines first, then every address, phone number
// and link the data detector finds, merged into the running results with their ranges;
// the text to parse comes back without what was consumed.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const char* kSignature =
    "dataDetectFoundationTypes(in:toParse:name:companyName:addresses:emailAddresses:"
    "phoneNumbers:links:ranges:baseText:originalText:)";

bool intersects(basis::TextRange a, basis::TextRange b) {
  return std::min(a.end(), b.end()) - std::max(a.location, b.location) >= 1;
}

QStringList nonEmptyLines(const QString& text) {
  static const basis::CharacterSet newlines = basis::CharacterSet::newlines();
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !newlines.containsScalarAt(text, i)) continue;
    if (i > start) lines.append(text.mid(start, i - start));
    start = i + 1;
  }
  return lines;
}

QString keyFor(const Parsella& parser, const QString& base, const QStringList& keys) {
  return parser.nextKey(base, keys).value_or(base);
}

std::optional<QString> labelOf(const LabelMap& values, const QString& value) {
  for (auto it = values.begin(); it != values.end(); ++it)
    if (it.value() == value) return it.key();
  return std::nullopt;
}

} // namespace

const DataDetectorFactory& Parsella::dataDetectorFactory() const {
  static const DataDetectorFactory system = [] { return makeSystemDataDetector(); };
  return dataDetectorFactory_ ? dataDetectorFactory_ : system;
}

QString Parsella::dataDetectFoundationTypes(
    const QString& in, const std::optional<QString>& toParse, const std::optional<ParsedName>& name,
    const std::optional<QString>& companyName, std::vector<ParsedAddress>& addresses,
    LabelMap& emailAddresses, LabelMap& phoneNumbers, LinkSet& links, RangeMap& ranges,
    const std::optional<QString>& baseText, const std::optional<QString>& originalText) const {
  DetectionPass pass{in,           toParse.value_or(in),
                     name,         companyName,
                     addresses,    emailAddresses,
                     phoneNumbers, links,
                     ranges,       baseText,
                     originalText};

  qsizetype searchStart = 0;
  for (const QString& line : nonEmptyLines(pass.toParse)) {
    if (!line.contains(u'|')) continue;
    basis::TextRange found = text::find(in, line, 0, searchStart);
    if (!found.isFound()) found = text::find(in, line);
    if (!found.isFound()) continue;
    if (!parsePipeDelimitedContactLine(line, found, in, links, emailAddresses, phoneNumbers, ranges,
                                       baseText, originalText))
      continue;
    pass.handledLines.push_back(found);
    if (const basis::TextRange own = text::find(pass.toParse, line); own.isFound())
      pass.deletions.queueMergedDeletion(own);
    searchStart = found.end();
  }

  const std::unique_ptr<DataDetector> detector = dataDetectorFactory()();
  debugLog(kSignature,
           [&] { return QStringLiteral(" Starting NSDataDetector enumeration on text: ") + in; });
  for (const DetectedData& result : detector->matches(in)) {
    if (result.range.location < 0 || result.range.end() > in.size()) continue;
    const QString detected =
        text::trimmedSpacesAndTabs(QStringView(in).mid(result.range.location, result.range.length));
    debugLog(kSignature, [&] {
      return QStringLiteral(" NSDataDetector found type: ") +
             QString::number(static_cast<int>(result.type)) + QStringLiteral(", substring: '") +
             detected + u'\'';
    });
    bool close = true;
    switch (result.type) {
      case DetectedData::Type::address:
        detectedAddress(pass, result, detected);
        break;
      case DetectedData::Type::phoneNumber:
        detectedPhoneNumber(pass, result, detected);
        break;
      case DetectedData::Type::link:
        close = detectedLink(pass, result, detected);
        break;
    }
    if (!close) continue;
    if (const auto own =
            correspondingRange(detected, result.range.location, in, std::nullopt, pass.toParse))
      pass.deletions.addReplacement(*own, QString(), false);
  }
  const QString remaining = pass.deletions.apply(pass.toParse, false);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Completed NSDataDetector processing, returning: '") + remaining + u'\'';
  });
  return remaining;
}

void Parsella::detectedAddress(DetectionPass& pass, const DetectedData& result,
                               const QString& detected) const {
  const auto address = parseAddress(detected, result.addressComponents);
  if (!address) {
    debugLog(kSignature,
             [&] { return QStringLiteral(" Failed to parse address from: '") + detected + u'\''; });
    return;
  }
  auto recordRange = [&](const ParsedAddress& stored) {
    addRange(pass.ranges,
             ParsedRangeType::addresses(
                 stored.localizedString(ParsedAddress::AddressFormattingStyle::singleLine)),
             detected, std::nullopt, pass.in, pass.baseText, pass.originalText);
  };
  auto streetKey = [](const ParsedAddress& a) {
    return a.street() ? text::trimmedWhitespaceAndNewlines(*a.street()).toLower() : QString();
  };
  const QString street = streetKey(*address);
  if (!street.isEmpty()) {
    for (ParsedAddress& existing : pass.addresses) {
      if (!existing.street() || streetKey(existing) != street) continue;
      existing = existing.merged(*address);
      recordRange(existing);
      return;
    }
  }
  if (std::find(pass.addresses.begin(), pass.addresses.end(), *address) != pass.addresses.end())
    return;
  pass.addresses.push_back(*address);
  recordRange(*address);
}

void Parsella::detectedPhoneNumber(DetectionPass& pass, const DetectedData& result,
                                   const QString& detected) const {
  const QString phone = sanitizePhoneNumber(detected);
  const QString digits = digitsOnly(phone);
  bool duplicate = false;
  for (const QString& value : pass.phoneNumbers) {
    if (value == phone || value.contains(digits) || digits.contains(digitsOnly(value))) {
      duplicate = true;
      break;
    }
  }
  auto recordRange = [&](const QString& label) {
    const std::optional<QString> base =
        pass.baseText && *pass.baseText == detected ? std::nullopt : pass.baseText;
    addRange(pass.ranges, ParsedRangeType::phoneNumber(label), detected, std::nullopt, pass.in,
             base, pass.originalText);
  };
  if (duplicate) {
    if (const auto label = labelOf(pass.phoneNumbers, phone)) recordRange(*label);
    return;
  }

  std::optional<QString> keyLabel;
  if (text::characterCount(phone) >= 8) {
    const auto match = safeFirstMatch(keyValuePairRegexp(), pass.toParse, fullRange(pass.toParse));
    if (match && intersects(match->range(), result.range) && match->numberOfRanges() >= 3) {
      std::optional<QString> key;
      std::optional<QString> value;
      parseKeyValuePair(pass.toParse, *match, key, value);
      if (key) {
        bool numberShaped = false;
        if (text::allCharacters(*key, text::isNumberCharacter) && value &&
            isDigitsPunctuationAndSpaces(*value)) {
          const QString whole = match->captured(pass.toParse);
          static const Expression phoneShape = basis::Regex(uR"(^\+?[\d\s\-\(\)\.]+$)");
          numberShaped =
              cachedFirstMatch(enhancedPhoneRegex(), whole, fullRange(whole)) ||
              cachedFirstMatch(formattedContactNumberRegexp(), whole, fullRange(whole)) ||
              phoneShape->hasMatch(whole);
        }
        const bool hyphenatedName =
            value && keyValueMatchLooksLikeHyphenatedNameToken(pass.toParse, *match, *key, *value);
        if (!phone.startsWith(*key) && !numberShaped && !hyphenatedName) keyLabel = *key;
      }
    }
  }
  const QString label = keyFor(*this, keyLabel.value_or(otherKey()), pass.phoneNumbers.keys());
  pass.phoneNumbers.insert(label, phone);
  debugLog(kSignature, [&] {
    return QStringLiteral(" Added phone '") + phone + QStringLiteral("' with key '") + label +
           u'\'';
  });
  recordRange(label);
}

bool Parsella::linkMatchesURL(const basis::Url& existing, const basis::Url& url) {
  if (normalizeURLForComparison(existing) == normalizeURLForComparison(url)) return true;
  if (existing.host() && url.host())
    return *existing.host() == *url.host() && existing.path() == url.path() &&
           existing.query() == url.query() && existing.fragment() == url.fragment();
  return existing == url;
}

bool Parsella::keyValueMatchCanLabelLinkEmail(const QString& key, const QString& value,
                                              const basis::RegexMatch& match,
                                              const QString& text) const {
  const QString whole = match.captured(text);
  const QString trimmed = text::trimmedWhitespaceAndNewlines(whole);
  const bool payload = visibleEmailEvidenceTokenIsURLPathPayload(trimmed);
  const bool evidence = sanitizedVisibleEmailEvidenceIgnoringURLPath(trimmed).has_value();
  if (trimmed.contains(u'#') && !payload && evidence) return false;
  const bool hyphenated = keyValueMatchLooksLikeHyphenatedNameToken(text, match, key, value);
  if (!evidence || (payload && !urlPathEmailTokenHostMatchesPrecedingName(
                                   trimmed, match.range().location, text)))
    return !hyphenated;
  const basis::Regex split(QStringLiteral("^\\s*") + basis::Regex::escapedPattern(key) + u'-' +
                           basis::Regex::escapedPattern(value) + QStringLiteral("\\s*$"));
  if (split.hasMatch(whole)) return false;
  return !hyphenated;
}

QString Parsella::emailCandidate(const QString& linkText) const {
  const qsizetype pipe = linkText.indexOf(u'|');
  if (pipe >= 0) {
    const QString after = linkText.mid(pipe + 1);
    if (sanitizedVisibleEmailEvidence(after)) return sanitizeEmailAddress(after);
  }
  return sanitizeEmailAddress(linkText);
}

bool Parsella::detectedLink(DetectionPass& pass, const DetectedData& result,
                            const QString& detected) const {
  const basis::TextRange r = result.range;
  for (const basis::TextRange& handled : pass.handledLines)
    if (handled.length > 0 && r.length > 0 && intersects(handled, r)) return false;
  const bool query = pass.originalText && [&] {
    const QString t = text::trimmedWhitespaceAndNewlines(*pass.originalText);
    return t.startsWith(u'?') || t.startsWith(u"/?");
  }();
  auto deleteFirst = [&](const std::optional<QString>& token) {
    if (!token || token->isEmpty()) return;
    if (const basis::TextRange found = text::find(pass.toParse, *token); found.isFound())
      pass.deletions.addReplacement(found, QString(), false);
  };
  if (detected.contains(u'|') &&
      parsePipeDelimitedContactLine(detected, r, pass.in, pass.links, pass.emailAddresses,
                                    pass.phoneNumbers, pass.ranges, pass.baseText,
                                    pass.originalText)) {
    pass.handledLines.push_back(r);
    deleteFirst(detected);
    return false;
  }
  const QString lower = detected.toLower();

  if (lower.startsWith(u"mailto:")) {
    if (matchStartIsInsideURL(r.location, pass.in)) return false;
    if (mailtoMatchIsInsideURLPath(r, pass.in)) {
      deleteFirst(token(r, pass.in));
      return false;
    }
    const auto cleaned = sanitizeMailtoEmailAddress(detected);
    const auto address =
        cleaned ? acceptedVisibleEmailEvidence(*cleaned, r, pass.in) : std::nullopt;
    if (!address) {
      debugLog(kSignature, [&] {
        return QStringLiteral(" Ignoring malformed detected email '") +
               cleaned.value_or(QString()) + u'\'';
      });
      return false;
    }
    if (labelOf(pass.emailAddresses, *address)) return true;
    const QString label = keyFor(*this, otherKey(), pass.emailAddresses.keys());
    pass.emailAddresses.insert(label, *address);
    basis::TextRange range = r;
    const basis::TextRange inside =
        text::find(pass.in, *address, text::CaseInsensitive, r.location, r.end());
    if (inside.isFound()) {
      range = inside;
      if (pass.originalText && *pass.originalText != pass.in) {
        if (auto mapped = mappedRange(pass.in.mid(inside.location, inside.length), inside.location,
                                      pass.in, pass.baseText, *pass.originalText))
          range = *mapped;
        else if (auto byValue = mappedRange(*address, inside.location, pass.in, pass.baseText,
                                            *pass.originalText))
          range = *byValue;
      }
    }
    pass.ranges[ParsedRangeType::emailAddress(label)] = range;
    return true;
  }

  if (!lower.startsWith(u"http://") && !lower.startsWith(u"https://") &&
      safeNumberOfMatches(idnValidEmailAddressRegexp(), detected, fullRange(detected)) >= 1 &&
      !matchStartIsInsideURL(r.location, pass.in) && !query &&
      !hashLabelledEmailToken(r.location, r.end(), pass.in) &&
      rangeLiesInVisibleEmailEvidence(r, pass.in)) {
    QString candidate = emailCandidate(detected);
    if (sanitizedVisibleEmailEvidenceIgnoringURLPath(candidate)) {
      if (const auto token = delimitedToken(r, pass.in))
        if (const auto inToken = sanitizedVisibleEmailEvidenceIgnoringURLPath(*token))
          candidate = *inToken;
      std::optional<QString> label;
      QString matched = candidate;
      const auto match =
          safeFirstMatch(keyValuePairRegexp(), pass.toParse, fullRange(pass.toParse));
      if (match && intersects(match->range(), r) && match->numberOfRanges() >= 3) {
        std::optional<QString> key;
        std::optional<QString> value;
        parseKeyValuePair(pass.toParse, *match, key, value);
        if (key && value && keyValueMatchCanLabelLinkEmail(*key, *value, *match, pass.toParse)) {
          label = *key;
          matched = detected;
        }
      }
      if (labelOf(pass.emailAddresses, candidate)) return true;
      const QString key = keyFor(*this, label.value_or(otherKey()), pass.emailAddresses.keys());
      pass.emailAddresses.insert(key, candidate);
      addRange(pass.ranges, ParsedRangeType::emailAddress(key), matched, std::nullopt, pass.in,
               pass.baseText, pass.originalText);
      return true;
    }
  }

  if (linkMatchIsInsideEmailToken(r, pass.in)) {
    const auto token = delimitedToken(r, pass.in);
    if (token && !token->contains(u'/')) deleteFirst(token);
    return false;
  }
  if (query || matchStartIsInsideURL(r.location, pass.in)) return false;
  std::optional<basis::Url> url = result.url ? normalizedLinkURL(*result.url) : std::nullopt;
  if (!url) return true;
  if (url->scheme().value_or(QString()).toLower() == u"mailto") {
    deleteFirst(delimitedToken(r, pass.in));
    return false;
  }
  if (url->scheme() == u"http" && !detected.startsWith(u"http://"))
    if (auto secure =
            basis::Url::fromString(QStringLiteral("https") + url->absoluteString().mid(4)))
      url = *secure;

  QString label = detected;
  bool keyValueLabelled = false;
  if (detected != pass.in && pass.in.endsWith(detected) && !pass.in.contains(u'\n')) {
    for (const basis::RegexMatch& match :
         cachedMatches(keyValuePairRegexp(), pass.in, fullRange(pass.in))) {
      if (!intersects(match.range(), r)) continue;
      keyValueLabelled = true;
      std::optional<QString> key;
      std::optional<QString> value;
      parseKeyValuePair(pass.in, match, key, value);
      const auto isScheme = [&] {
        return key && (key->compare(u"http", Qt::CaseInsensitive) == 0 ||
                       key->compare(u"https", Qt::CaseInsensitive) == 0);
      };
      if (value && !value->isEmpty() && !isScheme()) {
        label = key.value_or(detected);
        const bool urlKey = key && (key->compare(u"URL", Qt::CaseInsensitive) == 0 ||
                                    key->compare(u"Web", Qt::CaseInsensitive) == 0 ||
                                    key->compare(u"Website", Qt::CaseInsensitive) == 0);
        if (urlKey) {
          QString written = *value;
          if (!written.startsWith(u"http://") && !written.startsWith(u"https://"))
            written.prepend(written.startsWith(u"//") ? QStringLiteral("https:")
                                                      : QStringLiteral("https://"));
          const auto parsed = basis::Url::fromString(written);
          if (!parsed) return false;
          url = normalizedLinkURL(*parsed).value_or(*parsed);
        } else if (const auto parsed = basis::Url::fromString(*value)) {
          url = *parsed;
        }
      }
      break;
    }
  }
  if (!keyValueLabelled) {
    if (detected.contains(u"twitter.") || detected.contains(u"x.com")) {
      label = QStringLiteral("Twitter");
    } else if (detected.contains(u"linkedin")) {
      label = QStringLiteral("Linkedin");
    } else if (pass.companyName) {
      if (detected.contains(QString(*pass.companyName).remove(u' ').toLower()))
        label = QStringLiteral("Company");
    } else if (pass.name) {
      const QString joined =
          pass.name->localizedString(NameOrder::firstLast, false).remove(u' ').toLower();
      if (!joined.isEmpty() && detected.contains(joined)) label = QStringLiteral("Personal");
    }
  }
  if (label == detected) label = QStringLiteral("Website");
  const QString type = keyFor(*this, label, linkTypes(pass.links));

  bool exists = false;
  for (const ParsedLink& link : pass.links) exists = exists || linkMatchesURL(link.url(), *url);
  if (!exists) pass.links.insert(ParsedLink(type, *url));
  addRange(pass.ranges, ParsedRangeType::link(*url), pass.in, basis::RegexMatch({r}), std::nullopt,
           pass.baseText, pass.originalText);
  return true;
}

} // namespace zentact
