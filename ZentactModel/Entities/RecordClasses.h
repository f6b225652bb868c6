#pragma once
// Registration of the record classes with the store, so that objects of each entity
// come back as the class the model descriptor names for it. Idempotent; any thread.
// The database controller registers before it loads the model.

#include <QString>
#include <QStringList>

namespace zentact {

void registerRecordClasses();
// The class names registered, for the check that classes and descriptor agree.
QStringList registeredRecordClassNames();

} // namespace zentact
