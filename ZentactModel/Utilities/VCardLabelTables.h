#pragma once
// The label vocabulary of vCards read into field labels: TYPE parameter values,
// "X-ABLabel" texts written beside grouped properties, and the messaging service names of
// "X-SERVICE-TYPE". A number means something only together with the field type of the
// property being read (3 is a mobile phone, a friend, or a date of death).
//
// A lookup takes the key exactly as given first, then the first key of the table, in the
// table's own order, that equals the text ignoring case. The tables are built once, on
// first use, and are read-only afterwards: any thread may look up.

#include <QString>

#include <optional>

namespace zentact::VCardLabelTables {

// TYPE value that carries no label ("voice", "internet", ...).
inline constexpr int kIgnoredType = -1;

// Subtype from a TYPE value; kIgnoredType for values that carry no label; none when unknown.
std::optional<int> labelTypeFromType(const QString& type);
// Subtype, modifier bit or both from an "X-ABLabel" text; none when unknown.
std::optional<int> labelTypeFromABLabel(const QString& label);
// Messaging service subtype from an "X-SERVICE-TYPE" value; none when unknown.
std::optional<int> imServiceLabelTypeFromType(const QString& serviceType);

} // namespace zentact::VCardLabelTables
