#pragma once
// Field: one field of a card (a phone number, an address, a date ...) as a plain value,
// outside the store, and the field key that names a field type with a label type:
// (type << 16) | label, label types staying within 16 bits.
//
// FieldLabelFamily is the label arithmetic shared by Field and FieldDataMO: bits 0-11
// of a label type are the sub-type, bits 12-15 the modifiers (0x1000 work, 0x2000
// home, 0x4000 other), at most one of which the setters leave set.
//
// A plain value; any thread.

#include "basis/values/Value.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace zentact {

inline constexpr std::uint64_t kFieldSubTypeMask = 0x0FFF;
inline constexpr std::uint64_t kFieldModifierMask = 0xF000;
inline constexpr std::uint64_t kFieldWorkModifier = 0x1000;
inline constexpr std::uint64_t kFieldHomeModifier = 0x2000;
inline constexpr std::uint64_t kFieldOtherModifier = 0x4000;
// As a label type in a field query: any label.
inline constexpr std::uint64_t kAnyFieldLabel = 0x0FFF;

// Over Self's labelTypeValue() and setLabelTypeValue().
template <class Self>
class FieldLabelFamily {
public:
  std::uint64_t subLabelType() const { return label() & kFieldSubTypeMask; }
  void setSubLabelType(std::uint64_t type) {
    setLabel((label() & kFieldModifierMask) | (type & kFieldSubTypeMask));
  }
  std::uint64_t subLabelModifier() const { return label() & kFieldModifierMask; }
  void setSubLabelModifier(std::uint64_t modifier) { setModifier(modifier); }
  // Any shared bit counts.
  bool hasModifier(std::uint64_t modifier) const { return (modifier & label()) != 0; }
  // The modifier replaces every modifier bit; values without modifier bits do nothing.
  void setModifier(std::uint64_t modifier) {
    if ((modifier & kFieldModifierMask) == 0) return;
    setLabel(modifier | (label() & kFieldSubTypeMask));
  }
  void clearModifiers() { setLabel(label() & kFieldSubTypeMask); }
  bool isWorkLabel() const { return hasModifier(kFieldWorkModifier); }
  bool isHomeLabel() const { return hasModifier(kFieldHomeModifier); }
  bool isOtherLabel() const { return hasModifier(kFieldOtherModifier); }
  void setAsWorkLabel() { setModifier(kFieldWorkModifier); }
  void setAsHomeLabel() { setModifier(kFieldHomeModifier); }
  void setAsOtherLabel() { setModifier(kFieldOtherModifier); }

private:
  std::uint64_t label() const { return static_cast<const Self*>(this)->labelTypeValue(); }
  void setLabel(std::uint64_t value) { static_cast<Self*>(this)->setLabelTypeValue(value); }
};

class Field : public FieldLabelFamily<Field> {
public:
  std::uint64_t fieldType = 0;
  std::uint64_t fieldLabelType = 0;
  std::optional<QString> fieldString;
  std::uint64_t fieldPref = 0;
  long long fieldSort = 0;
  std::optional<QString> fieldLabel;
  std::optional<basis::Value::Dictionary> fieldDict;

  // No label type, text, dictionary or custom label (an empty text counts as one).
  bool isEmpty() const { return fieldLabelType == 0 && !fieldString && !fieldDict && !fieldLabel; }
  QString description() const;

  std::uint64_t labelTypeValue() const { return fieldLabelType; }
  void setLabelTypeValue(std::uint64_t value) { fieldLabelType = value; }

  static long long fieldKeyWithType(std::uint64_t type, std::uint64_t label) {
    return static_cast<long long>((type << 16) | label);
  }
  static QString fieldKeyStringWithType(std::uint64_t type, std::uint64_t label) {
    return QString::number(fieldKeyWithType(type, label));
  }
  static basis::Value fieldKeyNumberWithType(std::uint64_t type, std::uint64_t label) {
    return basis::Value(fieldKeyWithType(type, label));
  }
  // The leading integer of the text (0 when it does not start with one), shifted.
  static long long fieldTypeFromKeyString(const QString& key);
  static long long fieldTypeFromKey(long long key) { return key >> 16; }
  static std::uint64_t fieldLabelFromKey(long long key) {
    return static_cast<std::uint64_t>(key) & 0xFFFF;
  }
};

} // namespace zentact
