#include "ZentactModel/SmartGroups/DateRowTemplates.h"
#include "ZentactModel/SmartGroups/OtherRowTemplates.h"

#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

using namespace zentact;
using predicate::ComparisonPredicate;
using predicate::Expression;
using predicate::Modifier;
using predicate::Operator;
using predicate::PredicatePtr;

namespace {

class FakeCalendar : public DataSourceCalendar {
public:
  explicit FakeCalendar(const QString& zone) : zone_(*basis::TimeZone::withIdentifier(zone)) {}
  basis::Calendar calendar() const override {
    basis::Calendar calendar;
    calendar.setTimeZone(zone_);
    return calendar;
  }
  std::optional<DXCalendarDate> startOfDayToday() const override { return today; }
  DXCalendarDate startOfDayInUserTimezoneForDate(basis::Date date) const override {
    return DXCalendarDate(date.secondsSinceReferenceDate(), zone_).startOfDay();
  }
  basis::Date at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const {
    return DXCalendarDate::dateWithYear(year, month, day, hour, minute, second, zone_).asDateAsIs();
  }
  std::optional<DXCalendarDate> today;

private:
  basis::TimeZone zone_;
};

basis::Date utc(int year, int month, int day, int hour = 12, int minute = 0) {
  return DXCalendarDate::dateWithYear(year, month, day, hour, minute, 0,
                                      basis::TimeZone::universal())
      .asDateAsIs();
}

PredicatePtr row(Operator code, const basis::Value& constant, Modifier modifier = Modifier::Direct,
                 const QString& key = QStringLiteral("d")) {
  return ComparisonPredicate::make(Expression::keyPath(key), Expression::constant(constant), code,
                                   modifier);
}
Operator code(SmartGroupRowCode c) {
  return static_cast<Operator>(c);
}

bool matches(const PredicatePtr& p, const basis::Value& value) {
  return p->evaluate(basis::KeyValue(basis::Value(basis::Value::Dictionary{{"d", value}})));
}

} // namespace

TEST(SmartGroupDateRows, RelativeRangesCountFromTheDataSourcesToday) {
  basis::TestLoop loop;
  FakeCalendar cal(QStringLiteral("America/New_York"));
  cal.today = DXCalendarDate(cal.at(2024, 3, 10).secondsSinceReferenceDate(),
                             *basis::TimeZone::withIdentifier("America/New_York"));
  const auto lastWeek = DateRowTemplate::dateRangePredicateDateComparison(
      row(code(SmartGroupRowCode::wasInTheLast), basis::Value::Array{1, 1}), cal);
  ASSERT_TRUE(lastWeek);
  EXPECT_TRUE(matches(lastWeek, cal.at(2024, 3, 3)));
  EXPECT_FALSE(matches(lastWeek, cal.at(2024, 3, 2, 23, 59, 59)));
  EXPECT_TRUE(matches(lastWeek, cal.at(2024, 3, 10, 23, 59, 59)));
  EXPECT_FALSE(matches(lastWeek, cal.at(2024, 3, 11)));

  const auto tomorrow = DateRowTemplate::dateRangePredicateDateComparison(
      row(code(SmartGroupRowCode::isTomorrow), basis::Value()), cal);
  EXPECT_TRUE(matches(tomorrow, cal.at(2024, 3, 11, 8)));
  EXPECT_FALSE(matches(tomorrow, cal.at(2024, 3, 10, 8)));

  // A to-many key: any element in the range.
  const auto anyToday = DateRowTemplate::dateRangePredicateDateComparison(
      row(code(SmartGroupRowCode::isToday), basis::Value(), Modifier::Any), cal);
  EXPECT_TRUE(matches(anyToday, basis::Value::Array{cal.at(2020, 1, 1), cal.at(2024, 3, 10, 9)}));
  EXPECT_FALSE(matches(anyToday, basis::Value::Array{cal.at(2020, 1, 1)}));
}

