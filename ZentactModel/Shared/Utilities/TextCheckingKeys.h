#pragma once
// Keys of the details map that free-text detection fills (a person's name, work and
// address found in typed or pasted text). The texts are the platform's own key values,
// so maps handed over by other code use the same keys.

#include <QHash>
#include <QString>

namespace zentact {

inline const QString kTextCheckingNameKey = QStringLiteral("Name");
inline const QString kTextCheckingJobTitleKey = QStringLiteral("JobTitle");
inline const QString kTextCheckingOrganizationKey = QStringLiteral("Organization");
inline const QString kTextCheckingStreetKey = QStringLiteral("Street");
inline const QString kTextCheckingCityKey = QStringLiteral("City");
inline const QString kTextCheckingStateKey = QStringLiteral("State");
inline const QString kTextCheckingZIPKey = QStringLiteral("ZIP");
inline const QString kTextCheckingCountryKey = QStringLiteral("Country");

// Text-checking key to the one value found for it.
using TextCheckingDetails = QHash<QString, QString>;

} // namespace zentact
