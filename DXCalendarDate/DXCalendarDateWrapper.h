#pragma once
// zentact::DXCalendarDateWrapper: an archivable pair of a calendar date and the zone it
// was made with. Stored values of the model may hold it.
//
// Archiving and keyed coding of DXCalendarDate and of the wrapper:
//   - keyed archives (basis::KeyedArchiver): registerCalendarDateArchiving() registers
//     "DXCalendarDate" (after the base date's "NS.time": "timeIntervalSinceReferenceDate",
//     "timeZone"), "DXCalendarDateWrapper" ("date", "timeZone") and "NSTimeZone"
//     ("NS.name"). Readers allow those class names when they unarchive.
//   - keyed coding (basis::JsonEncoder/JsonDecoder): DXCalendarDate as {"timeZone",
//     "interval"}, the wrapper as {"calendarDate", "timeZone"}, in that order.
//
// Thread-safety: a plain value; one thread at a time, like DXCalendarDate.

#include "DXCalendarDate/DXCalendarDate.h"

#include "basis/values/JsonCoding.h"

#include <optional>

namespace zentact {

class DXCalendarDateWrapper {
public:
  // The date's instant (now when none) with the zone assigned (universal when none);
  // the zone is kept as given.
  DXCalendarDateWrapper(std::optional<basis::Date> date,
                        const std::optional<basis::TimeZone>& zone);
  // The reference date without a zone: the starting point of keyed decoding.
  DXCalendarDateWrapper() : DXCalendarDateWrapper(basis::Date(0), std::nullopt) {}

  // Already carries the wrapper's zone (or the universal zone).
  const DXCalendarDate& calendarDate() const { return m_calendarDate; }
  const std::optional<basis::TimeZone>& timeZone() const { return m_timeZone; }
  // Replaces the field alone; the wrapped date keeps its zone.
  void setTimeZone(const std::optional<basis::TimeZone>& zone) { m_timeZone = zone; }
  DXCalendarDateWrapper copy() const;

private:
  DXCalendarDate m_calendarDate;
  std::optional<basis::TimeZone> m_timeZone;
};

// A wrapper of a copy of the date with its effective zone.
DXCalendarDateWrapper encodingWrapper(const DXCalendarDate& date);

// Registers the archive classes above (once per process; later calls do nothing).
void registerCalendarDateArchiving();

// Keyed coding. Decoding needs both keys; an unknown zone identifier reads as the
// default zone. A wrapper without a zone cannot be encoded (basis::CodingException).
void jsonEncode(basis::JsonEncoder& out, const DXCalendarDate& date);
void jsonDecode(const basis::JsonDecoder& in, DXCalendarDate& date);
void jsonEncode(basis::JsonEncoder& out, const DXCalendarDateWrapper& wrapper);
void jsonDecode(const basis::JsonDecoder& in, DXCalendarDateWrapper& wrapper);

} // namespace zentact
