#pragma once
// Typed access to one attribute of a store object, so that the stored form of each
// kind of value is decided in one place:
//
//   numbers and booleans   a number of the attribute's type (none reads as 0 / false)
//   opacity                a number strictly between 0 and 1, or none for opaque
//   date                   truncated toward zero to whole seconds
//   dictionary of texts    strings-file text, none for an empty dictionary
//   string list            "|&|"-joined text (see StringLists.h), none when empty
//   archived               a keyed archive (basis::KeyedArchiver), none for an empty value
//   masked text            UTF-8 bytes XOR a fixed three-byte key, none for empty text
//   encrypted text         AES-CBC (zero IV, PKCS #7) of the UTF-8 bytes under the model's
//                          encryption password, none for empty text
//
// Archived values are read only with the allowed classes (modelArchiveAllowedClasses()):
// an archive naming any other class reads as none. "NSCursor" reads as the placeholder
// IgnoredCodedClass, and the placeholders BogusNoniOSClass and IgnoredCodedClass decode
// as empty objects, so an archive carrying what this system does not restore still reads.
//
// Encryption exists so that stores written with it stay readable; it protects no new
// secret (account passwords live in the keychain). The password is the user-defaults
// setting kModelEncryptionPasswordKey, by default the value every existing store used.
//
// No accessor throws: failures read as none, as each function says. Called on the
// object's context queue, like any access to the object.

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/core/Error.h"
#include "basis/time/Date.h"
#include "basis/values/Value.h"
#include "predicate/Predicate.h"
#include "store/ManagedObject.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <optional>

namespace zentact {

inline const QString kModelEncryptionPasswordKey = QStringLiteral("VantoModelEncryptionPassword");

bool boolValueForKey(const store::ManagedObject& object, const QString& key);
void setBoolValue(store::ManagedObject& object, bool value, const QString& key);
long long integerValueForKey(const store::ManagedObject& object, const QString& key);
void setIntegerValue(store::ManagedObject& object, long long value, const QString& key);
double doubleValueForKey(const store::ManagedObject& object, const QString& key);
void setDoubleValue(store::ManagedObject& object, double value, const QString& key);
// None or 0 or less reads as 1; above 1 reads as 1. Writing 0 or less, or 1 or more,
// stores none.
double opacityValueForKey(const store::ManagedObject& object, const QString& key);
void setOpacityValue(store::ManagedObject& object, double value, const QString& key);
void setDateValue(store::ManagedObject& object, const std::optional<basis::Date>& date,
                  const QString& key);

// None when absent or not strings-file text.
std::optional<QMap<QString, QString>> dictionaryValueForKey(const store::ManagedObject& object,
                                                            const QString& key);
void setDictionaryValue(store::ManagedObject& object,
                        const std::optional<QMap<QString, QString>>& dictionary,
                        const QString& key);
std::optional<QStringList> stringListValueForKey(const store::ManagedObject& object,
                                                 const QString& key);
void setStringListValue(store::ManagedObject& object, const std::optional<QStringList>& list,
                        const QString& key);
std::optional<QString> stringListValueForKey(const store::ManagedObject& object, const QString& key,
                                             const QString& separator);

// The allowed classes of archived attributes, built once.
const QStringList& modelArchiveAllowedClasses();
// Registers the placeholder classes and the NSCursor mapping (idempotent; the accessors
// call it).
void registerModelArchiveClasses();

// The property-list value of an archive (arrays, dictionaries, texts, numbers, dates,
// data); none (null) when empty, damaged or holding a class outside the allowed set.
basis::Value unarchivedValueForKey(const store::ManagedObject& object, const QString& key);
// The archived object of class T (predicates come back with evaluation allowed).
template <class T>
std::shared_ptr<T> unarchivedObjectForKey(const store::ManagedObject& object, const QString& key);
// An archive of a property-list value; none, an empty collection, text or data stores
// none.
void setArchivedValue(store::ManagedObject& object, const basis::Value& value, const QString& key);
// An archive of a registered object; nullptr stores none, as does a failed archiving.
template <class T>
void setArchivedObject(store::ManagedObject& object, const std::shared_ptr<T>& value,
                       const QString& key);
// Decodes with the allowed classes; none and the unarchiver's error when the data is
// refused (the Cocoa domain, code 4864, for damaged data).
template <class T>
std::shared_ptr<T> secureModelValueFromArchive(const QByteArray& data, basis::Error* error);

QByteArray maskedData(const QByteArray& data);
std::optional<QString> unmaskedStringValueForKey(const store::ManagedObject& object,
                                                 const QString& key);
void setMaskedStringValue(store::ManagedObject& object, const QString& text, const QString& key);
std::optional<QString> decryptedStringValue(const store::ManagedObject& object, const QString& key);
void setEncryptedStringValue(store::ManagedObject& object, const QString& text, const QString& key);
// The cipher on its own, for tests and for re-encrypting under another password.
std::optional<QByteArray> encryptedData(const QByteArray& plaintext, const QByteArray& password);
std::optional<QByteArray> decryptedData(const QByteArray& ciphertext, const QByteArray& password);

namespace detail {
std::optional<QByteArray> storedData(const store::ManagedObject& object, const QString& key);
void storeData(store::ManagedObject& object, const std::optional<QByteArray>& data,
               const QString& key);
basis::Error corruptArchiveError(const QString& reason);
} // namespace detail

template <class T>
std::shared_ptr<T> secureModelValueFromArchive(const QByteArray& data, basis::Error* error) {
  registerModelArchiveClasses();
  try {
    return basis::KeyedUnarchiver::unarchivedObject<T>(data, modelArchiveAllowedClasses());
  } catch (const basis::ArchiveException& e) {
    if (error) *error = detail::corruptArchiveError(e.message());
  }
  return nullptr;
}

template <class T>
std::shared_ptr<T> unarchivedObjectForKey(const store::ManagedObject& object, const QString& key) {
  const auto data = detail::storedData(object, key);
  if (!data || data->isEmpty()) return nullptr;
  auto value = secureModelValueFromArchive<T>(*data, nullptr);
  // Predicates restored from an archive refuse to evaluate until the reader trusts them.
  if constexpr (std::is_base_of_v<basis::Archivable, T>) {
    if (auto p = std::dynamic_pointer_cast<predicate::Predicate>(value)) p->allowEvaluation();
  }
  return value;
}

template <class T>
void setArchivedObject(store::ManagedObject& object, const std::shared_ptr<T>& value,
                       const QString& key) {
  registerModelArchiveClasses();
  std::optional<QByteArray> data;
  if (value) {
    try {
      data = basis::KeyedArchiver::archivedData(value);
    } catch (const basis::ArchiveException&) {
      data.reset();
    }
  }
  detail::storeData(object, data, key);
}

} // namespace zentact
