#include "ZentactModel/Store/NotificationNames.h"

namespace zentact {

QString notificationNameOf(long long identifier, const std::optional<QString>& objectTypeName,
                           const std::optional<QString>& className) {
  QString prefix = QStringLiteral("global");
  if (objectTypeName)
    prefix = *objectTypeName;
  else if (className)
    prefix = *className + QStringLiteral(".Type");
  return prefix + QLatin1Char('.') + QString::number(identifier);
}

void postNotification(long long identifier, const std::optional<QString>& objectTypeName,
                      const std::optional<QString>& className, const void* sender,
                      const basis::Value& userInfo) {
  basis::NotificationCenter::defaultCenter().post(
      notificationNameOf(identifier, objectTypeName, className), sender, userInfo);
}

} // namespace zentact
