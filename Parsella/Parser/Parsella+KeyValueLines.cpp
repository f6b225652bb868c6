// Labelled lines ("Phone: …", "E-mail: …", "Twitter: @…"): phone numbers and e-mail
// addresses taken under the label the text writes, and what was consumed cut out of the
// remaining text. Most of the work is keeping out the false pairs the key-value
// expression also finds inside names, addresses, numbers and URLs.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

const char* kSignature =
    "detectDataTypes(in:name:companyName:department:addresses:emailAddresses:phoneNumbers:"
    "links:ranges:baseText:originalText:)";

bool equalsIgnoringCase(const QString& a, const char16_t* b) {
  return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

bool isLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 10 && u <= 13) || u == 133 || u == 8232 || u == 8233;
}

// The part of the text from the start of the token holding the position up to it.
QString tokenPrefix(const QString& text, qsizetype position) {
  qsizetype start = position;
  while (start > 0 && !text[start - 1].isSpace() && !isLineBreak(text[start - 1])) --start;
  return text.mid(start, position - start);
}

// Whether the text reads as a whole integer, with an optional sign.
bool isWholeInteger(const QString& text, bool plusOnly) {
  QStringView digits = text;
  if (!digits.isEmpty() && (digits[0] == u'+' || (!plusOnly && digits[0] == u'-')))
    digits = digits.mid(1);
  if (digits.isEmpty()) return false;
  for (QChar c : digits)
    if (c < u'0' || c > u'9') return false;
  return true;
}

} // namespace

