#include "Fundex/String/StringBasics.h"

#include "Fundex/CharacterSet/HexCharacterSet.h"
#include "Fundex/String/Characters.h"
#include "Fundex/String/LocaleNumber.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Normalization.h"

#include <unicode/uchar.h>

#include <QSet>

#include <vector>

namespace zentact::strings {
namespace {

using basis::CharacterSet;
using detail::characterViews;
using detail::endOfCharacters;

// The canonical (NFC) form, case-folded when the comparison ignores case.
QString searchForm(QStringView text, bool caseSensitive) {
  return caseSensitive ? basis::normalized(text, basis::NormalizationForm::NFC)
                       : basis::folded(text, basis::FoldCase);
}

// The forms affix tests compare: lower-cased when case does not matter, then NFC.
QString affixForm(QStringView text, bool caseSensitive) {
  return basis::normalized(caseSensitive ? text.toString() : basis::toLower(text),
                           basis::NormalizationForm::NFC);
}

template <typename Test>
bool anyScalar(QStringView text, Test&& test) {
  for (const char32_t scalar : text.toUcs4()) {
    if (test(scalar)) return true;
  }
  return false;
}

bool allScalarsIn(QStringView text, const CharacterSet& set) {
  return !anyScalar(text, [&](char32_t scalar) { return !set.contains(scalar); });
}

bool isWordSeparator(QStringView character) {
  return allScalarsIn(character, CharacterSet::whitespaceAndNewlines());
}

// Every word's first character upper-cased and the rest lower-cased, words being runs
// between spaces, tabs and line terminators.
QString capitalized(QStringView text) {
  QString out;
  bool wordStart = true;
  for (const QStringView character : characterViews(text)) {
    if (isWordSeparator(character)) {
      out += character;
      wordStart = true;
    } else {
      out += wordStart ? basis::toUpper(character) : basis::toLower(character);
      wordStart = false;
    }
  }
  return out;
}

QString replacingAll(QString text, QStringView before, QStringView after) {
  return text.replace(before.toString(), after.toString(), Qt::CaseSensitive);
}

} // namespace

bool contains(QStringView text, QStringView other, bool caseSensitive) {
  if (other.isEmpty()) return false;
  return searchForm(text, caseSensitive)
      .contains(searchForm(other, caseSensitive), Qt::CaseSensitive);
}

qsizetype countOf(QStringView text, QStringView other, bool caseSensitive) {
  if (other.isEmpty()) return 0;
  const QString haystack = caseSensitive ? text.toString() : basis::toLower(text);
  const QString needle = caseSensitive ? other.toString() : basis::toLower(other);
  qsizetype count = 0;
  for (qsizetype at = haystack.indexOf(needle); at >= 0;
       at = haystack.indexOf(needle, at + needle.size()))
    ++count;
  return count;
}

bool startsWith(QStringView text, QStringView prefix, bool caseSensitive) {
  const QString a = affixForm(text, caseSensitive);
  const QString b = affixForm(prefix, caseSensitive);
  return a.startsWith(b) && basis::isGraphemeBoundary(a, b.size());
}

bool endsWith(QStringView text, QStringView suffix, bool caseSensitive) {
  const QString a = affixForm(text, caseSensitive);
  const QString b = affixForm(suffix, caseSensitive);
  return a.endsWith(b) && basis::isGraphemeBoundary(a, a.size() - b.size());
}

bool containsCharactersSequentially(QStringView text, QStringView other) {
  const auto wanted = characterViews(other);
  if (wanted.empty()) return true;
  const auto have = characterViews(text);
  if (have.size() < wanted.size()) return false;
  size_t next = 0;
  for (const QStringView character : have) {
    if (basis::canonicallyEqual(basis::toLower(character), basis::toLower(wanted[next]))) {
      if (++next == wanted.size()) return true;
    }
  }
  return false;
}

std::optional<bool> boolValue(QStringView text) {
  const QString candidate = basis::toLower(trimmed(text));
  if (candidate.isEmpty()) return std::nullopt;
  static const struct {
    const char16_t* word;
    bool value;
  } kWords[] = {{u"true", true},   {u"yes", true}, {u"1", true},
                {u"false", false}, {u"no", false}, {u"0", false}};
  for (const auto& entry : kWords) {
    if (QStringView(entry.word).contains(candidate, Qt::CaseInsensitive)) return entry.value;
  }
  return std::nullopt;
}

QString trimmed(QStringView text) {
  return basis::trimmed(text, CharacterSet::whitespaceAndNewlines());
}

bool isWhitespace(QStringView text) {
  return trimmed(text).isEmpty();
}

QString removeExtraSpaces(QStringView text) {
  const CharacterSet& spaces = CharacterSet::whitespaceAndNewlines();
  QString out;
  out.reserve(text.size());
  bool inRun = false;
  for (const QChar unit : text) {
    if (spaces.contains(unit.unicode())) {
      if (!inRun) out += u' ';
      inRun = true;
    } else {
      out += unit;
      inRun = false;
    }
  }
  return trimmed(out);
}

QString replaceLineBreaksWithSpaces(QStringView text) {
  return removeExtraSpaces(text);
}

QString withoutSpacesAndNewLines(QStringView text) {
  QString out = text.toString();
  out.remove(u' ');
  out.remove(u'\n');
  return out;
}

QString truncated(QStringView text, qsizetype length, std::optional<QStringView> trailing) {
  if (length >= basis::graphemeCount(text)) return text.toString();
  QString out = text.left(endOfCharacters(text, length)).toString();
  if (trailing) out += *trailing;
  return out;
}

QString truncate(QStringView text, qsizetype length, bool addEllipsis) {
  return truncated(text, length, addEllipsis ? u"..." : u"");
}

QString& truncateInPlace(QString& text, qsizetype length, std::optional<QStringView> trailing) {
  if (length > 0 && length < basis::graphemeCount(text)) text = truncated(text, length, trailing);
  return text;
}

QString safelyTruncatedToUTF8Bytes(QStringView text, qsizetype limit) {
  if (limit <= 0 || text.isEmpty() || limit >= text.toUtf8().size()) return text.toString();
  // Find the UTF-16 index that lies `limit` UTF-8 bytes in, if a scalar starts there.
  qsizetype bytes = 0;
  qsizetype index = 0;
  while (index < text.size() && bytes < limit) {
    const bool pair = text[index].isHighSurrogate() && index + 1 < text.size() &&
                      text[index + 1].isLowSurrogate();
    const char32_t scalar =
        pair ? QChar::surrogateToUcs4(text[index], text[index + 1]) : text[index].unicode();
    bytes += scalar < 0x80 ? 1 : scalar < 0x800 ? 2 : scalar < 0x10000 ? 3 : 4;
    index += pair ? 2 : 1;
  }
  if (bytes != limit || !basis::isGraphemeBoundary(text, index)) return text.toString();
  return text.left(index).toString();
}

QString lowercasingFirstLetter(QStringView text, const QString& locale) {
  const qsizetype end = endOfCharacters(text, 1);
  return basis::toLower(text.left(end), locale) + text.mid(end).toString();
}

QString& firstCharacterUppercased(QString& text) {
  const qsizetype end = endOfCharacters(text, 1);
  text = basis::toUpper(QStringView(text).left(end)) + QStringView(text).mid(end).toString();
  return text;
}

QString camelCased(QStringView text) {
  const QString lower = basis::toLower(text);
  if (lower.isEmpty()) return lower;
  const QStringView first = QStringView(lower).left(endOfCharacters(lower, 1));
  if (!lower.contains(u' ')) return lower;
  QString joined = capitalized(lower);
  joined.remove(u' ');
  joined.remove(u'\n');
  return first.toString() + QStringView(joined).mid(endOfCharacters(joined, 1)).toString();
}

QString& camelize(QString& text) {
  text = camelCased(text);
  return text;
}

bool hasLetters(QStringView text) {
  return anyScalar(text, [](char32_t scalar) { return CharacterSet::letters().contains(scalar); });
}

bool hasNumbers(QStringView text) {
  return anyScalar(text,
                   [](char32_t scalar) { return CharacterSet::decimalDigits().contains(scalar); });
}

bool isAlphabetic(QStringView text) {
  return hasLetters(text) && !hasNumbers(text);
}

bool isAlphaNumeric(QStringView text) {
  return hasLetters(text) && hasNumbers(text) && allScalarsIn(text, CharacterSet::alphanumerics());
}

bool isDigits(QStringView text) {
  return allScalarsIn(text, CharacterSet::decimalDigits());
}

bool isHex(QStringView text) {
  return !text.isEmpty() && allScalarsIn(text, hexCharacterSet());
}

bool isNumeric(QStringView text, const basis::Locale& locale) {
  const CharacterSet& skipped = CharacterSet::whitespaceAndNewlines();
  const basis::TextRange start = basis::findFirstNotOf(text, skipped);
  if (!start.isFound()) return false;
  const auto number = detail::parseLocaleNumber(text, start.location, locale);
  return number && !basis::findFirstNotOf(text, skipped, number->end).isFound();
}

bool isPalindrome(QStringView text) {
  std::vector<QString> letters;
  for (const QStringView character : characterViews(text)) {
    if (u_isUAlphabetic(static_cast<UChar32>(character.toUcs4().value(0))))
      letters.push_back(basis::toLower(character));
  }
  if (letters.empty()) return false;
  const size_t half = letters.size() / 2;
  for (size_t i = 0; i < half; ++i) {
    if (!basis::canonicallyEqual(letters[i], letters[letters.size() - 1 - i])) return false;
  }
  return true;
}

bool hasUniqueCharacters(QStringView text) {
  if (text.isEmpty()) return false;
  QSet<QString> seen;
  for (const QStringView character : characterViews(text)) {
    const QString key = basis::normalized(character, basis::NormalizationForm::NFC);
    if (seen.contains(key)) return false;
    seen.insert(key);
  }
  return true;
}

QString escapeForSQL(QStringView text) {
  return replacingAll(replacingAll(text.toString(), u"''", u"'"), u"'", u"''");
}

std::uint64_t simpleHash(QStringView text) {
  std::uint64_t value = 5381;
  for (const char byte : text.toUtf8()) {
    value = (value & 0x00FFFFFFFFFFFFFFull) * 127 + static_cast<unsigned char>(byte);
  }
  return value;
}

} // namespace zentact::strings