TEST(SmartGroupDateRows, PickedDaysMeanThatDayInTheUsersZone) {
  basis::TestLoop loop;
  for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
    FakeCalendar cal(QString::fromUtf8(zone));
    const auto after = DateRowTemplate::dateRangePredicateDateComparison(
        row(code(SmartGroupRowCode::isAfterTheDate), utc(2024, 3, 1)), cal);
    const auto before = DateRowTemplate::dateRangePredicateDateComparison(
        row(code(SmartGroupRowCode::isBeforeTheDate), utc(2024, 3, 1)), cal);
    EXPECT_TRUE(matches(after, cal.at(2024, 3, 1))) << zone;
    EXPECT_FALSE(matches(before, cal.at(2024, 3, 1))) << zone;
    EXPECT_TRUE(matches(before, cal.at(2024, 2, 29, 23, 59, 59))) << zone;

    const auto range = DateRowTemplate::dateRangePredicateDateComparison(
        row(code(SmartGroupRowCode::isInTheDateRange),
            basis::Value::Array{utc(2024, 3, 1), utc(2024, 3, 3)}),
        cal);
    EXPECT_TRUE(matches(range, cal.at(2024, 3, 3, 23, 59, 58))) << zone;
    EXPECT_FALSE(matches(range, cal.at(2024, 3, 3, 23, 59, 59))) << zone;
    EXPECT_FALSE(matches(range, cal.at(2024, 3, 4, 12))) << zone;

    const auto day = DateRowTemplate::dateRangePredicateDateComparison(
        row(code(SmartGroupRowCode::isTheDate), utc(2024, 6, 5, 0, 30)), cal);
    EXPECT_TRUE(matches(day, cal.at(2024, 6, 5))) << zone;
    EXPECT_FALSE(matches(day, cal.at(2024, 6, 6))) << zone;
  }
}

TEST(SmartGroupDateRows, RowsThatCannotBeReadGiveNone) {
  basis::TestLoop loop;
  FakeCalendar cal(QStringLiteral("Europe/Berlin"));
  EXPECT_FALSE(DateRowTemplate::dateRangePredicateDateComparison(row(Operator::EndsWith, 1), cal));
  EXPECT_FALSE(DateRowTemplate::dateRangePredicateDateComparison(
      row(code(SmartGroupRowCode::wasInTheLast), "three"), cal));
  EXPECT_FALSE(DateRowTemplate::dateRangePredicateDateComparison(
      predicate::Predicate::truePredicate(), cal));
  // No today from the data source: today in its zone.
  EXPECT_TRUE(DateRowTemplate::dateRangePredicateDateComparison(
      row(code(SmartGroupRowCode::isToday), basis::Value()), cal));
}

TEST(SmartGroupTimeRows, TimesOfDayAndRefresh) {
  basis::TestLoop loop;
  FakeCalendar cal(QStringLiteral("America/New_York"));
  const auto after = TimeRowTemplate::timeRangePredicateDateComparison(
      row(code(SmartGroupRowCode::isAfterTheDate), utc(2001, 1, 1, 14, 30)), cal);
  ASSERT_TRUE(after);
  EXPECT_FALSE(matches(after, 52200)); // 14:30, strictly after
  EXPECT_TRUE(matches(after, 52201));
  const auto overnight = TimeRowTemplate::timeRangePredicateDateComparison(
      row(code(SmartGroupRowCode::isInTheDateRange),
          basis::Value::Array{utc(2001, 1, 1, 22, 0), utc(2001, 1, 1, 2, 0)}),
      cal);
  for (int hour : {0, 1, 23, 12}) EXPECT_FALSE(matches(overnight, hour * 3600.0)) << hour;
  EXPECT_FALSE(TimeRowTemplate::timeRangePredicateDateComparison(
      row(code(SmartGroupRowCode::isToday), basis::Value()), cal));

  const auto nextTen = row(code(SmartGroupRowCode::isInTheNext), basis::Value::Array{10, 0});
  EXPECT_EQ(TimeRowTemplate::secondsToAutoRefreshForComparisonPredicate(nextTen, cal), 300);
  EXPECT_EQ(TimeRowTemplate::secondsToAutoRefreshForComparisonPredicate(
                row(code(SmartGroupRowCode::isTheDate), utc(2001, 1, 1)), cal),
            -1);
  const auto next = TimeRowTemplate::timeRangePredicateDateComparison(nextTen, cal);
  const double now = basis::Clock::current().now().secondsSinceReferenceDate();
  EXPECT_TRUE(matches(next, basis::Date(now + 599)));
  EXPECT_FALSE(matches(next, basis::Date(now + 600)));
}

