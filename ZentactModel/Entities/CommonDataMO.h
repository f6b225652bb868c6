#pragma once
// CommonDataMO: the base of every user data record (entity "CommonData"): every card
// (ContactMO, through CommonChildMO) and every address book (BookMO, through
// CommonContainerMO). It owns what they share: the common stored attributes, the link
// to the record's sync mirror (objectInfo, whose uid is the record's uid), typed access
// to archived texts, colours and calendar dates with their caches, the effective access
// and title, and the class operations that create, delete, recreate and purge
// record/mirror pairs under a sync.
//
// Records are used only on the queue of their context. Operations that change records
// take the context to work in and isSyncing: false marks a user change (the mirror is
// stamped as modified by the user and the owning account's task is asked to sync),
// true a change made by a sync engine (stamped, nothing scheduled for the own account).
//
// Caches (RecordCaches): decoded attribute values under the attribute's key, derived
// values in the custom cache. Any change of a key drops its decoded value and every
// derived value; turning into a fault drops both.

#include "RecordCaches.h"
#include "RecordValues.h"

#include "DXCalendarDate/DXCalendarDate.h"
#include "Fundex/AttributedStrings/ArchivedText.h"
#include "basis/values/AttributedString.h"
#include "store/ManagedObjectContext.h"

#include <QColor>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>

namespace zentact {

class BookMO;
class CommonServiceMO;
class LabelMO;
class NotificationMO;
class ContactMO;
class RemoteObjectMO;
class RemoteServiceMO;
class SyncableObjectMO;
class SyncableContainerMO;

// Access levels; the sync engines also store 5, which ranks above owner.
using AccessType = std::uint64_t;
inline constexpr AccessType kAccessNone = 0;
inline constexpr AccessType kAccessLessThanRead = 1;
inline constexpr AccessType kAccessReadOnly = 2;
inline constexpr AccessType kAccessReadWrite = 3;
inline constexpr AccessType kAccessOwner = 4;

// Account kinds held in an account's serviceName.
inline const QString kServiceCardDAV = QStringLiteral("CardDAV Synchronization");
inline const QString kServiceExchange = QStringLiteral("Exchange Synchronization");
inline const QString kServiceMSGraph = QStringLiteral("MSGraph");
inline const QString kServiceBonjourSubscribe = QStringLiteral("Bonjour Subscribe Synchronization");
inline const QString kServiceBonjourPublish = QStringLiteral("Bonjour Publish Synchronization");

struct CommonDataAttribute {
  static QString access() { return QStringLiteral("access"); }
  static QString localTags() { return QStringLiteral("localTags"); }
  static QString tags() { return QStringLiteral("tags"); }
  // The mirror's uid: where a record's identifier is stored.
  static QString uid() { return QStringLiteral("uid"); }
  static QString objectInfo() { return QStringLiteral("objectInfo"); }
  static QString localSortOrder() { return QStringLiteral("localSortOrder"); }
  static QString localHidden() { return QStringLiteral("localHidden"); }
  static QString localURL() { return QStringLiteral("localURL"); }
  static QString title() { return QStringLiteral("title"); }
  static QString content() { return QStringLiteral("content"); }
  static QString location() { return QStringLiteral("location"); }
  static QString locationURL() { return QStringLiteral("locationURL"); }
  static QString localContent() { return QStringLiteral("localContent"); }
};

class CommonDataMO : public store::ManagedObject, public RecordCaches {
public:
  using ConfigurationBlock = std::function<void(CommonDataMO&)>;
  using ManagedObject::ManagedObject;

