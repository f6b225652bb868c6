#pragma once
// RemoteServiceMO: one account (entity "RemoteService"). The account subsystem fills
// in its behaviour; what the record classes read of it is here.
//
// Used on the queue of the record's context.

#include "CommonServiceMO.h"

namespace zentact {

class RemoteServiceMO : public CommonServiceMO {
public:
  using CommonServiceMO::CommonServiceMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("RemoteService"));
  }
  std::optional<QString> serviceName() const {
    return stringValue(*this, QStringLiteral("serviceName"));
  }
  long long serviceTypeInt() const;
  // The login name in clear.
  std::optional<QString> maskedLogin() const;
  bool autoSubscribeContainersBool() const;
  bool autoPublishContainersBool() const;
  bool serviceEnabledAndNotPendingAdditionBool() const;
  // Microsoft Graph: a personal (24) or a work or school (25) account.
  bool isMSGraphService() const;
};

// An automation rule of an account.
class ServiceAutomationMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
};

} // namespace zentact
