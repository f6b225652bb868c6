#include "CardServices.h"

#include <mutex>

namespace zentact {

namespace {
std::mutex g_mutex;
CardServices g_services;

template <class T>
T& required(const std::shared_ptr<T>& service, const char* what) {
  if (!service) throw RecordServiceMissing(QString::fromLatin1(what));
  return *service;
}
} // namespace

void installCardServices(CardServices services) {
  std::lock_guard lock(g_mutex);
  g_services = std::move(services);
}

const CardServices& cardServices() {
  std::lock_guard lock(g_mutex);
  return g_services;
}

ContactNameProvider& contactNameProvider() {
  return required(cardServices().names, "the contact name provider");
}

CardTitleSearch& cardTitleSearch() {
  return required(cardServices().titleSearch, "the data source's title search");
}

} // namespace zentact