  // --- Identity and typed views
  // The mirror's uid; empty without a mirror or uid.
  QString uid() const;
  std::shared_ptr<SyncableObjectMO> objectInfo() const;
  void setObjectInfo(const std::shared_ptr<SyncableObjectMO>& mirror);
  AccessType accessTypeInt() const;
  void setAccessTypeInt(AccessType access);
  long long localSortOrderInt() const;
  void setLocalSortOrderInt(long long order);
  void setSortPositionFromHint(long long hint) { setLocalSortOrderInt(hint); }
  bool isContainer() const;
  bool isChild() const;
  // The card's book, or the book itself.
  std::shared_ptr<BookMO> parentContainer() const;
  // The identifier other devices know the record by: the server's remote ID on accounts
  // whose servers name records themselves (not CardDAV, not local-network subscriptions),
  // else the mirror's uid; none without a mirror.
  std::optional<QString> contactGlobalUID() const;
  // Card: "<card uid>/<book uid>/<account uid or local>", "//" without a card mirror;
  // book: "<book uid>/<account uid or local>", "/" without a book mirror.
  QString pathToServiceUID() const;

  // --- Archived attributed texts (an empty text is stored as none)
  std::optional<basis::AttributedString> attributedStringValueForKey(const QString& key);
  void setAttributedStringValue(const std::optional<basis::AttributedString>& value,
                                const QString& key);
  std::optional<basis::AttributedString> trimmedAttributedStringValueForKey(
      const QString& key, bool removingLineBreaks);
  std::optional<QString> stringValueForKey(const QString& key);
  void setStringValueAsAttributedString(const std::optional<QString>& value, const QString& key);

  std::optional<basis::AttributedString> titleAttributedStr() {
    return attributedStringValueForKey(CommonDataAttribute::title());
  }
  void setTitleAttributedStr(const std::optional<basis::AttributedString>& v) {
    setAttributedStringValue(v, CommonDataAttribute::title());
  }
  std::optional<QString> titleStr() { return stringValueForKey(CommonDataAttribute::title()); }
  void setTitleStr(const std::optional<QString>& v) {
    setStringValueAsAttributedString(v, CommonDataAttribute::title());
  }
  std::optional<QString> contentStr() { return stringValueForKey(CommonDataAttribute::content()); }
  void setContentStr(const std::optional<QString>& v) {
    setStringValueAsAttributedString(v, CommonDataAttribute::content());
  }
  std::optional<QString> localContentStr() {
    return stringValueForKey(CommonDataAttribute::localContent());
  }
  void setLocalContentStr(const std::optional<QString>& v) {
    setStringValueAsAttributedString(v, CommonDataAttribute::localContent());
  }
  std::optional<basis::AttributedString> titleAttributedTrimmedStr() {
    return trimmedAttributedStringValueForKey(CommonDataAttribute::title(), true);
  }
  std::optional<basis::AttributedString> titleAttributedTrimmedWithLineBreaksStr() {
    return trimmedAttributedStringValueForKey(CommonDataAttribute::title(), false);
  }

  // --- Other typed values; the setters answer whether the stored value changed
  std::optional<DXCalendarDate> calendarDateValueForKey(const QString& key);
  bool setCalendarDateValue(const std::optional<DXCalendarDate>& date, const QString& key);
  // An unset colour reads as black.
  QColor colorValueForKey(const QString& key);
  bool setColorValue(const std::optional<QColor>& color, const QString& key);

  // Fonts in their stored form; none when absent or not a font archive.
  std::optional<ArchivedFont> fontValueForKey(const QString& key);
  bool setFontValue(const std::optional<ArchivedFont>& font, const QString& key);

  // --- Questions
  bool isPublishedViaBonjour();
  bool isPublishedToService(const CommonServiceMO* service) const;
  bool subscribedToContainerFromAnotherService();
  bool autoFetchAttachments() const;
  bool canHoldAttachments() const;
  bool canHoldPrivateContacts() const;
  bool canUpdateProfileImage() const { return true; }
  // Keys in only one dictionary, or in both with different values.
  static QSet<QString> changedKeysBetweenChecksumDicts(
      const std::optional<QMap<QString, QString>>& a,
      const std::optional<QMap<QString, QString>>& b);
  // The members of the named to-many relationships ("attachmentExtras" and "fields"
  // when none are given).
  QList<store::ManagedObjectPtr> allExtrasForRelationships(
      const std::optional<QStringList>& relationships = std::nullopt) const;
  // "ContactAttachmentExtra" or "FieldData" with that uid; none for any other type.
  store::ManagedObjectPtr extraDataOfType(const QString& type, const QString& uid) const;

