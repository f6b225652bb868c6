#include "Fundex/UserDefaults/UserDefaultStoredObjects.h"

#include "Fundex/Font/FontStringForm.h"
#include "Fundex/NSSortDescriptor/SortDescriptorText.h"
#include "predicate/SortDescriptor.h"

#include <cmath>
#include <limits>

namespace zentact {

basis::Value UserDefaultsRepresentable<QFont>::userDefaultsRepresentation(const QFont& font) {
  return basis::Value(fonts::stringRepresentation(font));
}

std::optional<QFont> UserDefaultsRepresentable<QFont>::construct(const basis::Value& stored) {
  const QString* text = stored.stringIf();
  if (!text) return std::nullopt;
  return fonts::fontWithStringRepresentation(*text);
}

basis::Value UserDefaultsRepresentable<predicate::SortDescriptor>::userDefaultsRepresentation(
    const predicate::SortDescriptor& descriptor) {
  return basis::Value(stringRepresentation(descriptor));
}

std::optional<predicate::SortDescriptor>
UserDefaultsRepresentable<predicate::SortDescriptor>::construct(const basis::Value& stored) {
  if (const QString* text = stored.stringIf()) return sortDescriptorWithStringRepresentation(*text);
  return predicate::SortDescriptor(QString());
}

std::optional<float> floatForKey(const basis::UserDefaults& defaults, const QString& key) {
  const basis::Value stored = defaults.objectForKey(key);
  if (const auto b = stored.toBool()) return *b ? 1.0f : 0.0f;
  std::optional<double> number;
  if (stored.isReal())
    number = stored.toDouble();
  else if (stored.isUnsigned())
    number = static_cast<double>(*stored.toUInt64());
  else if (stored.isInteger())
    number = static_cast<double>(*stored.toInt64());
  if (!number) return std::nullopt;
  if (std::isfinite(*number) && std::fabs(*number) > std::numeric_limits<float>::max())
    return std::nullopt;
  return static_cast<float>(*number);
}

std::optional<basis::Date> dateForKey(const basis::UserDefaults& defaults, const QString& key) {
  return defaults.objectForKey(key).toDate();
}

} // namespace zentact