TEST(SmartGroupRowTemplates, UnitAndRangeRowsPackTheirControls) {
  basis::TestLoop loop;
  DateRowTemplate2 unitRow(
      {{"d"}, {code(SmartGroupRowCode::isInTheNext), code(SmartGroupRowCode::wasInTheLast)}});
  const auto views = unitRow.templateViews();
  ASSERT_EQ(views.size(), 4);
  EXPECT_EQ(views[1].popUp->items[1].title, QStringLiteral("was in the last"));
  EXPECT_EQ(unitRow.templateViews()[1].popUp->numberOfItems(), 3); // worded once
  const auto stored = row(code(SmartGroupRowCode::wasInTheLast), basis::Value::Array{3, 2});
  unitRow.setPredicate(stored);
  EXPECT_EQ(unitRow.unitPopUpButton()->selectedIndex, 2);
  EXPECT_TRUE(*unitRow.predicateWithSubpredicates() == *stored);

  DateRowTemplate4 rangeRow(
      {{"d"}, {code(SmartGroupRowCode::isInTheDateRange)}, RowTemplate::RightView::datePicker});
  EXPECT_EQ(rangeRow.templateViews().size(), 5);
  const auto range = row(code(SmartGroupRowCode::isInTheDateRange),
                         basis::Value::Array{utc(2024, 3, 1), utc(2024, 3, 3)});
  rangeRow.setPredicate(range);
  EXPECT_EQ(rangeRow.lastDatePicker()->timeZone, basis::TimeZone::universal());
  EXPECT_TRUE(*rangeRow.predicateWithSubpredicates() == *range);

  DayOfWeekRowTemplate dayRow({{"d"}, {Operator::EqualTo}});
  dayRow.setPredicate(row(Operator::EqualTo, 6));
  EXPECT_EQ(
      dayRow.dayOfWeekPopUpButton()->items[dayRow.dayOfWeekPopUpButton()->selectedIndex].title,
      QStringLiteral("saturday"));
  EXPECT_TRUE(*dayRow.predicateWithSubpredicates() == *row(Operator::EqualTo, 6));

  DateRowTemplate1 todayRow(
      {{"d"}, {Operator::LessThan, Operator::LessThanOrEqualTo, Operator::GreaterThan}});
  EXPECT_EQ(todayRow.templateViews().size(), 2);
}

TEST(SmartGroupRowTemplates, CustomFieldRowsCarryTheLabel) {
  CustomRowTemplate custom({{CustomRowTemplate::customFieldKeyPath()}, {Operator::Contains}});
  const auto stored =
      row(Operator::Contains, "blue", Modifier::Direct,
          CustomRowTemplate::customFieldKeyPath() + QStringLiteral("Favourite colour"));
  EXPECT_EQ(custom.matchForPredicate(stored), 1.0);
  EXPECT_EQ(custom.matchForPredicate(row(Operator::Contains, "x", Modifier::Direct,
                                         CustomRowTemplate::customFieldKeyPath())),
            0.0);
  EXPECT_EQ(custom.matchForPredicate(predicate::Predicate::andPredicate({stored, stored})), 0.0);
  custom.setPredicate(stored);
  EXPECT_EQ(custom.labelTextField()->objectValue, basis::Value("Favourite colour"));
  EXPECT_EQ(custom.templateViews()[1].textField, custom.labelTextField());
  EXPECT_TRUE(*custom.predicateWithSubpredicates() == *stored);
}

TEST(SmartGroupRowTemplates, YesNoAndDoesNotContainWording) {
  BooleanRowTemplate plain({{"flag"}, {Operator::EqualTo}});
  EXPECT_EQ(plain.templateViews().size(), 1);
  plain.setPredicate(row(Operator::EqualTo, true, Modifier::Direct, "flag"));
  EXPECT_TRUE(*plain.predicateWithSubpredicates() ==
              *row(Operator::EqualTo, true, Modifier::Direct, "flag"));

  BooleanRowTemplate2 two({{"flag"}, {Operator::EqualTo, Operator::NotEqualTo}});
  auto popUp = two.templateViews()[1].popUp;
  EXPECT_TRUE(popUp->items[0].isSeparator());
  EXPECT_EQ(popUp->items[1].title, QStringLiteral("is set"));
  EXPECT_EQ(popUp->items[2].title, QStringLiteral("is not set"));
  two.setPredicate(row(Operator::NotEqualTo, 1, Modifier::Direct, "flag"));
  EXPECT_EQ(asComparison(two.predicateWithSubpredicates())->predicateOperatorType(),
            Operator::NotEqualTo);
  BooleanRowTemplate2 three(
      {{"flag"}, {Operator::EqualTo, Operator::NotEqualTo, Operator::LessThan}});
  EXPECT_EQ(three.templateViews()[1].popUp->items[0].title, QStringLiteral("is"));

  DoesNotContainRowTemplate four(
      {{"t"},
       {Operator::Contains, Operator::NotEqualTo, Operator::BeginsWith, Operator::EndsWith}});
  EXPECT_EQ(four.templateViews()[1].popUp->items[1].title, QStringLiteral("does not contain"));
  DoesNotContainRowTemplate other({{"t"}, {Operator::Contains, Operator::NotEqualTo}});
  EXPECT_EQ(other.templateViews()[1].popUp->items[1].title, QStringLiteral("is not"));
}
