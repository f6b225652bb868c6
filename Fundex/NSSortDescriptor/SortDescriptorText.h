#pragma once
// The one-line text form of a sort order, as the model's built-in orders and the
// stored preferences write it: words separated by single spaces,
//   "lastModTime"                                              ascending, default comparison
//   "name 0"                                                   descending, default comparison
//   "lastFirstSort 1 localizedCaseAndDiacriticInsensitiveCompare:"  order and selector
// The default comparison is no selector or "compare:". These texts are stored in the
// user's preferences and stay readable by later versions. Any thread.

#include "predicate/SortDescriptor.h"

#include <QString>

namespace zentact {

QString stringRepresentation(const predicate::SortDescriptor& descriptor);
// Never fails: the first word is the key path; the second, read with the system's
// boolean reading (strings::boolValue), is ascending when true and descending when false
// or unreadable; the third names the selector; further words are ignored. The empty text
// gives an ascending order on the empty key path. A key path with a space does not
// survive the round trip.
predicate::SortDescriptor sortDescriptorWithStringRepresentation(const QString& text);

} // namespace zentact
