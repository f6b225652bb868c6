#pragma once
// The record classes and the account code ask their queries through interfaces of their
// own (RecordQueries, AccountQueries), installed at launch. These bind those interfaces
// to Queries; the application installs them with installRecordServices and
// installAccountServices.
//
// Threads: as Queries (the caller runs on the context's queue).

#include "ZentactModel/Accounts/AccountServices.h"
#include "ZentactModel/Entities/RecordServices.h"

#include <memory>

namespace zentact {

std::shared_ptr<RecordQueries> makeRecordQueries();
std::shared_ptr<AccountQueries> makeAccountQueries();

} // namespace zentact
