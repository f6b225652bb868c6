#pragma once
// CommonContainerMO: a record that holds children (entity "CommonContainer"); BookMO
// derives from it. Adds the subscription state, the local display settings and the
// passwords with which the book is shared with other Macs on the local network.
//
// Passwords of local-network sharing live in the keychain (platform/secrets); the
// record's localReadPassword, localWritePassword and localSubscribePassword hold only a
// reference to the keychain item. What travels between Macs is the masked form of the
// password (maskedData of its UTF-8 bytes), made when it is sent or compared, so peers
// see what they always saw. A record written before passwords moved to the keychain
// holds the masked bytes themselves; they still read.
//
// Used on the queue of the record's context; the keychain calls block briefly.

#include "CommonDataMO.h"

namespace zentact {

class SyncableBookMO;

struct CommonContainerAttribute {
  static QString localTitle() { return QStringLiteral("localTitle"); }
  static QString localColor() { return QStringLiteral("localColor"); }
  static QString localSubscribePassword() { return QStringLiteral("localSubscribePassword"); }
  static QString localReadPassword() { return QStringLiteral("localReadPassword"); }
  static QString localWritePassword() { return QStringLiteral("localWritePassword"); }
  static QString localSubscribeAccess() { return QStringLiteral("localSubscribeAccess"); }
};

// Subscription states held in localSubscription.
enum class SubscriptionSyncStatus : long long {
  notSubscribed = 0,
  initialSync = 1,
  incremental = 2
};

// The keychain service under which local-network passwords are kept.
inline const QString kLocalNetworkPasswordService = QStringLiteral("Zentact Local Network Sharing");

class CommonContainerMO : public CommonDataMO {
public:
  using CommonDataMO::CommonDataMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("CommonContainer"));
  }

  bool localIsUncheckedBool() const;
  void setLocalIsUncheckedBool(bool unchecked);
  AccessType localSubscribeAccessTypeInt() const;
  void setLocalSubscribeAccessTypeInt(AccessType access);
  SubscriptionSyncStatus subscriptionSyncStatusInt() const;
  void setSubscriptionSyncStatusInt(SubscriptionSyncStatus status);
  bool localFetchAttachmentsBool() const;
  void setLocalFetchAttachmentsBool(bool on);
  // Writes only when the value differs.
  void setFetchAttachments(bool on);
  bool localShowNotificationsBool() const;
  void setLocalShowNotificationsBool(bool on);
  // True when never stored.
  bool localShowGraphicPreviewsBool() const;
  void setLocalShowGraphicPreviewsBool(bool on);

  std::optional<basis::AttributedString> localTitleAttributedStr() {
    return attributedStringValueForKey(CommonContainerAttribute::localTitle());
  }
  void setLocalTitleAttributedStr(const std::optional<basis::AttributedString>& title) {
    setAttributedStringValue(title, CommonContainerAttribute::localTitle());
  }
  std::optional<QString> localTitleStr() {
    return stringValueForKey(CommonContainerAttribute::localTitle());
  }
  void setLocalTitleStr(const std::optional<QString>& title) {
    setStringValueAsAttributedString(title, CommonContainerAttribute::localTitle());
  }
  std::optional<QString> localOrRemoteTitle();
  QColor localColorAsColor() { return colorValueForKey(CommonContainerAttribute::localColor()); }
  bool setLocalColorAsColor(const std::optional<QColor>& color) {
    return setColorValue(color, CommonContainerAttribute::localColor());
  }
  // The stored number in decimal; "0" when unset.
  QString localColorAsString() const;
  std::optional<long long> unsafeInternalLocalColor() const;
  void setUnsafeInternalLocalColor(const std::optional<long long>& color);

  std::shared_ptr<SyncableBookMO> realSyncableInfo() const;
  void setRealSyncableInfo(const std::shared_ptr<SyncableBookMO>& mirror);
  // "<book uid>/<account uid or local>"; "/" without a mirror (containerPathUID: empty).
  QString containerPathToServiceUID() const;
  QString containerPathUID() const;
  bool isReadOnly() const { return accessTypeInt() < kAccessReadWrite; }

  std::shared_ptr<RemoteServiceMO> getRemoteService() const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfExchange() const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfCardDAV() const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfMSGraphWithPersonalOnly(
      bool personalOnly) const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfExchangeOrMSGraph() const;
  std::shared_ptr<RemoteObjectMO> getRemoteObject() const;
  bool isLocallyOwned() const { return getRemoteService() == nullptr; }

  // A book of this Mac is always subscribed (while its mirror lives).
  bool subscribedTo() const;
  bool allowPublishingViaBonjour() const;
  bool synchingWithService(const CommonServiceMO* service) const;
  bool isVisibleAndChecked() const;
  // Not unchecked and subscribed.
  bool isEnabled() const { return !localIsUncheckedBool() && subscribedTo(); }
  AccessType effectiveAccessForChildrenWhileSyncing(bool isSyncing) {
    return effectiveAccess(true, isSyncing);
  }

  // --- Local-network passwords: the clear text (from the keychain) and its masked form.
  // A setter answers false when the keychain refused the password (nothing changes).
  std::optional<QString> maskedLocalReadPassword() const;
  bool setMaskedLocalReadPassword(const std::optional<QString>& password);
  std::optional<QString> maskedLocalWritePassword() const;
  bool setMaskedLocalWritePassword(const std::optional<QString>& password);
  std::optional<QString> maskedLocalSubscribePassword() const;
  bool setMaskedLocalSubscribePassword(const std::optional<QString>& password);
  // What is sent and compared: the masked bytes; empty for no password.
  QByteArray maskedPasswordData(const QString& key) const;
  std::optional<QString> passwordForKey(const QString& key) const;
  bool setPasswordForKey(const std::optional<QString>& password, const QString& key);

  // Offered data is the subscriber's masked password.
  bool passwordGrantsReadAccess(const QByteArray& offered) const;
  bool passwordGrantsWriteAccess(const QByteArray& offered) const;
  bool passwordWasNotNeeded(const QByteArray& offered) const;
};

} // namespace zentact