void Parsella::detectKeyValueLines(const QString& working, QString& remaining,
                                   std::optional<ParsedName>& name, LabelMap& emailAddresses,
                                   LabelMap& phoneNumbers, RangeMap& ranges,
                                   const std::optional<QString>& baseText,
                                   const std::optional<QString>& originalText) const {
  static const QSet<QString> addressLabelKeys = {
      QStringLiteral("address"),   QStringLiteral("addr"),     QStringLiteral("street"),
      QStringLiteral("st"),        QStringLiteral("avenue"),   QStringLiteral("ave"),
      QStringLiteral("road"),      QStringLiteral("rd"),       QStringLiteral("location"),
      QStringLiteral("place"),     QStringLiteral("building"), QStringLiteral("suite"),
      QStringLiteral("apartment"), QStringLiteral("apt"),      QStringLiteral("unit")};
  static const basis::Regex phoneShape(uR"(^\+?[\d\s\-\(\)\.]+$)");
  static const basis::Regex pathValue(uR"(\s[\?#])");

  const std::vector<basis::RegexMatch> matches =
      cachedMatches(keyValuePairRegexp(), remaining, fullRange(remaining));
  if (matches.empty()) return;
  debugLog(kSignature, [&] {
    return QStringLiteral(" Found ") + QString::number(matches.size()) +
           QStringLiteral(" key-value pair matches");
  });
  const bool sameSource = !originalText || *originalText == working;
  StringReplacementTracker tracker;
  auto removeFirst = [&](const QString& needle, qsizetype from = 0) {
    if (needle.isEmpty()) return false;
    const basis::TextRange found = text::find(remaining, needle, 0, from);
    if (!found.isFound()) return false;
    tracker.addReplacement(found, QString(), false);
    return true;
  };

  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    const basis::RegexMatch& m = *it;
    if (m.range().end() > working.size()) continue;
    std::optional<QString> key;
    std::optional<QString> value;
    parseKeyValuePair(working, m, key, value);
    if (!key || !value) continue;
    const QString matchText = m.captured(working);
    if (keyValueMatchLooksLikeStandaloneHyphenatedEmailToken(
            working, m, *key, *value, text::trimmedWhitespaceAndNewlines(matchText)))
      continue;
    if (const auto rejoined = rejoinedSplitEmailLabel(*key, *value, matchText)) {
      key = rejoined->first;
      value = rejoined->second;
    }
    if (const auto label = nameLabelRange(remaining, m, *key, *value)) {
      debugLog(kSignature, [&] {
        return QStringLiteral(" Removing name label before parsing labelled value: '") + *key +
               u'\'';
      });
      tracker.addReplacement(*label, QString(), false);
      continue;
    }
    if (keyValueMatchLooksLikeHyphenatedNameToken(working, m, *key, *value)) {
      debugLog(kSignature, [&] {
        return QStringLiteral(" Skipping KV pair processing for likely hyphenated name token: '") +
               matchText + u'\'';
      });
      continue;
    }
    if (text::allCharacters(*key, text::isNumberCharacter) &&
        isDigitsPunctuationAndSpaces(*value) &&
        (cachedFirstMatch(enhancedPhoneRegex(), matchText, fullRange(matchText)) ||
         cachedFirstMatch(formattedContactNumberRegexp(), matchText, fullRange(matchText)) ||
         phoneShape.hasMatch(matchText))) {
      debugLog(kSignature, [&] {
        return QStringLiteral(" Skipping KV pair processing - key '") + *key +
               QStringLiteral("' extracted from within phone number: '") + matchText + u'\'';
      });
      continue;
    }
    if (isWholeInteger(*key, false)) continue;
    const qsizetype start = m.range().location;
    if (equalsIgnoringCase(*key, u"http") || equalsIgnoringCase(*key, u"https")) {
      debugLog(kSignature, [&] {
        return QStringLiteral(" Skipping KV pair processing for URL scheme pseudo-label: '") +
               *key + u'\'';
      });
      if (start < remaining.size()) {
        qsizetype end = start;
        while (end < remaining.size() && !remaining[end].isSpace() && !isLineBreak(remaining[end]))
          ++end;
        if (!QStringView(remaining).mid(start, end - start).contains(u'|'))
          tracker.addReplacement({start, end - start}, QString(), false);
      }
      continue;
    }
    if (equalsIgnoringCase(*key, u"mailto")) {
      const QString before = tokenPrefix(working, start);
      if (before.contains(u'|') ||
          !(before.contains(u'/') || before.contains(u'?') || before.contains(u'#'))) {
        debugLog(kSignature, [] {
          return QStringLiteral(" Skipping KV pair processing for mailto pseudo-label");
        });
        continue;
      }
      debugLog(kSignature, [] {
        return QStringLiteral(
            " Processing path-embedded mailto pseudo-label through malformed cleanup");
      });
    }
    debugLog(kSignature, [&] {
      return QStringLiteral(" Parsed KV pair: '") + *key + QStringLiteral("' : '") + *value + u'\'';
    });

    if (!value->contains(u'@')) {
      const QString phone = sanitizePhoneNumber(*value);
      debugLog(kSignature, [&] {
        return QStringLiteral(" KV value sanitized as potential phone: '") + phone + u'\'';
      });
      if (text::characterCount(phone) < 8 || !isWholeInteger(phone, true)) continue;
      if (addressLabelKeys.contains(key->toLower())) {
        debugLog(kSignature, [&] {
          return QStringLiteral(" Skipped extracting phone from address label '") + *key +
                 QStringLiteral("': '") + *value + u'\'';
        });
        continue;
      }
      const QString label = nextKey(*key, phoneNumbers.keys()).value_or(*key);
      if (!phoneNumbers.values().contains(phone)) {
        phoneNumbers.insert(label, phone);
        addRange(ranges, ParsedRangeType::phoneNumber(label), *value, m, working, baseText,
                 originalText);
      }
      if (!removeFirst(matchText)) removeFirst(*value, start);
      continue;
    }

    const QString token = tokenPrefix(working, start);
    const QString trimmedValue = text::trimmedWhitespaceAndNewlines(*value);
    if (trimmedValue.startsWith(u'?') || trimmedValue.startsWith(u"/?") ||
        pathValue.hasMatch(*value) || token.contains(u'/') || token.contains(u'#') ||
        token.contains(u'?')) {
      removeFirst(*value);
      continue;
    }
    const QString trimmedMatch = text::trimmedWhitespaceAndNewlines(matchText);
    std::optional<QString> address;
    if (matchText.contains(u'#') && !emailKeyValueLabelAllowsHashSeparator(*key) &&
        !visibleEmailEvidenceTokenIsURLPathPayload(trimmedMatch))
      address = sanitizedVisibleEmailEvidenceIgnoringURLPath(trimmedMatch);
    if (!address) {
      if (keyValueMatchLooksLikeStandaloneHyphenatedEmailToken(working, m, *key, *value,
                                                               trimmedMatch))
        continue;
    }
    const basis::TextRange valueInMatch = text::find(working, *value, 0, start, m.range().end());
    if (!address &&
        ((valueInMatch.isFound() && rangeLiesInVisibleEmailEvidence(valueInMatch, working)) ||
         !visibleEmailEvidenceTokenIsURLPathPayload(*value)))
      address = sanitizedVisibleEmailEvidenceIgnoringURLPath(*value);
    if (!address) {
      debugLog(kSignature, [&] {
        return QStringLiteral(" Ignoring malformed KV email value: '") + *value + u'\'';
      });
      const bool social = equalsIgnoringCase(*key, u"twitter") || equalsIgnoringCase(*key, u"x");
      if (social && trimmedValue.startsWith(u'@') &&
          !handlePrefix(QStringView(trimmedValue).mid(1)).isEmpty()) {
        if (valueInMatch.isFound()) {
          const QString label = working.mid(start, valueInMatch.location - start);
          if (const auto own = exactCorrespondingRange(label, start, working, remaining))
            tracker.addReplacement(*own, QString(), false);
        }
        continue;
      }
      if (!removeFirst(*value) && valueInMatch.isFound() && valueInMatch.end() <= remaining.size())
        tracker.addReplacement(valueInMatch, QString(), false);
      if (name &&
          name->localizedString(NameOrder::firstLast, false).compare(*key, Qt::CaseInsensitive) ==
              0) {
        name.reset();
        ranges.erase(ParsedRangeType::name());
      }
      continue;
    }

    const QString label = normalizedEmailAddressKey(*key);
    const QString mapKey = nextKey(label, emailAddresses.keys()).value_or(label);
    debugLog(kSignature, [&] {
      return QStringLiteral(" KV value contains @, treating as email: '") + *address +
             QStringLiteral("' with key '") + mapKey + u'\'';
    });
    if (!emailAddresses.values().contains(*address)) {
      emailAddresses.insert(mapKey, *address);
      const ParsedRangeType type = ParsedRangeType::emailAddress(mapKey);
      if (!valueInMatch.isFound()) {
        addRange(ranges, type, *value, m, working, baseText, originalText);
      } else if (sameSource) {
        ranges[type] = valueInMatch;
      } else if (const auto found = correspondingRange(*value, valueInMatch.location, working,
                                                       baseText, *originalText)) {
        ranges[type] = *found;
      } else {
        ranges.erase(type);
      }
      reparseNameEndingInEmailLabel(*key, start, working, name, ranges);
    }
    if (const auto own = exactCorrespondingRange(matchText, start, working, remaining))
      tracker.addReplacement(*own, QString(), false);
    else if (const auto byValue = exactCorrespondingRange(
                 *value, valueInMatch.isFound() ? valueInMatch.location : start, working,
                 remaining))
      tracker.addReplacement(*byValue, QString(), false);
  }
  remaining = text::trimmedWhitespaceAndNewlines(tracker.apply(remaining, false));
}

} // namespace zentact
