// Guards of the key-value pass (a hyphen separates label and value, but also the parts
// of names, addresses and the label "E-mail" itself), the e-mail label rules, the repair
// of a name that swallowed the e-mail label after it, and the "Name <address>" form.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

// "E-Dovi" is the mail application's spelling of "E-mail" and reads the same.
const QSet<QString>& emailLabelWords() {
  static const QSet<QString> words = {QStringLiteral("email"), QStringLiteral("e-mail"),
                                      QStringLiteral("dovi"), QStringLiteral("e-dovi")};
  return words;
}

bool isLocalizedCaseInsensitiveEqual(const QString& a, const QString& b) {
  return basis::toLower(a, text::currentLocaleIdentifier()) ==
         basis::toLower(b, text::currentLocaleIdentifier());
}

// The text the match covers; empty when its range does not fit the text.
QString matchedText(const QString& text, const basis::RegexMatch& match) {
  const basis::TextRange range = match.range();
  return range.isWithin(text.size()) ? text.mid(range.location, range.length) : QString();
}

bool containsPattern(const QString& text, const QString& pattern) {
  const auto regex = basis::Regex::tryCompile(pattern);
  return regex && regex->hasMatch(text);
}

} // namespace

bool Parsella::keyValueMatchLooksLikeStandaloneHyphenatedEmailToken(
    const QString& text, const basis::RegexMatch& match, const QString& key, const QString& value,
    const QString& fullMatchString) const {
  const auto address = sanitizedVisibleEmailEvidenceIgnoringURLPath(fullMatchString);
  if (!address) return false;
  if (visibleEmailEvidenceTokenIsURLPathPayload(fullMatchString) &&
      !urlPathEmailTokenHostMatchesPrecedingName(fullMatchString, match.range().location, text))
    return false;
  return containsPattern(matchedText(text, match),
                         QStringLiteral("^\\s*") + basis::Regex::escapedPattern(key) + u'-' +
                             basis::Regex::escapedPattern(value) + QStringLiteral("\\s*$"));
}

bool Parsella::keyValueMatchLooksLikeHyphenatedNameToken(const QString& text,
                                                         const basis::RegexMatch& match,
                                                         const QString& key,
                                                         const QString& value) const {
  static const QSet<QString> fieldLabels = {
      QStringLiteral("address"),      QStringLiteral("cell"),         QStringLiteral("company"),
      QStringLiteral("email"),        QStringLiteral("fax"),          QStringLiteral("home"),
      QStringLiteral("dovi"),         QStringLiteral("mobile"),       QStringLiteral("name"),
      QStringLiteral("organization"), QStringLiteral("organisation"), QStringLiteral("phone"),
      QStringLiteral("position"),     QStringLiteral("role"),         QStringLiteral("tel"),
      QStringLiteral("title"),        QStringLiteral("url"),          QStringLiteral("web"),
      QStringLiteral("website"),      QStringLiteral("work")};
  static const basis::CharacterSet tokenPunctuation = basis::CharacterSet::fromCharacters(u",.;:");
  if (fieldLabels.contains(basis::toLower(key)) || !looksLikeNamePart(key)) return false;
  const QStringList pieces = splitIntoWords(value);
  if (pieces.isEmpty()) return false;
  const QString token = basis::trimmed(pieces.first(), tokenPunctuation);
  if (!looksLikeNamePart(token)) return false;
  const QString matched = matchedText(text, match);
  if (matched.contains(u':') || matched.contains(u'#')) return false;
  return containsPattern(matched, QStringLiteral("^\\s*") + basis::Regex::escapedPattern(key) +
                                      QStringLiteral("\\s*-\\s*") +
                                      basis::Regex::escapedPattern(token) +
                                      QStringLiteral("(?:\\s|$)"));
}

bool Parsella::looksLikeNamePart(const QString& token) {
  const QString t = text::trimmedWhitespaceAndNewlines(token);
  if (!text::containsLetterCharacter(t)) return false;
  if (t.startsWith(u'-') || t.endsWith(u'-')) return false;
  return text::allCharacters(t, [](QStringView c) {
    return text::isLetterCharacter(c) || c == u"-" || c == u"'" || c == u"\u2019";
  });
}

std::optional<std::pair<QString, QString>> Parsella::rejoinedSplitEmailLabel(
    const QString& key, const QString& value, const QString& matched) const {
  // "E-mail" and its "E-Dovi" spelling alike.
  static const basis::Regex splitLabel(uR"re((?i)^\s*e-(?:mail|dovi)\s*[#:-])re");
  static const basis::Regex rest(uR"re((?i)^\s*(?:mail|dovi)\s*[#:-]+\s*(.+?)\s*$)re");
  static const basis::Regex separators(uR"re([#:-]+)re");
  if (!isLocalizedCaseInsensitiveEqual(key, QStringLiteral("e"))) return std::nullopt;
  if (!splitLabel.hasMatch(matched)) return std::nullopt;
  const auto whole = rest.firstMatch(value);
  if (!whole || whole->range() != fullRange(value)) return std::nullopt;
  const auto separator = separators.firstMatch(value);
  if (!separator) return std::nullopt;
  const QString remainder =
      text::trimmedWhitespaceAndNewlines(QStringView(value).mid(separator->range().end()));
  if (remainder.isEmpty()) return std::nullopt;
  return std::pair{QStringLiteral("E-mail"), remainder};
}

