// The other live accounts that share an account's sign-in, so that removing one of two
// accounts signed in as the same user does not sign the other one out.
#include "RemoteServiceMO.h"

#include "ZentactModel/Accounts/AccountServices.h"
#include "ZentactModel/Store/ContextExtras.h"

namespace zentact {

namespace {

bool loginsMatch(const RemoteServiceMO& a, const RemoteServiceMO& b) {
  const auto loginA = a.maskedLogin();
  const auto loginB = b.maskedLogin();
  return loginA && loginB && !loginA->isEmpty() && !loginB->isEmpty() &&
         loginA->compare(*loginB, Qt::CaseInsensitive) == 0;
}

std::shared_ptr<RemoteServiceMO> firstLiveSibling(
    const RemoteServiceMO& service, const std::function<bool(const RemoteServiceMO&)>& qualifies) {
  const auto context = contextOf(service);
  const auto name = service.serviceName();
  if (!context || !name || name->isEmpty()) return nullptr;
  AccountTasks& tasks = accountTasks();
  for (const auto& candidate : accountQueries().remoteServicesForName(*name, context)) {
    if (!candidate || candidate.get() == &service || retainedObjectHasBeenDeleted(*candidate) ||
        tasks.isServiceDeleting(*candidate))
      continue;
    if (candidate->serviceName() != name) continue;
    if (qualifies(*candidate)) return candidate;
  }
  return nullptr;
}

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

std::shared_ptr<RemoteServiceMO> RemoteServiceMO::survivingServiceSharingCredentials() const {
  return firstLiveSibling(
      *this, [this](const RemoteServiceMO& other) { return loginsMatch(*this, other); });
}

std::shared_ptr<RemoteServiceMO> RemoteServiceMO::otherServicesWithSameName() const {
  return firstLiveSibling(*this, [this](const RemoteServiceMO& other) {
    const auto mine = nonEmpty(msalAccountIdentifier());
    const auto theirs = nonEmpty(other.msalAccountIdentifier());
    if (mine && theirs) return *mine == *theirs;
    return loginsMatch(*this, other);
  });
}

} // namespace zentact
