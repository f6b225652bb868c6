#include "RecordServices.h"

#include <mutex>

namespace zentact {

namespace {
std::mutex g_mutex;
RecordServices g_services;
} // namespace

void installRecordServices(RecordServices services) {
  std::lock_guard lock(g_mutex);
  g_services = std::move(services);
}

const RecordServices& recordServices() {
  std::lock_guard lock(g_mutex);
  return g_services;
}

RecordQueries& recordQueries() {
  const auto& queries = recordServices().queries;
  if (!queries) throw RecordServiceMissing(QStringLiteral("the model queries"));
  return *queries;
}

} // namespace zentact
