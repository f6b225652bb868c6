#pragma once
// The task manager as the record classes and the accounts see it: the application installs
// these in RecordServices::taskManager and AccountServices::tasks at launch, so that
// records tell the running tasks of their changes and accounts find their passwords.
//
// Both act on the shared task manager (TaskManager::sharedManager()) at the moment of each
// call. Threads: as the interfaces they implement say.

#include "ZentactModel/Accounts/AccountServices.h"
#include "ZentactModel/Entities/RecordServices.h"

#include <memory>

namespace zentact {

std::shared_ptr<RecordTaskManager> makeRecordTaskManager();
std::shared_ptr<AccountTasks> makeAccountTasks();

// Registers the task class and the account-kind answers of every sync engine the model
// has with the task manager, so that its factory makes their accounts' tasks. The
// application calls it once at launch, before it starts the accounts' tasks.
void installSyncEngines();

} // namespace zentact