  // --- Effective access and titles
  AccessType effectiveAccess(bool wantAccessForChildren, bool isSyncing);
  AccessType effectiveAccessWhileSyncing(bool isSyncing) {
    return effectiveAccess(false, isSyncing);
  }
  basis::AttributedString effectiveAttributedTitleWhileSyncing(bool isSyncing, AccessType access);
  basis::AttributedString effectiveAttributedTitleWhileSyncing(bool isSyncing) {
    return effectiveAttributedTitleWhileSyncing(isSyncing, effectiveAccessWhileSyncing(isSyncing));
  }
  QString effectiveTitleWhileSyncing(bool isSyncing, AccessType access) {
    return effectiveAttributedTitleWhileSyncing(isSyncing, access).string();
  }
  QString effectiveTitleWhileSyncing(bool isSyncing) {
    return effectiveAttributedTitleWhileSyncing(isSyncing).string();
  }
  // True when the shared title was written (owner), false when only the local title was.
  bool setEffectiveAttributedTitle(const std::optional<basis::AttributedString>& title,
                                   bool isSyncing, AccessType access);
  bool setEffectiveAttributedTitle(const std::optional<basis::AttributedString>& title,
                                   bool isSyncing) {
    return setEffectiveAttributedTitle(title, isSyncing, effectiveAccessWhileSyncing(isSyncing));
  }
  bool setEffectiveTitle(const std::optional<QString>& title, bool isSyncing, AccessType access);
  bool setEffectiveTitle(const std::optional<QString>& title, bool isSyncing) {
    return setEffectiveTitle(title, isSyncing, effectiveAccessWhileSyncing(isSyncing));
  }

  // --- Creating, deleting, recreating and purging record/mirror pairs
  // entityName must be "Contact" or "Book"; anything else throws std::invalid_argument.
  static std::shared_ptr<CommonDataMO> makeObject(
      const QString& entityName, const std::shared_ptr<BookMO>& container,
      const std::shared_ptr<RemoteServiceMO>& owningService,
      const store::ManagedObjectContextPtr& context, bool isSyncing, bool saveDBIfPossible,
      const ConfigurationBlock& configure = {});
  static std::shared_ptr<ContactMO> makeContactInBook(const std::shared_ptr<BookMO>& book,
                                                      const store::ManagedObjectContextPtr& context,
                                                      bool isSyncing, bool saveDBIfPossible);
  static std::shared_ptr<BookMO> makeContainerOnService(
      const std::shared_ptr<RemoteServiceMO>& service,
      const store::ManagedObjectContextPtr& context, bool isSyncing, bool saveDBIfPossible);
  static std::shared_ptr<BookMO> makeBookOnService(const std::shared_ptr<RemoteServiceMO>& service,
                                                   const store::ManagedObjectContextPtr& context,
                                                   bool isSyncing, bool saveDBIfPossible) {
    return makeContainerOnService(service, context, isSyncing, saveDBIfPossible);
  }

  // saveDBIfPossible has no effect: deletions are saved by their callers.
  static void deleteObject(const std::shared_ptr<CommonDataMO>& record, bool propagateChanges,
                           const store::ManagedObjectContextPtr& context, bool isSyncing,
                           bool informUIDuringSync, bool saveDBIfPossible = false);
  static void deleteContact(const std::shared_ptr<CommonDataMO>& card,
                            const store::ManagedObjectContextPtr& context, bool isSyncing,
                            bool informUIDuringSync) {
    deleteObject(card, true, context, isSyncing, informUIDuringSync);
  }
  static void deleteBook(const std::shared_ptr<CommonDataMO>& book,
                         const store::ManagedObjectContextPtr& context, bool isSyncing,
                         bool informUIDuringSync) {
    deleteObject(book, true, context, isSyncing, informUIDuringSync);
  }

