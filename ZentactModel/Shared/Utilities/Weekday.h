#pragma once
// Weekday: the days of the week by number, Sunday 0 to Saturday 6. JSON form: the bare
// number. Pure; any thread.

#include "basis/time/Calendar.h"
#include "basis/values/JsonCoding.h"

#include <QString>

#include <array>
#include <optional>

namespace zentact {

enum class Weekday : int {
  sunday = 0,
  monday = 1,
  tuesday = 2,
  wednesday = 3,
  thursday = 4,
  friday = 5,
  saturday = 6
};

inline constexpr std::array<Weekday, 7> kAllWeekdays = {
    Weekday::sunday,   Weekday::monday, Weekday::tuesday, Weekday::wednesday,
    Weekday::thursday, Weekday::friday, Weekday::saturday};

// None outside 0...6.
std::optional<Weekday> weekdayFromRawValue(long long rawValue);
// The weekday symbol of the calendar's locale (the current calendar's by default).
QString weekdayName(Weekday day, const basis::Calendar& calendar = basis::Calendar::current());

// JSON: the bare number; a number outside 0...6 fails to decode.
void jsonEncode(basis::JsonEncoder& out, const Weekday& day);
void jsonDecode(const basis::JsonDecoder& in, Weekday& day);

} // namespace zentact
