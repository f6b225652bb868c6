#include "basis/time/DateComponentsFormatter.h"

#include "basis/time/MeasureFormatter.h"

#include <cmath>
#include <utility>
#include <vector>

namespace basis {

namespace {

struct UnitRow {
  CalendarUnit unit;
  MeasureFormatter::Unit measure;
};

// Largest first; weeks come from weekOfMonth or weekOfYear.
constexpr UnitRow kRows[] = {
    {CalendarUnit::year, MeasureFormatter::Unit::year},
    {CalendarUnit::month, MeasureFormatter::Unit::month},
    {CalendarUnit::weekOfMonth, MeasureFormatter::Unit::week},
    {CalendarUnit::day, MeasureFormatter::Unit::day},
    {CalendarUnit::hour, MeasureFormatter::Unit::hour},
    {CalendarUnit::minute, MeasureFormatter::Unit::minute},
    {CalendarUnit::second, MeasureFormatter::Unit::second},
};

bool isClockUnit(CalendarUnit unit) {
  return unit == CalendarUnit::hour || unit == CalendarUnit::minute || unit == CalendarUnit::second;
}

std::optional<long long> amountOf(const DateComponents& components, CalendarUnit unit) {
  if (unit == CalendarUnit::weekOfMonth)
    return components.weekOfMonth ? components.weekOfMonth : components.weekOfYear;
  return components.value(unit);
}

bool allows(CalendarUnits allowed, CalendarUnit unit) {
  if (unit == CalendarUnit::weekOfMonth)
    return allowed.contains(CalendarUnit::weekOfMonth) ||
           allowed.contains(CalendarUnit::weekOfYear);
  return allowed.contains(unit);
}

} // namespace

DateComponentsFormatter::DateComponentsFormatter() {
  calendar_.setLocale(Locale::current());
}

std::optional<QString> DateComponentsFormatter::string(Date from, Date to) const {
  if (!std::isfinite(from.secondsSinceReferenceDate()) ||
      !std::isfinite(to.secondsSinceReferenceDate()))
    return std::nullopt;
  CalendarUnits units;
  for (const UnitRow& row : kRows)
    if (allowedUnits_.isEmpty() ? row.unit != CalendarUnit::weekOfMonth
                                : allows(allowedUnits_, row.unit))
      units =
          units | (row.unit == CalendarUnit::weekOfMonth ? CalendarUnits(CalendarUnit::weekOfMonth)
                                                         : row.unit);
  if (units.isEmpty()) return std::nullopt;
  DateComponents components = calendar_.components(units, from, to);
  // Units the calendar left out of the difference count as zero.
  for (const UnitRow& row : kRows)
    if (units.contains(row.unit) && !amountOf(components, row.unit))
      components.setValue(row.unit, 0);
  return string(components);
}

std::optional<QString> DateComponentsFormatter::string(const DateComponents& components) const {
  std::vector<std::pair<const UnitRow*, long long>> shown;
  const UnitRow* smallest = nullptr;
  for (const UnitRow& row : kRows) {
    const auto amount = amountOf(components, row.unit);
    if (!amount || (!allowedUnits_.isEmpty() && !allows(allowedUnits_, row.unit))) continue;
    smallest = &row;
    const bool keepZero = zeroFormatting_ == ZeroFormatting::pad;
    if (*amount != 0 || keepZero) shown.emplace_back(&row, *amount);
  }
  if (!smallest) return std::nullopt;
  if (shown.empty()) shown.emplace_back(smallest, 0);

  const Locale locale = calendar_.locale().value_or(Locale::current());
  const auto width = unitsStyle_ == UnitsStyle::full         ? MeasureFormatter::Width::wide
                     : unitsStyle_ == UnitsStyle::shortStyle ? MeasureFormatter::Width::shortWidth
                                                             : MeasureFormatter::Width::narrow;
  std::vector<MeasureFormatter::Measure> words, clock;
  for (const auto& [row, amount] : shown) {
    const MeasureFormatter::Measure measure{double(amount), row->measure};
    (unitsStyle_ == UnitsStyle::positional && isClockUnit(row->unit) ? clock : words)
        .push_back(measure);
  }
  QString text;
  if (!words.empty()) text = MeasureFormatter(locale, width).string(words);
  if (!clock.empty()) {
    // A lone clock unit has no clock form: it is written as a bare number.
    const QString clockText =
        clock.size() == 1
            ? QString::number(static_cast<long long>(clock.front().amount))
            : MeasureFormatter(locale, MeasureFormatter::Width::numeric).string(clock);
    text = text.isEmpty() ? clockText : text + u' ' + clockText;
  }
  if (text.isEmpty()) return std::nullopt;
  return text;
}

} // namespace basis
