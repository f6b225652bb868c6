// Address text parsing: text believed to be a postal address turned into components,
// offline, with fixed patterns and word lists (Japanese and German layouts, a bottom-up
// reading of other multi-line addresses, a comma-separated reading of single lines).
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

QString orNil(const std::optional<QString>& value) {
  return value.value_or(QStringLiteral("nil"));
}

QString arrayNotation(const QStringList& list) {
  QStringList quoted;
  for (const QString& item : list) quoted.append(u'"' + item + u'"');
  return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

bool readsAsWholeNumber(const QString& component) {
  static const basis::Regex number(uR"re(^[+-]?[0-9]+$)re");
  if (!number.hasMatch(component)) return false;
  bool ok = false;
  component.toLongLong(&ok);
  return ok;
}

} // namespace

std::optional<ParsedAddress> Parsella::parseAddress(
    const QString& text, const std::optional<AddressComponents>& dictionary) const {
  const char* signature = "parseAddress(text:dictionary:)";
  debugLog(signature, [&] {
    return QStringLiteral(" Called with text: ") + text + QStringLiteral(", has dictionary: ") +
           (dictionary ? QStringLiteral("true") : QStringLiteral("false"));
  });
  if (!dictionary) {
    debugLog(signature, [] {
      return QStringLiteral(" No dictionary provided, falling back to manual parsing");
    });
    return addressComponents(text);
  }
  debugLog(signature, [&] {
    QStringList entries;
    for (auto it = dictionary->constBegin(); it != dictionary->constEnd(); ++it)
      entries.append(it.key() + QStringLiteral(": ") + it.value());
    return QStringLiteral(" Parsing address from dictionary: [") +
           entries.join(QStringLiteral(", ")) + u']';
  });
  std::optional<QString> street, city, state, zip, country;
  lookupAndAssign(streetKey(), street, *dictionary);
  lookupAndAssign(cityKey(), city, *dictionary);
  lookupAndAssign(stateKey(), state, *dictionary);
  lookupAndAssign(zipKey(), zip, *dictionary);
  lookupAndAssign(countryKey(), country, *dictionary);
  debugLog(signature, [&] {
    return QStringLiteral(" Extracted from dictionary - street: ") + orNil(street) +
           QStringLiteral(", city: ") + orNil(city) + QStringLiteral(", state: ") + orNil(state) +
           QStringLiteral(", zip: ") + orNil(zip) + QStringLiteral(", country: ") + orNil(country);
  });
  return ParsedAddress(street, std::nullopt, city, state, zip, country);
}

std::optional<ParsedAddress> Parsella::addressComponents(const QString& text) const {
  const char* signature = "addressComponents(from:)";
  debugLog(signature,
           [&] { return QStringLiteral(" Starting manual address parsing for text: ") + text; });
  const QString trimmed = text::trimmedWhitespaceAndNewlines(text);
  if (cachedFirstMatch(enhancedPhoneRegex(), trimmed, fullRange(trimmed)) ||
      cachedFirstMatch(formattedContactNumberRegexp(), trimmed, fullRange(trimmed))) {
    debugLog(signature, [&] {
      return QStringLiteral(" Rejecting text that matches phone number pattern: '") + trimmed +
             u'\'';
    });
    return std::nullopt;
  }
  if (trimmed.contains(u'@') &&
      cachedFirstMatch(idnValidEmailAddressRegexp(), trimmed, fullRange(trimmed))) {
    debugLog(signature, [&] {
      return QStringLiteral(" Rejecting text that matches email pattern: '") + trimmed + u'\'';
    });
    return std::nullopt;
  }
  static const basis::Regex webAddress(uR"re(^(https?://)?[\w\-]+(\.[\w\-]+)+(/.*)?$)re");
  const QString lower = trimmed.toLower();
  if (lower.startsWith(u"http") || lower.startsWith(u"www.") || webAddress.hasMatch(trimmed)) {
    debugLog(signature, [&] {
      return QStringLiteral(" Rejecting text that matches URL pattern: '") + trimmed + u'\'';
    });
    return std::nullopt;
  }
  if (!text.contains(u'\n')) return singleLineAddressComponents(text);

  debugLog(signature, [] { return QStringLiteral(" Detected multi-line address format"); });
  QStringList lines;
  for (const QString& piece : text.split(u'\n')) {
    const QString line = text::trimmedSpacesAndTabs(piece);
    if (!line.isEmpty()) lines.append(line);
  }
  debugLog(signature, [&] {
    return QStringLiteral(" Split into %1 non-empty lines: ").arg(lines.size()) +
           arrayNotation(lines);
  });
  if (lines.size() < 2) return singleLineAddressComponents(text);
  if (auto japanese = japaneseAddressComponents(lines)) return japanese;
  if (auto german = germanAddressComponents(lines)) return german;
  return bottomUpAddressComponents(lines);
}

