#include "DXCalendarDate/TimeToEvent.h"

#include "basis/bundle/Bundle.h"
#include "basis/time/DateComponentsFormatter.h"

#include <algorithm>
#include <cmath>

namespace zentact {

using basis::CalendarUnits;
using basis::Date;
using basis::DateComponentsFormatter;
using Type = DXCalendarDate::TimeToEventType;
using Style = DXCalendarDate::TimeToEventTimeStyle;
using Role = DXCalendarDate::TimeToEventTextRole;
using FontRole = DXCalendarDate::TimeToEventFontRole;

namespace {

template <class Enum>
std::optional<Enum> fromRaw(long long raw, long long last) {
  if (raw < 0 || raw > last) return std::nullopt;
  return static_cast<Enum>(raw);
}

// Calendar unit sets, with the platform's bits.
constexpr CalendarUnits kYearToMinute = CalendarUnits::fromRawValue(124);
constexpr CalendarUnits kYearToSecond = CalendarUnits::fromRawValue(252);
constexpr CalendarUnits kYearToHour = CalendarUnits::fromRawValue(60);
constexpr CalendarUnits kYearToDay = CalendarUnits::fromRawValue(28);
constexpr CalendarUnits kYearAndMonth = CalendarUnits::fromRawValue(12);

QString localized(const char* key) {
  return basis::Bundle::main().localizedString(QString::fromUtf8(key));
}

// The units a span of `seconds` is worded in, before the all-day rules.
CalendarUnits unitsForInterval(double seconds, bool shortStyle) {
  if (seconds >= 63072000) return kYearAndMonth;
  if (seconds >= 864000) return kYearToDay;
  if (seconds >= 86400) return kYearToHour;
  if (seconds <= 120) return shortStyle ? kYearToMinute : kYearToSecond;
  return kYearToMinute;
}

DateComponentsFormatter spanFormatter(const basis::Calendar& calendar,
                                      DateComponentsFormatter::UnitsStyle style,
                                      CalendarUnits units) {
  DateComponentsFormatter formatter;
  formatter.setCalendar(calendar);
  formatter.setUnitsStyle(style);
  formatter.setAllowedUnits(units);
  return formatter;
}

bool isSameDay(const basis::Calendar& calendar, const DXCalendarDate& a, const DXCalendarDate& b) {
  return calendar.isDateInSameDay(a.asDateAsIs(), b.asDateAsIs());
}

} // namespace

std::optional<Type> timeToEventTypeFromRawValue(long long raw) {
  return fromRaw<Type>(raw, 8);
}
std::optional<Style> timeToEventTimeStyleFromRawValue(long long raw) {
  return fromRaw<Style>(raw, 2);
}
std::optional<Role> timeToEventTextRoleFromRawValue(long long raw) {
  return fromRaw<Role>(raw, 3);
}
std::optional<FontRole> timeToEventFontRoleFromRawValue(long long raw) {
  return fromRaw<FontRole>(raw, 1);
}

std::optional<DXCalendarDate::TimeToEventInfo> DXCalendarDate::TimeToEventInfo::make(
    const Arguments& a) {
  const basis::Calendar& calendar = a.calendar;
  const DXCalendarDate now =
      DXCalendarDate::calendarDateWithDate(a.currentDate, calendar.timeZone());

  // The anchor and the types it takes when later than now and otherwise.
  DXCalendarDate anchor;
  Type laterType = Type::dateInFuture;
  Type otherType = Type::dateInPast;
  if (a.isTask && a.isTaskCompleted) {
    if (!a.taskCompletionTime || *a.taskCompletionTime > now) return std::nullopt;
    anchor = *a.taskCompletionTime;
    laterType = otherType = Type::completedTask;
  } else if (a.isTask) {
    if (!a.dueDate) return std::nullopt;
    anchor = *a.dueDate;
  } else {
    if (!a.startDate) return std::nullopt;
    if (a.travelStartDate && *a.travelStartDate > now) {
      anchor = *a.travelStartDate;
      laterType = Type::travelingInFuture;
    } else {
      anchor = *a.startDate;
    }
  }

  TimeToEventInfo info;
  Type& type = info.m_type;
  DXCalendarDate& dateToUse = info.m_dateToUse;
  // Under way: an end after now and an anchor that has come.
  if (a.endDate && !(anchor > now) && *a.endDate > now) {
    const double elapsed = now.timeIntervalSinceDate(anchor);
    const double remaining = a.endDate->timeIntervalSinceDate(now);
    if (remaining - elapsed < 3600 || elapsed >= 21600) {
      dateToUse = *a.endDate;
      type =
          a.isAllDay && isSameDay(calendar, *a.endDate, now) ? Type::endsToday : Type::endsInFuture;
    } else if (a.timeStyle == Style::shortStyle) {
      dateToUse = *a.endDate;
      type = Type::endsInFuture;
    } else {
      dateToUse = anchor;
      type = otherType;
    }
  } else {
    dateToUse = anchor;
    type = anchor > now ? laterType : otherType;
  }

  // All-day and past adjustments.
  if (a.isAllDay && !a.isTaskCompleted && isSameDay(calendar, anchor, now)) {
    type = Type::happeningAllDayToday;
  } else if (type == Type::dateInFuture || type == Type::endsInFuture || type == Type::endsToday ||
             type == Type::travelingInFuture) {
    if (a.isAllDay) dateToUse = dateToUse.endOfDay();
  } else if (type == Type::dateInPast) {
    if (a.isTask && !a.isTaskCompleted && (a.isTaskOverdue || a.isTaskCarriedForward)) {
      type = Type::overdueTask;
    } else if (!a.isTask && a.endDate && !(*a.endDate > now)) {
      dateToUse = *a.endDate;
      type = a.timeStyle == Style::futureOrPastDateStyle ? Type::dateInPast : Type::endedInPast;
      if (a.isAllDay && a.timeStyle != Style::futureOrPastDateStyle &&
          isSameDay(calendar, *a.endDate, now))
        type = Type::endsToday;
    }
    if (a.isAllDay) dateToUse = dateToUse.startOfDay();
  }

  if (a.isTaskCompleted && a.taskCompletionTime) {
    if (anchor.timeIntervalSinceReferenceDate() ==
        Date::distantFuture().secondsSinceReferenceDate())
      return std::nullopt;
    type = Type::completedTask;
    dateToUse = *a.taskCompletionTime;
  }

  info.m_intervalToEvent = dateToUse.timeIntervalSinceDate(now);
  info.m_absoluteIntervalToEvent = std::fabs(info.m_intervalToEvent);
  const bool allDaySpan =
      a.isAllDay && a.startDate && a.endDate && !a.startDate->isEqual(*a.endDate);
  const long long dayCount = now.daysTo(allDaySpan ? *a.endDate : dateToUse);

  // ---- Texts ----
  const bool shortStyle = a.timeStyle == Style::shortStyle;
  CalendarUnits units = unitsForInterval(info.m_absoluteIntervalToEvent, shortStyle);
  if (a.isAllDay) {
    if (type == Type::overdueTask && !a.hasDueTime)
      units = kYearToDay;
    else if (type != Type::completedTask && type != Type::overdueTask &&
             type != Type::happeningAllDayToday)
      units = kYearToDay;
  }
  const DateComponentsFormatter formatter =
      spanFormatter(calendar,
                    shortStyle ? DateComponentsFormatter::UnitsStyle::abbreviated
                               : DateComponentsFormatter::UnitsStyle::full,
                    units);
  const bool minutePrecision =
      units.contains(basis::CalendarUnit::minute) && !units.contains(basis::CalendarUnit::second);
  const DXCalendarDate target =
      minutePrecision ? dateToUse.dateByAddingTimeInterval(double(now.secondsToNextMinute()))
                      : dateToUse;
  const bool underAMinute = minutePrecision && target.timeIntervalSinceDate(now) <= 60;
  const QString pastSpan = formatter.string(dateToUse, now).value_or(QString());
  const QString futureSpan = formatter.string(now, target).value_or(QString());

  const char* pattern = nullptr;
  const QString* span = nullptr; // none for the fixed texts
  bool lessThanMinuteRule = false;
  switch (type) {
    case Type::dateInPast:
      pattern = "%@ ago";
      span = &pastSpan;
      break;
    case Type::endedInPast:
      pattern = "Ended %@ ago";
      span = &pastSpan;
      break;
    case Type::overdueTask:
      pattern = "Overdue by %@";
      span = &pastSpan;
      break;
    case Type::completedTask:
      pattern = "Completed %@ ago";
      span = &pastSpan;
      break;
    case Type::endsToday:
      pattern = "Ends Today";
      break;
    case Type::happeningAllDayToday:
      pattern = a.isTask ? "Due today" : "Today";
      break;
    case Type::endsInFuture:
      pattern = "Ends in %@";
      span = &futureSpan;
      lessThanMinuteRule = true;
      break;
    case Type::dateInFuture:
    case Type::travelingInFuture:
      if (a.isAllDay && dayCount == 0) {
        pattern = a.isTask ? "Due today" : "Today";
      } else if (a.isAllDay && dayCount == 1) {
        pattern = a.isTask ? "Due tomorrow" : "Tomorrow";
      } else if (a.isTask) {
        pattern = "Due in %@";
        span = &futureSpan;
      } else {
        pattern = type == Type::travelingInFuture && !shortStyle ? "Leave in %@" : "In %@";
        span = &futureSpan;
        lessThanMinuteRule = true;
      }
      break;
  }
  const QString localizedPattern = localized(pattern);
  if (lessThanMinuteRule && underAMinute)
    info.m_timeString = localized("< 1m");
  else
    info.m_timeString =
        span ? QString(localizedPattern).replace(QStringLiteral("%@"), *span) : localizedPattern;
  if (type != Type::dateInPast && type != Type::completedTask)
    info.m_prefixToUse = QString(localizedPattern).remove(QStringLiteral("%@"));

  Role role = Role::accent;
  if (type == Type::dateInPast || type == Type::endedInPast || type == Type::completedTask)
    role = info.m_absoluteIntervalToEvent < 120 ? Role::primary : Role::secondary;
  else if (type == Type::overdueTask)
    role = Role::overdue;
  info.m_timeText = TimeToEventText{info.m_timeString, role, FontRole::main};

  // ---- Duration ----
  // An all-day item whose end equals its start lasts that one day; any other item needs
  // an end after its start.
  const bool hasSpan =
      a.startDate && a.endDate &&
      (*a.endDate > *a.startDate || (a.isAllDay && a.startDate->isEqual(*a.endDate)));
  if ((!a.isTask || a.isEventResizing) && hasSpan) {
    Date start = a.startDate->asDateAsIs();
    Date end = a.endDate->asDateAsIs();
    if (a.isAllDay) {
      start = a.startDate->startOfDay().asDateAsIs();
      if (a.startDate->isEqual(*a.endDate)) {
        end = a.endDate->endOfDay().asDateAsIs().addingTimeInterval(1);
      } else {
        const long long days = std::max<long long>(a.startDate->daysTo(*a.endDate) + 1, 1);
        end = start.addingTimeInterval(double(days) * 86400);
      }
    }
    const double length = std::fabs(end.timeIntervalSince(start));
    CalendarUnits durationUnits = unitsForInterval(length, shortStyle);
    if (a.isAllDay) durationUnits = kYearToDay;
    const QString rendering =
        spanFormatter(calendar, DateComponentsFormatter::UnitsStyle::shortStyle, durationUnits)
            .string(start, end)
            .value_or(QString());
    info.m_durationString = a.isEventResizing
                                ? rendering
                                : localized("%@ duration").replace(QStringLiteral("%@"), rendering);
    info.m_durationText =
        TimeToEventText{*info.m_durationString, Role::secondary, FontRole::duration};
  }
  return info;
}

bool DXCalendarDate::TimeToEventInfo::operator==(const TimeToEventInfo& other) const {
  return m_dateToUse == other.m_dateToUse && m_intervalToEvent == other.m_intervalToEvent &&
         m_absoluteIntervalToEvent == other.m_absoluteIntervalToEvent && m_type == other.m_type &&
         m_timeString == other.m_timeString && m_durationString == other.m_durationString &&
         m_prefixToUse == other.m_prefixToUse && m_timeText == other.m_timeText &&
         m_durationText == other.m_durationText;
}

} // namespace zentact
