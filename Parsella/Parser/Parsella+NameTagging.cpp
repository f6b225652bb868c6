// Natural-language name tagging: the language of a text (the parser's hint, its scripts,
// else the dominant language), the tagger's personal and organisation names where it
// has the name-type scheme, and the script and word fallbacks where it has not.
#include "Parsella/Parser/NameTagger.h"
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "Fundex/String/StringLanguage.h"

#include "basis/core/Error.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

bool containsScalarIn(const QString& text, char32_t first, char32_t last) {
  for (const char32_t scalar : text.toUcs4())
    if (scalar >= first && scalar <= last) return true;
  return false;
}

QString trueOrFalse(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isChineseScalar(char32_t scalar) {
  return scalar >= 0x4E00 && scalar <= 0x9FFF;
}

QString displayed(const std::optional<ParsedName>& name) {
  return name ? name->localizedString(NameOrder::firstLast, false) : QStringLiteral("nil");
}

bool isCityLike(const QString& token) {
  static const QSet<QString> cityAbbreviations = {
      QStringLiteral("NYC"), QStringLiteral("LA"),  QStringLiteral("SF"),  QStringLiteral("DC"),
      QStringLiteral("ATL"), QStringLiteral("CHI"), QStringLiteral("DFW"), QStringLiteral("SEA"),
      QStringLiteral("BOS"), QStringLiteral("MIA"), QStringLiteral("LAS"), QStringLiteral("PHX")};
  if (text::characterCount(token) > 4) return false;
  if (!text::allCharacters(token, [](QStringView c) {
        return text::isLetterCharacter(c) || text::isWhitespaceCharacter(c);
      }))
    return false;
  const QString upper = basis::toUpper(token);
  return token == upper || cityAbbreviations.contains(upper);
}

bool isAddressLike(const QString& token) {
  static const basis::Regex street(
      uR"re(^\d+\s+\w+\s+(Street|St\.?|Avenue|Ave\.?|Road|Rd\.?|Boulevard|Blvd\.?|Drive|Dr\.?|Lane|Ln\.?|Way|Place|Pl\.?))re");
  if (street.hasMatch(token)) return true;
  const QString lower = basis::toLower(token);
  return lower.contains(u"suite") || lower.contains(u"apartment") || lower.contains(u"apt");
}

} // namespace

// --- the platform's tagger ---

bool PlatformNameTagger::hasNameTypeScheme(const QString&) const {
  return false;
}

std::optional<QString> PlatformNameTagger::dominantLanguage(const QString& text) const {
  return strings::dominantLanguage(text);
}

std::vector<NameTagHit> PlatformNameTagger::tags(const QString&, const QString&) const {
  throw basis::Exception(QStringLiteral("No name tagger is available on this platform."));
}

std::optional<double> PlatformNameTagger::confidence(const QString&, const QString&, qsizetype,
                                                     NameTag) const {
  throw basis::Exception(QStringLiteral("No name tagger is available on this platform."));
}

std::shared_ptr<const NameTagger> PlatformNameTagger::shared() {
  static const auto tagger = std::make_shared<const PlatformNameTagger>();
  return tagger;
}

// --- script tests ---

bool Parsella::containsChineseCharacters(const QString& text) {
  return containsScalarIn(text, 0x4E00, 0x9FFF);
}

bool Parsella::containsArabicCharacters(const QString& text) {
  return containsScalarIn(text, 0x0600, 0x06FF);
}

bool Parsella::containsDevanagariCharacters(const QString& text) {
  return containsScalarIn(text, 0x0900, 0x097F);
}

bool Parsella::isUSStateAbbreviation(const QString& token) {
  static const QSet<QString> states = [] {
    QSet<QString> set;
    for (const char* code :
         {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN",
          "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV",
          "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN",
          "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC", "PR", "VI", "GU", "AS", "ST"})
      set.insert(QString::fromLatin1(code));
    return set;
  }();
  if (token.size() != 2) return false;
  for (const QChar c : token)
    if (!c.isLetter() || !c.isUpper()) return false;
  return states.contains(token);
}

// --- tagging ---

const std::shared_ptr<const NameTagger>& Parsella::nameTagger() const {
  if (!nameTagger_) nameTagger_ = PlatformNameTagger::shared();
  return nameTagger_;
}

