#pragma once
// The order in which a parser reads and shows the parts of a name.

#include <QtGlobal>

#include <optional>

namespace zentact {

enum class NameOrder : int {
  firstLast = 0,
  lastFirst = 1,
  // Read like firstLast by name parsing and repair; shown by the name formatter's own rule.
  formatterDefault = 2,
};

// None for any value other than 0, 1 and 2.
std::optional<NameOrder> nameOrderFromRawValue(qint64 rawValue);
inline qint64 rawValue(NameOrder order) {
  return static_cast<qint64>(order);
}

} // namespace zentact
