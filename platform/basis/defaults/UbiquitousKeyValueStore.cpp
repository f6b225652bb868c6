#include "basis/defaults/UbiquitousKeyValueStore.h"

#include "basis/defaults/DefaultsDomain.h"
#include "basis/defaults/StateFolders.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <cstdlib>

namespace basis {

namespace {
// The write of this store running on this thread: its change is this process's own,
// not one from another machine. Other keys merged from the file by the same write are.
thread_local const UbiquitousKeyValueStore* t_writingStore = nullptr;
thread_local const QString* t_writingKey = nullptr;

constexpr const char* kStoreFileName = "com.ostrel.zentact.plist";
} // namespace

QString UbiquitousKeyValueStore::cloudFolder() {
  const QByteArray folder = qgetenv("ZENTACT_CLOUD_HOME");
  if (!folder.isEmpty()) return QString::fromLocal8Bit(folder);
  return dataRoot() + QStringLiteral("/Cloud");
}

bool UbiquitousKeyValueStore::hasUbiquityIdentity() {
  return QDir().mkpath(cloudFolder());
}

std::shared_ptr<UbiquitousKeyValueStore> UbiquitousKeyValueStore::defaultStore() {
  // Never destroyed: it observes its domain until the process ends.
  static const auto* store =
      new std::shared_ptr<UbiquitousKeyValueStore>(std::make_shared<UbiquitousKeyValueStore>(
          cloudFolder() + u'/' + QString::fromLatin1(kStoreFileName)));
  return *store;
}

UbiquitousKeyValueStore::UbiquitousKeyValueStore(const QString& filePath)
    : domain_(detail::DefaultsDomain::open(QString::fromLatin1(kStoreFileName), filePath,
                                           PropertyListFormat::Binary)) {
  token_ = domain_->observeAll([this](const std::vector<KeyValueChange>& changes) {
    Value::Array keys;
    for (const KeyValueChange& change : changes) {
      if (t_writingStore == this && t_writingKey && *t_writingKey == change.key) continue;
      keys.append(Value(change.key));
    }
    if (keys.isEmpty()) return;
    Value::Dictionary info;
    info.insert(QString::fromLatin1(kChangeReasonKey), Value(kServerChange));
    info.insert(QString::fromLatin1(kChangedKeysKey), Value(std::move(keys)));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDidChangeExternallyNotification),
                                             this, Value(std::move(info)));
  });
}

UbiquitousKeyValueStore::~UbiquitousKeyValueStore() {
  token_.cancel();
}

Value UbiquitousKeyValueStore::objectForKey(const QString& key) const {
  return domain_->value(key);
}

void UbiquitousKeyValueStore::set(const QString& key, const Value& value) {
  // Refused before anything changes, as a preference write is.
  if (!value.isNull()) writePropertyList(value, PropertyListFormat::Xml);
  const UbiquitousKeyValueStore* previousStore = t_writingStore;
  const QString* previousKey = t_writingKey;
  t_writingStore = this;
  t_writingKey = &key;
  struct Restore {
    const UbiquitousKeyValueStore* store;
    const QString* key;
    ~Restore() {
      t_writingStore = store;
      t_writingKey = key;
    }
  } restore{previousStore, previousKey};
  domain_->set(key, value);
}

void UbiquitousKeyValueStore::removeObject(const QString& key) {
  set(key, Value());
}

Value::Dictionary UbiquitousKeyValueStore::dictionaryRepresentation() const {
  return domain_->persistentValues();
}

bool UbiquitousKeyValueStore::synchronize() {
  return domain_->synchronize();
}

} // namespace basis
