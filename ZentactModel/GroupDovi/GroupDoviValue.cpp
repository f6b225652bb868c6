#include "GroupDoviValue.h"

#include "basis/time/Calendar.h"

namespace zentact {

namespace {

basis::Calendar referenceCalendar(const basis::TimeZone& zone) {
  basis::Calendar calendar(basis::Calendar::Identifier::gregorian);
  calendar.setTimeZone(zone);
  return calendar;
}

std::optional<basis::Date> instantOf(int year, int month, int day, int hour, int minute) {
  const auto calendar = referenceCalendar(GroupDoviValueCodec::zeroOffsetZone());
  basis::DateComponents components;
  components.timeZone = GroupDoviValueCodec::zeroOffsetZone();
  components.year = year;
  components.month = month;
  components.day = day;
  components.hour = hour;
  components.minute = minute;
  components.second = 0;
  return calendar.date(components);
}

QString twoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString encodeDate(const GroupDoviFloatingDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(twoDigits(date.month()), twoDigits(date.day()));
}

QString encodeTime(const GroupDoviFloatingTime& time) {
  return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

// Reads count ASCII digits at offset; nothing for any other byte.
std::optional<int> digits(const QByteArray& bytes, qsizetype offset, qsizetype count) {
  int value = 0;
  for (qsizetype i = offset; i < offset + count; ++i) {
    const char c = bytes[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<GroupDoviFloatingDate> decodeDate(const QByteArray& bytes, qsizetype offset) {
  if (bytes[offset + 4] != '-' || bytes[offset + 7] != '-') return std::nullopt;
  const auto year = digits(bytes, offset, 4);
  const auto month = digits(bytes, offset + 5, 2);
  const auto day = digits(bytes, offset + 8, 2);
  if (!year || !month || !day) return std::nullopt;
  return GroupDoviFloatingDate::make(*year, *month, *day);
}

std::optional<GroupDoviFloatingTime> decodeTime(const QByteArray& bytes, qsizetype offset) {
  if (bytes[offset + 2] != ':') return std::nullopt;
  const auto hour = digits(bytes, offset, 2);
  const auto minute = digits(bytes, offset + 3, 2);
  if (!hour || !minute) return std::nullopt;
  return GroupDoviFloatingTime::make(*hour, *minute);
}

std::optional<GroupDoviValue> decodeStrict(const QByteArray& bytes,
                                           GroupDoviPlaceholderValueType type) {
  switch (type) {
    case GroupDoviPlaceholderValueType::text:
      return std::nullopt; // handled by the caller
    case GroupDoviPlaceholderValueType::date:
      if (bytes.size() != 10) return std::nullopt;
      if (auto date = decodeDate(bytes, 0)) return GroupDoviValue(*date);
      return std::nullopt;
    case GroupDoviPlaceholderValueType::time:
      if (bytes.size() != 5) return std::nullopt;
      if (auto time = decodeTime(bytes, 0)) return GroupDoviValue(*time);
      return std::nullopt;
    case GroupDoviPlaceholderValueType::dateTime: {
      if (bytes.size() != 16 || bytes[10] != 'T') return std::nullopt;
      const auto date = decodeDate(bytes, 0);
      const auto time = decodeTime(bytes, 11);
      if (!date || !time) return std::nullopt;
      return GroupDoviValue(GroupDoviFloatingDateTime{*date, *time});
    }
    case GroupDoviPlaceholderValueType::dateRange: {
      if (bytes.size() != 21 || bytes[10] != '/') return std::nullopt;
      const auto start = decodeDate(bytes, 0);
      const auto end = decodeDate(bytes, 11);
      if (!start || !end) return std::nullopt;
      if (auto range = GroupDoviFloatingDateRange::make(*start, *end))
        return GroupDoviValue(*range);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

} // namespace

std::optional<GroupDoviFloatingDate> GroupDoviFloatingDate::make(int year, int month, int day) {
  if (year < 1 || year > 9999) return std::nullopt;
  // The calendar moves impossible days (31 April, month 13) to another date; only a date
  // that reads back unchanged exists.
  const auto instant = instantOf(year, month, day, 12, 0);
  if (!instant) return std::nullopt;
  const auto calendar = referenceCalendar(GroupDoviValueCodec::zeroOffsetZone());
  const auto back = calendar.components(
      {basis::CalendarUnit::year, basis::CalendarUnit::month, basis::CalendarUnit::day}, *instant);
  if (back.year != year || back.month != month || back.day != day) return std::nullopt;
  return GroupDoviFloatingDate(year, month, day);
}

std::optional<GroupDoviFloatingTime> GroupDoviFloatingTime::make(int hour, int minute) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return GroupDoviFloatingTime(hour, minute);
}

std::optional<GroupDoviFloatingDateRange> GroupDoviFloatingDateRange::make(
    GroupDoviFloatingDate start, GroupDoviFloatingDate end) {
  if (end < start) return std::nullopt;
  return GroupDoviFloatingDateRange(start, end);
}

GroupDoviValueCodecError::GroupDoviValueCodecError(QString text, GroupDoviPlaceholderValueType type)
    : basis::Exception(QStringLiteral("invalid Group Dovi value")),
      text_(std::move(text)),
      type_(type) {}

namespace GroupDoviValueCodec {

const basis::TimeZone& zeroOffsetZone() {
  static const basis::TimeZone zone = *basis::TimeZone::forSecondsFromGMT(0);
  return zone;
}

QString encode(const GroupDoviValue& value) {
  return std::visit(
      [](const auto& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QString>)
          return v;
        else if constexpr (std::is_same_v<T, GroupDoviFloatingDate>)
          return encodeDate(v);
        else if constexpr (std::is_same_v<T, GroupDoviFloatingTime>)
          return encodeTime(v);
        else if constexpr (std::is_same_v<T, GroupDoviFloatingDateTime>)
          return encodeDate(v.date) + QLatin1Char('T') + encodeTime(v.time);
        else
          return encodeDate(v.start()) + QLatin1Char('/') + encodeDate(v.end());
      },
      value.storage());
}

GroupDoviValue decode(const QString& text, GroupDoviPlaceholderValueType type) {
  if (type == GroupDoviPlaceholderValueType::text) return GroupDoviValue(text);
  if (auto value = decodeStrict(text.toUtf8(), type)) return *value;
  throw GroupDoviValueCodecError(text, type);
}

std::optional<basis::Date> utcAnchorDate(const GroupDoviValue& value) {
  if (const auto* date = value.get<GroupDoviFloatingDate>())
    return instantOf(date->year(), date->month(), date->day(), 12, 0);
  if (const auto* time = value.get<GroupDoviFloatingTime>())
    return instantOf(2001, 1, 1, time->hour(), time->minute());
  if (const auto* dateTime = value.get<GroupDoviFloatingDateTime>())
    return instantOf(dateTime->date.year(), dateTime->date.month(), dateTime->date.day(),
                     dateTime->time.hour(), dateTime->time.minute());
  return std::nullopt;
}

std::optional<GroupDoviFloatingDateTime> floatingDateTime(basis::Date instant,
                                                          const basis::TimeZone& zone) {
  const auto calendar = referenceCalendar(zone);
  const auto parts = calendar.components(
      {basis::CalendarUnit::era, basis::CalendarUnit::year, basis::CalendarUnit::month,
       basis::CalendarUnit::day, basis::CalendarUnit::hour, basis::CalendarUnit::minute},
      instant);
  if (!parts.year || !parts.month || !parts.day || !parts.hour || !parts.minute)
    return std::nullopt;
  if (parts.era != 1) // years before the common era read back as positive years
    return std::nullopt;
  const auto date =
      GroupDoviFloatingDate::make(int(*parts.year), int(*parts.month), int(*parts.day));
  if (!date) return std::nullopt;
  const auto time = GroupDoviFloatingTime::make(int(*parts.hour), int(*parts.minute));
  if (!time) return std::nullopt;
  return GroupDoviFloatingDateTime{*date, *time};
}

} // namespace GroupDoviValueCodec

} // namespace zentact
