#pragma once
// Record classes whose behaviour their own subsystems add: smart groups, calendar
// time-blocking rules and server labels; and the server notices of an account.
//
// Used on the queue of the record's context.

#include "LabelWrapper.h"
#include "RecordValues.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

namespace zentact {

class RemoteServiceMO;

class SmartGroupMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
};
// A saved search over cards.
class BookSmartGroupMO : public SmartGroupMO {
public:
  using SmartGroupMO::SmartGroupMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("BookSmartGroup"));
  }
};
class CalendarTimeBlockingRuleMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
};
class LabelMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  // The label as a value; an absent name reads as the empty text, absent numbers as 0.
  LabelWrapper toWrapper() const;
};

// Kinds of server notices.
enum class NotificationType : long long {
  serverNotification = 3,
  bonjourChange = 11,
  exchangeChange = 13,
  cardDAVChange = 15
};

// A notice that an account produced for the user (entity "Notification").
class NotificationMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("Notification"));
  }
  // A new notice of the account: new uid, made now, new to the user.
  static std::shared_ptr<NotificationMO> makeNotificationOfType(
      long long type, const std::shared_ptr<RemoteServiceMO>& service,
      const store::ManagedObjectContextPtr& context);

  long long typeInt() const;
  void setTypeInt(long long type);
  // Write only when the value differs.
  bool transMarkBool() const;
  void setTransMarkBool(bool on);
  bool transNewBool() const;
  void setTransNewBool(bool on);
  // Always writes.
  bool shownInNCBool() const;
  void setShownInNCBool(bool on);
  // None or an empty dictionary stores none.
  void setArchivedData(const std::optional<basis::Value::Dictionary>& data);
  std::optional<basis::Value::Dictionary> getArchivedData() const;
};

} // namespace zentact
