#include "GroupDoviFormatting.h"

#include "basis/time/DateFormatter.h"
#include "basis/time/DateIntervalFormatter.h"

namespace zentact::GroupDoviFormatting {

namespace {

using Style = basis::DateFormatter::Style;

basis::DateFormatter formatterFor(const GroupDoviRenderEnvironment& environment,
                                  const basis::TimeZone& zone) {
  basis::DateFormatter formatter;
  formatter.setCalendar(environment.calendar);
  formatter.setLocale(environment.locale);
  formatter.setTimeZone(zone);
  return formatter;
}

std::optional<QString> styled(basis::Date instant, const GroupDoviRenderEnvironment& environment,
                              Style dateStyle, Style timeStyle) {
  auto formatter = formatterFor(environment, GroupDoviValueCodec::zeroOffsetZone());
  formatter.setDateStyle(dateStyle);
  formatter.setTimeStyle(timeStyle);
  return formatter.string(instant);
}

std::optional<QString> fromTemplate(basis::Date instant,
                                    const GroupDoviRenderEnvironment& environment,
                                    const basis::TimeZone& zone, const QString& skeleton) {
  auto formatter = formatterFor(environment, zone);
  formatter.setLocalizedDateFormatFromTemplate(skeleton);
  return formatter.string(instant);
}

std::optional<GroupDoviValue> shiftedByDays(int days,
                                            const GroupDoviRenderEnvironment& environment) {
  basis::Calendar calendar = environment.calendar;
  calendar.setTimeZone(environment.timeZone);
  const auto shifted =
      calendar.dateByAdding(basis::CalendarUnit::day, days, environment.effectiveDate);
  if (!shifted) return std::nullopt;
  const auto floating = GroupDoviValueCodec::floatingDateTime(*shifted, environment.timeZone);
  if (!floating) return std::nullopt;
  return GroupDoviValue(floating->date);
}

std::optional<QString> formatDate(const GroupDoviFloatingDate& date,
                                  const GroupDoviRenderEnvironment& environment) {
  const auto anchor = GroupDoviValueCodec::utcAnchorDate(GroupDoviValue(date));
  if (!anchor) return std::nullopt;
  return styled(*anchor, environment, Style::mediumStyle, Style::none);
}

int weekdayNumber(GroupDoviCurrentField field) {
  return int(field) - int(GroupDoviCurrentField::sunday) + 1;
}

} // namespace

std::optional<GroupDoviValue> currentValue(GroupDoviCurrentField field,
                                           const GroupDoviRenderEnvironment& environment) {
  switch (field) {
    case GroupDoviCurrentField::date:
    case GroupDoviCurrentField::time:
    case GroupDoviCurrentField::dateTime: {
      const auto now =
          GroupDoviValueCodec::floatingDateTime(environment.effectiveDate, environment.timeZone);
      if (!now) return std::nullopt;
      if (field == GroupDoviCurrentField::date) return GroupDoviValue(now->date);
      if (field == GroupDoviCurrentField::time) return GroupDoviValue(now->time);
      return GroupDoviValue(*now);
    }
    case GroupDoviCurrentField::weekday:
      if (auto name = fromTemplate(environment.effectiveDate, environment, environment.timeZone,
                                   QStringLiteral("EEEE")))
        return GroupDoviValue(*name);
      return std::nullopt;
    case GroupDoviCurrentField::tomorrow:
      return shiftedByDays(1, environment);
    default: {
      // On the named weekday itself the token means today, never a week later.
      basis::Calendar calendar = environment.calendar;
      calendar.setTimeZone(environment.timeZone);
      const int today =
          int(calendar.component(basis::CalendarUnit::weekday, environment.effectiveDate));
      return shiftedByDays(((weekdayNumber(field) - today) % 7 + 7) % 7, environment);
    }
  }
}

std::optional<QString> format(const GroupDoviValue& value,
                              const GroupDoviRenderEnvironment& environment) {
  if (const auto* text = value.get<QString>()) return *text;
  if (const auto* date = value.get<GroupDoviFloatingDate>()) return formatDate(*date, environment);
  if (const auto* range = value.get<GroupDoviFloatingDateRange>()) {
    if (range->start() == range->end()) return formatDate(range->start(), environment);
    const auto start = GroupDoviValueCodec::utcAnchorDate(GroupDoviValue(range->start()));
    const auto end = GroupDoviValueCodec::utcAnchorDate(GroupDoviValue(range->end()));
    if (!start || !end) return std::nullopt;
    basis::DateIntervalFormatter formatter;
    formatter.setCalendar(environment.calendar);
    formatter.setLocale(environment.locale);
    formatter.setTimeZone(GroupDoviValueCodec::zeroOffsetZone());
    formatter.setDateStyle(Style::mediumStyle);
    formatter.setTimeStyle(Style::none);
    return formatter.string(*start, *end);
  }
  const auto anchor = GroupDoviValueCodec::utcAnchorDate(value);
  if (!anchor) return std::nullopt;
  if (value.get<GroupDoviFloatingTime>())
    return styled(*anchor, environment, Style::none, Style::shortStyle);
  return styled(*anchor, environment, Style::mediumStyle, Style::shortStyle);
}

std::optional<QString> format(const GroupDoviContactDate& date,
                              const GroupDoviRenderEnvironment& environment) {
  if (date.year()) {
    const auto floating = GroupDoviFloatingDate::make(*date.year(), date.month(), date.day());
    if (!floating) return std::nullopt;
    return formatDate(*floating, environment);
  }
  const auto anchor = GroupDoviValueCodec::utcAnchorDate(
      GroupDoviValue(*GroupDoviFloatingDate::make(2000, date.month(), date.day())));
  if (!anchor) return std::nullopt;
  return fromTemplate(*anchor, environment, GroupDoviValueCodec::zeroOffsetZone(),
                      QStringLiteral("MMMd"));
}

} // namespace zentact::GroupDoviFormatting
