#include "Fundex/Arrays/ArrayExtensions.h"

#include "basis/text/Normalization.h"

namespace zentact {

void addIfNotPresent(QStringList& array, const QString& text) {
  for (const QString& present : array)
    if (basis::canonicallyEqual(present, text)) return;
  array.append(text);
}

void addIfNotNil(QStringList& array, const std::optional<QString>& text) {
  if (text) array.append(*text);
}

} // namespace zentact
