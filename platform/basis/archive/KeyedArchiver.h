#pragma once
// basis::KeyedArchiver: writes an object graph as a keyed archive, the binary property
// list other clients of the original platform read:
//
//   { "$archiver" = "NSKeyedArchiver"; "$version" = 100000;
//     "$top" = { "root" = UID(1) };
//     "$objects" = ( "$null", <object 1>, ... ) }
//
// Each object is a dictionary of its fields plus "$class" = UID of a class dictionary
// { "$classname" = "X"; "$classes" = ("X", ..., "NSObject") }; references are
// {"CF$UID" = n} (UID 0 is "$null", no object). Strings, numbers and data are stored
// as themselves, dates as NSDate, Value arrays and dictionaries as NSArray and
// NSDictionary. An object met twice (the same address) is written once and referenced
// twice, so shared references survive a round trip.
//
// The encode methods write into the object being encoded (inside a registered
// encoder) or, outside any encoder, into "$top".
//
// Thread-safety: one archiver belongs to one thread at a time.

#include "basis/archive/ArchiveRegistry.h"
#include "basis/time/Date.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>

#include <memory>
#include <optional>
#include <unordered_map>

namespace basis {

class KeyedArchiver {
public:
  explicit KeyedArchiver(const ArchiveRegistry& registry = ArchiveRegistry::shared());

  // A whole archive with the object under "root". Throws ArchiveException for an
  // object of a class that is not registered.
  template <class T>
  static QByteArray archivedData(const std::shared_ptr<T>& root);
  static QByteArray archivedData(const Value& root);

  void encodeBool(const QString& key, bool value);
  void encodeInt64(const QString& key, std::int64_t value);
  void encodeDouble(const QString& key, double value);
  // As a string object; none writes no object ($null).
  void encodeString(const QString& key, const std::optional<QString>& value);
  void encodeDate(const QString& key, const std::optional<Date>& value);
  void encodeData(const QString& key, const std::optional<QByteArray>& value);
  // A whole Value as property-list objects; a null Value writes no object, a null
  // inside an array or dictionary is the null object (NSNull).
  void encodeValue(const QString& key, const Value& value);
  // A registered object (its dynamic class for Archivable hierarchies); null writes
  // no object.
  template <class T>
  void encodeObject(const QString& key, const std::shared_ptr<T>& object);
  // As an NSArray of the objects (no null elements).
  template <class T>
  void encodeObjects(const QString& key, const QList<std::shared_ptr<T>>& objects);
  // As an NSDictionary of string keys to the objects.
  template <class T>
  void encodeObjectDictionary(const QString& key, const QMap<QString, std::shared_ptr<T>>& objects);

  // The archive written so far, as bytes (binary property list) or as its Value.
  QByteArray encodedData() const;
  Value archiveValue() const;

private:
  // Reference to a registered object at `address`, encoding it on first sight.
  Value objectReference(const void* address, std::type_index type);
  Value referenceFor(const Value& value);
  // The one NSNull object of the archive.
  Value nullObjectReference();
  Value classReference(const QStringList& classChain);
  // An NSArray (NSDictionary with keys) object, at `reserved` when its place was taken
  // before its elements were written.
  Value collectionReference(const QString& className, const Value::Array& references,
                            const Value::Array* keyReferences,
                            std::optional<std::uint32_t> reserved = std::nullopt);
  std::uint32_t reserve();
  void setField(const QString& key, Value value);
  static Value uid(std::uint32_t index);

  template <class T>
  static std::pair<const void*, std::type_index> identity(const T& object) {
    if constexpr (std::is_polymorphic_v<T>)
      return {dynamic_cast<const void*>(&object), typeid(object)};
    else
      return {&object, typeid(T)};
  }

  const ArchiveRegistry& registry_;
  Value::Array objects_;
  Value::Dictionary top_;
  QList<std::uint32_t> encoding_; // objects being encoded, innermost last
  // The same address is the same object only for the same type (a member shares its
  // owner's address).
  std::unordered_map<const void*, std::pair<std::uint32_t, std::type_index>> objectUids_;
  std::optional<std::uint32_t> nullObject_;
  QHash<Value, std::uint32_t> primitiveUids_;
  QHash<QString, std::uint32_t> classUids_;
};

template <class T>
QByteArray KeyedArchiver::archivedData(const std::shared_ptr<T>& root) {
  KeyedArchiver archiver;
  archiver.encodeObject(QStringLiteral("root"), root);
  return archiver.encodedData();
}

template <class T>
void KeyedArchiver::encodeObject(const QString& key, const std::shared_ptr<T>& object) {
  if (!object) {
    setField(key, uid(0));
    return;
  }
  const auto [address, type] = identity(*object);
  setField(key, objectReference(address, type));
}

template <class T>
void KeyedArchiver::encodeObjects(const QString& key, const QList<std::shared_ptr<T>>& objects) {
  Value::Array references;
  for (const auto& object : objects) {
    if (!object)
      throw ArchiveException(QLatin1String("a list to archive holds no object at \"") + key +
                             QLatin1Char('"'));
    const auto [address, type] = identity(*object);
    references.append(objectReference(address, type));
  }
  setField(key, collectionReference(QStringLiteral("NSArray"), references, nullptr));
}

template <class T>
void KeyedArchiver::encodeObjectDictionary(const QString& key,
                                           const QMap<QString, std::shared_ptr<T>>& objects) {
  Value::Array keys, references;
  for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
    if (!it.value())
      throw ArchiveException(QLatin1String("a dictionary to archive holds no object at \"") + key +
                             QLatin1Char('"'));
    keys.append(referenceFor(Value(it.key())));
    const auto [address, type] = identity(*it.value());
    references.append(objectReference(address, type));
  }
  setField(key, collectionReference(QStringLiteral("NSDictionary"), references, &keys));
}

} // namespace basis
