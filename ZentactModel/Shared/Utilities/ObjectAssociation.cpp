#include "ZentactModel/Shared/Utilities/ObjectAssociation.h"

namespace zentact::detail {

AssociationTable& AssociationTable::shared() {
  static AssociationTable table;
  return table;
}

std::any AssociationTable::read(const std::shared_ptr<const void>& object, const void* key) {
  if (!object) return {};
  std::lock_guard lock(mutex_);
  auto it = entries_.find(object.get());
  if (it == entries_.end()) return {};
  // Another object that once lived at this address left its entry behind.
  if (it->object.lock() != object) {
    entries_.erase(it);
    return {};
  }
  return it->values.value(key);
}

void AssociationTable::write(const std::shared_ptr<const void>& object, const void* key,
                             std::any value) {
  if (!object) return;
  std::lock_guard lock(mutex_);
  auto it = entries_.find(object.get());
  if (it != entries_.end() && it->object.lock() != object) {
    entries_.erase(it);
    it = entries_.end();
  }
  if (!value.has_value()) {
    if (it != entries_.end()) {
      it->values.remove(key);
      if (it->values.isEmpty()) entries_.erase(it);
    }
    return;
  }
  if (it == entries_.end()) it = entries_.insert(object.get(), Entry{object, {}});
  it->values.insert(key, std::move(value));
  // Entries of objects that died are dropped from time to time, so a long-running
  // process does not keep their values.
  if (++writesSincePurge_ >= 256) purgeLocked();
}

void AssociationTable::purgeLocked() {
  writesSincePurge_ = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->object.expired())
      it = entries_.erase(it);
    else
      ++it;
  }
}

} // namespace zentact::detail
