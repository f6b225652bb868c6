#pragma once
// The English text behind localised strings of the main bundle (alerts are reported in
// English whatever language the user reads them in).
//
// Any thread; each call reads the strings tables it needs.

#include <QString>

namespace zentact {

// The English ("en") text of the key in the table (nil table: "Localizable"); the key
// itself when the table or the entry is missing.
QString englishStringForKey(const QString& key, const QString& table = {});
// The English text behind an already localised value: the value itself when the first
// preferred localisation is English or no key of that localisation's table has it as text.
QString unlocalizedStringForValue(const QString& value, const QString& table = {});

} // namespace zentact
