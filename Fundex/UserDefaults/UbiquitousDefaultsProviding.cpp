#include "Fundex/UserDefaults/UbiquitousDefaultsProviding.h"

#include "basis/notify/NotificationCenter.h"

namespace zentact {

CloudKeyValueStoreProvider::CloudKeyValueStoreProvider(
    std::shared_ptr<basis::UbiquitousKeyValueStore> store)
    : store_(std::move(store)) {}
basis::Value::Dictionary CloudKeyValueStoreProvider::dictionaryRepresentation() const {
  return store_->dictionaryRepresentation();
}
basis::Value CloudKeyValueStoreProvider::object(const QString& key) const {
  return store_->objectForKey(key);
}
void CloudKeyValueStoreProvider::set(const basis::Value& value, const QString& key) {
  store_->set(key, value);
}
void CloudKeyValueStoreProvider::removeObject(const QString& key) {
  store_->removeObject(key);
}
bool CloudKeyValueStoreProvider::synchronize() {
  return store_->synchronize();
}

const std::shared_ptr<NoopUbiquitousDefaultsProviding>&
NoopUbiquitousDefaultsProviding::defaultProvider() {
  static const auto provider = std::make_shared<NoopUbiquitousDefaultsProviding>();
  return provider;
}

bool DeferredUbiquitousDefaultsProviding::attach(UbiquitousDefaultsProvider provider) {
  std::lock_guard lock(lock_);
  if (lockedAttachedProvider_) return false;
  lockedAttachedProvider_ = std::move(provider);
  return true;
}

UbiquitousDefaultsProvider DeferredUbiquitousDefaultsProviding::attachedProvider() const {
  std::lock_guard lock(lock_);
  return lockedAttachedProvider_;
}

UbiquitousDefaultsProvider DeferredUbiquitousDefaultsProviding::currentProvider() const {
  std::lock_guard lock(lock_);
  if (lockedAttachedProvider_) return lockedAttachedProvider_;
  return NoopUbiquitousDefaultsProviding::defaultProvider();
}

basis::Value::Dictionary MockUbiquitousDefaultsProviding::dictionaryRepresentation() const {
  std::lock_guard lock(lock_);
  // Entries of its own: set() changes values_ in place once no copy shares it, which is
  // not ordered after another thread's reads of a copy it has just released.
  basis::Value::Dictionary copy;
  for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
    copy.insert(it.key(), it.value());
  return copy;
}

basis::Value MockUbiquitousDefaultsProviding::object(const QString& key) const {
  std::lock_guard lock(lock_);
  return values_.value(key);
}

void MockUbiquitousDefaultsProviding::set(const basis::Value& value, const QString& key) {
  {
    std::lock_guard lock(lock_);
    if (value.isNull())
      values_.remove(key);
    else
      values_.insert(key, value);
    lockedRecordedWriteKeys_.append(key);
  }
  notifyChange(key);
}

void MockUbiquitousDefaultsProviding::removeObject(const QString& key) {
  set(basis::Value(), key);
}

QStringList MockUbiquitousDefaultsProviding::recordedWriteKeys() const {
  std::lock_guard lock(lock_);
  return lockedRecordedWriteKeys_;
}

void MockUbiquitousDefaultsProviding::notifyChange(const QString& key) {
  basis::Value::Dictionary info;
  info.insert(QString::fromLatin1(basis::UbiquitousKeyValueStore::kChangeReasonKey),
              basis::Value(basis::UbiquitousKeyValueStore::kServerChange));
  info.insert(QString::fromLatin1(basis::UbiquitousKeyValueStore::kChangedKeysKey),
              basis::Value(basis::Value::Array{basis::Value(key)}));
  basis::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(basis::UbiquitousKeyValueStore::kDidChangeExternallyNotification),
      notificationSender(), basis::Value(std::move(info)));
}

UbiquitousDefaultsResolver::UbiquitousDefaultsResolver(
    const QString& queueLabel, std::function<UbiquitousDefaultsProvider()> storeFactory)
    : resolutionQueue_(queueLabel), storeFactory_(std::move(storeFactory)) {}

const std::shared_ptr<UbiquitousDefaultsResolver>& UbiquitousDefaultsResolver::shared() {
  // Never destroyed, like the store it makes.
  static const auto* resolver =
      new std::shared_ptr<UbiquitousDefaultsResolver>(std::make_shared<UbiquitousDefaultsResolver>(
          QStringLiteral("com.ostrel.ubiquitous-defaults-resolver"), [] {
            return std::make_shared<CloudKeyValueStoreProvider>(
                basis::UbiquitousKeyValueStore::defaultStore());
          }));
  return *resolver;
}

void UbiquitousDefaultsResolver::resolve(Completion completion) {
  std::unique_lock lock(lock_);
  if (resolvedStore_) {
    UbiquitousDefaultsProvider store = resolvedStore_;
    lock.unlock();
    resolutionQueue_.async([completion = std::move(completion), store] { completion(store); });
    return;
  }
  pendingCompletions_.push_back(std::move(completion));
  if (didStartResolution_) return;
  didStartResolution_ = true;
  lock.unlock();
  resolutionQueue_.async(
      [self = shared_from_this()] { self->finishResolution(self->storeFactory_()); });
}

void UbiquitousDefaultsResolver::finishResolution(const UbiquitousDefaultsProvider& provider) {
  std::vector<Completion> completions;
  {
    std::lock_guard lock(lock_);
    resolvedStore_ = provider;
    completions.swap(pendingCompletions_);
  }
  for (const Completion& completion : completions) completion(provider);
}

} // namespace zentact