std::optional<ParsedAddress> Parsella::japaneseAddressComponents(const QStringList& lines) const {
  const char* signature = "addressComponents(from:)";
  static const QStringList markers = {QStringLiteral("〒"), QStringLiteral("都"),
                                      QStringLiteral("市"), QStringLiteral("区"),
                                      QStringLiteral("町")};
  bool japanese = nlLanguage() == QStringLiteral("ja");
  for (const QString& line : lines)
    for (const QString& marker : markers)
      if (line.contains(marker)) japanese = true;
  debugLog(signature, [&] {
    return QStringLiteral(" Detected Japanese-style address: ") +
           (japanese ? QStringLiteral("true") : QStringLiteral("false"));
  });
  if (!japanese) return std::nullopt;
  static const basis::Regex postalCode(uR"re(\d{3}-?\d{4})re");
  std::optional<QString> street, city, postal;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.contains(QStringLiteral("〒"))) {
      debugLog(signature, [&] {
        return QStringLiteral(" Found Japanese postal code marker 〒 on line %1: ").arg(i) + line;
      });
      if (const auto match = postalCode.firstMatch(line)) {
        postal = match->captured(line);
        if (debugLogging())
          writeDebugLine(
              QStringLiteral("addressComponents(from:) Extracted Japanese postal code: ") +
              *postal);
      }
      if (i + 1 < lines.size()) {
        const QString joined = lines.mid(i + 1).join(u' ');
        street = joined;
        debugLog(signature, [&] {
          return QStringLiteral(" Japanese address parts after postal code: ") + joined;
        });
        if (const qsizetype at = joined.indexOf(QStringLiteral("都")); at >= 0) {
          city = joined.left(at + 1);
          debugLog(signature,
                   [&] { return QStringLiteral(" Extracted Japanese prefecture (都): ") + *city; });
        } else if (const qsizetype cityAt = joined.indexOf(QStringLiteral("市")); cityAt >= 0) {
          city = joined.left(cityAt + 1);
          debugLog(signature,
                   [&] { return QStringLiteral(" Extracted Japanese city (市): ") + *city; });
        }
      }
    } else if (postal && !postal->isEmpty() && !street) {
      street = line;
      if (debugLogging())
        writeDebugLine(
            QStringLiteral("addressComponents(from:) Setting Japanese street address: ") + line);
    }
  }
  if (!street && !postal) return std::nullopt;
  debugLog(signature, [&] {
    return QStringLiteral(" Successfully parsed Japanese address - street: ") + orNil(street) +
           QStringLiteral(", city: ") + orNil(city) + QStringLiteral(", postal: ") + orNil(postal);
  });
  return ParsedAddress(street, std::nullopt, city, std::nullopt, postal, std::nullopt);
}

std::optional<ParsedAddress> Parsella::germanAddressComponents(const QStringList& lines) const {
  const char* signature = "addressComponents(from:)";
  const bool possiblyGerman =
      nlLanguage() == QStringLiteral("de") || lines.contains(QStringLiteral("Deutschland"));
  debugLog(signature, [&] {
    return QStringLiteral(" Possibly German-style based on language/country: ") +
           (possiblyGerman ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(" (lang: ") + orNil(nlLanguage()) + u')';
  });
  static const basis::Regex postcodeTown(u"^\\d{5}\\s+[A-Za-zäöüÄÖÜß]");
  static const basis::Regex fiveDigits(uR"re(\d{5})re");
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (!postcodeTown.hasMatch(line)) continue;
    debugLog(signature, [&] {
      return QStringLiteral(" Found German postal-city pattern on line %1: ").arg(i) + line;
    });
    const auto match = fiveDigits.firstMatch(line);
    const QString postal = match->captured(line);
    debugLog(signature, [&] { return QStringLiteral(" Extracted German postal code: ") + postal; });
    const QString city =
        text::trimmedSpacesAndTabs(QStringView(line).mid(match->range().end() + 1));
    debugLog(signature, [&] { return QStringLiteral(" Extracted German city: ") + city; });
    std::optional<QString> street, country;
    if (i > 0) {
      street = lines[i - 1];
      debugLog(signature, [&] {
        return QStringLiteral(" Set German street (line before postal): ") + *street;
      });
    }
    if (i + 1 < lines.size()) {
      country = lines[i + 1];
      debugLog(signature, [&] {
        return QStringLiteral(" Set German country (line after postal): ") + *country;
      });
    }
    debugLog(signature, [&] {
      return QStringLiteral(" Successfully parsed German address - street: ") + orNil(street) +
             QStringLiteral(", city: ") + city + QStringLiteral(", postal: ") + postal +
             QStringLiteral(", country: ") + orNil(country);
    });
    return ParsedAddress(street, std::nullopt, city, std::nullopt, postal, country);
  }
  return std::nullopt;
}

