#include "PlainTextTelephoneURISanitizer.h"

#include "VantoCore/Phone/QPPhoneFormat.h"
#include "ZentactModel/Shared/Utilities/NotesAutoLinkifier.h"
#include "basis/text/CharacterSet.h"
#include "basis/time/Locale.h"
#include "basis/url/PercentEncoding.h"

namespace zentact::PlainTextTelephoneURISanitizer {

namespace {

QString trimmedText(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

} // namespace

std::optional<QString> sanitizedPlainTextByReplacingTelephoneURIs(
    const std::optional<QString>& text) {
  return sanitizedPlainTextByReplacingTelephoneURIs(text, basis::Locale::current().regionCode());
}

std::optional<QString> sanitizedPlainTextByReplacingTelephoneURIs(
    const std::optional<QString>& text, const std::optional<QString>& regionCode) {
  if (!text || text->isEmpty()) return text;
  const auto links = NotesAutoLinkifier::scanLinks(*text, false, true);
  if (links.empty()) return text;
  QString copy = *text;
  bool replaced = false;
  const auto country = countryCode(regionCode);
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    const QString linkText = text->mid(it->range.location, it->range.length);
    if (it->url.scheme().value_or(QString()).compare(QLatin1String("tel"), Qt::CaseInsensitive) !=
        0)
      continue;
    const QString trimmed = trimmedText(linkText);
    if (!trimmed.toLower().startsWith(QLatin1String("tel:"))) continue;
    const QString rest = trimmed.mid(4);
    const QString number = trimmedText(basis::percentDecoded(rest).value_or(rest));
    if (!isPlainTelephoneText(number)) continue;
    const auto formatted = formattedTelephoneNumber(number, country);
    const QString replacement = formatted && !formatted->isEmpty() ? *formatted : number;
    if (replacement == linkText) continue;
    copy.replace(it->range.location, it->range.length, replacement);
    replaced = true;
  }
  return replaced ? copy : text;
}

bool isPlainTelephoneText(const QString& text) {
  static const QString kAllowed = QStringLiteral("+0123456789()-. ,;#*");
  bool hasDigit = false;
  for (const QChar c : text) {
    if (!kAllowed.contains(c)) return false;
    hasDigit = hasDigit || (c >= u'0' && c <= u'9');
  }
  return hasDigit;
}

std::optional<QString> countryCode(const std::optional<QString>& regionCode) {
  if (!regionCode) return std::nullopt;
  const QString code = trimmedText(*regionCode);
  if (code.size() != 2) return std::nullopt;
  return code.toUpper();
}

std::optional<QString> formattedTelephoneNumber(const QString& number,
                                                const std::optional<QString>& countryCode) {
  QPPhoneFormat formatter(countryCode.value_or(QString()));
  const QString formatted = formatter.format(number);
  const QString bare = QPPhoneFormat::stripBrackets(number);
  if (!formatted.isEmpty() && formatted != bare && formatter.isPhoneNumberValid(formatted))
    return formatted;
  return std::nullopt;
}

} // namespace zentact::PlainTextTelephoneURISanitizer
