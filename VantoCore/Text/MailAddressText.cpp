#include "VantoCore/Text/MailAddressText.h"

#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Regex.h"

namespace zentact {

namespace {

const basis::Regex& schemePattern() {
  static const basis::Regex regex(u"^[A-Za-z][A-Za-z0-9+.-]*:");
  return regex;
}

const basis::Regex& emailPattern() {
  static const basis::Regex regex(
      uR"re([a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)re",
      basis::Regex::CaseInsensitive);
  return regex;
}

// The index just after the closing quote of a leading quoted part ("…"), honouring
// backslash escapes; none when the text has no complete quoted prefix.
std::optional<qsizetype> quotedPrefixEnd(QStringView text) {
  if (text.size() < 2 || text.front() != u'"') return std::nullopt;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] == u'\\') {
      ++i;
      continue;
    }
    if (text[i] == u'"') return i + 1;
  }
  return std::nullopt;
}

bool holdsForbidden(QStringView text) {
  const auto& space = basis::CharacterSet::whitespaceAndNewlines();
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'"' || space.containsScalarAt(text, i)) return true;
  return false;
}

} // namespace

bool isValidEmail(QStringView text) {
  return emailPattern().hasMatch(
      basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines()));
}

bool requiresMailtoScheme(QStringView text) {
  if (text.startsWith(u'/') || schemePattern().hasMatch(text)) return false;
  return text.contains(u'@');
}

bool isMailboxContactAddress(QStringView text) {
  if (text.startsWith(u'/') || schemePattern().hasMatch(text) || text.contains(u'<') ||
      text.contains(u'>'))
    return false;
  if (text.startsWith(u'"')) {
    const auto end = quotedPrefixEnd(text);
    if (!end || *end < 3) return false;
    const QStringView rest = text.mid(*end);
    if (!rest.startsWith(u'@')) return false;
    const QStringView domain = rest.mid(1);
    return !domain.isEmpty() && !domain.contains(u'@') && !holdsForbidden(domain);
  }
  if (holdsForbidden(text)) return false;
  const auto pieces = text.split(u'@');
  return pieces.size() == 2 && !pieces[0].isEmpty() && !pieces[1].isEmpty();
}

// "?", "#", "&" and "%" would end the address or start new fields of a mail link, so
// they are escaped wherever they stand; "@" also inside a quoted local part.
std::optional<QString> stringByAddingMailtoPercentEscapes(const QString& text) {
  const auto end = quotedPrefixEnd(text);
  if (!end) {
    auto escaped = stringByAddingPercentEscapesIncludingAmpersand(text);
    if (escaped) escaped->replace(u'?', QStringLiteral("%3F")); // the query set keeps "?"
    return escaped;
  }
  const auto escapeSeparators = [](QString part) {
    part.replace(u'%', QStringLiteral("%25"));
    part.replace(u'?', QStringLiteral("%3F"));
    part.replace(u'#', QStringLiteral("%23"));
    part.replace(u'&', QStringLiteral("%26"));
    return part;
  };
  QString prefix = escapeSeparators(text.first(*end));
  prefix.replace(u'@', QStringLiteral("%40"));
  return prefix + escapeSeparators(text.mid(*end));
}

QString removeNonLatinCharacters(QStringView text) {
  static const QString latin =
      QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLKMNOPQRSTUVWXYZ1234567890[]+-=().!_");
  QString result;
  basis::forEachGrapheme(text, [&](basis::TextRange range) {
    if (range.length == 1 && latin.contains(text[range.location])) result += text[range.location];
    return true;
  });
  return result;
}

QString NameSpace(QStringView first, QStringView second) {
  return second.toString() + u' ' + first.toString();
}

} // namespace zentact
