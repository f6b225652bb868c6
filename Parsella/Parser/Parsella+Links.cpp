// Labelled links ("LinkedIn <https://...>") taken from a text context, and the removal of
// addresses whose text is contained in another address of the same parse.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

bool Parsella::hasInlinePayloadScheme(const basis::Url& url) {
  static const QSet<QString> schemes = {
      QStringLiteral("mailto"), QStringLiteral("tel"),      QStringLiteral("sms"),
      QStringLiteral("callto"), QStringLiteral("facetime"), QStringLiteral("facetime-audio"),
      QStringLiteral("canary"), QStringLiteral("maps"),     QStringLiteral("map"),
      QStringLiteral("geo")};
  const auto scheme = url.scheme();
  if (!scheme || scheme->isEmpty()) return false;
  return schemes.contains(scheme->toLower());
}

void Parsella::parseFormattedLinks(QString& text, LinkSet& links) const {
  const char* signature = "parseFormattedLinks(in:links:)";
  const std::vector<basis::RegexMatch> matches =
      cachedMatches(formattedLinkKeyPairs(), text, fullRange(text));
  const QString searched = text;
  int number = 0;
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    const basis::RegexMatch& match = *it;
    ++number;
    if (match.numberOfRanges() < 3) continue;
    const auto labelText = safeRegexGroupString(match, 1, searched);
    const auto payloadText = safeRegexGroupString(match, 2, searched);
    if (!labelText || !payloadText) {
      debugLog(signature, [&] {
        return QStringLiteral(" Invalid group ranges in link match %1").arg(number);
      });
      continue;
    }
    QString label = text::trimmedWhitespaceAndNewlines(*labelText);
    const QString payload = text::trimmedWhitespaceAndNewlines(*payloadText);
    const basis::TextRange whole = match.range();
    const auto url = basis::Url::fromString(payload);
    if (url && hasInlinePayloadScheme(*url)) {
      text.replace(whole.location, whole.length, label);
      debugLog(signature, [&] {
        return QStringLiteral(" Preserved visible label while removing inline payload: '") + label +
               u'\'';
      });
      continue;
    }
    const auto normalized = url && url->host() ? normalizedLinkURL(*url) : std::nullopt;
    if (!normalized) {
      debugLog(signature, [&] {
        return QStringLiteral(" Failed to create valid URL from value: '") + payload + u'\'';
      });
      continue;
    }
    if (const auto& keyValue = keyValuePairRegexp(); keyValue && !keyValue->pattern().isEmpty()) {
      if (const auto nested = keyValue->firstMatch(label);
          nested && nested->numberOfRanges() >= 3) {
        debugLog(signature,
                 [] { return QStringLiteral(" Key contains nested key-value pattern"); });
        const auto key = safeRegexGroupString(*nested, 1, label);
        const auto value = safeRegexGroupString(*nested, 3, label);
        if (key && value && normalized->absoluteString().contains(*value)) {
          debugLog(signature, [&] {
            return QStringLiteral(" Simplified key from '") + label + QStringLiteral("' to '") +
                   *key + QStringLiteral("' (matched URL content)");
          });
          label = *key;
        }
      }
    }
    links.insert(ParsedLink(label, *normalized));
    text.remove(whole.location, whole.length);
  }
  debugLog(signature, [&] {
    return QStringLiteral(" Final text: '") + text +
           QStringLiteral("', links: %1").arg(links.size());
  });
}

std::vector<ParsedAddress> Parsella::removingContainedAddresses(
    const std::vector<ParsedAddress>& addresses) {
  if (addresses.size() < 2) return addresses;
  const auto line = [](const ParsedAddress& a) {
    return a.localizedString(ParsedAddress::AddressFormattingStyle::singleLine);
  };
  std::vector<ParsedAddress> result;
  for (const ParsedAddress& address : addresses) {
    const QString a = line(address);
    const qsizetype aLength = text::characterCount(a);
    const QString aTrimmed = text::trimmedWhitespaceAndNewlines(a);
    bool dropped = false;
    for (const ParsedAddress& kept : result) {
      const QString r = line(kept);
      if (text::characterCount(r) > aLength && text::contains(r, aTrimmed)) {
        dropped = true;
        break;
      }
    }
    if (dropped) continue;
    std::vector<ParsedAddress> remaining;
    for (const ParsedAddress& kept : result) {
      const QString r = line(kept);
      const bool contained = text::characterCount(r) < aLength &&
                             text::contains(a, text::trimmedWhitespaceAndNewlines(r));
      if (!contained) remaining.push_back(kept);
    }
    remaining.push_back(address);
    result = std::move(remaining);
  }
  return result;
}

} // namespace zentact
