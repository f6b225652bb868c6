// The address stage of a multi-line parse: contaminated addresses and business cards
// without an address are rebuilt from the text no found value claims; a missing or
// incomplete address is looked for as a block of address lines.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const char* kSignature = "parse(text:)";

bool isEmptyPart(const ParsedAddress::Component& part) {
  return !part || part->isEmpty();
}

bool hasNoLocality(const ParsedAddress& address) {
  return isEmptyPart(address.city()) && isEmptyPart(address.state()) &&
         isEmptyPart(address.postalCode()) && isEmptyPart(address.country());
}

QString singleLine(const ParsedAddress& address) {
  return address.localizedString(ParsedAddress::AddressFormattingStyle::singleLine);
}

// Records the first literal occurrence of the source text as the address's range.
void recordAddressRange(const QString& source, const QString& originalText, RangeMap& ranges) {
  const qsizetype at = originalText.indexOf(source);
  if (at >= 0) ranges[ParsedRangeType::addresses(source)] = {at, source.size()};
}

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

const QStringList& Parsella::japaneseAddressMarkers() {
  static const QStringList markers = {QStringLiteral("〒"), QStringLiteral("都"),
                                      QStringLiteral("市"), QStringLiteral("区")};
  return markers;
}

bool Parsella::addressLooksContaminated(const ParsedAddress& address,
                                        const std::optional<ParsedName>& name,
                                        const LabelMap& phoneNumbers) {
  const QString text = singleLine(address).toLower();
  if (name && name->jobTitle() && !name->jobTitle()->isEmpty() &&
      text.contains(name->jobTitle()->toLower()))
    return true;
  for (const QString& number : phoneNumbers) {
    const QString digits = digitsOnly(number);
    if (!digits.isEmpty() && text.contains(digits)) return true;
  }
  return false;
}

bool Parsella::firstAddressIsIncomplete(const std::vector<ParsedAddress>& addresses) {
  if (addresses.empty()) return false;
  return isEmptyPart(addresses.front().street()) || hasNoLocality(addresses.front());
}

bool Parsella::localitySupportedByAdjacentLines(const QStringList& adjacentLines,
                                                const QString& line) const {
  for (const QString& adjacent : adjacentLines)
    if (isValidCountry(adjacent) || looksLikeAddressComponent(adjacent, {line})) return true;
  return false;
}

void Parsella::assembleAddresses(const std::optional<ParsedName>& name,
                                 const std::optional<QString>& companyName,
                                 std::vector<ParsedAddress>& addresses,
                                 const LabelMap& emailAddresses, const LabelMap& phoneNumbers,
                                 const LinkSet& links, RangeMap& ranges,
                                 const QString& originalText) const {
  for (const ParsedAddress& address : addresses) {
    if (!addressLooksContaminated(address, name, phoneNumbers)) continue;
    applyLeftoversStrategy(true, companyName, addresses, phoneNumbers, links, ranges, originalText);
    return;
  }
  if (addresses.empty() && name && name->jobTitle() && !phoneNumbers.isEmpty()) {
    applyLeftoversStrategy(false, companyName, addresses, phoneNumbers, links, ranges,
                           originalText);
    return;
  }
  if (!addresses.empty() && !(addresses.size() == 1 && firstAddressIsIncomplete(addresses))) return;

  debugLog(kSignature,
           [] { return QStringLiteral(" Attempting traditional multi-line address parsing"); });
  const std::optional<QString> block =
      findTraditionalAddressBlock(originalText, name, companyName, emailAddresses, phoneNumbers);
  if (!block) return;
  const std::optional<ParsedAddress> found = parseAddress(*block, std::nullopt);
  if (!found) return;
  if (!addresses.empty()) {
    const ParsedAddress& old = addresses.front();
    const bool addsStreet = isEmptyPart(old.street()) && !isEmptyPart(found->street());
    const bool addsLocality = hasNoLocality(old) && !hasNoLocality(*found);
    if (!addsStreet && !addsLocality) return;
    addresses.clear();
  }
  addresses.push_back(*found);
  recordAddressRange(*block, originalText, ranges);
}

