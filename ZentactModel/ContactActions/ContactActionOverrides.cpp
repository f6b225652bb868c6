#include "ContactActionOverrides.h"

namespace zentact {

namespace {
std::mutex g_mutex;
std::shared_ptr<ContactActionOverrideMatching> g_matching;
} // namespace

void installContactActionOverrideMatching(std::shared_ptr<ContactActionOverrideMatching> matching) {
  std::lock_guard lock(g_mutex);
  g_matching = std::move(matching);
}

ContactActionOverrideMatching& contactActionOverrideMatching() {
  std::shared_ptr<ContactActionOverrideMatching> found;
  {
    std::lock_guard lock(g_mutex);
    found = g_matching;
  }
  if (!found) throw ContactActionServiceMissing();
  // The application keeps it installed for the life of the process.
  return *found;
}

ContactActionOverrideCache& ContactActionOverrideCache::shared() {
  static ContactActionOverrideCache* cache = new ContactActionOverrideCache(); // process-wide
  return *cache;
}

const QList<ContactActionOverrideRecord>& ContactActionOverrideCache::records(
    const QString& overridesText) {
  std::lock_guard guard(mutex_);
  if (rawText_ != overridesText) {
    records_ = ContactActionOverridesPayload::decode(overridesText).records;
    rawText_ = overridesText;
    matches_.clear();
  }
  return records_;
}

std::optional<ContactActionOverrideRecord> ContactActionOverrideCache::matchingRecord(
    ContactMO& contact, const QString& overridesText) {
  std::lock_guard guard(mutex_);
  const auto& all = records(overridesText);
  if (all.isEmpty()) return std::nullopt;
  const auto slot =
      std::make_pair(static_cast<const void*>(contact.managedObjectContext()), contact.objectID());
  auto found = matches_.constFind(slot);
  if (found == matches_.cend())
    found = matches_.insert(slot, contactActionOverrideMatching().bestMatch(contact, all));
  if (!*found) return std::nullopt;
  for (const auto& record : all)
    if (record.id == **found) return record;
  return std::nullopt;
}

void ContactActionOverrideCache::invalidate() {
  std::lock_guard guard(mutex_);
  matches_.clear();
}

} // namespace zentact
