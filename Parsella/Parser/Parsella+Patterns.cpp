// The pattern table: the parser's 19 expressions, their pattern-list keys and built-in
// patterns, and the loading of the localized pattern list.
#include "Parsella/Parser/Parsella.h"

#include "basis/time/Locale.h"
#include "basis/values/PropertyList.h"

#include <QFile>

namespace zentact {

namespace {

struct PatternEntry {
  Parsella::ExpressionSlot slot;
  const char* key; // nullptr: the built-in pattern always applies
  const char16_t* pattern;
  basis::Regex::Options options;
};

using Slot = Parsella::ExpressionSlot;

// In compilation order.
const std::array<PatternEntry, Parsella::kExpressionCount>& patternTable() {
  static const std::array<PatternEntry, Parsella::kExpressionCount> table = {{
      {Slot::multipleSpaces, "multipleSpaces", u" +", 0},
      {Slot::namePrefix, "namePrefix",
       uR"re(^\s*((Mr|Mrs|Ms|Miss|Sir|Lord|Dr|Drs|Dame|Lady)\.?)(?=\s|$))re", 0},
      {Slot::nameSuffix, "nameSuffix",
       uR"re(\b((Sr|Jr|[IVX]{1,}|Esq|PhD|MD|DDS|DVM)\.?)(?=\s|$|[\.,;:\)\]\}]))re", 0},
      {Slot::formattedEmail, "formattedEmail", uR"re("?(.+)"?\s\<(.+)\>)re", 0},
      {Slot::idnValidEmailAddress, "idnValidEmailAddress",
       uR"re([\w\!\#\$\%\&\'\*\+\-\/\=\?\^\_\`\{\|\}\~]+@[a-zA-Z\d\-]+(?:\.[a-zA-Z\d\-]+)*\.[a-zA-Z]{2,})re",
       0},
      {Slot::softPostalCodeMatch, "softPostalCode", uR"re(\b[\w ]*\s(\d{5,7})|(\d{5,7})\s[\w ]*)re",
       0},
      {Slot::companyNameIdentifier, "companyNameIdentifier",
       uR"re(\b(LLP|Pvt|Pty|Ltd|Inc|GmbH|Corp|Corporation|PC|FZE|FZ)\.?)re", 0},
      {Slot::keyValuePair, "keyValuePair",
       uR"re((\w+)\s*?[#:-]+\s?(?:"([^"]*)"|((?:[^\n])+?))\s*(?:\||$|(?=\s+\w+\s*[#:-])))re",
       basis::Regex::UseUnicodeWordBoundaries},
      {Slot::formattedContactNumber, "formattedContactNumber", uR"re((\+[\d\s]+))re", 0},
      {Slot::counter, "counter", uR"re((\S*)-([\d]*))re", 0},
      {Slot::multipleLineBreaks, "multipleLineBreaks", uR"re(\n{3,})re", 0},
      {Slot::formattedLinkKeyPairs, "formattedLinkKeyPairs", uR"re((.+)[\<\(\[](.+)[\]\)\>])re", 0},
      {Slot::enhancedPhone, "enhancedPhone", uR"re(\+[0-9].*[0-9])re", 0},
      {Slot::department, "department",
       uR"re((?i)\b(?:Department|Dept\.)\s+of\s+(.*?)(?=[,\n]|$))re", 0},
      {Slot::postalCode, nullptr, uR"re(\d{4,7})re", 0},
      {Slot::streetNumber1, nullptr, uR"re(\d+\s+[A-Za-zäöüÄÖÜß])re", 0},
      {Slot::streetNumber2, nullptr, uR"re([A-Za-zäöüÄÖÜß]+\s+\d+)re", 0},
      {Slot::combinedAddress, nullptr,
       uR"re((\d{4,7})|(\d+\s+[A-Za-zäöüÄÖÜß])|([A-Za-zäöüÄÖÜß]+\s+\d+)|(〒)|(都|市|区))re", 0},
      {Slot::pronoun, nullptr, uR"re(^[\p{L}]+/[\p{L}]+(?:/[\p{L}]+)*$)re",
       basis::Regex::CaseInsensitive},
  }};
  return table;
}

const PatternEntry& entryFor(Slot slot) {
  for (const PatternEntry& entry : patternTable())
    if (entry.slot == slot) return entry;
  Q_UNREACHABLE();
}

} // namespace

QString Parsella::builtInPattern(ExpressionSlot slot) {
  return QString::fromUtf16(entryFor(slot).pattern);
}

void Parsella::initializeRegexPatterns(const std::optional<QString>& languageHint) {
  initializeRegexPatterns(languageHint, resourceBundle());
}

void Parsella::initializeRegexPatterns(const std::optional<QString>& languageHint,
                                       const basis::Bundle& bundle) {
  if (namePrefixRegexp()) return;
  loadKeywordResources(languageHint, bundle);
  PatternDictionary patterns;
  try {
    patterns = loadLocalizedRegexPatterns(languageHint, bundle);
  } catch (const basis::Exception&) {
    // A missing or unreadable pattern list leaves every built-in pattern in force.
  }
  for (const PatternEntry& entry : patternTable()) {
    const QString builtIn = QString::fromUtf16(entry.pattern);
    QString candidate = builtIn;
    if (entry.key) {
      const auto it = patterns.constFind(QString::fromLatin1(entry.key));
      if (it != patterns.constEnd()) candidate = *it;
    }
    auto compiled = basis::Regex::tryCompile(candidate, entry.options);
    if (!compiled) compiled = basis::Regex::tryCompile(builtIn, entry.options);
    if (!compiled) compiled = basis::Regex(QStringView(), entry.options);
    setExpression(entry.slot, std::move(compiled));
  }
}

Parsella::PatternDictionary Parsella::loadLocalizedRegexPatterns(
    const std::optional<QString>& languageHint) const {
  return loadLocalizedRegexPatterns(languageHint, resourceBundle());
}

Parsella::PatternDictionary Parsella::loadLocalizedRegexPatterns(
    const std::optional<QString>& languageHint, const basis::Bundle& bundle) const {
  QString language = QStringLiteral("en");
  if (languageHint) {
    language = *languageHint;
  } else {
    const QStringList preferred = basis::Locale::preferredLanguages();
    if (!preferred.isEmpty()) language = preferred.first();
  }
  if (const auto localized = bundle.pathForResource(QStringLiteral("regexp"),
                                                    QStringLiteral("plist"), QString(), language))
    return loadRegexPatterns(*localized);
  debugLog("loadLocalizedRegexPatterns(languageHint:)", [&] {
    return QStringLiteral(" Localized plist not found for ") + language +
           QStringLiteral(", falling back to base localization");
  });
  if (const auto base = bundle.pathForResource(QStringLiteral("regexp"), QStringLiteral("plist")))
    return loadRegexPatterns(*base);
  debugLog("loadLocalizedRegexPatterns(languageHint:)",
           [] { return QStringLiteral(" Base plist file not found, throwing error"); });
  throw basis::ErrorException(basis::Error(QStringLiteral("NSCocoaErrorDomain"), 260));
}

Parsella::PatternDictionary Parsella::loadRegexPatterns(const QString& filePath) const {
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly))
    throw basis::ErrorException(basis::Error::withDescription(
        QStringLiteral("NSCocoaErrorDomain"), 256, QStringLiteral("cannot read ") + filePath));
  const QByteArray bytes = file.readAll();
  const basis::Value root = basis::readPropertyList(bytes);
  const auto* dictionary = root.dictionaryIf();
  if (!dictionary)
    throw basis::PropertyListException(QStringLiteral("the pattern list is not a dictionary"));
  PatternDictionary patterns;
  for (auto it = dictionary->constBegin(); it != dictionary->constEnd(); ++it) {
    const QString* pattern = it.value().stringIf();
    if (!pattern)
      throw basis::PropertyListException(QStringLiteral("pattern ") + it.key() +
                                         QStringLiteral(" is not a string"));
    patterns.insert(it.key(), *pattern);
  }
  debugLog("loadRegexPatterns(from:)", [&] {
    return QStringLiteral(" Read %1 bytes, %2 patterns").arg(bytes.size()).arg(patterns.size());
  });
  if (debugLogging()) {
    for (auto it = patterns.constBegin(); it != patterns.constEnd(); ++it) {
      QString shown = it.value().left(50);
      if (it.value().size() > 50) shown += QStringLiteral("...");
      writeDebugLine(QStringLiteral("loadRegexPatterns(from:) Pattern '") + it.key() +
                     QStringLiteral("': ") + shown);
    }
  }
  return patterns;
}

} // namespace zentact
