#pragma once
// In which vCard versions a property, parameter, TYPE value, encoding or value type
// exists. Advisory: reading and writing do not consult these tables. A name that no
// table knows is supported in every version. Versions are numbers: 2 (2.1), 3, 4.
//
// Thread-safety: the tables are built once (initialize, or on first use) and
// read-only afterwards; the tests may run on any thread.

#include <QString>

namespace zentact::vcard {

void initialize();
bool propertyIsSupportedForVersion(const QString& name, int version);
bool parameterIsSupportedForVersion(const QString& name, int version);
bool typeIsSupportedForVersion(const QString& name, int version);
bool encodingIsSupportedForVersion(const QString& name, int version);
bool valueIsSupportedForVersion(const QString& name, int version);

} // namespace zentact::vcard
