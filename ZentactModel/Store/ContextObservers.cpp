#include "ZentactModel/Store/ContextObservers.h"

#include "ZentactModel/Store/ContextExtras.h"

#include <cstdio>
#include <cstdlib>

namespace zentact {

namespace {

[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

store::ManagedObjectContext& contextOf(const basis::Notification& note) {
  if (!note.object) fatal("Invalid notification object");
  // Contexts post themselves as the sender.
  return *const_cast<store::ManagedObjectContext*>(
      static_cast<const store::ManagedObjectContext*>(note.object));
}

QList<store::ObjectID> idsIn(const basis::Notification& note, const char* key) {
  QList<store::ObjectID> out;
  if (!note.object) return out;
  const auto& store = contextOf(note).persistentStore();
  for (const basis::Value& uri : note.userInfo[key].toArray().value_or(basis::Value::Array()))
    if (const auto id = store->objectIDForURI(uri.toString().value_or(QString()))) out.append(*id);
  return out;
}

} // namespace

ContextDidSaveNotification::ContextDidSaveNotification(basis::Notification note)
    : note_(std::move(note)) {
  if (note_.name != QLatin1String(store::kDidSaveNotification))
    fatal("ContextDidSaveNotification made from another notification");
}

store::ManagedObjectContext& ContextDidSaveNotification::managedObjectContext() const {
  return contextOf(note_);
}

QList<store::ObjectID> ContextDidSaveNotification::ids(const char* key) const {
  return idsIn(note_, key);
}
QList<store::ObjectID> ContextDidSaveNotification::insertedObjectIDs() const {
  return ids("inserted");
}
QList<store::ObjectID> ContextDidSaveNotification::updatedObjectIDs() const {
  return ids("updated");
}
QList<store::ObjectID> ContextDidSaveNotification::deletedObjectIDs() const {
  return ids("deleted");
}
QList<store::ObjectID> ContextDidSaveNotification::refreshedObjectIDs() const {
  return ids("refreshed");
}

QString ContextDidSaveNotification::debugDescription() const {
  const store::ManagedObjectContext& context = managedObjectContext();
  QStringList parts{note_.name, QStringLiteral("<context %1>").arg(quintptr(&context), 0, 16)};
  const auto list = [](const QString& label, const QList<store::ObjectID>& ids) {
    QStringList uris;
    for (const auto& id : ids) uris.append(id.uriRepresentation());
    return label + QStringLiteral(": {") + uris.join(QStringLiteral(", ")) + QLatin1Char('}');
  };
  parts << list(QStringLiteral("inserted"), insertedObjectIDs())
        << list(QStringLiteral("updated"), updatedObjectIDs())
        << list(QStringLiteral("deleted"), deletedObjectIDs());
  return parts.join(QLatin1Char(' '));
}

store::ManagedObjectContext& ContextWillSaveNotification::managedObjectContext() const {
  return contextOf(note_);
}

store::ManagedObjectContext& ObjectsDidChangeNotification::managedObjectContext() const {
  return contextOf(note_);
}

QSet<store::ObjectID> ObjectsDidChangeNotification::ids(const char* key) const {
  const QList<store::ObjectID> list = idsIn(note_, key);
  return QSet<store::ObjectID>(list.begin(), list.end());
}

bool ObjectsDidChangeNotification::invalidatedAllObjects() const {
  return note_.userInfo.contains(QStringLiteral("invalidatedAll"));
}

basis::ObservationToken addContextDidSaveNotificationObserver(
    const store::ManagedObjectContextPtr& context,
    std::function<void(const ContextDidSaveNotification&)> block) {
  return basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(store::kDidSaveNotification), context.get(),
      [block = std::move(block)](const basis::Notification& note) {
        block(ContextDidSaveNotification(note));
      });
}

basis::ObservationToken addContextWillSaveNotificationObserver(
    const store::ManagedObjectContextPtr& context,
    std::function<void(const ContextWillSaveNotification&)> block) {
  return basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(store::kWillSaveNotification), context.get(),
      [block = std::move(block)](const basis::Notification& note) {
        block(ContextWillSaveNotification(note));
      });
}

basis::ObservationToken addObjectsDidChangeNotificationObserver(
    const store::ManagedObjectContextPtr& context,
    std::function<void(const ObjectsDidChangeNotification&)> block) {
  return basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(store::kObjectsDidChangeNotification), context.get(),
      [block = std::move(block)](const basis::Notification& note) {
        block(ObjectsDidChangeNotification(note));
      });
}

void performMergeChanges(const store::ManagedObjectContextPtr& context,
                         const ContextDidSaveNotification& note, bool canPerformSave,
                         std::function<void(QList<store::ManagedObjectPtr>)> completion) {
  // The IDs are read now, while the saving context is surely alive.
  QList<store::ObjectID> named = note.updatedObjectIDs() + note.insertedObjectIDs() +
                                 note.deletedObjectIDs() + note.refreshedObjectIDs();
  std::weak_ptr<store::ManagedObjectContext> weak = context;
  basis::Notification raw = note.notification();
  raw.object = nullptr;
  context->perform([weak, raw, named, canPerformSave, completion = std::move(completion)] {
    auto target = weak.lock();
    if (!target) return;
    target->mergeChangesFromDidSave(raw);
    if (canPerformSave && target->hasChanges()) saveOrRollback(target, false, false);
    if (!completion) return;
    QList<store::ManagedObjectPtr> objects;
    QSet<store::ObjectID> seen;
    for (const auto& id : named) {
      if (seen.contains(id)) continue;
      seen.insert(id);
      objects.append(target->objectWithID(id));
    }
    completion(objects);
  });
}

} // namespace zentact
