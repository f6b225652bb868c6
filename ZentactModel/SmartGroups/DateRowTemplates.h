#pragma once
// The date, time and day-of-week rows of the smart-group editor, and the evaluation of
// their stored rows.
//
// A stored row is a comparison predicate whose operator number is a row code, not a
// comparison (SmartGroupRowCode), and whose constant packs the row's values:
//   "is in the next" / "was in the last": [N, unit index]
//   "is the date" / "is after" / "is before": a floating date
//   "is in the date range" / "time range": [first, last] floating dates
//   day of week: the day index, 0 Sunday to 6 Saturday.
// A floating date is the picked day or wall-clock time read in UTC (the floating
// calendar): 5 June picked anywhere is stored as 5 June in UTC, and evaluation re-anchors
// it at the user's midnight of 5 June in the data source's calendar. Every reader of a
// stored smart group must interpret rows the same way.
//
// The class-level evaluation is pure but for the floating calendars (made once, any
// thread) and may run wherever the data source's calendar may be read. The row
// templates are interface models for the main thread.

#include "RowTemplate.h"

#include "DXCalendarDate/DXCalendarDate.h"

namespace zentact {

enum class SmartGroupRowCode : unsigned {
  isToday = 0,
  isTomorrow = 1,
  wasYesterday = 2,
  isInTheNext = 3,
  wasInTheLast = 4,
  isTheDate = 5,
  isAfterTheDate = 6,
  isBeforeTheDate = 7,
  isInTheDateRange = 8,
};

// What the rows read of a data source: its calendar and day boundaries.
class DataSourceCalendar {
public:
  virtual ~DataSourceCalendar() = default;
  // The user's calendar, with its time zone.
  virtual basis::Calendar calendar() const = 0;
  // Midnight at the start of today; none when the data source has not computed it.
  virtual std::optional<DXCalendarDate> startOfDayToday() const = 0;
  virtual DXCalendarDate startOfDayInUserTimezoneForDate(basis::Date date) const = 0;
};

// Evaluation of the date rows.
class DateRowTemplate {
public:
  // A predicate over real dates; null for a code (or constant) it does not know, logged.
  static predicate::PredicatePtr dateRangePredicateDateComparison(
      const predicate::PredicatePtr& stored, const DataSourceCalendar& dataSource);
  // Gregorian, in the universal zone.
  static const basis::Calendar& floatingTimeCalendar();
  // Midnight at the start of the date's floating day, in the data source calendar's zone.
  static DXCalendarDate floatingTimeTomidnightInUserTimezone(basis::Date date,
                                                             const DataSourceCalendar& dataSource);
  // [start, end): a sub-query for a to-many key (any modifier but direct).
  static predicate::PredicatePtr dateRangePredicate(const predicate::ExpressionPtr& left,
                                                    predicate::Modifier modifier,
                                                    const DXCalendarDate& start,
                                                    const DXCalendarDate& end);
  // Units 0 days, 1 weeks, 2 months, 3 years; any other unit leaves the date unchanged.
  static DXCalendarDate calendarDateByAddingValueInUnits(const DXCalendarDate& date,
                                                         long long value, long long unit);
};

// Evaluation of the time rows.
class TimeRowTemplate {
public:
  static predicate::PredicatePtr timeRangePredicateDateComparison(
      const predicate::PredicatePtr& stored, const DataSourceCalendar& dataSource);
  static const basis::Calendar& floatingTimeCalendar();
  static DXCalendarDate floatingTimeTomidnightInUserTimezone(basis::Date date,
                                                             const DataSourceCalendar& dataSource) {
    return DateRowTemplate::floatingTimeTomidnightInUserTimezone(date, dataSource);
  }
  static predicate::PredicatePtr dateRangePredicate(const predicate::ExpressionPtr& left,
                                                    predicate::Modifier modifier,
                                                    const DXCalendarDate& start,
                                                    const DXCalendarDate& end) {
    return DateRowTemplate::dateRangePredicate(left, modifier, start, end);
  }
  // Units 0 minutes, 1 hours.
  static DXCalendarDate calendarDateByAddingValueInUnits(const DXCalendarDate& date,
                                                         long long value, long long unit);
  // Seconds after which a result that depends on the row must be computed again: 300
  // for "is in the next" and "was in the last", -1 (never) otherwise.
  static double secondsToAutoRefreshForComparisonPredicate(const predicate::PredicatePtr& stored,
                                                           const DataSourceCalendar& dataSource);
};

// "is today", "is tomorrow", "was yesterday": the left and operator pop-ups only.
class DateRowTemplate1 : public RowTemplate {
public:
  using RowTemplate::RowTemplate;
  QList<RowView> templateViews() override;
};

// "is in the next" / "was in the last" N units: with unitPopUpButton.
class UnitRowTemplate : public RowTemplate {
public:
  UnitRowTemplate(Configuration configuration, QStringList units);
  const std::shared_ptr<PopUpButtonModel>& unitPopUpButton() const { return unitPopUpButton_; }
  QList<RowView> templateViews() override;
  void setPredicate(const predicate::PredicatePtr& predicate) override;
  predicate::PredicatePtr predicateWithSubpredicates(
      const QList<predicate::PredicatePtr>& subpredicates = {}) override;

private:
  std::shared_ptr<PopUpButtonModel> unitPopUpButton_;
};
class DateRowTemplate2 : public UnitRowTemplate {
public:
  explicit DateRowTemplate2(Configuration configuration);
};
class TimeRowTemplate1 : public UnitRowTemplate {
public:
  explicit TimeRowTemplate1(Configuration configuration);
};

// "is the date/time", "is after", "is before": a picker of the floating calendar.
class PointRowTemplate : public RowTemplate {
public:
  PointRowTemplate(Configuration configuration, bool time);
  QList<RowView> templateViews() override;
  void setPredicate(const predicate::PredicatePtr& predicate) override;

private:
  bool time_;
};
class DateRowTemplate3 : public PointRowTemplate {
public:
  explicit DateRowTemplate3(Configuration configuration)
      : PointRowTemplate(std::move(configuration), false) {}
};
class TimeRowTemplate2 : public PointRowTemplate {
public:
  explicit TimeRowTemplate2(Configuration configuration)
      : PointRowTemplate(std::move(configuration), true) {}
};

// "is in the date/time range" first "to" last: with toPopUpButton and a second picker.
class RangeRowTemplate : public RowTemplate {
public:
  RangeRowTemplate(Configuration configuration, bool time);
  const std::shared_ptr<PopUpButtonModel>& toPopUpButton() const { return toPopUpButton_; }
  // Made on first access from the base row's picker.
  const std::shared_ptr<DatePickerModel>& lastPicker();
  QList<RowView> templateViews() override;
  void setPredicate(const predicate::PredicatePtr& predicate) override;
  predicate::PredicatePtr predicateWithSubpredicates(
      const QList<predicate::PredicatePtr>& subpredicates = {}) override;

private:
  bool time_;
  bool titled_ = false;
  std::shared_ptr<PopUpButtonModel> toPopUpButton_;
  std::shared_ptr<DatePickerModel> lastPicker_;
};
class DateRowTemplate4 : public RangeRowTemplate {
public:
  explicit DateRowTemplate4(Configuration configuration)
      : RangeRowTemplate(std::move(configuration), false) {}
  const std::shared_ptr<DatePickerModel>& lastDatePicker() { return lastPicker(); }
};
class TimeRowTemplate3 : public RangeRowTemplate {
public:
  explicit TimeRowTemplate3(Configuration configuration)
      : RangeRowTemplate(std::move(configuration), true) {}
  const std::shared_ptr<DatePickerModel>& lastTimePicker() { return lastPicker(); }
};

// The day of the week: with dayOfWeekPopUpButton ("sunday" ... "saturday").
class DayOfWeekRowTemplate : public RowTemplate {
public:
  explicit DayOfWeekRowTemplate(Configuration configuration);
  const std::shared_ptr<PopUpButtonModel>& dayOfWeekPopUpButton() const { return dayPopUp_; }
  QList<RowView> templateViews() override;
  void setPredicate(const predicate::PredicatePtr& predicate) override;
  predicate::PredicatePtr predicateWithSubpredicates(
      const QList<predicate::PredicatePtr>& subpredicates = {}) override;

private:
  std::shared_ptr<PopUpButtonModel> dayPopUp_;
};

} // namespace zentact
