// Phone numbers in display, dialing and comparison forms. Two formatters serve: the
// rule-file formatter (QPPhoneFormat), which always answers, and libphonenumber, which
// answers only for numbers it can validate and whose answer the rule file confirms.

#include "FieldDataMO.h"

#include "VantoCore/Phone/QPPhoneFormat.h"
#include "basis/time/Locale.h"

#include <QHash>
#include <QLocale>

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

namespace zentact {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

QString currentCountryCode() {
  return QLocale().name().section(u'_', 1, 1);
}

QString regionFor(const std::optional<QString>& country) {
  return country.value_or(currentCountryCode()).trimmed().toUpper();
}

QString fromStd(const std::string& text) {
  return QString::fromStdString(text);
}

// The rule-file formatter of the country (none: the locale's). Building one reads the
// whole rules table, far more than formatting a number costs, so each thread keeps its
// own per country; a formatter caches as it formats and is no object to share.
QPPhoneFormat& rulesFor(const QString& country) {
  thread_local QHash<QString, std::shared_ptr<QPPhoneFormat>> formatters;
  const QString key = country.isEmpty()
                          ? basis::Locale::current().regionCode().value_or(QString()).toLower()
                          : country.toLower();
  auto& formatter = formatters[key];
  if (!formatter) formatter = std::make_shared<QPPhoneFormat>(key);
  return *formatter;
}

struct ValidatedNumber {
  PhoneNumber number;
  std::optional<QString> extension;
  QString dialing;
};

bool hasPossibleLength(const PhoneNumberUtil& util, const PhoneNumber& number,
                       const QString& region) {
  std::string regionCode;
  if (util.GetCountryCodeForRegion(region.toStdString()) == number.country_code())
    regionCode = region.toStdString();
  else
    util.GetRegionCodeForNumber(number, &regionCode);
  if (regionCode.empty() || regionCode == "ZZ") return false;
  QList<PhoneNumberUtil::PhoneNumberType> types;
  switch (util.GetNumberType(number)) {
    case PhoneNumberUtil::FIXED_LINE_OR_MOBILE:
      types = {PhoneNumberUtil::FIXED_LINE, PhoneNumberUtil::MOBILE};
      break;
    case PhoneNumberUtil::UNKNOWN:
      return false;
    default:
      types = {util.GetNumberType(number)};
  }
  std::string national;
  util.GetNationalSignificantNumber(number, &national);
  if (number.country_code() == 1 && national.size() != 10) return false;
  for (const auto type : types)
    if (util.IsPossibleNumberForTypeWithReason(number, type) == PhoneNumberUtil::IS_POSSIBLE)
      return true;
  return false;
}

std::optional<ValidatedNumber> validatePhoneNumber(const QString& text, const QString& region) {
  std::optional<QString> extension;
  const QString numberPart = QPPhoneFormat::stripExtension(text, &extension);
  for (const QChar c : numberPart)
    if (c.isLetter()) return std::nullopt;
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  ValidatedNumber result;
  const std::string parseRegion = region.size() == 2 ? region.toStdString() : std::string();
  if (util.Parse(numberPart.toStdString(), parseRegion, &result.number) !=
          PhoneNumberUtil::NO_PARSING_ERROR ||
      result.number.has_extension())
    return std::nullopt;
  if (!hasPossibleLength(util, result.number, region)) return std::nullopt;
  std::string e164, international;
  util.Format(result.number, PhoneNumberUtil::E164, &e164);
  util.Format(result.number, PhoneNumberUtil::INTERNATIONAL, &international);
  const QString e = fromStd(e164);
  if (QPPhoneFormat::strip(fromStd(international)) != e) return std::nullopt;
  QPPhoneFormat& rules = rulesFor(region);
  if (rules.absoluteInternationalFormat(numberPart) != e && rules.formatForDialing(numberPart) != e)
    return std::nullopt;
  result.extension = extension;
  result.dialing = rules.formatForDialing(e) + extension.value_or(QString());
  return result;
}

// The validation answers of the thread's recent numbers: the display and the dialing forms
// of one number (a card's search text asks for both) validate the same text, and the
// library's parse is the dearest step of either.
std::optional<ValidatedNumber> validatedPhoneNumber(const QString& text, const QString& region) {
  thread_local QHash<QString, std::optional<ValidatedNumber>> recent;
  const QString key = region + QChar(u'\n') + text;
  if (const auto it = recent.constFind(key); it != recent.cend()) return it.value();
  if (recent.size() >= 256) recent.clear();
  auto answer = validatePhoneNumber(text, region);
  recent.insert(key, answer);
  return answer;
}

} // namespace

