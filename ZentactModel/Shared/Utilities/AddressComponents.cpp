#include "AddressComponents.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/text/CharacterSet.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>
#include <vector>

namespace zentact {

namespace {

const QString kLogPrefix = QStringLiteral("NLP address: ");

const std::array<const char*, 19> kKnownCountryNames = {"united kingdom",
                                                        "great britain",
                                                        "england",
                                                        "uk",
                                                        "united states",
                                                        "united states of america",
                                                        "usa",
                                                        "united arab emirates",
                                                        "uae",
                                                        "australia",
                                                        "canada",
                                                        "france",
                                                        "germany",
                                                        "italy",
                                                        "spain",
                                                        "japan",
                                                        "china",
                                                        "india",
                                                        "russia"};

const std::array<const char*, 4> kUnitDesignatorPatterns = {
    "villa\\s+\\d+[a-z]?", "apartment\\s+\\d+[a-z]?", "apt\\s+\\d+[a-z]?",
    "building\\s+\\d+[a-z]?"};

const QString kUKPostcodePattern = QStringLiteral("^[A-Z]{1,2}[0-9][A-Z0-9]?[ ]?[0-9][A-Z]{2}$");
const QString kNumericPostcodePattern = QStringLiteral("^[0-9]{4,6}(-[0-9]{4})?$");

bool matches(const QString& pattern, basis::Regex::Options options, const QString& text) {
  try {
    return makeRegularExpression(pattern, options).hasMatch(text);
  } catch (const basis::RegexError&) {
    return false;
  }
}

bool isUKPostcode(const QString& text) {
  return matches(kUKPostcodePattern, basis::Regex::CaseInsensitive, text);
}

bool isNumericPostcode(const QString& text) {
  return matches(kNumericPostcodePattern, 0, text);
}

bool containsAny(const QString& lowercased, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (lowercased.contains(QLatin1String(word), Qt::CaseSensitive)) return true;
  }
  return false;
}

bool isKnownCountryName(const QString& text) {
  const QString lower = text.toLower();
  for (const char* name : kKnownCountryNames) {
    if (lower == QLatin1String(name)) return true;
  }
  return false;
}

// Whether the text's last character (grapheme) is the single code unit at its end.
bool lastCharacterIsOneUnit(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(text.size());
  return finder.toPreviousBoundary() == text.size() - 1;
}

void set(TextCheckingDetails& details, const QString& key, const QString& value,
         const char* logText) {
  details.insert(key, value);
  logDetailed([&] { return kLogPrefix + QLatin1String(logText) + value + QLatin1Char('\''); });
}

bool missing(const TextCheckingDetails& details, const QString& key) {
  return !details.contains(key);
}

// Street from the first component: its unit designator alone when it has one.
void setStreetFromFirst(const QStringList& remaining, TextCheckingDetails& details,
                        const char* unitLog, const char* wholeLog) {
  if (!missing(details, kTextCheckingStreetKey)) return;
  const QString first = cleanAddressComponent(remaining.first());
  if (const auto unit = firstUnitDesignatorMatch(first)) {
    set(details, kTextCheckingStreetKey, *unit, unitLog);
  } else {
    set(details, kTextCheckingStreetKey, first, wholeLog);
  }
}

void applyUKRules(QStringList remaining, TextCheckingDetails& details) {
  for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
    if (containsAny(remaining[i].toLower(), {"united kingdom", "great britain", "england"})) {
      set(details, kTextCheckingCountryKey, cleanAddressComponent(remaining[i]),
          "Setting UK country component: '");
      remaining.removeAt(i);
    }
  }
  for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
    if (isUKPostcode(remaining[i])) {
      set(details, kTextCheckingZIPKey, cleanAddressComponent(remaining[i]),
          "Setting UK postal code: '");
      remaining.removeAt(i);
      break;
    }
  }
  const qsizetype n = remaining.size();
  if (n == 0) return;
  const QString street = cleanAddressComponent(remaining[0]);
  details.insert(kTextCheckingStreetKey, street);
  if (n == 1) {
    logDetailed([&] {
      return kLogPrefix + QStringLiteral("UK address with 1 component - street: '") + street +
             QLatin1Char('\'');
    });
    return;
  }
  const QString city = cleanAddressComponent(remaining[1]);
  details.insert(kTextCheckingCityKey, city);
  if (n == 2) {
    logDetailed([&] {
      return kLogPrefix + QStringLiteral("UK address with 2 components - street: '") + street +
             QStringLiteral("', city: '") + city + QLatin1Char('\'');
    });
    return;
  }
  const QString state = cleanAddressComponent(remaining[2]);
  details.insert(kTextCheckingStateKey, state);
  logDetailed([&] {
    return kLogPrefix + QStringLiteral("UK address with 3+ components with street: '") + street +
           QStringLiteral("', city: '") + city + QStringLiteral("', state: '") + state +
           QLatin1Char('\'');
  });
}

