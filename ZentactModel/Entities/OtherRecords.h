#pragma once
// Record classes whose behaviour their own subsystems add: smart groups, calendar
// time-blocking rules and server labels; and the server notices of an account.
//
// Used on the queue of the record's context.

#include "LabelWrapper.h"
#include "RecordValues.h"
#include "SmartGroupMO.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

namespace zentact {

class RemoteServiceMO;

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
// A label of an account's server (entity "Label"): a Google contact label (type 2) or a
// Microsoft Graph category (type 0).
class LabelMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() { return store::FetchRequest(QStringLiteral("Label")); }
  long long typeInt() const;
  // Writes only when the value differs.
  void setTypeInt(long long type);
  // None for colorRGB 0 (so pure black reads as none); setting none stores 0.
  std::optional<QColor> color() const;
  void setColor(const std::optional<QColor>& color);
  LabelWrapper toWrapper() const { return LabelWrapper(*this); }
  basis::Value::Dictionary toDictionary() const { return toWrapper().toDictionary(); }
  // {name: {"color": colorRGB}}.
  basis::Value::Dictionary toTagHistoryEntryDictionary() const;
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
