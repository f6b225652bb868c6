#include "VantoCore/Utilities/MiscCategories+Strings.h"

#include "Fundex/String/StringBasics.h"
#include "VantoCore/Utilities/MiscCategories+Bundle.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Normalization.h"
#include "basis/time/Locale.h"
#include "basis/url/PercentEncoding.h"

#include <algorithm>
#include <vector>

namespace zentact {

namespace {

// A \ B written as ~(~A ∪ B): the character set type offers union and inversion only.
basis::CharacterSet subtracting(const basis::CharacterSet& a, const basis::CharacterSet& b) {
  return a.inverted().united(b).inverted();
}

const basis::CharacterSet& blank() {
  static const auto set = basis::CharacterSet::fromCharacters(u" ");
  return set;
}

// Letters, digits and - . _ ~ ! $ & ' ( ) * + , / : ; = ? @
constexpr const char* kUrlLegal =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,/:;=?@";

const basis::UrlCharacterSet& urlLegal() {
  static const auto set = basis::UrlCharacterSet::ascii(kUrlLegal);
  return set;
}

std::optional<QString> escaped(const QString& text, const basis::UrlCharacterSet& allowed) {
  return basis::percentEncoded(text, allowed);
}

QString decodedOrSelf(const QString& text) {
  return basis::percentDecoded(text).value_or(text);
}

qsizetype firstCharacterLength(QStringView text) {
  const auto range = basis::graphemeRangeAt(text, 0);
  return range ? range->length : std::min<qsizetype>(1, text.size());
}

} // namespace

const basis::CharacterSet& normalizeStringCharacterSet() {
  static const auto set = subtracting(basis::CharacterSet::whitespaceAndNewlines().united(
                                          basis::CharacterSet::fromCharacters(u",.;-\"")),
                                      blank());
  return set;
}

const basis::CharacterSet& prefixableSearchStringCharacterSet() {
  static const auto set =
      subtracting(basis::CharacterSet::whitespaceAndNewlines()
                      .united(basis::CharacterSet::fromCharacters(u"!@#<>{}[]|~%()"))
                      .united(basis::CharacterSet::decimalDigits()),
                  blank());
  return set;
}

bool isEqualToCaseInsensitiveString(QStringView text, const QString& other) {
  return !other.isNull() && basis::equalFolded(text, other, basis::FoldCase);
}

bool hasCaseInsensitivePrefix(QStringView text, const QString& prefix) {
  if (prefix.isNull()) return false;
  return basis::folded(text, basis::FoldCase).startsWith(basis::folded(prefix, basis::FoldCase));
}

bool isAllDigitsIgnoring(QStringView text, QStringView ignoring) {
  if (text.isEmpty()) return false;
  QString rest = text.toString();
  if (!ignoring.isEmpty()) rest.remove(ignoring.toString());
  const auto& space = basis::CharacterSet::whitespaceAndNewlines();
  const auto& digits = basis::CharacterSet::decimalDigits();
  for (qsizetype i = 0; i < rest.size(); ++i) {
    if (rest[i].isLowSurrogate()) continue;
    if (!space.containsScalarAt(rest, i) && !digits.containsScalarAt(rest, i)) return false;
  }
  return true;
}

bool hasPrefixOfAnyCharacterInString(QStringView text) {
  if (text.isEmpty() || isAllDigitsIgnoring(text, u"-")) return false;
  return prefixableSearchStringCharacterSet().contains(text[0].unicode());
}

char16_t firstCharacter(QStringView text) {
  if (text.isEmpty() || firstCharacterLength(text) != 1) return 0;
  return text[0].unicode();
}

basis::TextRange rangeOfCharactersInSet(QStringView text, const basis::CharacterSet& set) {
  const auto start = basis::findFirstOf(text, set);
  if (!start.isFound()) return {basis::kNotFound, 0};
  const auto stop = basis::findFirstNotOf(text, set, start.location);
  const qsizetype end = stop.isFound() ? stop.location : text.size();
  return {start.location, end - start.location};
}

qsizetype occurrencesOfString(QStringView text, QStringView other, qsizetype* firstOccurrence) {
  if (firstOccurrence) *firstOccurrence = basis::kNotFound;
  if (other.isEmpty()) return 0;
  qsizetype count = 0;
  for (qsizetype at = text.indexOf(other); at >= 0; at = text.indexOf(other, at + other.size())) {
    if (count == 0 && firstOccurrence) *firstOccurrence = at;
    ++count;
  }
  return count;
}

qsizetype fuzzyCompare(QStringView text, QStringView other) {
  const qsizetype n = text.size();
  if (n == 0) return other.size();
  if (other.isEmpty()) return n;
  std::vector<qsizetype> above(static_cast<size_t>(n) + 1), row(static_cast<size_t>(n) + 1);
  for (qsizetype i = 0; i <= n; ++i) above[static_cast<size_t>(i)] = i;
  for (qsizetype j = 0; j < other.size(); ++j) {
    row[0] = j + 1;
    for (qsizetype i = 1; i <= n; ++i) {
      const auto u = static_cast<size_t>(i);
      const qsizetype cost = text[i - 1] == other[j] ? 0 : 1;
      row[u] = std::min({above[u] + 1, row[u - 1] + 1, above[u - 1] + cost});
    }
    std::swap(above, row);
  }
  return above[static_cast<size_t>(n)];
}

QString stringByReplacingCharactersInSet(const QString& text, const basis::CharacterSet& set,
                                         QStringView replacement) {
  if (text.isEmpty() || !basis::findFirstOf(text, set).isFound()) return text;
  QString copy = text;
  replaceCharactersInSet(copy, set, replacement.toString());
  return copy;
}

void replaceCharactersInSet(QString& text, const basis::CharacterSet& set,
                            const QString& replacement) {
  if (replacement.isNull()) return;
  qsizetype from = 0;
  for (auto found = basis::findFirstOf(text, set, from); found.isFound();
       found = basis::findFirstOf(text, set, from)) {
    text.replace(found.location, found.length, replacement);
    from = found.location + replacement.size();
  }
}

QString replaceLastOccurrenceOfString(const QString& text, QStringView target,
                                      QStringView replacement) {
  const qsizetype at = target.isEmpty() ? -1 : text.lastIndexOf(target);
  if (at < 0) return text;
  QString copy = text;
  copy.replace(at, target.size(), replacement.toString());
  return copy;
}

QStringList componentsSeparatedByCharactersInSetWithoutEmpties(QStringView text,
                                                               const basis::CharacterSet& set) {
  QStringList parts;
  qsizetype start = 0;
  for (auto found = basis::findFirstOf(text, set); found.isFound();
       found = basis::findFirstOf(text, set, start)) {
    if (found.location > start) parts.append(text.mid(start, found.location - start).toString());
    start = found.end();
  }
  if (start < text.size()) parts.append(text.mid(start).toString());
  return parts;
}

QString normalizedString(QStringView text) {
  if (text.isEmpty()) return text.toString();
  return basis::normalized(
      basis::folded(text, basis::FoldCase | basis::FoldDiacritics | basis::FoldWidth),
      basis::NormalizationForm::NFD);
}

QString smartUppercaseString(QStringView text) {
  return basis::toUpper(text, basis::Locale::current().identifier());
}

QString unlocalizedAlertString(const QString& text) {
  return unlocalizedStringForValue(text, QStringLiteral("Alert"));
}

QString stringByHTMLEncoding(QStringView text) {
  QString result = text.toString();
  result.replace(u'<', QStringLiteral("&lt;"));
  result.replace(u'>', QStringLiteral("&gt;"));
  return result;
}

QString initialCapitalizedString(const QString& text) {
  if (text.isEmpty()) return text;
  if (text.size() > 2) {
    struct Prefix {
      const char16_t* lower;
      const char16_t* written;
    };
    static const Prefix prefixes[] = {{u"d'", u"d'"}, {u"o'", u"O'"}, {u"mc", u"Mc"}};
    for (const auto& prefix : prefixes) {
      if (!text.startsWith(QStringView(prefix.lower))) continue;
      const QStringView third =
          QStringView(text).mid(2, firstCharacterLength(QStringView(text).mid(2)));
      const QString upper = smartUppercaseString(third);
      if (upper == third) return text;
      return QString::fromUtf16(prefix.written) + upper + text.mid(2 + third.size());
    }
  }
  const QStringView first = QStringView(text).first(firstCharacterLength(text));
  const QString upper = smartUppercaseString(first);
  if (upper == first) return text;
  return upper + text.mid(first.size());
}

QString smartCapitalizedString(const QString& text) {
  QStringList words = text.split(u' ');
  for (auto& word : words) word = initialCapitalizedString(word);
  return words.join(u' ');
}

QString smartCapitalizedStringForLastName(const QString& text) {
  QStringList words = text.split(u' ');
  const QString last = words.last();
  for (auto& word : words)
    if (word == last || word.size() > 3) word = initialCapitalizedString(word);
  return words.join(u' ');
}

QString smartCapitalizedStringForAddress(const QString& text) {
  const QStringList original = text.split(u' ');
  QStringList words = original;
  const QString& first = original.first();
  const QString& last = original.last();
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& word = original[i];
    const bool capitalise = word == first || word == last || word.size() >= 4 ||
                            (word.size() == 3 && i > 0 && original[i - 1].size() > 2);
    if (capitalise) words[i] = initialCapitalizedString(word);
  }
  return words.join(u' ');
}

