#pragma once
// Notification names made of a type name and a number: "<Type>.<n>" for an object of a
// type, "<Type>.Type.<n>" for the type itself, "global.<n>" for neither. Pure; any thread.

#include "basis/notify/NotificationCenter.h"

#include <QString>

#include <optional>

namespace zentact {

QString notificationNameOf(long long identifier, const std::optional<QString>& objectTypeName,
                           const std::optional<QString>& className);
// Posts the named notification on the default centre with the sender and user info.
void postNotification(long long identifier, const std::optional<QString>& objectTypeName,
                      const std::optional<QString>& className, const void* sender,
                      const basis::Value& userInfo = basis::Value());

} // namespace zentact
