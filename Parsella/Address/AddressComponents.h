#pragma once
// Address components: what address resolution turns an address text into. A map from
// the five component keys to text; an absent key is a component that was not resolved,
// and a value that is empty after trimming white space and line ends counts as missing
// wherever components are merged, compared or normalised. Values keep the case in which
// they were resolved.

#include <QMap>
#include <QString>

namespace zentact {

inline const QString CONTACT_ADDRESS_STREET = QStringLiteral("street");
inline const QString CONTACT_ADDRESS_CITY = QStringLiteral("city");
inline const QString CONTACT_ADDRESS_STATE = QStringLiteral("state");
inline const QString CONTACT_ADDRESS_POSTAL_CODE = QStringLiteral("zip");
inline const QString CONTACT_ADDRESS_COUNTRY = QStringLiteral("country");

using AddressComponents = QMap<QString, QString>;

} // namespace zentact