std::optional<QString> Parsella::findTraditionalAddressBlock(
    const QString& originalText, const std::optional<ParsedName>& name,
    const std::optional<QString>& companyName, const LabelMap& emailAddresses,
    const LabelMap& phoneNumbers) const {
  QStringList lines;
  for (const QString& piece : originalText.split(u'\n')) {
    const QString line = basis::trimmed(piece, basis::CharacterSet::whitespace());
    if (!line.isEmpty()) lines.append(line);
  }
  std::optional<qsizetype> start;
  std::optional<qsizetype> last;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    bool marker = false;
    for (const QString& m : japaneseAddressMarkers()) marker = marker || line.contains(m);
    QStringList adjacent;
    if (i > 0) adjacent.append(lines[i - 1]);
    if (i + 1 < lines.size()) adjacent.append(lines[i + 1]);
    const bool hasPattern = marker ||
                            (looksLikeStandaloneLocalityLine(line) &&
                             localitySupportedByAdjacentLines(adjacent, line)) ||
                            looksLikeAddressComponent(line, adjacent);
    const bool country = isValidCountry(line);
    if (!hasPattern && !country) continue;
    debugLog(kSignature, [&] {
      return QStringLiteral(" Line ") + QString::number(i) +
             QStringLiteral(" matched address pattern - hasPattern: ") + boolText(hasPattern) +
             QStringLiteral(", country: ") + boolText(country);
    });
    if (!start) {
      const std::optional<QString> nameLine =
          name ? std::optional<QString>(name->localizedString(NameOrder::firstLast, false))
               : std::nullopt;
      start = preferredTraditionalAddressStartIndexForDetectedLine(
          i, lines, line, nameLine, companyName, emailAddresses, phoneNumbers);
    }
    last = i;
  }
  if (!start || !last || *start > *last) return std::nullopt;
  const QString block = lines.mid(*start, *last - *start + 1).join(u'\n');
  debugLog(kSignature, [&] {
    return QStringLiteral(" Found potential multi-line address from traditional parsing: ") + block;
  });
  return block;
}

std::vector<basis::TextRange> Parsella::rangesSortedByStart(std::vector<basis::TextRange> ranges) {
  std::stable_sort(
      ranges.begin(), ranges.end(),
      [](const basis::TextRange& a, const basis::TextRange& b) { return a.location < b.location; });
  return ranges;
}

std::vector<basis::TextRange> Parsella::mergedClaimedRanges(const RangeMap& ranges) {
  std::vector<basis::TextRange> claimed;
  for (const auto& [type, range] : ranges) claimed.push_back(range);
  std::vector<basis::TextRange> merged;
  for (const basis::TextRange& range : rangesSortedByStart(std::move(claimed))) {
    if (merged.empty() || range.location > merged.back().end()) {
      merged.push_back(range);
      continue;
    }
    basis::TextRange& current = merged.back();
    current.length = std::max(current.end(), range.end()) - current.location;
  }
  return merged;
}

QStringList Parsella::unclaimedLines(const QString& originalText,
                                     const std::vector<basis::TextRange>& claimedRanges) {
  QStringList lines;
  auto addGap = [&](qsizetype from, qsizetype to) {
    const QString gap = text::trimmedWhitespaceAndNewlines(
        QStringView(originalText).mid(from, std::max<qsizetype>(0, to - from)));
    if (gap.isEmpty()) return;
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i <= gap.size(); ++i) {
      if (i < gap.size() && !basis::CharacterSet::newlines().containsScalarAt(gap, i)) continue;
      lines.append(gap.mid(pieceStart, i - pieceStart));
      pieceStart = i + 1;
    }
  };
  qsizetype cursor = 0;
  for (const basis::TextRange& range : claimedRanges) {
    const qsizetype lower = std::clamp<qsizetype>(range.location, 0, originalText.size());
    if (lower != cursor) addGap(cursor, lower);
    cursor = std::clamp<qsizetype>(range.end(), 0, originalText.size());
  }
  if (cursor < originalText.size()) addGap(cursor, originalText.size());
  return lines;
}

void Parsella::applyLeftoversStrategy(bool contaminated, const std::optional<QString>& companyName,
                                      std::vector<ParsedAddress>& addresses,
                                      const LabelMap& phoneNumbers, const LinkSet& links,
                                      RangeMap& ranges, const QString& originalText) const {
  debugLog(kSignature, [] {
    return QStringLiteral(
        " Detected contaminated address or complex business card structure, "
        "applying leftovers strategy");
  });
  const QStringList candidates = filteredAddressComponents(
      unclaimedLines(originalText, mergedClaimedRanges(ranges)), phoneNumbers, links, companyName);
  const QString leftover =
      text::trimmedWhitespaceAndNewlines(candidates.join(QStringLiteral(", ")));
  if (leftover.isEmpty()) return;
  debugLog(kSignature, [&] {
    return QStringLiteral(" Found potential address from unclaimed text: \"") + leftover + u'"';
  });
  const std::optional<ParsedAddress> found = parseAddress(leftover, std::nullopt);
  if (!found) return;
  if (contaminated) {
    if (!addresses.empty()) ranges.erase(ParsedRangeType::addresses(singleLine(addresses.front())));
    addresses.clear();
  }
  addresses.push_back(*found);
  recordAddressRange(leftover, originalText, ranges);
  debugLog(kSignature, [] {
    return QStringLiteral(" Replaced contaminated address with clean leftovers-based address");
  });
}

const QStringList& Parsella::addressFieldLabels() {
  static const QStringList labels = {
      QStringLiteral("Phone"),   QStringLiteral("Mobile"),   QStringLiteral("Cell"),
      QStringLiteral("Work"),    QStringLiteral("Home"),     QStringLiteral("Main"),
      QStringLiteral("Fax"),     QStringLiteral("Email"),    QStringLiteral("Website"),
      QStringLiteral("Web"),     QStringLiteral("URL"),      QStringLiteral("LinkedIn"),
      QStringLiteral("Twitter"), QStringLiteral("Facebook"), QStringLiteral("Instagram"),
      QStringLiteral("Skype"),   QStringLiteral("Office"),   QStringLiteral("Direct")};
  return labels;
}

