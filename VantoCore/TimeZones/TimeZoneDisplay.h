#pragma once
// How a time zone is shown to a person: a display name from the city, the generic zone
// name and the offset from GMT; a short abbreviation that, for English-speaking users,
// prefers the familiar letters ("PST", "CET") of a fixed table; the generic zone of a
// concrete North American or Central European zone ("America/Boise" -> "US/Mountain");
// and the zone's reference coordinate (the position sunrise and sunset are computed for).
//
// Names come from ICU's zone names for the user's current locale; where ICU has no name
// the texts are empty. The coordinate table (348 zones of the tz database) is built on
// first use.
//
// Thread-safety: any thread; the coordinate table is read-only once built.

#include "VantoCore/Location/Coordinate.h"

#include "basis/time/Date.h"
#include "basis/time/TimeZone.h"

#include <QString>
#include <optional>

namespace zentact::timezones {

// The generic zone of the zone's group (names compared ignoring case), else the zone.
basis::TimeZone genericTimezoneIfPossible(const basis::TimeZone& zone);

// The reference coordinate; kLocationCoordinate2DInvalid when the zone has none.
LocationCoordinate2D coordinate(const basis::TimeZone& zone);
// None when the zone has no valid reference coordinate.
std::optional<LocationCoordinate2D> coordinateIfKnown(const basis::TimeZone& zone);

// "[City, ]<generic name>[ (+5:30)]": the offset at the date (now when none). The style
// is accepted for callers that pass one; it does not change the result.
QString localName(const basis::TimeZone& zone, std::optional<basis::Date> date, bool includeCity,
                  bool includeOffset,
                  basis::TimeZone::NameStyle style = basis::TimeZone::NameStyle::standard);

// The short generic name for the current locale; empty when there is none.
QString localAbbreviation(const basis::TimeZone& zone);
// Without a date the short generic name (the flag is ignored); with one, the
// abbreviation for whether daylight-saving time is in force then.
QString localAbbreviation(const basis::TimeZone& zone, std::optional<basis::Date> date,
                          bool useShorterReplacement = false);
// For English users with the flag set, the table's letters for the zone's English long
// name; otherwise the short standard or daylight-saving name for the current locale.
QString localAbbreviationForDaylightSaving(const basis::TimeZone& zone, bool daylightSaving,
                                           bool useShorterReplacement);

} // namespace zentact::timezones
