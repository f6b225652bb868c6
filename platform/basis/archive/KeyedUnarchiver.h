#pragma once
// basis::KeyedUnarchiver: reads a keyed archive (see KeyedArchiver.h), binary or XML
// property list.
//
// Reading is restricted: an object of a registered class is made only when its class
// (after aliases) is in the allowed list given to the unarchiver; the property-list
// classes (strings, numbers, dates, data, arrays, dictionaries, sets, null) are always
// allowed because reading them runs no class code. An unknown class, a class not
// allowed, damaged data (bad references, wrong shapes, cycles, nesting deeper than
// kPropertyListMaxDepth) or a field of the wrong kind throws ArchiveException before any
// decoder of the offending object runs. Objects referenced twice decode once and are
// shared. A reference cycle is refused (an object cannot be handed out before its
// decoder has made it).
//
// The decode methods read from the object being decoded (inside a registered decoder)
// or, outside any decoder, from "$top". A missing key reads as false, 0 or none, like
// an absent field written by an older version.
//
// Thread-safety: one unarchiver belongs to one thread at a time.

#include "basis/archive/ArchiveRegistry.h"
#include "basis/time/Date.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <memory>
#include <optional>

namespace basis {

class KeyedUnarchiver {
public:
  // Throws ArchiveException when the bytes are no keyed archive.
  KeyedUnarchiver(const QByteArray& data, const QStringList& allowedClasses,
                  const ArchiveRegistry& registry = ArchiveRegistry::shared());

  // The object under "root"; null when the archive holds none there.
  template <class T>
  static std::shared_ptr<T> unarchivedObject(const QByteArray& data,
                                             const QStringList& allowedClasses);
  // The property-list Value under "root" (no registered classes allowed).
  static Value unarchivedValue(const QByteArray& data);

  bool containsValue(const QString& key) const;
  bool decodeBool(const QString& key);
  std::int64_t decodeInt64(const QString& key);
  // Throws when the stored integer does not fit.
  int decodeInt(const QString& key);
  // Integers read as their double value.
  double decodeDouble(const QString& key);
  std::optional<QString> decodeString(const QString& key);
  std::optional<Date> decodeDate(const QString& key);
  std::optional<QByteArray> decodeData(const QString& key);
  // Property-list objects as a Value (null for none); a registered class here throws.
  Value decodeValue(const QString& key);
  // Null for none. Throws when the object is not a T.
  template <class T>
  std::shared_ptr<T> decodeObject(const QString& key);
  // An NSArray (or set) of T; empty when the key is absent.
  template <class T>
  QList<std::shared_ptr<T>> decodeObjects(const QString& key);
  // An NSDictionary of string keys to T; empty when the key is absent.
  template <class T>
  QMap<QString, std::shared_ptr<T>> decodeObjectDictionary(const QString& key);

private:
  struct Decoded {
    std::shared_ptr<void> object;
    std::shared_ptr<const ArchiveRegistry::Entry> entry;
  };

  const Value& field(const QString& key) const;
  // The index a reference points at; throws for a value that is no reference in range.
  std::uint32_t referenceIndex(const Value& reference) const;
  const Value& objectAt(std::uint32_t index) const;
  // The class name of an object dictionary; none for a plain (non-dictionary) object.
  std::optional<QString> classNameOf(const Value& object) const;
  Decoded decodeObjectAt(std::uint32_t index);
  Value valueAt(std::uint32_t index, int depth);
  QList<std::uint32_t> collectionElements(const Value& reference, const QString& key, bool wantKeys,
                                          QList<std::uint32_t>* keys);
  QList<std::uint32_t> elementsAt(std::uint32_t index, const QString& key, bool wantKeys,
                                  QList<std::uint32_t>* keys);
  template <class T>
  std::shared_ptr<T> cast(const Decoded& decoded, const QString& key) const;
  [[noreturn]] void fail(const QString& message) const;

  const ArchiveRegistry& registry_;
  QSet<QString> allowed_;
  Value::Array objects_;
  Value::Dictionary top_;
  QList<const Value::Dictionary*> decoding_; // objects being decoded, innermost last
  QList<std::uint32_t> decodingIndexes_;
  QHash<std::uint32_t, Decoded> decoded_;
  // Property-list values already read (a shared sub-array is read once) and those being
  // read (to refuse a collection that contains itself).
  QHash<std::uint32_t, Value> values_;
  QSet<std::uint32_t> valuesInProgress_;
};

template <class T>
std::shared_ptr<T> KeyedUnarchiver::unarchivedObject(const QByteArray& data,
                                                     const QStringList& allowedClasses) {
  KeyedUnarchiver unarchiver(data, allowedClasses);
  return unarchiver.decodeObject<T>(QStringLiteral("root"));
}

template <class T>
std::shared_ptr<T> KeyedUnarchiver::cast(const Decoded& decoded, const QString& key) const {
  if (!decoded.object) return nullptr;
  if (decoded.entry->type == std::type_index(typeid(T)))
    return std::static_pointer_cast<T>(decoded.object);
  if constexpr (std::is_base_of_v<Archivable, T>) {
    if (decoded.entry->toArchivable)
      if (auto object = std::dynamic_pointer_cast<T>(decoded.entry->toArchivable(decoded.object)))
        return object;
  }
  fail(QLatin1String("the object at \"") + key + QLatin1String("\" is a ") +
       decoded.entry->className + QLatin1String(", not the class asked for"));
}

template <class T>
std::shared_ptr<T> KeyedUnarchiver::decodeObject(const QString& key) {
  const Value& reference = field(key);
  if (reference.isNull()) return nullptr;
  return cast<T>(decodeObjectAt(referenceIndex(reference)), key);
}

template <class T>
QList<std::shared_ptr<T>> KeyedUnarchiver::decodeObjects(const QString& key) {
  QList<std::shared_ptr<T>> out;
  for (const std::uint32_t index : collectionElements(field(key), key, false, nullptr)) {
    auto object = cast<T>(decodeObjectAt(index), key);
    if (!object) fail(QLatin1String("a list at \"") + key + QLatin1String("\" holds no object"));
    out.append(std::move(object));
  }
  return out;
}

template <class T>
QMap<QString, std::shared_ptr<T>> KeyedUnarchiver::decodeObjectDictionary(const QString& key) {
  QMap<QString, std::shared_ptr<T>> out;
  QList<std::uint32_t> keys;
  const QList<std::uint32_t> values = collectionElements(field(key), key, true, &keys);
  for (qsizetype i = 0; i < values.size(); ++i) {
    const Value& name = objectAt(keys[i]);
    if (!name.isString())
      fail(QLatin1String("a dictionary at \"") + key +
           QLatin1String("\" has a key that is no string"));
    auto object = cast<T>(decodeObjectAt(values[i]), key);
    if (!object)
      fail(QLatin1String("a dictionary at \"") + key + QLatin1String("\" holds no object"));
    out.insert(*name.stringIf(), std::move(object));
  }
  return out;
}

} // namespace basis
