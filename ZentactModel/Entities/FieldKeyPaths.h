#pragma once
// Field key paths: the one vocabulary in which the system names a kind of field as text
// (list columns, info-panel rows, change keys, smart-group rules, export columns).
//
//   field key path    key from the table, optionally "|" and a modifier word ("home",
//                     "work", "other"), optionally ":" and a custom label
//   string-list entry generic key, "#", the entry's index
//   structured value  generic key, "/", a key of the field's dictionary
//   attachment kind   "file", "photo", "logo", "sound", "key"
//
// The table maps each key to (field type << 16) | label sub-type; the numbers are
// stored and named by saved settings, so they never change. Also the conversion
// between a date field's dictionary and date components.
//
// Pure functions over constant tables built once; any thread.

#include "basis/time/Calendar.h"
#include "basis/values/Value.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace zentact {

struct FieldKeyPath {
  std::uint64_t fieldType = 0;
  std::uint64_t labelType = 0;
  std::optional<QString> customLabel;
  std::uint64_t stringListIndex = 0;
  std::optional<QString> fieldDictKey;
};

struct FieldKeyPaths {
  static const QHash<QString, long long>& fieldKeyDict();
  static const QHash<long long, QString>& inverseFieldKeyDict();
  // The whole text, else the part before its first ".".
  static std::optional<long long> fieldKeyNumFromString(const QString& key);
  // Modifier bits ignored; the type's generic key when the sub-type has none.
  static std::optional<QString> stringFromFieldType(std::uint64_t type, std::uint64_t labelType);
  static std::optional<QString> keyPathForFieldType(std::uint64_t type, std::uint64_t labelType,
                                                    const std::optional<QString>& customLabel);
  // None when the key path names no known field.
  static std::optional<FieldKeyPath> fieldFromKeyPath(const QString& keyPath);
  static std::optional<QString> keyPathForFieldTypeStringListIndex(std::uint64_t type,
                                                                   std::uint64_t index);
  static std::optional<FieldKeyPath> stringListFieldFromKeyPath(const QString& keyPath);
  static std::optional<QString> keyPathForFieldTypeFieldDictKey(std::uint64_t type,
                                                                const QString& key);
  static std::optional<FieldKeyPath> fieldDictFieldFromKeyPath(const QString& keyPath);
  static std::optional<QString> keyPathForAttachmentType(std::uint64_t type);
  static std::optional<std::uint64_t> attachmentTypeFromKeyPath(const QString& keyPath);

  // Never none: empty components for no dictionary. Parts may be numbers or text.
  static basis::DateComponents dateComponentsFromDictionary(
      const std::optional<basis::Value::Dictionary>& dict);
  // None for no components or when nothing is set; the largest integer marks an
  // undefined part and is left out.
  static std::optional<basis::Value::Dictionary> dictionaryFromDateComponents(
      const std::optional<basis::DateComponents>& components);
};

} // namespace zentact
