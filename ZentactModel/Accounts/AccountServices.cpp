#include "AccountServices.h"

#include "ZentactModel/Entities/RecordServices.h"

#include <mutex>

namespace zentact {

namespace {
std::mutex g_mutex;
AccountServices g_services;

template <class T>
T& installed(std::shared_ptr<T> AccountServices::*part, const char* what) {
  std::shared_ptr<T> found;
  {
    std::lock_guard lock(g_mutex);
    found = g_services.*part;
  }
  if (!found) throw AccountServiceMissing(QString::fromUtf8(what));
  // The application keeps its services installed for the life of the process.
  return *found;
}
} // namespace

void installAccountServices(AccountServices services) {
  std::lock_guard lock(g_mutex);
  g_services = std::move(services);
}

AccountTasks& accountTasks() {
  return installed(&AccountServices::tasks, "the sync tasks");
}
AccountCardDAVInfo& accountCardDAVInfo() {
  return installed(&AccountServices::cardDAV, "the CardDAV engine");
}
AccountQueries& accountQueries() {
  return installed(&AccountServices::queries, "the account queries");
}

RecordAccountInfo& requiredAccountInfo() {
  const auto& info = recordServices().accountInfo;
  if (!info) throw AccountServiceMissing(QStringLiteral("the account information"));
  return *info;
}

} // namespace zentact
