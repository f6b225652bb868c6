#include "updater/core/VersionComparator.h"

#include "basis/text/Graphemes.h"
#include "basis/text/Regex.h"

#include <QStringList>

#include <climits>
#include <vector>

namespace zentact {
namespace {

enum class CharacterType { Number, String, Separator };

CharacterType typeOfCharacter(QStringView part) {
  if (part.isEmpty()) return CharacterType::Separator;
  char32_t c = part.at(0).unicode();
  if (QChar::isHighSurrogate(c) && part.size() > 1 && part.at(1).isLowSurrogate())
    c = QChar::surrogateToUcs4(part.at(0), part.at(1));
  switch (QChar::category(c)) {
    case QChar::Number_DecimalDigit:
      return CharacterType::Number;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
      return CharacterType::Separator;
    default:
      break;
  }
  if (c == '.' || QChar::isSpace(c) || c == 0x2028 || c == 0x2029 || c == 0x85)
    return CharacterType::Separator;
  return CharacterType::String;
}

// A signed 32-bit reading of a run of decimal digits (of any script), saturating at
// INT_MAX the way the original reader does for long build numbers.
int intValue(QStringView part) {
  long long value = 0;
  for (qsizetype i = 0; i < part.size(); ++i) {
    char32_t c = part.at(i).unicode();
    if (part.at(i).isHighSurrogate() && i + 1 < part.size()) {
      c = QChar::surrogateToUcs4(part.at(i), part.at(i + 1));
      ++i;
    }
    const int digit = QChar::digitValue(c);
    if (digit < 0) break;
    value = value * 10 + digit;
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

QString normalizeVersionString(const QString& version) {
  if (version.isEmpty()) return version;
  QString text = version;
  text.replace(QChar(0x00A0), QChar(u' '));
  static const auto pattern =
      basis::Regex::tryCompile(u"\\s+(beta|b|d)\\s*(\\d+)", basis::Regex::CaseInsensitive);
  if (!pattern) return text;
  return pattern->replacing(text, u"b$2");
}

std::vector<QString> splitVersionString(const QString& version) {
  std::vector<QString> parts;
  if (version.isEmpty()) return parts;
  QString current;
  CharacterType currentType = CharacterType::Separator;
  bool first = true;
  basis::forEachGrapheme(version, [&](basis::TextRange range) {
    const QStringView character = QStringView(version).mid(range.location, range.length);
    const CharacterType type = typeOfCharacter(character);
    if (first) {
      current = character.toString();
      first = false;
    } else if (currentType == CharacterType::Separator || type != currentType) {
      parts.push_back(current);
      current = character.toString();
    } else {
      current += character;
    }
    currentType = type;
    return true;
  });
  parts.push_back(current);
  return parts;
}

bool isInsignificantTrailingZeroSuffix(const std::vector<QString>& parts, size_t from) {
  bool zeroSeen = false;
  for (size_t i = from; i < parts.size(); ++i) {
    const QString& part = parts[i];
    if (part.isEmpty()) continue;
    switch (typeOfCharacter(part)) {
      case CharacterType::Separator:
        continue;
      case CharacterType::Number:
        if (intValue(part) != 0) return false;
        zeroSeen = true;
        break;
      case CharacterType::String:
        return false;
    }
  }
  return zeroSeen;
}

QString comparableWord(const QString& part) {
  const QString lower = part.toLower();
  if (lower == u"beta" || lower == u"b" || lower == u"d") return QStringLiteral("b");
  return part;
}

} // namespace

ComparisonResult VantoVersionComparator::compareVersion(const std::optional<QString>& version,
                                                        const std::optional<QString>& toVersion) {
  const auto a = splitVersionString(normalizeVersionString(version.value_or(QString())));
  const auto b = splitVersionString(normalizeVersionString(toVersion.value_or(QString())));
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const CharacterType ta = typeOfCharacter(a[i]);
    const CharacterType tb = typeOfCharacter(b[i]);
    if (ta != tb) {
      if (ta == CharacterType::String) return ComparisonResult::Ascending;
      if (tb == CharacterType::String) return ComparisonResult::Descending;
      return ta == CharacterType::Number ? ComparisonResult::Descending
                                         : ComparisonResult::Ascending;
    }
    if (ta == CharacterType::String) {
      // Plain UTF-16 order: capitals sort before small letters.
      const int order =
          QString::compare(comparableWord(a[i]), comparableWord(b[i]), Qt::CaseSensitive);
      if (order < 0) return ComparisonResult::Ascending;
      if (order > 0) return ComparisonResult::Descending;
    } else if (ta == CharacterType::Number) {
      const int x = intValue(a[i]);
      const int y = intValue(b[i]);
      if (x < y) return ComparisonResult::Ascending;
      if (x > y) return ComparisonResult::Descending;
    }
  }
  if (a.size() == b.size()) return ComparisonResult::Same;
  if (b.size() == common && isInsignificantTrailingZeroSuffix(a, common))
    return ComparisonResult::Same;
  if (a.size() == common && isInsignificantTrailingZeroSuffix(b, common))
    return ComparisonResult::Same;
  const bool aLonger = a.size() > b.size();
  const QString& extra = aLonger ? a[common] : b[common];
  if (typeOfCharacter(extra) == CharacterType::String)
    return aLonger ? ComparisonResult::Ascending : ComparisonResult::Descending;
  return aLonger ? ComparisonResult::Descending : ComparisonResult::Ascending;
}

} // namespace zentact
