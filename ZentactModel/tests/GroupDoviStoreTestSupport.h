#pragma once
// Helpers of the Group Dovi store tests: the error an operation was refused with, and a
// record's children in their stored order.

#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"

#include "store/ManagedObject.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace dovitest {

template <typename F>
std::optional<zentact::GroupDoviStoreError> refusal(F&& f) {
  try {
    f();
  } catch (const zentact::GroupDoviStoreError& e) {
    return e;
  }
  return std::nullopt;
}

// The objects of the to-many relationship, by their "sortOrder".
template <typename T>
QList<std::shared_ptr<T>> sortedChildren(const store::ManagedObject& parent, const QString& key) {
  QList<std::shared_ptr<T>> result;
  for (const auto& o : parent.objects(key)) result.append(std::static_pointer_cast<T>(o));
  std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
    return a->value(QStringLiteral("sortOrder")).toInt64() <
           b->value(QStringLiteral("sortOrder")).toInt64();
  });
  return result;
}

} // namespace dovitest
