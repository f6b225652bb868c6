#include "updater/app/UpdaterStrings.h"

#include "updater/core/TextFormat.h"

#include "basis/bundle/Bundle.h"

namespace zentact {

QString updaterString(const basis::Bundle& bundle, const QString& key, const QStringList& arguments) {
  return formatWithObjects(bundle.localizedString(key, key, kUpdaterStringsTable), arguments);
}

QString defaultTableString(const basis::Bundle& bundle, const QString& key, const QStringList& arguments) {
  return formatWithObjects(bundle.localizedString(key, key), arguments);
}

} // namespace zentact
