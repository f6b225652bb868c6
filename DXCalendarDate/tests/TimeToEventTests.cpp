#include "CalendarDateFixture.h"
#include "DXCalendarDate/TimeToEvent.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using Info = DXCalendarDate::TimeToEventInfo;
using Type = DXCalendarDate::TimeToEventType;
using Style = DXCalendarDate::TimeToEventTimeStyle;
using Role = DXCalendarDate::TimeToEventTextRole;

namespace {

class TimeToEventTest : public CalendarDateTest {
protected:
  // An event (or task) computed at `now` on 5 March 2024 in New York, English texts.
  Info::Arguments at(int hour, int minute, int second = 0) {
    Info::Arguments a;
    a.currentDate = local(hour, minute, second);
    a.calendar.setTimeZone(newYork);
    a.calendar.setLocale(basis::Locale(QStringLiteral("en_US")));
    return a;
  }
  DXCalendarDate local(int hour, int minute, int second = 0, int day = 5) const {
    return DXCalendarDate(2024, 3, day, hour, minute, second, newYork);
  }
};

} // namespace

TEST_F(TimeToEventTest, ClassificationOfEvents) {
  struct Row {
    const char* proves;
    int nowHour, nowMinute, nowSecond;
    int startHour, endHour; // -1: no end
    Style style;
    Type type;
    int dateToUseHour;
  };
  const Row rows[] = {
      {"at the start: remaining minus elapsed is not below an hour", 9, 0, 0, 9, 10,
       Style::defaultStyle, Type::dateInPast, 9},
      {"one second in: the end takes over", 9, 0, 1, 9, 10, Style::defaultStyle, Type::endsInFuture,
       10},
      {"a long event half-way is shown by its start", 12, 0, 0, 9, 17, Style::defaultStyle,
       Type::dateInPast, 9},
      {"the short style shows its end", 12, 0, 0, 9, 17, Style::shortStyle, Type::endsInFuture, 17},
      {"past the middle the end takes over", 12, 31, 0, 9, 17, Style::defaultStyle,
       Type::endsInFuture, 17},
      {"after six hours the end takes over", 15, 0, 0, 9, 17, Style::defaultStyle,
       Type::endsInFuture, 17},
      {"ended", 18, 0, 0, 9, 17, Style::defaultStyle, Type::endedInPast, 17},
      {"ended, under the past-or-future style", 18, 0, 0, 9, 17, Style::futureOrPastDateStyle,
       Type::dateInPast, 17},
      {"no end, started", 10, 0, 0, 9, -1, Style::defaultStyle, Type::dateInPast, 9},
      {"not yet started", 8, 0, 0, 9, 10, Style::defaultStyle, Type::dateInFuture, 9},
  };
  for (const Row& row : rows) {
    Info::Arguments a = at(row.nowHour, row.nowMinute, row.nowSecond);
    a.startDate = local(row.startHour, 0);
    if (row.endHour >= 0) a.endDate = local(row.endHour, 0);
    a.timeStyle = row.style;
    const auto info = Info::make(a);
    ASSERT_TRUE(info) << row.proves;
    EXPECT_EQ(info->type(), row.type) << row.proves;
    EXPECT_EQ(info->dateToUse().hourOfDay(), row.dateToUseHour) << row.proves;
  }
}

