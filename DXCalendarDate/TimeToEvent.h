#pragma once
// DXCalendarDate::TimeToEventInfo: how a calendar item (an event or a task) stands in
// time relative to a moment, ready for display: the date to show, the kind of relation,
// the signed and absolute interval to it, and short texts ("In 5 minutes", "Ends in
// 1 hour", "Completed 3 days ago") with their emphasis roles, plus the item's duration.
//
// The texts are localisation keys of the application's main bundle with the English text
// as key ("In %@", "Overdue by %@", "Today", "< 1m", "%@ duration"); spans of time are
// worded by basis::DateComponentsFormatter in the caller's calendar.
//
// Thread-safety: make() is a pure computation apart from the caches of the date values
// it is given (one thread at a time for those); the result is an immutable value.

#include "DXCalendarDate/DXCalendarDate.h"

#include "basis/time/Calendar.h"

#include <QString>
#include <optional>

namespace zentact {

enum class DXCalendarDate::TimeToEventType : long long {
  dateInPast = 0,           // the date is not later than now
  dateInFuture = 1,         // the date is later than now
  endsInFuture = 2,         // under way; the date is its end
  endsToday = 3,            // an all-day item ending on today's day
  endedInPast = 4,          // an event that has ended; the date is its end
  overdueTask = 5,          // an open task past due, flagged overdue or carried forward
  completedTask = 6,        // the date is the completion time
  happeningAllDayToday = 7, // an open all-day item whose anchor is today
  travelingInFuture = 8,    // the date is the travel start
};

enum class DXCalendarDate::TimeToEventTimeStyle : long long {
  defaultStyle = 0,
  shortStyle = 1,
  futureOrPastDateStyle = 2
};

enum class DXCalendarDate::TimeToEventTextRole : long long {
  accent = 0,
  primary = 1,
  secondary = 2,
  overdue = 3
};

enum class DXCalendarDate::TimeToEventFontRole : long long { main = 0, duration = 1 };

// The enumerations from their raw values; none outside the listed range.
std::optional<DXCalendarDate::TimeToEventType> timeToEventTypeFromRawValue(long long raw);
std::optional<DXCalendarDate::TimeToEventTimeStyle> timeToEventTimeStyleFromRawValue(long long raw);
std::optional<DXCalendarDate::TimeToEventTextRole> timeToEventTextRoleFromRawValue(long long raw);
std::optional<DXCalendarDate::TimeToEventFontRole> timeToEventFontRoleFromRawValue(long long raw);

struct DXCalendarDate::TimeToEventText {
  QString string;
  TimeToEventTextRole role = TimeToEventTextRole::accent;
  TimeToEventFontRole fontRole = TimeToEventFontRole::main;
  bool operator==(const TimeToEventText&) const = default;
};

class DXCalendarDate::TimeToEventInfo {
public:
  // The item's dates and flags. Fields without a default in the comments must be set.
  struct Arguments {
    basis::Date currentDate = basis::Date::now();
    // Its zone gives "now" its zone; it decides "same day" and words the spans.
    basis::Calendar calendar;
    bool isTask = false;
    std::optional<DXCalendarDate> dueDate;
    bool isTaskCompleted = false;
    std::optional<DXCalendarDate> taskCompletionTime;
    std::optional<DXCalendarDate> travelStartDate;
    bool hasDueTime = false;
    std::optional<DXCalendarDate> startDate;
    std::optional<DXCalendarDate> endDate;
    bool isAllDay = false;
    bool isTaskOverdue = false;
    bool isTaskCarriedForward = false;
    // While resizing, the duration text is the bare span.
    bool isEventResizing = false;
    TimeToEventTimeStyle timeStyle = TimeToEventTimeStyle::defaultStyle;
  };

  // None for: a completed task without a completion time or with one later than now; an
  // open task without a due date; an event without a start date; a completed item whose
  // anchor is the distant future.
  static std::optional<TimeToEventInfo> make(const Arguments& arguments);

  const DXCalendarDate& dateToUse() const { return m_dateToUse; }
  // Date to use minus now: positive in the future.
  double intervalToEvent() const { return m_intervalToEvent; }
  double absoluteIntervalToEvent() const { return m_absoluteIntervalToEvent; }
  TimeToEventType type() const { return m_type; }
  const QString& timeString() const { return m_timeString; }
  const std::optional<QString>& durationString() const { return m_durationString; }
  // The time text's pattern without its placeholder ("In "); none for past dates and completions.
  const std::optional<QString>& prefixToUse() const { return m_prefixToUse; }
  const TimeToEventText& timeText() const { return m_timeText; }
  // Present exactly when durationString() is.
  const std::optional<TimeToEventText>& durationText() const { return m_durationText; }

  bool operator==(const TimeToEventInfo& other) const;

private:
  TimeToEventInfo() = default;
  DXCalendarDate m_dateToUse;
  double m_intervalToEvent = 0;
  double m_absoluteIntervalToEvent = 0;
  TimeToEventType m_type = TimeToEventType::dateInPast;
  QString m_timeString;
  std::optional<QString> m_durationString;
  std::optional<QString> m_prefixToUse;
  TimeToEventText m_timeText;
  std::optional<TimeToEventText> m_durationText;
};

} // namespace zentact
