// Name lines: refusing lines that are plainly something else, splitting a name line at
// commas and its words into the parts of a ParsedName in the parser's name order, the
// prefix and suffix finders, and the helpers that read the continuation of a name
// written family name first.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

const text::SearchOptions kFoldedSearch = text::CaseInsensitive | text::DiacriticInsensitive;

bool isBlankCharacter(QStringView c) {
  return text::isWhitespaceCharacter(c) || text::isNewlineCharacter(c);
}

bool isPunctuationCharacter(QStringView c) {
  return !c.isEmpty() && basis::CharacterSet::punctuation().containsScalarAt(c, 0);
}

QString trueOrFalse(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Trimmed of spaces and tabs, the white space of a name context.
QString trimmedBlanks(const QString& text) {
  return text::trimmedSpacesAndTabs(text);
}

qsizetype uppercaseCount(const QString& word) {
  qsizetype count = 0;
  text::forEachCharacter(word, [&](QStringView c) {
    if (text::isUppercaseCharacter(c)) ++count;
    return true;
  });
  return count;
}

} // namespace

bool Parsella::looksLikeContactValueLine(const QString& text) const {
  return looksLikeURLLine(text) || looksLikePhoneLine(text);
}

ParsedName Parsella::parseName(const QString& line) const {
  static const char* signature = "parseName(from:)";
  debugLog(signature, [&] { return QStringLiteral(" Parsing name from text: ") + line; });
  const QString text = text::trimmedWhitespaceAndNewlines(sanitize(line));
  if (text.isEmpty() || looksLikeGreetingLine(text) || looksLikeContactValueLine(text) ||
      text.contains(u'@') || looksLikeAddressComponent(text, {}))
    return {};

  NameParts parts;
  if (!text.contains(u',')) {
    debugLog(signature, [] { return QStringLiteral(" Single context, no commas found"); });
    parseName(text, parts);
  } else {
    QStringList contexts;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
      const QString context = trimmedBlanks(piece);
      if (!context.isEmpty()) contexts.append(context);
    }
    debugLog(signature, [&] {
      return QStringLiteral(" Found %1 comma-separated contexts: ").arg(contexts.size()) +
             contexts.join(QStringLiteral(", "));
    });
    for (const QString& context : contexts) {
      if (!parts.firstName || !parts.lastName) {
        parseName(context, parts);
      } else if (context.split(u' ').size() == 1) {
        if (isNameSuffix(context)) {
          parts.suffix = context;
        } else {
          debugLog(signature, [&] {
            return QStringLiteral(" '") + context +
                   QStringLiteral("' is single word, assuming job title: ") + context;
          });
          parts.jobTitle = context;
        }
      } else {
        debugLog(signature, [&] {
          return QStringLiteral(" WARN: Unused context when parsing name: ") + context;
        });
      }
    }
  }

  ParsedName name(parts.jobTitle, parts.prefix, parts.firstName, parts.middleName, parts.lastName,
                  parts.suffix);
  debugLog(signature, [&] {
    return QStringLiteral(" Parsed name: '") + name.localizedString(nameOrder(), false) +
           QStringLiteral("' (completeness %1)").arg(name.completenessScore());
  });
  return name;
}

