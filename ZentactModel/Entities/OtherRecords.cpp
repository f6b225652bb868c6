#include "OtherRecords.h"

#include "RemoteServiceMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"

namespace zentact {

std::shared_ptr<NotificationMO> NotificationMO::makeNotificationOfType(
    long long type, const std::shared_ptr<RemoteServiceMO>& service,
    const store::ManagedObjectContextPtr& context) {
  auto notice = as<NotificationMO>(context->insertNewObject(QStringLiteral("Notification")));
  notice->setValue(QStringLiteral("uid"), generateUUID());
  notice->setValue(QStringLiteral("createTime"), basis::Date::now());
  notice->setObject(QStringLiteral("ownedBy"), service);
  notice->setTypeInt(type);
  notice->setTransNewBool(true);
  return notice;
}

long long NotificationMO::typeInt() const {
  return integerValueForKey(*this, QStringLiteral("type"));
}

void NotificationMO::setTypeInt(long long type) {
  setIntegerValue(*this, type, QStringLiteral("type"));
}

bool NotificationMO::transMarkBool() const {
  return boolValueForKey(*this, QStringLiteral("transMark"));
}

void NotificationMO::setTransMarkBool(bool on) {
  if (transMarkBool() != on) setBoolValue(*this, on, QStringLiteral("transMark"));
}

bool NotificationMO::transNewBool() const {
  return boolValueForKey(*this, QStringLiteral("transNew"));
}

void NotificationMO::setTransNewBool(bool on) {
  if (transNewBool() != on) setBoolValue(*this, on, QStringLiteral("transNew"));
}

bool NotificationMO::shownInNCBool() const {
  return boolValueForKey(*this, QStringLiteral("shownInNC"));
}

void NotificationMO::setShownInNCBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("shownInNC"));
}

void NotificationMO::setArchivedData(const std::optional<basis::Value::Dictionary>& data) {
  setArchivedValue(*this, data ? basis::Value(*data) : basis::Value(), QStringLiteral("data"));
}

std::optional<basis::Value::Dictionary> NotificationMO::getArchivedData() const {
  return unarchivedValueForKey(*this, QStringLiteral("data")).toDictionary();
}

} // namespace zentact