const QStringList& Parsella::taglineWords() {
  static const QStringList words = {
      QStringLiteral("tagline"),     QStringLiteral("slogan"), QStringLiteral("motto"),
      QStringLiteral("description"), QStringLiteral("about"),  QStringLiteral("mission"),
      QStringLiteral("vision"),      QStringLiteral("values"), QStringLiteral("established"),
      QStringLiteral("since"),       QStringLiteral("founded")};
  return words;
}

const QStringList& Parsella::businessTerms() {
  static const QStringList terms = {
      QStringLiteral("company"),    QStringLiteral("corporation"), QStringLiteral("corp"),
      QStringLiteral("inc"),        QStringLiteral("llc"),         QStringLiteral("ltd"),
      QStringLiteral("llp"),        QStringLiteral("services"),    QStringLiteral("solutions"),
      QStringLiteral("consulting"), QStringLiteral("group"),       QStringLiteral("international"),
      QStringLiteral("global"),     QStringLiteral("worldwide"),   QStringLiteral("enterprise"),
      QStringLiteral("business"),   QStringLiteral("firm")};
  return terms;
}

bool Parsella::addressComponentPassesFilters(const QString& component, const LabelMap& phoneNumbers,
                                             const LinkSet& links,
                                             const std::optional<QString>& companyName) const {
  static const basis::Regex numberCharacters(uR"re(^\+?[\d\s\-\(\)\.]+$)re");
  static const basis::Regex webAddress(uR"re(^(https?://)?[\w\-]+(\.[\w\-]+)+(/.*)?$)re");
  static const basis::Regex wwwAddress(uR"re(^www\.[\w\-]+(\.[\w\-]+)+(/.*)?$)re");
  const QString lower = component.toLower();
  auto drop = [&](const char* message) {
    debugLog(kSignature, [&] { return QString::fromLatin1(message) + component + u'\''; });
    return false;
  };

  for (const QString& label : addressFieldLabels()) {
    const QString key = label.toLower() + u':';
    if (lower == key || lower.startsWith(key + u' '))
      return drop(" Filtering out field label from address components: '");
  }
  if (!phoneNumbers.isEmpty()) {
    const QString digits = digitsOnly(component);
    for (const QString& number : phoneNumbers) {
      if (component.contains(number))
        return drop(" Filtering out component containing detected phone number: '");
      const QString numberDigits = digitsOnly(number);
      if (!numberDigits.isEmpty() && !digits.isEmpty() && numberCharacters.hasMatch(component) &&
          digits.size() >= 4 && numberDigits.contains(digits))
        return drop(" Filtering out numeric fragment explained by detected phone number: '");
      if (cachedFirstMatch(enhancedPhoneRegex(), component, fullRange(component)) ||
          cachedFirstMatch(formattedContactNumberRegexp(), component, fullRange(component)) ||
          matchesPhoneShape(component))
        return drop(" Filtering out component matching phone pattern: '");
    }
  }
  for (const ParsedLink& link : links) {
    const QString url = link.url().absoluteString();
    QString bare = url;
    bare.remove(QStringLiteral("https://")).remove(QStringLiteral("http://"));
    if (component.contains(bare) || component.contains(url))
      return drop(" Filtering out component containing detected URL: '");
    if (webAddress.hasMatch(component) || wwwAddress.hasMatch(component))
      return drop(" Filtering out component matching URL pattern: '");
  }
  if (companyName && !companyName->isEmpty() && lower == companyName->toLower())
    return drop(" Filtering out duplicate company name: '");
  if (lower == u"company name" || lower == u"company name,")
    return drop(" Filtering out generic company placeholder: '");
  for (const QString& word : taglineWords())
    if (lower.contains(word)) return drop(" Filtering out tagline-like component: '");
  for (const QString& term : businessTerms())
    if (lower == term || lower == term + u',') return drop(" Filtering out business term: '");
  return true;
}

QStringList Parsella::filteredAddressComponents(const QStringList& components,
                                                const LabelMap& phoneNumbers, const LinkSet& links,
                                                const std::optional<QString>& companyName) const {
  static const basis::CharacterSet commaAndPeriod = basis::CharacterSet::fromCharacters(u",.");
  QStringList kept;
  for (const QString& component : components) {
    const QString trimmed = text::trimmedSpacesAndTabs(component);
    if (trimmed.isEmpty() ||
        !addressComponentPassesFilters(trimmed, phoneNumbers, links, companyName))
      continue;
    const QString bare = basis::trimmed(trimmed, commaAndPeriod);
    if (!bare.isEmpty()) kept.append(bare);
  }
  return kept;
}

} // namespace zentact
