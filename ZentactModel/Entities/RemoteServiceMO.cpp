#include "RemoteServiceMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

namespace zentact {

long long RemoteServiceMO::serviceTypeInt() const {
  return integerValueForKey(*this, QStringLiteral("serviceType"));
}

std::optional<QString> RemoteServiceMO::maskedLogin() const {
  return unmaskedStringValueForKey(*this, QStringLiteral("login"));
}

bool RemoteServiceMO::autoSubscribeContainersBool() const {
  return boolValueForKey(*this, QStringLiteral("autoSubscribeContainers"));
}

bool RemoteServiceMO::autoPublishContainersBool() const {
  return boolValueForKey(*this, QStringLiteral("autoPublishContainers"));
}

bool RemoteServiceMO::serviceEnabledAndNotPendingAdditionBool() const {
  return boolValueForKey(*this, QStringLiteral("serviceEnabled")) &&
         !boolValueForKey(*this, QStringLiteral("pendingAddition"));
}

bool RemoteServiceMO::isMSGraphService() const {
  const long long type = serviceTypeInt();
  return type == 24 || type == 25;
}

} // namespace zentact
