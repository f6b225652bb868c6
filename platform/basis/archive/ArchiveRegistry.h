#pragma once
// The classes that keyed archives can hold: each registers, under the class name that
// archives carry, an encoder (writes the object's fields by key) and a decoder (makes an
// object from those fields).
//
// Two kinds of C++ types can register:
//   - value types (basis::Error, any plain struct): decoded only as that exact type;
//   - class hierarchies whose classes derive from basis::Archivable: an object can be
//     asked for as any of its base classes (decodeObject<Predicate>() gives a
//     ComparisonPredicate when the archive holds one).
// The property-list classes (strings, numbers, dates, data, arrays, dictionaries and
// sets, mutable or not, and the null object) are built in and need no registration;
// basis::Error is registered as "NSError" (domain, code, user info).
//
// Thread-safety: registration and lookup may happen on any thread (a lock guards the
// tables); register before archives of the class are read or written.

#include "basis/core/Error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace basis {

class KeyedArchiver;
class KeyedUnarchiver;

// Base of class hierarchies whose objects are decoded through a base class.
class Archivable {
public:
  virtual ~Archivable() = default;
};

// Everything that goes wrong while writing or reading an archive: a class that is not
// registered or not allowed, damaged or foreign data, a field of the wrong kind.
class ArchiveException : public Exception {
public:
  using Exception::Exception;
};

class ArchiveRegistry {
public:
  struct Entry {
    QString className;
    // The class name, its superclasses, "NSObject": the "$classes" of the archive.
    QStringList classChain;
    std::type_index type = typeid(void);
    std::function<void(const void*, KeyedArchiver&)> encode;
    std::function<std::shared_ptr<void>(KeyedUnarchiver&)> decode;
    // Set for classes deriving from Archivable.
    std::shared_ptr<Archivable> (*toArchivable)(const std::shared_ptr<void>&) = nullptr;
  };

  // The registry the archivers use unless given another.
  static ArchiveRegistry& shared();

  // `superclasses`: the archived names of the base classes, nearest first (without
  // "NSObject", which is always last). Registering a name again replaces it.
  template <class T>
  void registerClass(const QString& className, const QStringList& superclasses,
                     std::function<void(const T&, KeyedArchiver&)> encode,
                     std::function<std::shared_ptr<T>(KeyedUnarchiver&)> decode);

  // Archives that carry `archivedName` decode as the registered class `className` (a
  // class renamed since the archive was written). The allowed-class check applies to
  // `className`.
  void addClassNameAlias(const QString& archivedName, const QString& className);

  // Every registered class name: the widest allowed list a reader can give, for data
  // whose classes are not known in advance (still only classes with a decoder).
  QStringList registeredClassNames() const;

  std::shared_ptr<const Entry> entryForType(std::type_index type) const;
  // Aliases resolved.
  std::shared_ptr<const Entry> entryForClassName(const QString& archivedName) const;

  ArchiveRegistry();
  ~ArchiveRegistry();
  ArchiveRegistry(const ArchiveRegistry&) = delete;
  ArchiveRegistry& operator=(const ArchiveRegistry&) = delete;

private:
  void add(Entry entry);
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

template <class T>
void ArchiveRegistry::registerClass(const QString& className, const QStringList& superclasses,
                                    std::function<void(const T&, KeyedArchiver&)> encode,
                                    std::function<std::shared_ptr<T>(KeyedUnarchiver&)> decode) {
  Entry entry;
  entry.className = className;
  entry.classChain = QStringList{className} + superclasses;
  entry.type = typeid(T);
  entry.encode = [encode = std::move(encode)](const void* object, KeyedArchiver& archiver) {
    encode(*static_cast<const T*>(object), archiver);
  };
  entry.decode = [decode =
                      std::move(decode)](KeyedUnarchiver& unarchiver) -> std::shared_ptr<void> {
    return decode(unarchiver);
  };
  if constexpr (std::is_base_of_v<Archivable, T>) {
    entry.toArchivable = [](const std::shared_ptr<void>& object) -> std::shared_ptr<Archivable> {
      return std::static_pointer_cast<T>(object);
    };
  }
  add(std::move(entry));
}

} // namespace basis