std::optional<basis::TextRange> Parsella::nameLabelRange(const QString& text,
                                                         const basis::RegexMatch& match,
                                                         const QString& key,
                                                         const QString& value) const {
  static const basis::Regex label(uR"re(^\s*name\s*[-:]\s*$)re", basis::Regex::CaseInsensitive);
  if (basis::toLower(key) != u"name") return std::nullopt;
  const basis::TextRange range = match.range();
  if (!range.isWithin(text.size()) || value.isEmpty()) return std::nullopt;
  const qsizetype at = QStringView(text).mid(range.location, range.length).indexOf(value);
  if (at < 0) return std::nullopt;
  if (!label.hasMatch(QStringView(text).mid(range.location, at))) return std::nullopt;
  return basis::TextRange{range.location, at};
}

bool Parsella::emailKeyValueLabelAllowsHashSeparator(const QString& label) {
  static const basis::CharacterSet separators = basis::CharacterSet::fromCharacters(u":#-");
  static const QSet<QString> qualifiers = {QStringLiteral("home"), QStringLiteral("other"),
                                           QStringLiteral("personal"), QStringLiteral("primary"),
                                           QStringLiteral("work")};
  const QString lower =
      basis::toLower(basis::trimmed(text::trimmedWhitespaceAndNewlines(label), separators));
  if (emailLabelWords().contains(lower)) return true;
  const QStringList words = text::runsOfCharacters(
      QString(lower).replace(QStringLiteral("e-mail"), QStringLiteral("email")),
      text::isAlphanumericCharacter);
  if (words.size() < 2) return false;
  if (words.last() != u"email" && words.last() != u"dovi") return false;
  for (const QString& word : words.mid(0, words.size() - 1))
    if (!qualifiers.contains(word)) return false;
  return true;
}

QString Parsella::normalizedEmailAddressKey(const QString& label) {
  return emailLabelWords().contains(basis::toLower(label)) ? QStringLiteral("Email") : label;
}

void Parsella::reparseNameEndingInEmailLabel(const QString& key, qsizetype matchStart,
                                             const QString& text, std::optional<ParsedName>& name,
                                             RangeMap& ranges) const {
  if (!emailLabelWords().contains(basis::toLower(key))) return;
  if (!name || !name->lastName() || !isLocalizedCaseInsensitiveEqual(*name->lastName(), key))
    return;
  qsizetype start = 0;
  qsizetype limit = matchStart;
  if (const auto recorded = ranges.find(ParsedRangeType::name()); recorded != ranges.end()) {
    start = recorded->second.location;
    limit = recorded->second.end();
  }
  if (!(start < matchStart && matchStart <= limit) || matchStart > text.size()) return;
  qsizetype end = matchStart;
  while (end > start) {
    const QStringView c = text::lastCharacter(QStringView(text).left(end));
    if (!text::isWhitespaceCharacter(c) && !text::isNewlineCharacter(c) &&
        !basis::CharacterSet::punctuation().containsScalarAt(c, 0))
      break;
    end -= c.size();
  }
  if (end <= start) return;
  const ParsedName parsed = parseName(text.mid(start, end - start));
  if (parsed.localizedString(NameOrder::firstLast, false).isEmpty()) return;
  name = parsed;
  ranges[ParsedRangeType::name()] = {start, end - start};
}

// --- "Display Name <address>" ---

void Parsella::parseFormattedEmail(const QString& text, std::optional<ParsedName>& name,
                                   LabelMap& emailAddresses, RangeMap& ranges) const {
  static const char* signature = "parseFormattedEmail(from:name:emailAddresses:ranges:)";
  debugLog(signature,
           [&] { return QStringLiteral(" Attempting to parse formatted email from: ") + text; });
  const auto matches = cachedMatches(formattedEmailRegexp(), text, fullRange(text));
  debugLog(signature,
           [&] { return QStringLiteral(" Found %1 formatted email matches").arg(matches.size()); });
  if (matches.empty() || matches.front().numberOfRanges() < 3) {
    debugLog(signature, [] {
      return QStringLiteral(" No valid formatted email match found (need at least 3 groups)");
    });
    return;
  }
  const basis::RegexMatch& match = matches.front();
  const basis::TextRange nameRange = match.range(1);
  const basis::TextRange addressRange = match.range(2);
  if (!nameRange.isFound() || !addressRange.isFound()) {
    debugLog(signature,
             [] { return QStringLiteral(" Invalid group ranges in formatted email match"); });
    return;
  }
  const QString namePart = text::trimmedSpacesAndTabs(match.captured(text, 1));
  debugLog(signature, [&] { return QStringLiteral(" Extracted name part: '") + namePart + u'\''; });
  name = parseName(namePart);
  const QString shown = name->localizedString(NameOrder::firstLast, false);
  debugLog(signature, [&] { return QStringLiteral(" Parsed name: ") + shown; });
  ranges[ParsedRangeType::name()] = nameRange;

  const QString addressPart = match.captured(text, 2);
  const auto address = visibleEmailEvidenceTokenIsURLPathPayload(addressPart)
                           ? std::nullopt
                           : sanitizedVisibleEmailEvidenceIgnoringURLPath(addressPart);
  if (!address) {
    debugLog(signature, [&] {
      return QStringLiteral(" Ignoring malformed formatted email part: '") + addressPart + u'\'';
    });
    return;
  }
  debugLog(signature, [&] {
    return QStringLiteral(" Extracted email part: '") + addressPart +
           QStringLiteral("' -> sanitized: '") + *address + u'\'';
  });
  const QString key = nextKey(otherKey(), emailAddresses.keys()).value_or(otherKey());
  emailAddresses.insert(key, *address);
  debugLog(signature, [&] {
    return QStringLiteral(" Stored email '") + *address + QStringLiteral("' with key '") + key +
           u'\'';
  });
  ranges[ParsedRangeType::emailAddress(key)] = addressRange;
  debugLog(signature, [&] {
    return QStringLiteral(" Successfully parsed formatted email - name: ") + shown +
           QStringLiteral(", email: ") + *address;
  });
}

} // namespace zentact
