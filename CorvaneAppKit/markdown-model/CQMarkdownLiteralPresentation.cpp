#include "CorvaneAppKit/markdown-model/CQMarkdownLiteralPresentation.h"

#include <mutex>
#include <set>

namespace zentact {

namespace {
struct Registry {
  std::mutex mutex;
  // Weak entries compare by the object they were made from, even after it is gone, so a
  // new text never takes the place of a dead one.
  std::set<std::weak_ptr<const void>, std::owner_less<>> entries;
};
Registry& registry() {
  static Registry instance;
  return instance;
}
} // namespace

bool CQMarkdownLiteralPresentation::updateEntry(const std::weak_ptr<const void>& text,
                                                bool isLiteral) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [](const auto& entry) { return entry.expired(); });
  const bool registered = r.entries.contains(text);
  if (isLiteral == registered) return false;
  if (isLiteral)
    r.entries.insert(text);
  else
    r.entries.erase(text);
  return true;
}

} // namespace zentact
