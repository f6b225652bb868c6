#pragma once
// What the contacts provider stands on in the application: the windows' data source, a
// live query on a private context of its own.
//
// Threads: the data source is made, set up and torn down on the main thread and reports
// there.

#include "ZentactModel/Sync/ServiceTasks/ContactsProviderTask.h"

#include <memory>

namespace zentact {

// A ProviderDataSource over a registered DataSource of that name on the context.
std::shared_ptr<ProviderDataSource> makeProviderDataSource(
    const QString& name, const store::ManagedObjectContextPtr& context);

} // namespace zentact
