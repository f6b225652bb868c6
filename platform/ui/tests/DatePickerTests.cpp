// Date pickers: fields in the locale's order, stepping that wraps within the next unit,
// limits and the delegate, typed digits, and the month grid.
#include "ui/controls/DatePicker.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;
using basis::CalendarUnit;

struct Picked : View, DatePickerDelegate {
  int actions = 0;
  std::optional<basis::Date> forced;
  void validateProposedDateValue(DatePicker&, basis::Date& date, double&) override {
    if (forced) date = *forced;
  }
  void picked(const ActionSender&) { ++actions; }
  const ActionTable& actionTable() const override {
    static const ActionTable table(&View::actionTable(),
                                   {{QStringLiteral("picked:"), ui::action(&Picked::picked)}});
    return table;
  }
};

struct PickerScene {
  PickerScene() {
    calendar.setTimeZone(*basis::TimeZone::withIdentifier(QStringLiteral("UTC")));
    picker.setCalendar(calendar);
    picker.setLocale(basis::Locale(QStringLiteral("en_US")));
    picker.setTarget(log.get());
    picker.setAction(QStringLiteral("picked:"));
    picker.setDelegate(log.get());
    picker.setDateValue(date(2026, 12, 31, 23, 59, 50));
  }
  basis::Date date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) const {
    basis::DateComponents c;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s;
    return *calendar.date(c);
  }
  long long at(CalendarUnit unit) const { return calendar.component(unit, picker.dateValue()); }
  ui::testing::Scene scene;
  basis::Calendar calendar;
  DatePicker picker;
  std::shared_ptr<Picked> log = std::make_shared<Picked>();
};

Event key(int code, const QString& characters = {}) {
  Event event;
  event.type = Event::Type::keyDown;
  event.keyCode = code;
  event.characters = characters;
  return event;
}

TEST(DatePicker, FieldsFollowTheLocaleAndStepWithinTheirUnit) {
  PickerScene s;
  EXPECT_EQ(s.picker.displayedText(), QStringLiteral("12/31/2026, 11:59:50\u202fPM"))
      << s.picker.displayedText().toStdString();
  std::vector<CalendarUnit> units;
  for (const auto& field : s.picker.fields()) units.push_back(field.unit);
  using U = CalendarUnit;
  EXPECT_EQ(units,
            (std::vector<U>{U::month, U::day, U::year, U::hour, U::minute, U::second, U::hour}));
  EXPECT_TRUE(s.picker.fields().back().halfDay);

  // The day wraps within December; the year does not move.
  s.picker.selectField(1);
  s.picker.keyDown(key(Event::kKeyUpArrow));
  EXPECT_EQ(s.at(U::day), 1);
  EXPECT_EQ(s.at(U::month), 12);
  EXPECT_EQ(s.at(U::year), 2026);
  // Seconds wrap within the minute; the half-day field moves twelve hours.
  s.picker.selectField(5);
  s.picker.stepSelectedField(1);
  s.picker.stepSelectedField(1);
  EXPECT_EQ(s.at(U::second), 52);
  s.picker.selectField(6);
  s.picker.stepSelectedField(1);
  EXPECT_EQ(s.at(U::hour), 11);
  EXPECT_EQ(s.at(U::day), 1);
  EXPECT_EQ(s.log->actions, 4);

  // Only the date: three fields.
  s.picker.setDatePickerElements(DatePicker::kYearMonthDay);
  EXPECT_EQ(s.picker.fields().size(), 3u);
}

TEST(DatePicker, LimitsAndTheDelegateHaveTheLastWord) {
  PickerScene s;
  s.picker.setMinDate(s.date(2026, 12, 1));
  s.picker.setMaxDate(s.date(2026, 12, 31, 12));
  // Setting the limits brought the date within them.
  EXPECT_EQ(s.picker.dateValue(), s.date(2026, 12, 31, 12));
  s.picker.selectField(0);
  s.picker.stepSelectedField(-1); // November: below the minimum
  EXPECT_EQ(s.picker.dateValue(), s.date(2026, 12, 1));
  EXPECT_EQ(s.log->actions, 1);
  // Clamped to where it is: no change, no action.
  s.picker.stepSelectedField(-1);
  EXPECT_EQ(s.log->actions, 1);
  s.log->forced = s.date(2026, 12, 24);
  s.picker.stepSelectedField(1);
  EXPECT_EQ(s.picker.dateValue(), s.date(2026, 12, 24));
}

TEST(DatePicker, DigitsTypeTheSelectedFieldThenMoveOn) {
  PickerScene s;
  s.picker.setDatePickerElements(DatePicker::kYearMonthDay | DatePicker::kHourMinute);
  s.picker.selectField(2);
  for (const char* digit : {"2", "0", "3", "0"})
    s.picker.keyDown(key(0, QString::fromLatin1(digit)));
  EXPECT_EQ(s.at(CalendarUnit::year), 2030);
  EXPECT_EQ(s.picker.selectedField(), 3);
  // A 12-hour field keeps the afternoon.
  s.picker.keyDown(key(0, QStringLiteral("3")));
  EXPECT_EQ(s.at(CalendarUnit::hour), 15);
  // "31" is no hour of a 12-hour clock: the digits start again.
  s.picker.keyDown(key(0, QStringLiteral("1")));
  EXPECT_EQ(s.at(CalendarUnit::hour), 15);
  s.picker.keyDown(key(0, QStringLiteral("1")));
  s.picker.keyDown(key(0, QStringLiteral("1")));
  EXPECT_EQ(s.at(CalendarUnit::hour), 23);
  EXPECT_EQ(s.picker.selectedField(), 4);
}

TEST(DatePicker, TheMonthGridPicksTheDayUnderTheClick) {
  PickerScene s;
  s.picker.setDatePickerStyle(DatePicker::Style::clockAndCalendar);
  s.picker.setFrame(QRectF(QPointF(), s.picker.intrinsicContentSize()));
  // December 2026 starts on a Tuesday: with Sunday first, day 1 is the third cell.
  const QSizeF size = s.picker.bounds().size();
  const double cell = size.width() / 7;
  const double top = size.height() - 6 * ((size.height() - 20) / 6);
  const auto first = s.picker.dayAtPoint(QPointF(2.5 * cell, top + 5));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(s.calendar.component(CalendarUnit::day, *first), 1);
  EXPECT_FALSE(s.picker.dayAtPoint(QPointF(0.5 * cell, top + 5)).has_value());
  ui::testing::Scene::saveScreenshot(s.picker, QStringLiteral("date-picker-grid"));
}

} // namespace