std::optional<QString> PhoneText::phoneFromString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return text->startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive) ? text->mid(4) : *text;
}

std::optional<QString> PhoneText::prefixFromPhoneString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const qsizetype n = text->size();
  qsizetype leadIn = 0;
  if (text->startsWith(u'1')) {
    if (n < 2) return *text;
    leadIn = 1;
  } else if (text->startsWith(QStringLiteral("01"))) {
    if (n <= 2) return *text;
    leadIn = 2;
  } else if (text->startsWith(u'+')) {
    if (n <= 3) return *text;
    leadIn = 3;
  }
  int digits = 0;
  for (qsizetype i = leadIn; i < n; ++i)
    if (text->at(i).isDigit() && ++digits == 4) return text->left(i);
  return *text;
}

QString PhoneText::dialingString(const QString& text, const std::optional<QString>& country) {
  const QString region = regionFor(country);
  if (const auto valid = validatedPhoneNumber(text, region)) return valid->dialing;
  return rulesFor(region).formatForDialing(text);
}

std::optional<QString> PhoneText::libraryDisplayString(const QString& text,
                                                       const std::optional<QString>& country,
                                                       std::uint64_t style) {
  if (text.isEmpty()) return std::nullopt;
  const QString region = regionFor(country);
  const auto valid = validatedPhoneNumber(text, region);
  if (!valid) return std::nullopt;
  std::string formatted;
  PhoneNumberUtil::GetInstance()->Format(
      valid->number, style == 2 ? PhoneNumberUtil::INTERNATIONAL : PhoneNumberUtil::NATIONAL,
      &formatted);
  QString result = fromStd(formatted);
  if (valid->extension) result += u' ' + *valid->extension;
  // The display form must dial as the number itself does.
  const auto again = validatedPhoneNumber(result, region);
  if (!again || again->dialing != valid->dialing || result.isEmpty()) return std::nullopt;
  return result;
}

std::optional<QString> PhoneText::legacyDisplayStringForPhoneString(
    const std::optional<QString>& text, const std::optional<QString>& country) {
  if (!text) return std::nullopt;
  QPPhoneFormat& rules = rulesFor(country.value_or(QString()));
  const QString formatted = rules.format(*text);
  if (!rules.isPhoneNumberValid(formatted)) return *text;
  if (formatted == QPPhoneFormat::stripBrackets(*text)) return *text;
  return formatted;
}

std::optional<QString> PhoneText::displayStringForPhoneString(const std::optional<QString>& text,
                                                              const std::optional<QString>& country,
                                                              std::uint64_t style) {
  if (!text) return std::nullopt;
  if (style == 0) return *text;
  if (style >= 2) {
    const auto library = libraryDisplayString(*text, country, style);
    if (library && !library->isEmpty()) return library;
  }
  return legacyDisplayStringForPhoneString(text, country);
}

std::optional<QString> PhoneText::comparisonString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  QString dialing = rulesFor(currentCountryCode()).formatForDialing(trimmed).trimmed();
  if (dialing.startsWith(u'+')) dialing.remove(0, 1);
  return dialing;
}

std::optional<QString> FieldDataMO::comparisonStringForPhoneField() const {
  return PhoneText::comparisonString(fieldString());
}

std::optional<QString> FieldDataMO::rawPhoneFromPhoneFieldWithCountryCode(
    const std::optional<QString>& countryCode, bool stripPlusPrefix) const {
  const QString trimmed = fieldString().value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  QString dialing = PhoneText::dialingString(trimmed, countryCode);
  if (stripPlusPrefix && dialing.startsWith(u'+')) dialing.remove(0, 1);
  return dialing;
}

std::optional<QString> FieldDataMO::displayStringForPhoneFieldWithCountryCode(
    const std::optional<QString>& countryCode, std::uint64_t style) const {
  return PhoneText::displayStringForPhoneString(fieldString(), countryCode, style);
}

} // namespace zentact