TEST_F(TimeToEventTest, TasksTravelAndAllDayItems) {
  // A completion one second after now gives nothing; equal to now is accepted.
  Info::Arguments completed = at(12, 0);
  completed.isTask = true;
  completed.isTaskCompleted = true;
  completed.taskCompletionTime = local(12, 0, 1);
  EXPECT_FALSE(Info::make(completed));
  completed.taskCompletionTime = local(12, 0);
  ASSERT_TRUE(Info::make(completed));
  EXPECT_EQ(Info::make(completed)->type(), Type::completedTask);
  completed.taskCompletionTime.reset();
  EXPECT_FALSE(Info::make(completed));

  // An open task without a due date, an event without a start: nothing.
  Info::Arguments noDue = at(12, 0);
  noDue.isTask = true;
  EXPECT_FALSE(Info::make(noDue));
  Info::Arguments travelOnly = at(12, 0);
  travelOnly.travelStartDate = local(13, 0);
  EXPECT_FALSE(Info::make(travelOnly));

  // Travel ahead wins over an end date; once passed, the start takes over.
  Info::Arguments travel = at(12, 0);
  travel.startDate = local(14, 0);
  travel.endDate = local(15, 0);
  travel.travelStartDate = local(13, 30);
  EXPECT_EQ(Info::make(travel)->type(), Type::travelingInFuture);
  // At second 0 the next whole minute is a full minute away.
  EXPECT_EQ(Info::make(travel)->timeString(), QStringLiteral("Leave in 1 hour, 31 minutes"));
  travel.timeStyle = Style::shortStyle;
  EXPECT_EQ(Info::make(travel)->prefixToUse(), QStringLiteral("In "));
  travel.travelStartDate = local(11, 30);
  EXPECT_EQ(Info::make(travel)->type(), Type::dateInFuture);
  EXPECT_EQ(Info::make(travel)->dateToUse().hourOfDay(), 14);

  // All-day items.
  Info::Arguments allDayToday = at(12, 0);
  allDayToday.isAllDay = true;
  allDayToday.startDate = local(0, 0);
  EXPECT_EQ(Info::make(allDayToday)->type(), Type::happeningAllDayToday);
  EXPECT_EQ(Info::make(allDayToday)->dateToUse(), local(0, 0));
  EXPECT_EQ(Info::make(allDayToday)->timeString(), QStringLiteral("Today"));

  Info::Arguments allDayTomorrow = at(12, 0);
  allDayTomorrow.isAllDay = true;
  allDayTomorrow.startDate = local(0, 0, 0, 6);
  const auto tomorrow = Info::make(allDayTomorrow);
  EXPECT_EQ(tomorrow->type(), Type::dateInFuture);
  EXPECT_EQ(tomorrow->dateToUse(), local(23, 59, 59, 6));
  EXPECT_EQ(tomorrow->timeString(), QStringLiteral("Tomorrow"));
  allDayTomorrow.isTask = true;
  allDayTomorrow.dueDate = allDayTomorrow.startDate;
  EXPECT_EQ(Info::make(allDayTomorrow)->timeString(), QStringLiteral("Due tomorrow"));
  allDayTomorrow.isTask = false;
  allDayTomorrow.startDate = local(0, 0, 0, 7);
  EXPECT_EQ(Info::make(allDayTomorrow)->timeString(), QStringLiteral("In 2 days"));

  // Overdue tasks: all-day without a due time is worded in days, from its day's start.
  Info::Arguments overdue = at(12, 0);
  overdue.isTask = true;
  overdue.dueDate = local(9, 0, 0, 2);
  EXPECT_EQ(Info::make(overdue)->type(), Type::dateInPast);
  overdue.isTaskOverdue = true;
  const auto late = Info::make(overdue);
  EXPECT_EQ(late->type(), Type::overdueTask);
  EXPECT_EQ(late->timeText().role, Role::overdue);
  EXPECT_EQ(late->prefixToUse(), QStringLiteral("Overdue by "));
  EXPECT_EQ(late->timeString(), QStringLiteral("Overdue by 3 days, 3 hours"));
  overdue.isAllDay = true;
  EXPECT_EQ(Info::make(overdue)->dateToUse(), local(0, 0, 0, 2));
  EXPECT_EQ(Info::make(overdue)->timeString(), QStringLiteral("Overdue by 3 days"));

  // A completion time on an event also makes it completed.
  Info::Arguments eventDone = at(12, 0);
  eventDone.startDate = local(9, 0);
  eventDone.isTaskCompleted = true;
  eventDone.taskCompletionTime = local(10, 0);
  EXPECT_EQ(Info::make(eventDone)->type(), Type::completedTask);
  EXPECT_EQ(Info::make(eventDone)->dateToUse(), local(10, 0));
}

