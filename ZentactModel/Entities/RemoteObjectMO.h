#pragma once
// RemoteObjectMO: the server-side identity of one synced card or book (entity
// "RemoteObject"): its identifier on the server, the versions and times the server
// reported, the access it grants and the per-engine sync state. Several views share
// one stored attribute: editURL holds the change key, entity tag or sync token;
// selfURL the container sync state, delta link or per-object sync data; alternateURL
// the checksum dictionary.
//
// Used on the queue of the record's context.

#include "RecordValues.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QMap>

namespace zentact {

class SyncableObjectMO;
class RemoteServiceMO;

struct RemoteObjectAttribute {
  static QString localObjectDirect() { return QStringLiteral("localObjectDirect"); }
  static QString remoteLastModTime() { return QStringLiteral("remoteLastModTime"); }
  static QString theRemoteService() { return QStringLiteral("theRemoteService"); }
  static QString xProps() { return QStringLiteral("xProps"); }
  static QString remoteAlternativeID() { return QStringLiteral("remoteAlternativeID"); }
};

class RemoteObjectMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("RemoteObject"));
  }
  // Seconds after 1970 at or below which an EventKit time stamp means nothing.
  static constexpr double kMeaningfulEventKitTimestampFloor = 4233600.0;
  static QString eventKitLastPushSuccessDateKey() {
    return QStringLiteral("EventKitLastPushSuccessDate");
  }
  static QString eventKitRemoteLastModTimeTrustedKey() {
    return QStringLiteral("EventKitRemoteLastModTimeIsTrusted");
  }
  static bool hasMeaningfulEventKitTimestamp(const std::optional<basis::Date>& date);

  // The object's identifier on the server (a card's file name, a book's href).
  std::optional<QString> remoteID() const { return stringValue(*this, QStringLiteral("remoteID")); }
  void setRemoteID(const std::optional<QString>& id) {
    setValue(QStringLiteral("remoteID"), id ? basis::Value(*id) : basis::Value());
  }
  std::optional<basis::Date> remoteLastUpdateTime() const {
    return dateValue(*this, QStringLiteral("remoteLastUpdateTime"));
  }
  void setRemoteLastUpdateTime(const std::optional<basis::Date>& date) {
    setValue(QStringLiteral("remoteLastUpdateTime"), date ? basis::Value(*date) : basis::Value());
  }

  std::shared_ptr<SyncableObjectMO> localObjectDirect() const;
  void setLocalObjectDirect(const std::shared_ptr<SyncableObjectMO>& mirror);

  std::optional<QString> dynAnyChangeKey() const { return editURL(); }
  void setDynAnyChangeKey(const std::optional<QString>& v) { setEditURL(v); }
  std::optional<QString> dynContactETag() const { return editURL(); }
  void setDynContactETag(const std::optional<QString>& v) { setEditURL(v); }
  std::optional<QString> dynBookSyncToken() const { return editURL(); }
  void setDynBookSyncToken(const std::optional<QString>& v) { setEditURL(v); }
  std::optional<QString> dynContainerSyncState() const { return selfURL(); }
  void setDynContainerSyncState(const std::optional<QString>& v) { setSelfURL(v); }
  std::optional<QString> dynContainerDeltaLink() const { return selfURL(); }
  void setDynContainerDeltaLink(const std::optional<QString>& v) { setSelfURL(v); }
  // Strings-file text: every value reads back as text; empty when unreadable.
  QMap<QString, QString> dynSyncDataDict() const;
  void setDynSyncDataDict(const QMap<QString, QString>& dict);
  QMap<QString, QString> dynAnyChecksumDict() const;
  void setDynAnyChecksumDict(const QMap<QString, QString>& dict);

  bool dynContainterHasChanges() const { return transIgnoreConflictBool(); }
  void setDynContainterHasChanges(bool on) { setTransIgnoreConflictBool(on); }
  bool transIgnoreConflictBool() const;
  void setTransIgnoreConflictBool(bool on);
  bool createdLocallyBool() const;
  void setCreatedLocallyBool(bool on);
  std::uint64_t remoteAccessInt() const {
    return unsignedValue(*this, QStringLiteral("remoteAccess"));
  }
  // Writes only when the value differs.
  void setRemoteAccessInt(std::uint64_t access);

  basis::Value::Dictionary xPropsDict() const;
  void setXPropsDict(const basis::Value::Dictionary& props);
  // A group card that an earlier version kept on a Google CardDAV server (kept in the
  // extra properties; NO removes the key).
  bool googleLegacyGroupCard() const;
  void setGoogleLegacyGroupCard(bool legacy);
  std::optional<QString> dynEWSFullSyncMarker() const;
  void setDynEWSFullSyncMarker(const std::optional<QString>& marker);
  bool dynEventKitRemoteLastModTimeIsTrusted() const;
  void setDynEventKitRemoteLastModTimeIsTrusted(bool trusted);
  std::optional<basis::Date> dynTrustedEventKitRemoteLastModTime() const;
  std::optional<basis::Date> dynEventKitLastPushSuccessDate() const;
  void setDynEventKitLastPushSuccessDate(const std::optional<basis::Date>& date);
  void updateTrackedEventKitRemoteLastModTimeUsing(const std::optional<basis::Date>& reported,
                                                   const std::optional<basis::Date>& fallback);

private:
  std::optional<QString> editURL() const { return stringValue(*this, QStringLiteral("editURL")); }
  void setEditURL(const std::optional<QString>& v);
  std::optional<QString> selfURL() const { return stringValue(*this, QStringLiteral("selfURL")); }
  void setSelfURL(const std::optional<QString>& v);
  void setXPropsKey(const QString& key, const basis::Value& value);
};

} // namespace zentact