ParsedAddress Parsella::bottomUpAddressComponents(const QStringList& lines) const {
  const char* signature = "addressComponents(from:)";
  debugLog(signature, [&] {
    return QStringLiteral(" Using bottom-up parsing for %1 lines").arg(lines.size());
  });
  QStringList remaining = lines;
  std::optional<QString> street, city, state, postal, country;
  if (!remaining.isEmpty() && isValidCountry(remaining.last()) &&
      !containsStreetIndicator(remaining.last())) {
    country = remaining.takeLast();
    debugLog(signature, [&] {
      return QStringLiteral(" Found country: ") + *country +
             QStringLiteral(". Remaining lines: %1").arg(remaining.size());
    });
  }
  if (!remaining.isEmpty()) {
    const QString last = remaining.last();
    static const basis::Regex ukPostcode(u"^[A-Z]{1,2}[0-9R][0-9A-Z]? [0-9][ABD-HJLNP-UW-Z]{2}$",
                                         basis::Regex::CaseInsensitive);
    static const basis::Regex genericPostcode(uR"re(\d{4,7})re");
    if (const auto us = usCityStateZIP(last)) {
      city = us->city;
      state = us->state;
      postal = us->zip;
      remaining.removeLast();
      debugLog(signature, [&] {
        return QStringLiteral(" Found US city/state/zip - city: ") + orNil(city) +
               QStringLiteral(", state: ") + orNil(state) + QStringLiteral(", postal: ") +
               orNil(postal) + QStringLiteral(". Remaining lines: %1").arg(remaining.size());
      });
    } else if (const auto uk = ukPostcode.firstMatch(last)) {
      postal = uk->captured(last);
      remaining.removeLast();
      debugLog(signature, [&] {
        return QStringLiteral(" Found UK city/postal. Remaining lines: %1").arg(remaining.size());
      });
    } else if (const auto generic = genericPostcode.firstMatch(last)) {
      postal = generic->captured(last);
      QString rest = last;
      rest.remove(*postal);
      static const basis::CharacterSet spacesAndCommas = basis::CharacterSet::fromCharacters(u" ,");
      city = basis::trimmed(rest, spacesAndCommas);
      remaining.removeLast();
      debugLog(signature, [&] {
        return QStringLiteral(" Found generic city/postal. Remaining lines: %1")
            .arg(remaining.size());
      });
    } else if (remaining.size() == 2 && !containsStreetIndicator(last)) {
      city = last;
      remaining.removeLast();
      debugLog(signature, [&] {
        return QStringLiteral(
                   " Treating last line as city (no postal, not street-like). Remaining lines: %1")
            .arg(remaining.size());
      });
    }
  }
  if (!remaining.isEmpty()) {
    street = remaining.join(QStringLiteral(", "));
    debugLog(signature,
             [&] { return QStringLiteral(" Remaining lines joined as street: ") + *street; });
  }
  debugLog(signature, [&] {
    return QStringLiteral(" Bottom-up parsed - street: ") + orNil(street) +
           QStringLiteral(", city: ") + orNil(city) + QStringLiteral(", state: ") + orNil(state) +
           QStringLiteral(", postal: ") + orNil(postal) + QStringLiteral(", country: ") +
           orNil(country);
  });
  return ParsedAddress(street, std::nullopt, city, state, postal, country);
}

QStringList Parsella::trimmedNonEmptyComponents(const QStringList& components) {
  QStringList out;
  // Line breaks are trimmed too: a text of one line among blank lines reaches the
  // single-line reading with its line feeds, and they must not become components.
  for (const QString& component : components) {
    const QString t = text::trimmedWhitespaceAndNewlines(component);
    if (!t.isEmpty()) out.append(t);
  }
  return out;
}

