#pragma once
// The texts of the update windows: looked up with the English text as the key and as
// the fallback, in the updater's strings table ("Updater") or the bundle's default table
// of a localization bundle, then their places filled ("%@", "%1$@").

#include <QString>
#include <QStringList>

namespace basis {
class Bundle;
}

namespace zentact {

inline const QString kUpdaterStringsTable = QStringLiteral("Updater");

QString updaterString(const basis::Bundle& bundle, const QString& key, const QStringList& arguments = {});
QString defaultTableString(const basis::Bundle& bundle, const QString& key, const QStringList& arguments = {});

} // namespace zentact