void Parsella::parseName(const QString& context, NameParts& parts) const {
  static const char* signature =
      "parseName(from:jobTitle:prefix:firstName:middleName:lastName:suffix:)";
  QStringList words;
  for (const QString& word : context.split(u' ')) {
    if (word.isEmpty()) continue;
    if (isPunctuationCharacter(text::lastCharacter(word)) &&
        cachedFirstMatch(keyValuePairRegexp(), word, fullRange(word))) {
      debugLog(signature, [&] { return QStringLiteral(" Skipping key-value pair: ") + word; });
      continue;
    }
    if (!text::isCasedCharacter(text::firstCharacter(word))) continue;
    words.append(word);
  }

  // Titles may follow one another ("Prof. Dr."); together they are the prefix.
  QStringList prefixes;
  while (words.size() >= 2 &&
         cachedFirstMatch(namePrefixRegexp(), words.first(), fullRange(words.first())))
    prefixes.append(words.takeFirst());
  if (!prefixes.isEmpty()) parts.prefix = prefixes.join(u' ');

  if (nameOrder() == NameOrder::lastFirst) {
    if (!words.isEmpty()) parts.lastName = trimmedBlanks(words.first());
    if (words.size() >= 2) parts.firstName = trimmedBlanks(words.mid(1).join(u' '));
    return;
  }

  if (words.isEmpty()) return;
  parts.firstName = trimmedBlanks(words.first());
  QStringList remaining = words.mid(1);

  if (remaining.size() >= 2) {
    bool particlesFirst = true;
    for (qsizetype i = 0; i + 1 < remaining.size(); ++i)
      if (!text::isLowercaseCharacter(text::firstCharacter(remaining[i]))) particlesFirst = false;
    if (particlesFirst) {
      parts.lastName = remaining.join(u' ');
      remaining.clear();
    }
  }

  if (!parts.jobTitle) {
    if (const auto titles = jobTitleSetSnapshot()) {
      for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
        if (!titles->contains(basis::toLower(remaining[i]))) continue;
        parts.jobTitle = remaining[i];
        remaining.removeOne(remaining[i]);
        break;
      }
    }
  }

  if (remaining.size() >= 2) {
    if (isNameSuffix(remaining.last())) {
      // A suffix closes the name; the family name comes from the words before it.
      parts.suffix = remaining.takeLast();
      if (remaining.size() == 1) {
        parts.lastName = remaining.takeFirst();
      }
    }
    if (remaining.size() >= 2) {
      if (uppercaseCount(remaining[1]) > 1) {
        parts.lastName = remaining[0];
      } else {
        parts.middleName = remaining[0];
        parts.lastName = remaining[1];
      }
      QStringList later;
      for (const QString& word : remaining.mid(2))
        if (text::isUppercaseCharacter(text::firstCharacter(word))) later.append(word);
      remaining = later;
    }
  }
  if (!remaining.isEmpty()) parts.lastName = remaining.first();
}

bool Parsella::isNameSuffix(const std::optional<QString>& component) const {
  if (!component) return false;
  const QString& word = *component;
  const auto match = cachedFirstMatch(nameSuffixRegexp(), word, fullRange(word));
  const bool byPattern = match && match->range() == fullRange(word);
  static const QSet<QString> known = {
      QStringLiteral("JR"), QStringLiteral("SR"),  QStringLiteral("ESQ"),  QStringLiteral("PHD"),
      QStringLiteral("MD"), QStringLiteral("DDS"), QStringLiteral("DVM"),  QStringLiteral("I"),
      QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV"),   QStringLiteral("V"),
      QStringLiteral("VI"), QStringLiteral("VII"), QStringLiteral("VIII"), QStringLiteral("IX"),
      QStringLiteral("X")};
  const QString letters =
      text::runsOfCharacters(basis::toUpper(text::trimmedWhitespaceAndNewlines(word)),
                             text::isLetterCharacter)
          .join(QString());
  const bool byWord = known.contains(letters);
  debugLog("isNameSuffix(component:)", [&] {
    return QStringLiteral(" '") + word + QStringLiteral("' is suffix: ") +
           trueOrFalse(byPattern || byWord) + QStringLiteral(" (pattern: ") +
           trueOrFalse(byPattern) + QStringLiteral(", known: ") + trueOrFalse(byWord) + u')';
  });
  return byPattern || byWord;
}

std::optional<QString> Parsella::namePrefix(const QString& text) const {
  static const char* signature = "namePrefix(from:)";
  debugLog(signature, [&] { return QStringLiteral(" Looking for name prefix in: ") + text; });
  const auto match = cachedFirstMatch(namePrefixRegexp(), text, fullRange(text));
  if (!match || match->range().length == 0) return std::nullopt;
  const QString prefix = match->captured(text);
  debugLog(signature, [&] { return QStringLiteral(" Found prefix: ") + prefix; });
  return prefix;
}

std::optional<QString> Parsella::nameSuffix(const QString& text) const {
  static const char* signature = "nameSuffix(from:)";
  debugLog(signature, [&] { return QStringLiteral(" Looking for name suffix in: ") + text; });
  const auto match = cachedFirstMatch(nameSuffixRegexp(), text, fullRange(text));
  if (!match) {
    debugLog(signature, [] { return QStringLiteral(" No suffix pattern found"); });
    return std::nullopt;
  }
  const basis::TextRange range = match->range();
  if (range.length == 0 || !range.isWithin(text.size())) return std::nullopt;
  const QString suffix = text.mid(range.location, range.length);
  const qsizetype end = range.end();
  if (end < text.size()) {
    const QStringView next = text::firstCharacter(QStringView(text).mid(end));
    if (text::isLetterCharacter(next) || text::isNumberCharacter(next)) {
      debugLog(signature, [&] {
        return QStringLiteral(" Rejected suffix match because it is part of a larger token: ") +
               suffix;
      });
      return std::nullopt;
    }
    bool accepted = isBlankCharacter(next);
    if (!accepted && isPunctuationCharacter(next)) {
      const qsizetype after = end + next.size();
      accepted = after >= text.size() ||
                 isBlankCharacter(text::firstCharacter(QStringView(text).mid(after)));
    }
    if (!accepted) {
      debugLog(signature, [&] {
        return QStringLiteral(" Rejected suffix match because delimiter is not whitespace/end: ") +
               suffix;
      });
      return std::nullopt;
    }
  }
  debugLog(signature, [&] { return QStringLiteral(" Found suffix: ") + suffix; });
  return suffix;
}

