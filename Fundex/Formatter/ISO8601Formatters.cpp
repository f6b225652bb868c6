#include "Fundex/Formatter/ISO8601Formatters.h"

namespace zentact {

using basis::Date;
using basis::DateFormatter;
using basis::ISO8601DateFormatter;

namespace {

// A fixed machine pattern: en_US_POSIX, Gregorian, at 0 seconds from GMT.
DateFormatter posixPattern(const QString& pattern, const basis::TimeZone& zone) {
  DateFormatter formatter;
  formatter.setLocale(basis::Locale::enUSPOSIX());
  formatter.setCalendar(basis::Calendar(basis::Calendar::Identifier::gregorian));
  formatter.setTimeZone(zone);
  formatter.setDateFormat(pattern);
  return formatter;
}

Date decodeWith(const basis::JsonDecoder& in, std::optional<Date> (*read)(const QString&)) {
  const QString text = in.get<QString>();
  if (text.isEmpty()) return Date::distantPast();
  if (const auto date = read(text)) return *date;
  in.fail(QStringLiteral("Cannot parse date: ") + text);
}

void encodeWith(basis::JsonEncoder& out, Date date, std::optional<QString> (*write)(Date)) {
  const auto text = write(date);
  if (text)
    out.setValue(*text);
  else
    out.node() = nullptr;
}

} // namespace

namespace SharedFormatters {

const ISO8601DateFormatter& iso8601() {
  static const ISO8601DateFormatter formatter(ISO8601DateFormatter::withInternetDateTime,
                                              basis::TimeZone::utc());
  return formatter;
}

const ISO8601DateFormatter& iso8601withFractionalSeconds() {
  static const ISO8601DateFormatter formatter(0xF73, basis::TimeZone::utc());
  return formatter;
}

const ISO8601DateFormatter& iso8601DateOnly() {
  static const ISO8601DateFormatter formatter(0x113, basis::TimeZone::utc());
  return formatter;
}

const DateFormatter& iso8601withFractionalSecondsLegacy() {
  static const DateFormatter formatter = posixPattern(
      QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX"), *basis::TimeZone::forSecondsFromGMT(0));
  return formatter;
}

const DateFormatter& iso8601withFractionalSecondsUTC() {
  static const DateFormatter formatter = posixPattern(
      QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSSSSS"), *basis::TimeZone::forSecondsFromGMT(0));
  return formatter;
}

const DateFormatter& iso8601withDateOnlyLegacy() {
  static const DateFormatter formatter =
      posixPattern(QStringLiteral("yyyy-MM-dd"), *basis::TimeZone::forSecondsFromGMT(0));
  return formatter;
}

} // namespace SharedFormatters

namespace DateDecodingStrategy {

std::optional<Date> formatDateAndTimeString(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  if (auto date = SharedFormatters::iso8601().date(text)) return date;
  if (auto date = SharedFormatters::iso8601withFractionalSecondsUTC().date(text)) return date;
  if (auto date = SharedFormatters::iso8601withFractionalSeconds().date(text)) return date;
  if (auto date = SharedFormatters::iso8601DateOnly().date(text)) return date;
  return SharedFormatters::iso8601withFractionalSecondsLegacy().date(text);
}

std::optional<Date> formatDateString(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  if (auto date = SharedFormatters::iso8601DateOnly().date(text)) return date;
  return SharedFormatters::iso8601withDateOnlyLegacy().date(text);
}

Date iso8601withFractionalSeconds(const basis::JsonDecoder& in) {
  return decodeWith(in, formatDateAndTimeString);
}
Date iso8601DateOnly(const basis::JsonDecoder& in) {
  return decodeWith(in, formatDateString);
}

} // namespace DateDecodingStrategy

namespace DateEncodingStrategy {

std::optional<QString> stringFromDateAndTime(Date date) {
  if (date == Date::distantPast()) return std::nullopt;
  return SharedFormatters::iso8601().string(date);
}

std::optional<QString> stringFromDate(Date date) {
  if (date == Date::distantPast()) return std::nullopt;
  return SharedFormatters::iso8601DateOnly().string(date);
}

void iso8601withFractionalSeconds(basis::JsonEncoder& out, Date date) {
  encodeWith(out, date, stringFromDateAndTime);
}
void iso8601DateOnly(basis::JsonEncoder& out, Date date) {
  encodeWith(out, date, stringFromDate);
}

} // namespace DateEncodingStrategy

QString iso8601StringWithFractionalSeconds(Date date) {
  const DateFormatter formatter =
      posixPattern(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSS"),
                   *basis::TimeZone::withAbbreviation(QStringLiteral("UTC")));
  return formatter.string(date) + u'Z';
}

std::optional<Date> dateFromIso8601String(const QString& text) {
  const DateFormatter formatter =
      posixPattern(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ"), basis::TimeZone::defaultZone());
  return formatter.date(text);
}

} // namespace zentact
