#pragma once
// The ISO 8601 text forms of dates that the servers write in JSON, known in one place:
// six shared formatters (made once per process, never changed, safe to use from any
// thread at once) and the JSON date strategies that try them in a fixed order.
//
// Strategies: a record's jsonDecode/jsonEncode calls them on the member's node instead
// of reading the number form of basis::Date:
//   date = DateDecodingStrategy::iso8601withFractionalSeconds(in.child("start"));
// Date::distantPast() stands for "no date": the empty string reads as it, and it is
// written as JSON null.

#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"
#include "basis/time/ISO8601DateFormatter.h"
#include "basis/values/JsonCoding.h"

#include <QString>
#include <optional>

namespace zentact {

namespace SharedFormatters {
// Internet date-time without fraction, UTC: 2024-03-05T14:07:09Z.
const basis::ISO8601DateFormatter& iso8601();
// Options 0xF73, UTC: 2024-03-05T14:07:09.123Z.
const basis::ISO8601DateFormatter& iso8601withFractionalSeconds();
// Options 0x113, UTC: 2024-03-05.
const basis::ISO8601DateFormatter& iso8601DateOnly();
// "yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX", en_US_POSIX, GMT.
const basis::DateFormatter& iso8601withFractionalSecondsLegacy();
// "yyyy-MM-dd'T'HH:mm:ss.SSSSSSS", en_US_POSIX, GMT: seven digits and no designator,
// read as UTC (the date-time form of Microsoft Graph).
const basis::DateFormatter& iso8601withFractionalSecondsUTC();
// "yyyy-MM-dd", en_US_POSIX, GMT.
const basis::DateFormatter& iso8601withDateOnlyLegacy();
} // namespace SharedFormatters

namespace DateDecodingStrategy {
// A string node in any of the date-time forms; "" is Date::distantPast(). A node that is
// no string fails with the coder's own error; unreadable text with "Cannot parse date: "
// and the text, at the node's path (basis::CodingException).
basis::Date iso8601withFractionalSeconds(const basis::JsonDecoder& in);
// The same with calendar dates only.
basis::Date iso8601DateOnly(const basis::JsonDecoder& in);
// The formatters asked in order: internet date-time, seven digits without designator,
// fraction with designator, calendar date, legacy pattern. None for "" and for no match.
std::optional<basis::Date> formatDateAndTimeString(const QString& text);
// The calendar-date formatter, then the legacy calendar-date pattern.
std::optional<basis::Date> formatDateString(const QString& text);
} // namespace DateDecodingStrategy

namespace DateEncodingStrategy {
// The internet date-time in UTC, whole seconds (the fraction is dropped, never rounded
// up); null for Date::distantPast().
void iso8601withFractionalSeconds(basis::JsonEncoder& out, basis::Date date);
// The UTC calendar date; null for Date::distantPast().
void iso8601DateOnly(basis::JsonEncoder& out, basis::Date date);
std::optional<QString> stringFromDateAndTime(basis::Date date);
std::optional<QString> stringFromDate(basis::Date date);
} // namespace DateEncodingStrategy

// The date as UTC text with milliseconds: 2024-03-05T14:07:09.123Z.
QString iso8601StringWithFractionalSeconds(basis::Date date);
// Millisecond text with a basic offset ("2024-03-05T14:07:09.123+0100"); none otherwise.
std::optional<basis::Date> dateFromIso8601String(const QString& text);

} // namespace zentact
