#include "basis/archive/ArchiveRegistry.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <QHash>

#include <mutex>
#include <unordered_map>

namespace basis {

struct ArchiveRegistry::Tables {
  mutable std::mutex mutex;
  QHash<QString, std::shared_ptr<const Entry>> byName;
  std::unordered_map<std::type_index, std::shared_ptr<const Entry>> byType;
  QHash<QString, QString> aliases;
};

ArchiveRegistry::ArchiveRegistry() : tables_(std::make_unique<Tables>()) {}
ArchiveRegistry::~ArchiveRegistry() = default;

namespace {

// Errors travel in archives in the platform's error form: domain, code, user info.
void registerError(ArchiveRegistry& registry) {
  registry.registerClass<Error>(
      QStringLiteral("NSError"), {},
      [](const Error& error, KeyedArchiver& archiver) {
        archiver.encodeString(QStringLiteral("NSDomain"), error.domain());
        archiver.encodeInt64(QStringLiteral("NSCode"), error.code());
        if (error.userInfo().size() > 0)
          archiver.encodeValue(QStringLiteral("NSUserInfo"), error.userInfo());
      },
      [](KeyedUnarchiver& unarchiver) {
        const auto domain = unarchiver.decodeString(QStringLiteral("NSDomain"));
        if (!domain) throw ArchiveException(QStringLiteral("an archived error has no domain"));
        const Value userInfo = unarchiver.decodeValue(QStringLiteral("NSUserInfo"));
        if (!userInfo.isNull() && !userInfo.isDictionary())
          throw ArchiveException(QStringLiteral("an archived error's user info is no dictionary"));
        return std::make_shared<Error>(*domain, unarchiver.decodeInt64(QStringLiteral("NSCode")),
                                       userInfo.isNull() ? Value(Value::Dictionary()) : userInfo);
      });
}

} // namespace

ArchiveRegistry& ArchiveRegistry::shared() {
  static ArchiveRegistry* registry = [] {
    auto* made = new ArchiveRegistry; // never destroyed: archives may be read during exit
    registerError(*made);
    return made;
  }();
  return *registry;
}

void ArchiveRegistry::add(Entry entry) {
  if (entry.classChain.isEmpty() || entry.classChain.last() != QLatin1String("NSObject"))
    entry.classChain.append(QStringLiteral("NSObject"));
  auto shared = std::make_shared<const Entry>(std::move(entry));
  std::lock_guard lock(tables_->mutex);
  tables_->byName.insert(shared->className, shared);
  tables_->byType[shared->type] = shared;
}

void ArchiveRegistry::addClassNameAlias(const QString& archivedName, const QString& className) {
  std::lock_guard lock(tables_->mutex);
  tables_->aliases.insert(archivedName, className);
}

QStringList ArchiveRegistry::registeredClassNames() const {
  std::lock_guard lock(tables_->mutex);
  QStringList names = tables_->byName.keys();
  names.sort();
  return names;
}

std::shared_ptr<const ArchiveRegistry::Entry> ArchiveRegistry::entryForType(
    std::type_index type) const {
  std::lock_guard lock(tables_->mutex);
  const auto found = tables_->byType.find(type);
  return found == tables_->byType.end() ? nullptr : found->second;
}

std::shared_ptr<const ArchiveRegistry::Entry> ArchiveRegistry::entryForClassName(
    const QString& archivedName) const {
  std::lock_guard lock(tables_->mutex);
  return tables_->byName.value(tables_->aliases.value(archivedName, archivedName));
}

} // namespace basis