QString stringByRemovingPercentEscapes(const QString& text) {
  return decodedOrSelf(text);
}

std::optional<QString> stringByAddingPercentEscapes(const QString& text) {
  static const auto allowed = basis::UrlCharacterSet::ascii(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._!&'()*/:;=?#");
  return escaped(decodedOrSelf(text), allowed);
}

std::optional<QString> stringByAddingStandardURLPercentEscapes(const QString& text) {
  return escaped(decodedOrSelf(text), urlLegal());
}

std::optional<QString> stringByAddingPercentEscapesIncludingSlashes(const QString& text) {
  static const auto allowed = urlLegal().removing("/?");
  return escaped(text, allowed);
}

std::optional<QString> stringByAddingPercentEscapesIncludingAReservedURLCharacters(
    const QString& text) {
  static const auto allowed = urlLegal().removing("!*'();:@&=+$,/?%#[]");
  return escaped(text, allowed);
}

std::optional<QString> stringByAddingPercentEscapesIncludingAmpersand(const QString& text) {
  if (text.isEmpty()) return text;
  static const auto allowed = basis::UrlCharacterSet::urlQueryAllowed().removing("&");
  return escaped(text, allowed);
}

QString stringByAppendingParameter(const QString& text, const QString& name, const QString& value) {
  const QChar separator = text.contains(u'?') ? u'&' : u'?';
  return text + separator + name + u'=' +
         stringByAddingPercentEscapesIncludingAmpersand(value).value_or(QString());
}

std::optional<QString> stringByDoviToEncoding(const QString& text) {
  static const auto allowed = basis::UrlCharacterSet::ascii(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,/:;=?@%");
  return escaped(text, allowed);
}

QString stringByRemovingDoviToEncoding(const QString& text) {
  return decodedOrSelf(text);
}

QString stringByRemovingInvalidEmailCharacters(QStringView text) {
  static const QString invalid = QStringLiteral(",;<>&%#$()!~':|/?{}`");
  QString result;
  result.reserve(text.size());
  for (QChar c : text)
    if (!invalid.contains(c)) result += c;
  return strings::trimmed(result);
}

QString stringByFileSystemEncoding(const QString& text) {
  if (text.isEmpty()) return text;
  const auto& punctuation = basis::CharacterSet::punctuation();
  QString kept;
  kept.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'.' && !text[i].isLowSurrogate() && punctuation.containsScalarAt(text, i)) {
      if (text[i].isHighSurrogate()) ++i;
      continue;
    }
    kept += text[i];
  }
  kept.replace(QStringLiteral("  "), QStringLiteral(" "));
  kept.replace(u' ', u'_');
  return kept;
}

void appendStringWithSeparator(QString& text, QStringView string, QStringView separator) {
  if (string.isEmpty()) return;
  if (!text.isEmpty()) text += separator;
  text += string;
}

void appendStringWithSpace(QString& text, QStringView string) {
  appendStringWithSeparator(text, string, u" ");
}

} // namespace zentact