// --- job-title search helpers ---

std::optional<QString> Parsella::firstNonBlankString(const QStringList& strings) {
  for (const QString& s : strings)
    if (!trimmedBlanks(s).isEmpty()) return s;
  return std::nullopt;
}

std::optional<QString> Parsella::firstNonEmptyString(const QStringList& strings) {
  for (const QString& s : strings)
    if (!s.isEmpty()) return s;
  return std::nullopt;
}

std::optional<QString> Parsella::firstString(const QStringList& strings, const QString& otherThan,
                                             const QString& orContaining) {
  for (const QString& s : strings)
    if (s != otherThan && s != orContaining && !s.contains(orContaining)) return s;
  return std::nullopt;
}

std::optional<basis::TextRange> Parsella::earliestEmailAddressRange(
    const LabelMap& keys, const RangeMap& ranges, std::optional<basis::TextRange> startingWith) {
  std::optional<basis::TextRange> earliest = startingWith;
  for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
    const auto found = ranges.find(ParsedRangeType::emailAddress(it.key()));
    if (found == ranges.end()) continue;
    if (!earliest || found->second.location < earliest->location) earliest = found->second;
  }
  return earliest;
}

// --- continuations of a name written family name first ---

std::optional<Parsella::LastFirstRepairContinuation> Parsella::lastFirstContinuation(
    const std::optional<QString>& text) const {
  if (!text || text->isEmpty()) return std::nullopt;
  QStringList words = splitIntoWords(*text);
  if (!words.isEmpty() && isNameSuffix(words.last())) words.removeLast();
  qsizetype particle = -1;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (surnameParticleSequenceIsIncomplete(words[i])) {
      particle = i;
      break;
    }
  }
  if (particle < 0) return std::nullopt;

  LastFirstRepairContinuation result;
  if (particle > 0) result.middleName = words.mid(0, particle).join(u' ');
  const QStringList rest = words.mid(particle);
  auto allParticles = [](const QStringList& list) {
    for (const QString& w : list)
      if (!surnameParticleSequenceIsIncomplete(w)) return false;
    return true;
  };
  if (rest.size() >= 2 && allParticles(rest.mid(0, rest.size() - 1)) &&
      isCasedOrNumericNonParticleToken(rest.last())) {
    result.trailingContinuation = rest.join(u' ');
    return result;
  }
  if (allParticles(rest)) {
    result.parsedParticlePrefix = rest.join(u' ');
    return result;
  }
  return std::nullopt;
}

QString Parsella::joinedLastFirstContinuation(const QString& text,
                                              const std::optional<QString>& leading,
                                              const std::optional<QString>& removingPrefix) const {
  QString s = textBeforeContactDataSeparator(text::trimmedWhitespaceAndNewlines(text));
  if (removingPrefix) {
    const basis::TextRange found = text::find(s, *removingPrefix, kFoldedSearch);
    if (found.isFound() && found.location == 0 && found.end() < s.size() &&
        isBlankCharacter(text::firstCharacter(QStringView(s).mid(found.end()))))
      s = text::trimmedWhitespaceAndNewlines(QStringView(s).mid(found.end()));
  }
  if (!leading) return s;
  if (const auto title = namePrefix(s); title && s.startsWith(*title))
    s = text::trimmedWhitespaceAndNewlines(QStringView(s).mid(title->size()));
  if (s.isEmpty()) return s;
  const basis::TextRange found = text::find(s, *leading, kFoldedSearch);
  if (!found.isFound() || found.location != 0) return *leading + u' ' + s;
  return s;
}

bool Parsella::lineLooksLikeNameContinuation(const QString& text) const {
  const QStringList words = splitIntoWords(text);
  if (words.isEmpty() || text.contains(u'@')) return false;
  if (looksLikePhoneLine(text) || looksLikeURLLine(text)) return false;
  if (looksLikeAddressComponent(text, {})) return false;
  const QString& last = words.last();
  if (isNameSuffix(last)) return false;
  if (text::isUppercaseCharacter(text::firstCharacter(last))) return true;
  return text::containsNumberCharacter(last);
}

} // namespace zentact