void Parsella::parseNLP(const QString& text, std::optional<ParsedName>& name,
                        std::optional<QString>& companyName, RangeMap& ranges) {
  static const char* signature = "parseNLP(text:name:companyName:ranges:)";
  if (text::trimmedWhitespaceAndNewlines(text).isEmpty()) {
    debugLog(signature,
             [] { return QStringLiteral(" Text is empty after trimming, skipping NLP parsing"); });
    return;
  }
  debugLog(signature, [&] { return QStringLiteral(" NL module available, parsing: ") + text; });
  const NameTagger& tagger = *nameTagger();
  const bool chinese = containsChineseCharacters(text);
  const bool arabic = containsArabicCharacters(text);
  const bool devanagari = containsDevanagariCharacters(text);
  debugLog(signature, [&] {
    return QStringLiteral(" Script detection - Chinese: ") + trueOrFalse(chinese) +
           QStringLiteral(", Arabic: ") + trueOrFalse(arabic) + QStringLiteral(", Devanagari: ") +
           trueOrFalse(devanagari);
  });

  if (nlLanguage_) {
    debugLog(signature, [&] { return QStringLiteral(" Using pre-set language: ") + *nlLanguage_; });
  } else if (chinese) {
    nlLanguage_ = QStringLiteral("zh-Hans");
    debugLog(signature,
             [] { return QStringLiteral(" Forcing Chinese language due to Chinese characters"); });
  } else if (arabic) {
    nlLanguage_ = QStringLiteral("ar");
    debugLog(signature,
             [] { return QStringLiteral(" Forcing Arabic language due to Arabic characters"); });
  } else if (devanagari) {
    nlLanguage_ = QStringLiteral("hi");
    debugLog(signature,
             [] { return QStringLiteral(" Forcing Hindi language due to Devanagari characters"); });
  } else if (const auto dominant = tagger.dominantLanguage(text)) {
    nlLanguage_ = *dominant;
    debugLog(signature,
             [&] { return QStringLiteral(" Detected dominant language: ") + *dominant; });
  } else {
    nlLanguage_ = QStringLiteral("en");
    debugLog(signature,
             [] { return QStringLiteral(" No language detected, defaulting to English"); });
  }
  const QString language = *nlLanguage_;

  const bool available = tagger.hasNameTypeScheme(language);
  debugLog(signature, [&] {
    return QStringLiteral(" NLP assets available for ") + language + QStringLiteral(": ") +
           trueOrFalse(available);
  });
  if (available) {
    const double threshold = chinese ? 0.7 : 0.9;
    debugLog(signature, [&] {
      return QStringLiteral(" Starting NLP tag enumeration with personal name threshold: ") +
             QString::number(threshold);
    });
    for (const NameTagHit& hit : tagger.tags(text, language))
      handleNameTag(text, language, hit, threshold, name, companyName, ranges);
    return;
  }

  debugLog(signature, [&] {
    return QStringLiteral(" NLTagger scheme not available for Optional(\"") + language +
           QStringLiteral("\"); using fallback parsing");
  });
  if (chinese) {
    debugLog(signature, [] { return QStringLiteral(" Using Chinese name extraction fallback"); });
    if (const auto range = extractChineseNameRange(text)) {
      const QString found = text.mid(range->location, range->length);
      name =
          ParsedName(std::nullopt, std::nullopt, found, std::nullopt, std::nullopt, std::nullopt);
      ranges[ParsedRangeType::name()] = *range;
      debugLog(signature, [&] { return QStringLiteral(" Extracted Chinese name: ") + found; });
    } else {
      debugLog(signature, [] { return QStringLiteral(" Failed to extract Chinese name"); });
    }
  } else if (arabic) {
    debugLog(signature, [] { return QStringLiteral(" Using Arabic name extraction fallback"); });
    // This platform has no person-name-components formatter; the word split stands in.
    if (const auto parts = parseArabicName(text)) {
      name = ParsedName(std::nullopt, std::nullopt, parts->givenName, parts->middleName,
                        parts->familyName, std::nullopt);
      debugLog(signature, [&] {
        return QStringLiteral(" Extracted Arabic name - given: ") +
               parts->givenName.value_or(QStringLiteral("nil")) + QStringLiteral(", family: ") +
               parts->familyName.value_or(QStringLiteral("nil"));
      });
    } else {
      debugLog(signature, [] { return QStringLiteral(" Failed to extract Arabic name"); });
    }
  } else {
    debugLog(signature, [&] {
      return QStringLiteral(" Using heuristic name extraction fallback for language: ") + language;
    });
    heuristicName(text, name, ranges);
  }
}

void Parsella::handleNameTag(const QString& text, const QString& language, const NameTagHit& hit,
                             double threshold, std::optional<ParsedName>& name,
                             std::optional<QString>& companyName, RangeMap& ranges) const {
  static const char* signature = "parseNLP(text:name:companyName:ranges:)";
  if (hit.tag == NameTag::other || !hit.range.isWithin(text.size())) return;
  const auto confidence = nameTagger()->confidence(text, language, hit.range.location, hit.tag);
  if (!confidence) return;
  const QString token = text.mid(hit.range.location, hit.range.length);
  debugLog(signature, [&] {
    return QStringLiteral(" Found tag ") + hit.rawValue + QStringLiteral(" for '") + token +
           QStringLiteral("' with confidence ") + QString::number(*confidence);
  });

  if (hit.tag == NameTag::personalName) {
    if (*confidence < threshold) return;
    const ParsedName parsed = parseName(token);
    const double current = name ? name->completenessScore() : 0;
    if (parsed.completenessScore() > current) {
      debugLog(signature, [&] {
        return QStringLiteral(" Updating name from '") + displayed(name) +
               QStringLiteral("' to '") + displayed(parsed) + QStringLiteral("' (confidence: ") +
               QString::number(parsed.completenessScore()) + u')';
      });
      name = parsed;
      ranges[ParsedRangeType::name()] = hit.range;
    } else {
      debugLog(signature, [&] {
        return QStringLiteral(" Skipping name '") + token +
               QStringLiteral("' - existing name has higher confidence");
      });
    }
    return;
  }

  if (*confidence < 0.4) return;
  auto skip = [&](const char* reason) {
    debugLog(signature, [&] {
      return QStringLiteral(" Skipping organization '") + token + QStringLiteral("' - ") +
             QString::fromLatin1(reason);
    });
  };
  if (companyName && companyName->contains(token)) return skip("already contained in company name");
  if (isUSStateAbbreviation(token)) return skip("likely state abbreviation");
  if (cachedFirstMatch(pronounRegex(), token, fullRange(token)))
    return skip("detected as pronoun declaration");
  if (isCityLike(token)) return skip("looks like city/state");
  if (isAddressLike(token)) return skip("looks like address");
  debugLog(signature, [&] { return QStringLiteral(" Setting company name to '") + token + u'\''; });
  companyName = token;
  ranges[ParsedRangeType::companyName()] = hit.range;
}

