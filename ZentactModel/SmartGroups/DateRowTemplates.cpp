#include "DateRowTemplates.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/time/Clock.h"

#include <QCoreApplication>

namespace zentact {

using predicate::ComparisonPredicate;
using predicate::Expression;
using predicate::ExpressionType;
using predicate::Modifier;
using predicate::Operator;
using predicate::Predicate;
using predicate::PredicatePtr;

namespace {

// The hour (32) and minute (64) unit bits of a time-of-day reading.
constexpr std::uint32_t kHourAndMinuteUnits = 32 | 64;

QString tr(const char* text) {
  return QCoreApplication::translate("SmartGroupRows", text);
}

basis::Date now() {
  return basis::Clock::current().now();
}

// The row's constant as a plain value; none when it is no constant.
std::optional<basis::Value> constantOf(const ComparisonPredicate& row) {
  if (row.rightExpression()->type() != ExpressionType::ConstantValue) return std::nullopt;
  return row.rightExpression()->constantValue().toValue();
}

// [N, unit] of an "in the next" / "in the last" row.
std::optional<std::pair<long long, long long>> countAndUnit(const basis::Value& constant) {
  const auto* array = constant.arrayIf();
  if (!array || array->size() < 2) return std::nullopt;
  const auto count = (*array)[0].toInt64();
  const auto unit = (*array)[1].toInt64();
  if (!count || !unit) return std::nullopt;
  return std::pair{*count, *unit};
}

// [first, last] of a range row; last is first when missing.
std::optional<std::pair<basis::Date, basis::Date>> dateRange(const basis::Value& constant) {
  const auto* array = constant.arrayIf();
  if (!array || array->isEmpty()) return std::nullopt;
  const auto first = (*array)[0].toDate();
  if (!first) return std::nullopt;
  return std::pair{*first, (*array)[1].toDate().value_or(*first)};
}

PredicatePtr withModifier(const ComparisonPredicate& row, Operator op,
                          const basis::KeyValue& value) {
  return ComparisonPredicate::make(row.leftExpression(), Expression::constant(value), op,
                                   row.comparisonPredicateModifier());
}

PredicatePtr unreadableRow(const PredicatePtr& stored) {
  logWarn([&] {
    return QStringLiteral("smart group: row not understood, skipped: ") +
           (stored ? stored->predicateFormat() : QStringLiteral("<none>"));
  });
  return nullptr;
}

basis::Calendar makeFloatingCalendar() {
  basis::Calendar calendar(basis::Calendar::Identifier::gregorian);
  calendar.setTimeZone(basis::TimeZone::universal());
  return calendar;
}

basis::TimeZone floatingZone() {
  return DateRowTemplate::floatingTimeCalendar().timeZone();
}

void useFloatingCalendar(DatePickerModel& picker, bool time) {
  picker.calendar = DateRowTemplate::floatingTimeCalendar();
  picker.timeZone = floatingZone();
  if (time) picker.elements = DatePickerModel::Elements::hourMinute;
}

// Retitles the operator pop-up once: the separator raises its count past the expected one.
bool retitle(PopUpButtonModel& popUp, const QStringList& titles) {
  if (popUp.numberOfItems() != titles.size()) return false;
  for (qsizetype i = 0; i < titles.size(); ++i) popUp.setTitle(i, titles[i]);
  popUp.appendSeparator();
  return true;
}

} // namespace

// --- Evaluation of date rows

const basis::Calendar& DateRowTemplate::floatingTimeCalendar() {
  static const basis::Calendar calendar = makeFloatingCalendar();
  return calendar;
}

const basis::Calendar& TimeRowTemplate::floatingTimeCalendar() {
  static const basis::Calendar calendar = makeFloatingCalendar();
  return calendar;
}

DXCalendarDate DateRowTemplate::floatingTimeTomidnightInUserTimezone(
    basis::Date date, const DataSourceCalendar& dataSource) {
  const auto day = floatingTimeCalendar().components(
      {basis::CalendarUnit::year, basis::CalendarUnit::month, basis::CalendarUnit::day}, date);
  return DXCalendarDate::dateWithYear(day.year.value_or(2001), day.month.value_or(1),
                                      day.day.value_or(1), 0, 0, 0,
                                      dataSource.calendar().timeZone());
}

PredicatePtr DateRowTemplate::dateRangePredicate(const predicate::ExpressionPtr& left,
                                                 Modifier modifier, const DXCalendarDate& start,
                                                 const DXCalendarDate& end) {
  const basis::Value from(start.asDateAsIs());
  const basis::Value to(end.asDateAsIs());
  if (modifier != Modifier::Direct)
    return Predicate::withFormat(
        QStringLiteral("SUBQUERY(%@, $date, ($date >= %@) && ($date < %@)).@count != 0"),
        {predicate::FormatArgument(left), predicate::FormatArgument(from),
         predicate::FormatArgument(to)});
  return Predicate::andPredicate({directComparison(left, Operator::GreaterThanOrEqualTo, from),
                                  directComparison(left, Operator::LessThan, to)});
}

DXCalendarDate DateRowTemplate::calendarDateByAddingValueInUnits(const DXCalendarDate& date,
                                                                 long long value, long long unit) {
  switch (unit) {
    case 0:
      return date.dateByAddingDays(value);
    case 1:
      return date.dateByAddingDays(7 * value);
    case 2:
      return date.dateByAddingMonths(value);
    case 3:
      return date.dateByAddingYears(value);
    default:
      return date;
  }
}

PredicatePtr DateRowTemplate::dateRangePredicateDateComparison(
    const PredicatePtr& stored, const DataSourceCalendar& dataSource) {
  const auto row = asComparison(stored);
  if (!row) return unreadableRow(stored);
  const auto constant = constantOf(*row).value_or(basis::Value());
  const DXCalendarDate today =
      dataSource.startOfDayToday().value_or(dataSource.startOfDayInUserTimezoneForDate(now()));
  const auto& left = row->leftExpression();
  const Modifier modifier = row->comparisonPredicateModifier();
  const auto range = [&](const DXCalendarDate& start, const DXCalendarDate& end) {
    return dateRangePredicate(left, modifier, start, end);
  };
  const auto midnight = [&](basis::Date date) {
    return floatingTimeTomidnightInUserTimezone(date, dataSource);
  };
  switch (static_cast<SmartGroupRowCode>(row->predicateOperatorType())) {
    case SmartGroupRowCode::isToday:
      return range(today, today.dateByAddingDays(1));
    case SmartGroupRowCode::isTomorrow:
      return range(today.dateByAddingDays(1), today.dateByAddingDays(2));
    case SmartGroupRowCode::wasYesterday:
      return range(today.dateByAddingDays(-1), today);
    case SmartGroupRowCode::isInTheNext: {
      const auto n = countAndUnit(constant);
      if (!n) break;
      return range(today, calendarDateByAddingValueInUnits(today, n->first, n->second));
    }
    case SmartGroupRowCode::wasInTheLast: {
      // Today counts as within the last N units.
      const auto n = countAndUnit(constant);
      if (!n) break;
      return range(calendarDateByAddingValueInUnits(today, -n->first, n->second),
                   today.dateByAddingDays(1));
    }
    case SmartGroupRowCode::isTheDate: {
      const auto date = constant.toDate();
      if (!date) break;
      return range(midnight(*date), midnight(*date).dateByAddingDays(1));
    }
    case SmartGroupRowCode::isAfterTheDate: {
      // The chosen day itself is included.
      const auto date = constant.toDate();
      if (!date) break;
      return withModifier(*row, Operator::GreaterThanOrEqualTo,
                          basis::Value(midnight(*date).asDateAsIs()));
    }
    case SmartGroupRowCode::isBeforeTheDate: {
      const auto date = constant.toDate();
      if (!date) break;
      return withModifier(*row, Operator::LessThan, basis::Value(midnight(*date).asDateAsIs()));
    }
    case SmartGroupRowCode::isInTheDateRange: {
      const auto dates = dateRange(constant);
      if (!dates) break;
      return range(midnight(dates->first), midnight(dates->second).dateBySettingHours(23, 59, 59));
    }
  }
  return unreadableRow(stored);
}

// --- Evaluation of time rows

DXCalendarDate TimeRowTemplate::calendarDateByAddingValueInUnits(const DXCalendarDate& date,
                                                                 long long value, long long unit) {
  switch (unit) {
    case 0:
      return date.dateByAddingMinutes(value);
    case 1:
      return date.dateByAddingHours(value);
    default:
      return date;
  }
}

PredicatePtr TimeRowTemplate::timeRangePredicateDateComparison(
    const PredicatePtr& stored, const DataSourceCalendar& dataSource) {
  const auto row = asComparison(stored);
  if (!row) return unreadableRow(stored);
  const auto constant = constantOf(*row).value_or(basis::Value());
  const DXCalendarDate current(now().secondsSinceReferenceDate(), dataSource.calendar().timeZone());
  const auto& left = row->leftExpression();
  // Seconds since midnight of the stored wall-clock time, read in the floating zone.
  const auto timeOfDay = [](basis::Date date) {
    return DXCalendarDate(date.secondsSinceReferenceDate(), floatingTimeCalendar().timeZone())
        .timeOnlyForUnits(kHourAndMinuteUnits);
  };
  switch (static_cast<SmartGroupRowCode>(row->predicateOperatorType())) {
    case SmartGroupRowCode::isInTheNext: {
      const auto n = countAndUnit(constant);
      if (!n) break;
      return dateRangePredicate(left, row->comparisonPredicateModifier(), current,
                                calendarDateByAddingValueInUnits(current, n->first, n->second));
    }
    case SmartGroupRowCode::wasInTheLast: {
      const auto n = countAndUnit(constant);
      if (!n) break;
      return dateRangePredicate(left, row->comparisonPredicateModifier(),
                                calendarDateByAddingValueInUnits(current, -n->first, n->second),
                                current);
    }
    case SmartGroupRowCode::isTheDate:
    case SmartGroupRowCode::isAfterTheDate:
    case SmartGroupRowCode::isBeforeTheDate: {
      const auto time = constant.toDate();
      if (!time) break;
      const auto code = static_cast<SmartGroupRowCode>(row->predicateOperatorType());
      const Operator op = code == SmartGroupRowCode::isTheDate        ? Operator::EqualTo
                          : code == SmartGroupRowCode::isAfterTheDate ? Operator::GreaterThan
                                                                      : Operator::LessThan;
      return withModifier(*row, op, basis::Value(timeOfDay(*time)));
    }
    case SmartGroupRowCode::isInTheDateRange: {
      // A range across midnight matches nothing.
      const auto times = dateRange(constant);
      if (!times) break;
      return Predicate::andPredicate(
          {directComparison(left, Operator::GreaterThanOrEqualTo,
                            basis::Value(timeOfDay(times->first))),
           directComparison(left, Operator::LessThan, basis::Value(timeOfDay(times->second)))});
    }
    case SmartGroupRowCode::isToday:
    case SmartGroupRowCode::isTomorrow:
    case SmartGroupRowCode::wasYesterday:
      break;
  }
  return unreadableRow(stored);
}

double TimeRowTemplate::secondsToAutoRefreshForComparisonPredicate(const PredicatePtr& stored,
                                                                   const DataSourceCalendar&) {
  const auto row = asComparison(stored);
  if (!row) return -1;
  const auto code = static_cast<SmartGroupRowCode>(row->predicateOperatorType());
  return code == SmartGroupRowCode::isInTheNext || code == SmartGroupRowCode::wasInTheLast ? 300
                                                                                           : -1;
}

// --- Row templates

QList<RowView> DateRowTemplate1::templateViews() {
  retitle(operatorPopUp(), {tr("is today"), tr("is tomorrow"), tr("was yesterday")});
  return baseTemplateViews().mid(0, 2);
}

UnitRowTemplate::UnitRowTemplate(Configuration configuration, QStringList units)
    : RowTemplate(std::move(configuration)),
      unitPopUpButton_(std::make_shared<PopUpButtonModel>(units)) {}

DateRowTemplate2::DateRowTemplate2(Configuration configuration)
    : UnitRowTemplate(std::move(configuration),
                      {tr("days"), tr("weeks"), tr("months"), tr("years")}) {}

TimeRowTemplate1::TimeRowTemplate1(Configuration configuration)
    : UnitRowTemplate(std::move(configuration), {tr("minutes"), tr("hours")}) {}

QList<RowView> UnitRowTemplate::templateViews() {
  retitle(operatorPopUp(), {tr("is in the next"), tr("was in the last")});
  return baseTemplateViews() << RowView{unitPopUpButton_};
}

void UnitRowTemplate::setPredicate(const PredicatePtr& p) {
  const auto row = asComparison(p);
  const auto n = row ? countAndUnit(constantOf(*row).value_or(basis::Value())) : std::nullopt;
  if (!n) {
    baseSetPredicate(p);
    return;
  }
  unitPopUpButton_->selectItemAtIndex(n->second);
  baseSetPredicate(directComparison(row->leftExpression(), row->predicateOperatorType(),
                                    basis::Value(n->first)));
}

PredicatePtr UnitRowTemplate::predicateWithSubpredicates(const QList<PredicatePtr>&) {
  const auto row = asComparison(basePredicate());
  if (!row) return basePredicate();
  return directComparison(
      row->leftExpression(), row->predicateOperatorType(),
      basis::Value(basis::Value::Array{constantOf(*row).value_or(basis::Value()),
                                       static_cast<long long>(unitPopUpButton_->selectedIndex)}));
}

PointRowTemplate::PointRowTemplate(Configuration configuration, bool time)
    : RowTemplate(std::move(configuration)), time_(time) {}

QList<RowView> PointRowTemplate::templateViews() {
  const QStringList titles =
      time_ ? QStringList{tr("is the time"), tr("is after the time"), tr("is before the time")}
            : QStringList{tr("is the date"), tr("is after the date"), tr("is before the date")};
  if (retitle(operatorPopUp(), titles) && rightPicker_) {
    rightPicker_->dateValue = now();
    if (time_) useFloatingCalendar(*rightPicker_, true);
  }
  return baseTemplateViews();
}

void PointRowTemplate::setPredicate(const PredicatePtr& p) {
  if (rightPicker_) useFloatingCalendar(*rightPicker_, time_);
  baseSetPredicate(p);
}

RangeRowTemplate::RangeRowTemplate(Configuration configuration, bool time)
    : RowTemplate(std::move(configuration)),
      time_(time),
      toPopUpButton_(std::make_shared<PopUpButtonModel>(QStringList{tr("to")})) {}

const std::shared_ptr<DatePickerModel>& RangeRowTemplate::lastPicker() {
  if (!lastPicker_) {
    lastPicker_ = std::make_shared<DatePickerModel>();
    if (rightPicker_) {
      rightPicker_->dateValue = now();
      if (time_) {
        rightPicker_->timeZone = floatingZone();
        rightPicker_->elements = DatePickerModel::Elements::hourMinute;
      }
      lastPicker_->style.frame = rightPicker_->style.frame;
      lastPicker_->copySettingsFrom(*rightPicker_);
    }
  }
  return lastPicker_;
}

QList<RowView> RangeRowTemplate::templateViews() {
  operatorPopUp().setTitle(0, time_ ? tr("is in the time range") : tr("is in the date range"));
  return baseTemplateViews() << RowView{toPopUpButton_} << RowView{nullptr, lastPicker()};
}

void RangeRowTemplate::setPredicate(const PredicatePtr& p) {
  if (rightPicker_) useFloatingCalendar(*rightPicker_, time_);
  useFloatingCalendar(*lastPicker(), false);
  const auto row = asComparison(p);
  const auto dates = row ? dateRange(constantOf(*row).value_or(basis::Value())) : std::nullopt;
  if (!dates) {
    baseSetPredicate(p);
    return;
  }
  lastPicker()->dateValue = dates->second;
  baseSetPredicate(directComparison(row->leftExpression(), row->predicateOperatorType(),
                                    basis::Value(dates->first)));
}

PredicatePtr RangeRowTemplate::predicateWithSubpredicates(const QList<PredicatePtr>&) {
  const auto row = asComparison(basePredicate());
  if (!row) return basePredicate();
  return directComparison(
      row->leftExpression(), row->predicateOperatorType(),
      basis::Value(basis::Value::Array{constantOf(*row).value_or(basis::Value()),
                                       basis::Value(lastPicker()->dateValue)}));
}

DayOfWeekRowTemplate::DayOfWeekRowTemplate(Configuration configuration)
    : RowTemplate(std::move(configuration)),
      dayPopUp_(std::make_shared<PopUpButtonModel>(
          QStringList{tr("sunday"), tr("monday"), tr("tuesday"), tr("wednesday"), tr("thursday"),
                      tr("friday"), tr("saturday")})) {}

QList<RowView> DayOfWeekRowTemplate::templateViews() {
  return baseTemplateViews().mid(0, 2) << RowView{dayPopUp_};
}

void DayOfWeekRowTemplate::setPredicate(const PredicatePtr& p) {
  if (const auto row = asComparison(p))
    if (const auto day = constantOf(*row).value_or(basis::Value()).toInt64())
      dayPopUp_->selectItemAtIndex(*day);
  baseSetPredicate(p);
}

PredicatePtr DayOfWeekRowTemplate::predicateWithSubpredicates(const QList<PredicatePtr>&) {
  const auto row = asComparison(basePredicate());
  if (!row) return basePredicate();
  return directComparison(row->leftExpression(), row->predicateOperatorType(),
                          basis::Value(static_cast<long long>(dayPopUp_->selectedIndex)));
}

} // namespace zentact
