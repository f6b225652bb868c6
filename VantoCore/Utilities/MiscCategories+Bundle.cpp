#include "VantoCore/Utilities/MiscCategories+Bundle.h"

#include "basis/bundle/Bundle.h"

namespace zentact {

namespace {
QString tableName(const QString& table) {
  return table.isEmpty() ? QStringLiteral("Localizable") : table;
}
} // namespace

QString englishStringForKey(const QString& key, const QString& table) {
  const auto strings = basis::Bundle::main().stringsTable(tableName(table), QStringLiteral("en"));
  if (!strings) return key;
  return strings->value(key, key);
}

QString unlocalizedStringForValue(const QString& value, const QString& table) {
  const QStringList preferred = basis::Bundle::main().preferredLocalizations();
  if (preferred.isEmpty() || preferred.first() == u"en") return value;
  const auto strings = basis::Bundle::main().stringsTable(tableName(table), preferred.first());
  if (!strings) return value;
  for (auto it = strings->cbegin(); it != strings->cend(); ++it)
    if (it.value() == value) return englishStringForKey(it.key(), table);
  return value;
}

} // namespace zentact