std::optional<basis::TextRange> Parsella::extractChineseNameRange(const QString& text) const {
  static const char* signature = "extractChineseNameRange(from:)";
  debugLog(signature,
           [&] { return QStringLiteral(" Attempting to extract Chinese name from: ") + text; });
  qsizetype start = -1;
  qsizetype end = -1;
  qsizetype position = 0;
  text::forEachCharacter(text, [&](QStringView c) {
    const char32_t scalar = QStringView(c).toUcs4().value(0);
    const qsizetype here = position;
    position += c.size();
    if (isChineseScalar(scalar)) {
      if (start < 0) start = here;
      end = position;
      return true;
    }
    if (start < 0) return true;
    return text::isWhitespaceCharacter(c) && !text::isNewlineCharacter(c);
  });
  if (start < 0) {
    debugLog(signature, [] { return QStringLiteral(" No Chinese name range found"); });
    return std::nullopt;
  }
  const basis::TextRange range{start, end - start};
  debugLog(signature, [&] {
    return QStringLiteral(" Found Chinese name range: ") + text.mid(range.location, range.length);
  });
  return range;
}

std::optional<Parsella::PersonNameComponents> Parsella::parseArabicName(const QString& text) const {
  static const char* signature = "parseArabicName(from:)";
  debugLog(signature, [&] { return QStringLiteral(" Parsing Arabic name from: ") + text; });
  QStringList pieces;
  QString current;
  text::forEachCharacter(text, [&](QStringView c) {
    if (text::isWhitespaceCharacter(c) && !text::isNewlineCharacter(c)) {
      if (!current.isEmpty()) pieces.append(current);
      current.clear();
    } else {
      current += c;
    }
    return true;
  });
  if (!current.isEmpty()) pieces.append(current);
  if (pieces.isEmpty()) {
    debugLog(signature, [] { return QStringLiteral(" No parts found in Arabic text"); });
    return std::nullopt;
  }
  debugLog(signature, [&] {
    return QStringLiteral(" Found %1 name parts: ").arg(pieces.size()) +
           pieces.join(QStringLiteral(", "));
  });
  PersonNameComponents parts;
  parts.givenName = pieces.first();
  if (pieces.size() >= 2) parts.familyName = pieces.last();
  if (pieces.size() >= 3) parts.middleName = pieces.mid(1, pieces.size() - 2).join(u' ');
  debugLog(signature, [&] {
    const QString nil = QStringLiteral("nil");
    return QStringLiteral(" Parsed Arabic name - given: ") + parts.givenName.value_or(nil) +
           QStringLiteral(", middle: ") + parts.middleName.value_or(nil) +
           QStringLiteral(", family: ") + parts.familyName.value_or(nil);
  });
  return parts;
}

void Parsella::heuristicName(const QString& text, std::optional<ParsedName>& name,
                             RangeMap& ranges) const {
  QStringList words;
  for (const QString& piece : splitIntoWords(text)) {
    const QString word = basis::trimmed(piece, basis::CharacterSet::punctuation());
    if (!word.isEmpty()) words.append(word);
  }
  debugLog("parseNLP(text:name:companyName:ranges:)", [&] {
    return QStringLiteral(" Extracted %1 words for heuristic parsing").arg(words.size());
  });
  if (words.size() < 2 || words.size() > 4) return;
  qsizetype at = -1;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (words[i].contains(u'@')) {
      at = i;
      break;
    }
  }
  if (at == 0) return;
  qsizetype count = at < 0 ? 2 : at;
  // A family name never ends on a particle: "Daan van Dijk" is three words, not two.
  while (at < 0 && count < words.size() &&
         surnameParticleSequenceIsIncomplete(words.mid(1, count - 1).join(u' ')))
    ++count;
  const QString nameText = words.mid(0, count).join(u' ');
  name = parseName(nameText);
  if (const qsizetype found = text.indexOf(nameText); found >= 0)
    ranges[ParsedRangeType::name()] = {found, nameText.size()};
}

} // namespace zentact