std::optional<ParsedAddress> Parsella::singleLineAddressComponents(const QString& input) const {
  const char* signature = "addressComponents(from:)";
  debugLog(signature, [] {
    return QStringLiteral(" Falling back to comma-separated parsing for single-line address");
  });
  QString text = input;
  std::optional<QString> street, subLocality, city, state, postal, country;
  if (const auto match = safeFirstMatch(softPostalCodeMatchRegexp(), text, fullRange(text))) {
    const QString stretch = match->captured(text);
    debugLog(signature,
             [&] { return QStringLiteral(" Found soft postal code match: ") + stretch; });
    postal = safeRegexGroupString(*match, 1, text);
    if (!postal) postal = safeRegexGroupString(*match, 2, text);
    QString remainder = stretch;
    if (postal) remainder.remove(*postal);
    remainder = text::trimmedSpacesAndTabs(remainder);
    QStringList parts;
    QString commasAsSpaces = remainder;
    commasAsSpaces.replace(u',', u' ');
    for (const QString& part : commasAsSpaces.split(u' ')) {
      const QString t = text::trimmedSpacesAndTabs(part);
      if (!t.isEmpty()) parts.append(t);
    }
    if (parts.size() == 1) {
      if (usStateCodes().contains(parts.first().toUpper())) {
        state = parts.first().toUpper();
      } else {
        city = parts.first();
      }
    } else if (parts.size() >= 2) {
      if (usStateCodes().contains(parts.last().toUpper())) {
        state = parts.last().toUpper();
        city = parts.mid(0, parts.size() - 1).join(u' ');
      } else {
        city = remainder;
      }
    } else {
      city = remainder;
    }
    text.remove(stretch);
    debugLog(signature, [&] {
      return QStringLiteral(" Extracted postal-city-state - city: ") + orNil(city) +
             QStringLiteral(", state: ") + orNil(state) + QStringLiteral(", postal: ") +
             orNil(postal);
    });
  }
  QStringList components = trimmedNonEmptyComponents(text.split(u','));
  debugLog(signature, [&] {
    return QStringLiteral(" Split into %1 comma-separated components: ").arg(components.size()) +
           arrayNotation(components);
  });
  if (components.isEmpty()) {
    if (city && postal) {
      debugLog(signature, [] {
        return QStringLiteral(" No components found, but have city/postal from earlier parsing");
      });
      return ParsedAddress(std::nullopt, std::nullopt, city, state, postal, std::nullopt);
    }
    debugLog(signature, [] { return QStringLiteral(" No components found, returning nil"); });
    return std::nullopt;
  }
  if (!city && state && postal && components.size() == 1) {
    city = components.first();
    debugLog(signature, [&] {
      return QStringLiteral(" Single component after state/postal extraction, treating as city: ") +
             *city;
    });
    return ParsedAddress(std::nullopt, std::nullopt, city, state, postal, std::nullopt);
  }
  if (city && postal) {
    debugLog(signature, [&] {
      return QStringLiteral(" Already have city/postal, sorting remaining %1 components")
          .arg(components.size());
    });
    street = components[0];
    if (components.size() >= 2) country = components[1];
    debugLog(signature, [&] {
      return QStringLiteral(" Set street: ") + *street +
             (country ? QStringLiteral(", country: ") + *country : QString());
    });
    if (components.size() >= 3) {
      subLocality = components[2];
      debugLog(signature, [&] {
        return QStringLiteral(" Set subLocality from leftover component: ") + *subLocality;
      });
    }
  } else {
    for (qsizetype i = 0; i < components.size(); ++i) {
      if (!readsAsWholeNumber(components[i])) continue;
      postal = components[i];
      debugLog(signature, [&] {
        return QStringLiteral(" Found numeric postal code at index %1: ").arg(i) + components[i];
      });
      components.removeAt(i);
      break;
    }
    const qsizetype n = components.size();
    if (n >= 5) {
      street = components[0];
      subLocality = components[1];
      city = components[2];
      state = components[3];
      country = components[4];
      debugLog(signature, [&] {
        return QStringLiteral(" Parsed 5+ component address - street: ") + orNil(street) +
               QStringLiteral(", subLocality: ") + orNil(subLocality) + QStringLiteral(", city: ") +
               orNil(city) + QStringLiteral(", state: ") + orNil(state) +
               QStringLiteral(", country: ") + orNil(country);
      });
    } else if (n == 4) {
      street = components[0];
      city = components[1];
      state = components[2];
      country = components[3];
      debugLog(signature, [&] {
        return QStringLiteral(" Parsed 4 component address - street: ") + orNil(street) +
               QStringLiteral(", city: ") + orNil(city) + QStringLiteral(", state: ") +
               orNil(state) + QStringLiteral(", country: ") + orNil(country);
      });
    } else if (n == 3) {
      street = components[0];
      city = components[1];
      country = components[2];
      debugLog(signature, [&] {
        return QStringLiteral(" Parsed 3 component address - street: ") + orNil(street) +
               QStringLiteral(", city: ") + orNil(city) + QStringLiteral(", country: ") +
               orNil(country);
      });
    } else if (n == 2) {
      street = components[0];
      city = components[1];
      debugLog(signature, [&] {
        return QStringLiteral(" Parsed 2 component address - street: ") + orNil(street) +
               QStringLiteral(", city: ") + orNil(city);
      });
    } else if (n == 1) {
      street = components[0];
      debugLog(signature,
               [&] { return QStringLiteral(" Parsed single component as street: ") + *street; });
    }
  }
  const ParsedAddress address(street, subLocality, city, state, postal, country);
  debugLog(signature, [&] {
    return QStringLiteral(" Final parsed address: ") +
           address.localizedString(ParsedAddress::AddressFormattingStyle::singleLine);
  });
  return address;
}

} // namespace zentact