TEST_F(TimeToEventTest, TimeTextsAndRoles) {
  // 30 seconds ahead at 12:00:50: the short style counts to the next minute: "< 1m".
  Info::Arguments soon = at(12, 0, 50);
  soon.startDate = local(12, 1, 20);
  soon.timeStyle = Style::shortStyle;
  EXPECT_EQ(Info::make(soon)->timeString(), QStringLiteral("< 1m"));
  EXPECT_EQ(Info::make(soon)->prefixToUse(), QStringLiteral("In "));
  soon.timeStyle = Style::defaultStyle;
  EXPECT_EQ(Info::make(soon)->timeString(), QStringLiteral("In 30 seconds"));

  // 90 minutes ahead at 12:00:30: the span runs to the event plus 30 seconds.
  Info::Arguments later = at(12, 0, 30);
  later.startDate = local(13, 30, 30);
  EXPECT_EQ(Info::make(later)->timeString(), QStringLiteral("In 1 hour, 30 minutes"));
  later.startDate = local(13, 31, 0);
  EXPECT_EQ(Info::make(later)->timeString(), QStringLiteral("In 1 hour, 31 minutes"));

  // A task is never "< 1m".
  Info::Arguments task = at(12, 0, 50);
  task.isTask = true;
  task.dueDate = local(12, 1, 0);
  task.timeStyle = Style::shortStyle;
  EXPECT_TRUE(Info::make(task)->timeString().startsWith(QStringLiteral("Due in ")));

  // Unit sets by distance: 3 days in hours, 20 days in days, 3 years in years and months.
  const struct {
    int day, month, year;
    const char* expected;
  } distances[] = {
      {8, 3, 2024, "In 3 days"},
      {25, 3, 2024, "In 20 days"},
      {5, 9, 2027, "In 3 years, 6 months"},
  };
  for (const auto& row : distances) {
    Info::Arguments a = at(12, 0);
    a.startDate = DXCalendarDate(row.year, row.month, row.day, 12, 0, 0, newYork);
    EXPECT_EQ(Info::make(a)->timeString(), QLatin1String(row.expected));
  }

  // Started 90 seconds ago: primary; 150 seconds ago: secondary; no prefix either way.
  Info::Arguments started = at(12, 0);
  started.startDate = local(11, 58, 30);
  EXPECT_EQ(Info::make(started)->timeString(), QStringLiteral("1 minute, 30 seconds ago"));
  EXPECT_EQ(Info::make(started)->timeText().role, Role::primary);
  EXPECT_FALSE(Info::make(started)->prefixToUse());
  started.startDate = local(11, 57, 30);
  EXPECT_EQ(Info::make(started)->timeText().role, Role::secondary);
}

TEST_F(TimeToEventTest, DurationTexts) {
  Info::Arguments event = at(8, 0);
  event.startDate = local(9, 0);
  event.endDate = local(10, 30);
  EXPECT_EQ(Info::make(event)->durationString(), QStringLiteral("1 hr, 30 min duration"));
  EXPECT_EQ(Info::make(event)->durationText()->role, Role::secondary);

  // All-day: one day when start equals end; Monday to Wednesday is three days.
  Info::Arguments oneDay = at(8, 0);
  oneDay.isAllDay = true;
  oneDay.startDate = local(0, 0, 0, 7);
  oneDay.endDate = oneDay.startDate;
  EXPECT_EQ(Info::make(oneDay)->durationString(), QStringLiteral("1 day duration"));
  oneDay.endDate = local(0, 0, 0, 8);
  oneDay.startDate = local(0, 0, 0, 4);
  EXPECT_EQ(Info::make(oneDay)->durationString(), QStringLiteral("5 days duration"));

  // An event whose end is not after its start has none.
  event.endDate = event.startDate;
  EXPECT_FALSE(Info::make(event)->durationString());

  // Tasks get a duration only while resizing, and then the bare span.
  Info::Arguments task = at(8, 0);
  task.isTask = true;
  task.dueDate = local(9, 0);
  task.startDate = local(9, 0);
  task.endDate = local(11, 0);
  EXPECT_FALSE(Info::make(task)->durationString());
  EXPECT_FALSE(Info::make(task)->durationText());
  task.isEventResizing = true;
  EXPECT_EQ(Info::make(task)->durationString(), QStringLiteral("2 hr"));
}

TEST(TimeToEventRawValues, OutOfRangeGivesNothing) {
  EXPECT_EQ(timeToEventTypeFromRawValue(8), Type::travelingInFuture);
  EXPECT_FALSE(timeToEventTypeFromRawValue(9));
  EXPECT_FALSE(timeToEventTimeStyleFromRawValue(3));
  EXPECT_FALSE(timeToEventTextRoleFromRawValue(4));
  EXPECT_FALSE(timeToEventFontRoleFromRawValue(2));
  EXPECT_FALSE(timeToEventTypeFromRawValue(-1));
}