void applyUAERules(QStringList remaining, TextCheckingDetails& details) {
  if (remaining.isEmpty()) return;
  setStreetFromFirst(remaining, details, "Setting UAE full pattern street component: '",
                     "Setting UAE street component: '");
  const QString street = details.value(kTextCheckingStreetKey).toLower();
  if (remaining.size() >= 2 && containsAny(street, {"villa", "apartment"}) &&
      remaining[1].toLower().contains(QLatin1String("street"))) {
    set(details, kTextCheckingStreetKey,
        cleanAddressComponent(details.value(kTextCheckingStreetKey)) + QLatin1Char(' ') +
            cleanAddressComponent(remaining[1]),
        "Setting combined street: '");
    remaining.removeAt(1);
  }
  if (remaining.size() >= 2 && missing(details, kTextCheckingCityKey)) {
    set(details, kTextCheckingCityKey, cleanAddressComponent(remaining[1]),
        "Setting city component: '");
  }
  if (remaining.size() >= 3 && missing(details, kTextCheckingStateKey)) {
    set(details, kTextCheckingStateKey, cleanAddressComponent(remaining[2]),
        "Setting state component: '");
  }
}

void applyStandardRules(const QStringList& remaining, TextCheckingDetails& details) {
  if (remaining.isEmpty()) return;
  setStreetFromFirst(remaining, details, "Setting standard full pattern street component: '",
                     "Setting standard street component: '");
  if (remaining.size() >= 2 && missing(details, kTextCheckingCityKey)) {
    set(details, kTextCheckingCityKey, cleanAddressComponent(remaining[1]),
        "Setting standard city component: '");
  }
  if (remaining.size() >= 3 && missing(details, kTextCheckingStateKey)) {
    set(details, kTextCheckingStateKey, cleanAddressComponent(remaining[2]),
        "Setting standard state component: '");
  }
  if (remaining.size() >= 4 && missing(details, kTextCheckingCountryKey)) {
    set(details, kTextCheckingCountryKey, cleanAddressComponent(remaining[3]),
        "Setting standard country component: '");
  }
}

QStringList splitAtNewlines(const QString& text) {
  QStringList lines;
  const auto& newlines = basis::CharacterSet::newlines();
  qsizetype start = 0;
  while (start <= text.size()) {
    const basis::TextRange hit = basis::findFirstOf(text, newlines, start);
    if (hit.location == basis::kNotFound) {
      lines.append(text.mid(start));
      break;
    }
    lines.append(text.mid(start, hit.location - start));
    start = hit.location + hit.length;
  }
  return lines;
}

} // namespace

basis::Regex makeRegularExpression(const QString& pattern, basis::Regex::Options options) {
  return basis::Regex(pattern, options);
}

QString cleanAddressComponent(const QString& component) {
  QString text = basis::trimmed(component, basis::CharacterSet::whitespaceAndNewlines());
  if (text.isEmpty()) return text;
  static const QString kTrailingPunctuation = QStringLiteral(",.;:!?");
  while (!text.isEmpty() && kTrailingPunctuation.contains(text.back()) &&
         lastCharacterIsOneUnit(text)) {
    text.chop(1);
  }
  text = basis::trimmed(text, basis::CharacterSet::whitespace());
  if (text.endsWith(QLatin1Char(','))) {
    text.chop(1);
    text = basis::trimmed(text, basis::CharacterSet::whitespace());
  }
  return text;
}

std::optional<QString> firstUnitDesignatorMatch(const QString& text) {
  for (const char* pattern : kUnitDesignatorPatterns) {
    try {
      const auto regex =
          makeRegularExpression(QLatin1String(pattern), basis::Regex::CaseInsensitive);
      if (const auto match = regex.firstMatch(text)) return match->captured(text);
    } catch (const basis::RegexError&) {
      continue;
    }
  }
  return std::nullopt;
}

void detectAddressComponents(const QString& text, TextCheckingDetails& details) {
  const auto& blanks = basis::CharacterSet::whitespaceAndNewlines();
  QStringList lines;
  for (const QString& line : splitAtNewlines(text)) {
    if (!basis::trimmed(line, blanks).isEmpty()) lines.append(line);
  }
  QStringList components;
  for (const QString& piece : lines.size() >= 2 ? lines : text.split(QLatin1Char(','))) {
    const QString cleaned = cleanAddressComponent(piece);
    if (!cleaned.isEmpty()) components.append(cleaned);
  }

  const QString joined = components.join(QLatin1Char(' ')).toLower();
  const bool isUK = containsAny(joined, {"united kingdom", "uk", "great britain", "england"});
  const bool isUAE = containsAny(joined, {"dubai", "uae", "united arab emirates"});

  qsizetype postcodePosition = -1;
  qsizetype countryPosition = -1;
  for (qsizetype i = 0; i < components.size(); ++i) {
    const QString c = cleanAddressComponent(components[i]);
    if ((isUKPostcode(c) || isNumericPostcode(c)) && missing(details, kTextCheckingZIPKey)) {
      set(details, kTextCheckingZIPKey, c, "Detected postal code: '");
      postcodePosition = i;
      continue;
    }
    if (isKnownCountryName(c) && missing(details, kTextCheckingCountryKey)) {
      set(details, kTextCheckingCountryKey, c, "Detected country: '");
      countryPosition = i;
    }
  }
  QStringList remaining;
  for (qsizetype i = 0; i < components.size(); ++i) {
    if (i != postcodePosition && i != countryPosition) remaining.append(components[i]);
  }

  if (isUK) {
    applyUKRules(remaining, details);
  } else if (isUAE) {
    applyUAERules(remaining, details);
  } else {
    applyStandardRules(remaining, details);
  }
}

} // namespace zentact
