// Value sanitisers, labels and key-value lines: what a detector does to a phone number,
// an e-mail address or a link before it stores it under a free label.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

QString Parsella::sanitizePhoneNumber(const QString& phone) const {
  const char* signature = "sanitizePhoneNumber(_:)";
  debugLog(signature, [&] { return QStringLiteral(" Sanitizing phone number: ") + phone; });
  if (phone.isEmpty()) {
    debugLog(signature, [] { return QStringLiteral(" Early exit - empty phone string"); });
    return phone;
  }
  QString result;
  if (text::trimmedWhitespaceAndNewlines(phone).startsWith(u'+')) result += u'+';
  text::forEachCharacter(phone, [&](QStringView c) {
    if (text::isNumberCharacter(c)) result += c;
    return true;
  });
  debugLog(signature, [&] {
    return QStringLiteral(" Sanitized phone '") + phone + QStringLiteral("' -> '") + result + u'\'';
  });
  return result;
}

QString Parsella::sanitizeEmailAddress(const QString& email) const {
  const char* signature = "sanitizeEmailAddress(_:)";
  QStringView rest(email);
  if (rest.startsWith(u"mailto:")) {
    rest = rest.mid(7);
    debugLog(signature, [] { return QStringLiteral(" Removed mailto: prefix"); });
  }
  const QString trimmed = text::trimmedSpacesAndTabs(rest);
  if (trimmed.isEmpty()) return trimmed;
  qsizetype start = -1;
  qsizetype index = 0;
  text::forEachCharacter(trimmed, [&](QStringView c) {
    if (text::isLetterCharacter(c) || text::isNumberCharacter(c)) {
      start = index;
      return false;
    }
    index += c.size();
    return true;
  });
  if (start < 0) start = 0;
  qsizetype end = trimmed.size();
  const QStringView last = text::lastCharacter(trimmed);
  if (!last.isEmpty() && basis::CharacterSet::punctuation().containsScalarAt(last, 0))
    end -= last.size();
  const QString result = start < end ? trimmed.mid(start, end - start).toLower() : QString();
  debugLog(signature, [&] {
    return QStringLiteral(" Sanitized email '") + email + QStringLiteral("' -> '") + result + u'\'';
  });
  return result;
}

QString Parsella::normalizeURLForComparison(const basis::Url& url) {
  QString text = url.absoluteString().toLower();
  if (text.startsWith(u"https://")) {
    text.remove(0, 8);
  } else if (text.startsWith(u"http://")) {
    text.remove(0, 7);
  }
  if (text.endsWith(u'/')) text.chop(1);
  return text;
}

std::optional<QString> Parsella::nextKey(const QString& base, const QStringList& existing) const {
  const char* signature = "nextKey(for:in:)";
  debugLog(signature, [&] { return QStringLiteral(" Finding next key for '") + base + u'\''; });
  if (existing.isEmpty()) {
    debugLog(signature, [] { return QStringLiteral(" No existing keys, returning nil"); });
    return std::nullopt;
  }
  const QSet<QString> taken(existing.begin(), existing.end());
  if (!taken.contains(base)) {
    debugLog(signature, [&] {
      return QStringLiteral(" Base key '") + base +
             QStringLiteral("' doesn't exist, returning nil");
    });
    return std::nullopt;
  }
  for (int n = 2; n <= 99; ++n) {
    const QString key = base + u'-' + QString::number(n);
    if (!taken.contains(key)) {
      debugLog(signature, [&] { return QStringLiteral(" Found available key: '") + key + u'\''; });
      return key;
    }
  }
  const QString fallback = base + QStringLiteral("-100");
  debugLog(signature, [&] { return QStringLiteral(" Using fallback key: '") + fallback + u'\''; });
  return fallback;
}

void Parsella::parseKeyValuePair(const QString& text, const basis::RegexMatch& match,
                                 std::optional<QString>& key, std::optional<QString>& value) const {
  const char* signature = "parseKeyValuePair(in:with:key:value:)";
  debugLog(signature, [&] {
    return QStringLiteral(" Parsing key-value pair from match with %1 ranges")
        .arg(match.numberOfRanges());
  });
  if (auto group = safeRegexGroupString(match, 1, text)) key = text::trimmedSpacesAndTabs(*group);
  if (auto group = safeRegexGroupString(match, 2, text)) {
    value = text::trimmedSpacesAndTabs(*group);
  } else if (auto third = safeRegexGroupString(match, 3, text)) {
    value = text::trimmedSpacesAndTabs(*third);
  }
  debugLog(signature, [&] {
    return QStringLiteral(" Extracted KV pair: '") + key.value_or(QStringLiteral("nil")) +
           QStringLiteral("' = '") + value.value_or(QStringLiteral("nil")) + u'\'';
  });
}

} // namespace zentact