  // A new, empty data record of the entity for the mirror (an earlier one is deleted).
  static std::shared_ptr<CommonDataMO> recreateDataForSyncableObject(
      const std::shared_ptr<SyncableObjectMO>& mirror, const QString& entityName,
      const store::ManagedObjectContextPtr& context, bool isSyncing);
  static std::shared_ptr<ContactMO> undeleteContactForSyncableInfo(
      const std::shared_ptr<SyncableObjectMO>& mirror,
      const store::ManagedObjectContextPtr& context, bool isSyncing);
  static std::shared_ptr<BookMO> undeleteContainerForSyncableInfo(
      const std::shared_ptr<SyncableObjectMO>& mirror,
      const store::ManagedObjectContextPtr& context, bool isSyncing);

  // The cards (and their mirrors when not syncing) and attachment files go; true when
  // synthesized server notices of the book were deleted.
  bool purgeChildren(bool children, bool attachments, const store::ManagedObjectContextPtr& context,
                     bool isSyncing, bool canBroadcastToUI = true);

  // The owned book holding a card of that uid, else a writable one, else the last seen.
  static std::shared_ptr<BookMO> ownedOrWritableOrReadableContainerForChildWithUID(
      const std::optional<QString>& uid, const store::ManagedObjectContextPtr& context,
      bool isSyncing);
  std::shared_ptr<RemoteServiceMO> owningServiceIfSyncInProgress(bool syncInProgress) const;

  // Deletes the card's extras, keeping each one's preserved attributes under its
  // similarity hash: all but managed attachments (unless includingManagedAttachments)
  // and entities listed in excluding.
  basis::Value::Dictionary attributeDictByStrippingExtras(
      bool includingLocal, bool includingManagedAttachments,
      const std::optional<QStringList>& excludingEntitiesOfType,
      const store::ManagedObjectContextPtr& context, bool isSyncing);

  // --- Accounts (main thread, main-queue context unless a context is given)
  // A new account record: new uid, the kind, last sync attempt at the 1970 reference date.
  static std::shared_ptr<RemoteServiceMO> makeRemoteServiceUsingContext(
      const store::ManagedObjectContextPtr& context, const QString& serviceName);
  // The account as an object of the main-queue context; none when it cannot get there.
  static std::shared_ptr<RemoteServiceMO> remoteServiceInMainContext(
      const std::shared_ptr<RemoteServiceMO>& service);
  // Removes the account unless its background task is in a run (the account then stays,
  // disabled, until the task exits); saves and schedules the task's exit.
  static void deleteRemoteServiceTaskFor(const std::shared_ptr<RemoteServiceMO>& service);
  // Removes the account now with its books, cards and attachment files; true when the
  // application was told at once (else it hears after the next save).
  static bool deleteRemoteServiceNowFor(const std::shared_ptr<RemoteServiceMO>& service);
  // The two flags have no effect.
  static std::shared_ptr<LabelMO> makeLabel(const QString& name, long long type,
                                            const std::shared_ptr<RemoteServiceMO>& service,
                                            const store::ManagedObjectContextPtr& context,
                                            bool isSyncing, bool saveDBIfPossible);
  static std::shared_ptr<NotificationMO> makeNotificationOfType(
      long long type, const std::shared_ptr<RemoteServiceMO>& service,
      const store::ManagedObjectContextPtr& context);
  // Account events, passed to the task manager for the application.
  static void remoteServiceHasNotificationChanges(const std::shared_ptr<RemoteServiceMO>& service);
  static void remoteServiceHasSentChangesToServer(const std::shared_ptr<RemoteServiceMO>& service);
  static void remoteServiceInitialSyncHasPulledContainers(
      const std::shared_ptr<RemoteServiceMO>& service);
  static void remoteServiceInitialSyncHasCompleted(const std::shared_ptr<RemoteServiceMO>& service);
  static void remoteServiceHasMeCardChanges(const std::shared_ptr<RemoteServiceMO>& service);
  // A local-network subscription without subscribed books looks for publishers again.
  void refreshServerListIfNeeded(RemoteServiceMO& service);

  // --- Object life
  void didChangeValueForKey(const QString& key) override;
  void didTurnIntoFault() override;

protected:
  // The owning account of the record's book, through the mirrors; none when local.
  std::shared_ptr<RemoteServiceMO> owningServiceOfBook() const;
};

} // namespace zentact
