#pragma once
// The date text of XML property lists: "YYYY-MM-DDTHH:MM:SSZ", UTC, whole seconds, on
// the proleptic Gregorian calendar. Pure functions, any thread.

#include "basis/time/Date.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace basis {

// Whole seconds, rounded down (the text has no fraction); none for dates outside the
// years 0000 to 9999 or not finite, which the form cannot spell. Date::distantPast() is
// "0000-12-30T00:00:00Z".
std::optional<QByteArray> plistDateText(Date date);
// Reads the full form, or a prefix of it ending in 'Z' ("2001-01Z" is January 1st);
// none for anything else, including impossible fields (month 13, February 30th).
std::optional<Date> parsePlistDateText(QByteArrayView text);

} // namespace basis
