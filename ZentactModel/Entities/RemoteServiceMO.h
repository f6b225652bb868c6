#pragma once
// RemoteServiceMO: one account (entity "RemoteService"): its attributes, its sync
// options with their previous copy, its sync data, its kind, endpoints and stored
// credentials, and its iCloud sign-in state.
//
// Sync options: a dictionary of string keys to property-list values, archived in
// "syncOptions". The reserved entry "syncOptionsChanged" holds the options as they were
// before the first update since they were last marked unchanged, so the engines can see
// what changed. The typed readers fall back to that previous copy. An empty dictionary
// is never stored.
//
// Used on the queue of the record's context.

#include "CommonServiceMO.h"
#include "OtherRecords.h"

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QUrl>

namespace zentact {

// Names of the attributes that other code addresses by name.
struct RemoteServiceAttribute {
  static QString uid() { return QStringLiteral("uid"); }
  static QString serviceEnabled() { return QStringLiteral("serviceEnabled"); }
  static QString pendingAddition() { return QStringLiteral("pendingAddition"); }
  static QString login() { return QStringLiteral("login"); }
  static QString title() { return QStringLiteral("title"); }
  static QString transPassword() { return QStringLiteral("transPassword"); }
  static QString token() { return QStringLiteral("token"); }
  static QString syncOptions() { return QStringLiteral("syncOptions"); }
  static QString ownedContainers() { return QStringLiteral("ownedContainers"); }
  static QString attachmentsToDelete() { return QStringLiteral("attachmentsToDelete"); }
  static QString lastSyncError() { return QStringLiteral("lastSyncError"); }
  static QString automations() { return QStringLiteral("automations"); }
};

// Service family names (serviceName).
inline const QString kCardDAVServiceName = QStringLiteral("CardDAV Synchronization");
inline const QString kCalDAVServiceName = QStringLiteral("CalDAV Synchronization");
inline const QString kExchangeServiceName = QStringLiteral("Exchange Synchronization");
inline const QString kBonjourSubscribeServiceName =
    QStringLiteral("Bonjour Subscribe Synchronization");
inline const QString kMSGraphServiceName = QStringLiteral("MSGraph");

// The account kinds the record tests (serviceType).
enum class RemoteServiceType : long long {
  googleCardDAV = 2,
  yahooCardDAV = 3,
  fruuxCardDAV = 4,
  fastDoviCardDAV = 5,
  office365EWS = 6,
  exchangeEWS = 7,
  exchangeEWSOther = 22,
  msGraphPersonal = 24,
  msGraphWork = 25,
  pelmorraCardDAV = 27
};

enum class MinimumTLSType : long long { automatic = 0, v1 = 1, v1_1 = 2, v1_2 = 3, v1_3 = 4 };

// The iCloud credential state, kept in the last sync error.
enum class ICloudDAVAuthenticationState : long long {
  none = 0,
  credentialsRejected = 1,
  credentialRetryRequested = 2,
  authenticationRetrying = 3
};

inline const QString kICloudAuthErrorDomain = QStringLiteral("Dayvex");
inline constexpr long long kICloudAuthErrorCode = -1012;
inline const QString kICloudDAVAuthenticationRetryKey =
    QStringLiteral("ICloudDAVAuthenticationRetry");

// iCloud's DAV domains (worldwide first) and the legacy mail domain of its logins.
inline const QString kICloudDomain = QStringLiteral("icloud.com");
inline const QString kICloudChinaDomain = QStringLiteral("icloud.com.cn");
inline const QString kICloudLegacyMailDomain = QStringLiteral("me.com");

class BookMO;
class ContactAttachmentExtraMO;
class ServiceAutomationMO;

// Which owned books pass: 0 all, 1 subscribed, 2 subscribed and checked in the source
// list; greater values filter as 1, negative ones let none pass.
enum class ContainerSubscriptionFilterType : long long {
  all = 0,
  subscribed = 1,
  subscribedAndChecked = 2
};

class RemoteServiceMO : public CommonServiceMO {
public:
  using CommonServiceMO::CommonServiceMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("RemoteService"));
  }
  static QString SYNC_OPTIONS_PREVIOUS() { return QStringLiteral("syncOptionsChanged"); }

  // Accounts in list order: sort order, type, login, title (as the file manager sorts
  // names), uid. Negative, zero or positive.
  static int remoteServiceDisplayCompare(const RemoteServiceMO& a, const RemoteServiceMO& b);

  // Attributes.
  std::optional<QString> serviceName() const {
    return stringValue(*this, QStringLiteral("serviceName"));
  }
  std::optional<QString> title() const { return stringValue(*this, QStringLiteral("title")); }
  std::optional<QString> url() const { return stringValue(*this, QStringLiteral("url")); }
  std::optional<QString> urlAlternate() const {
    return stringValue(*this, QStringLiteral("urlAlternate"));
  }
  bool serviceEnabledBool() const;
  void setServiceEnabledBool(bool on);
  bool pendingAdditionBool() const;
  void setPendingAdditionBool(bool on);
  bool autoPublishChangesBool() const;
  void setAutoPublishChangesBool(bool on);
  bool autoPublishContainersBool() const;
  void setAutoPublishContainersBool(bool on);
  bool autoSubscribeContainersBool() const;
  void setAutoSubscribeContainersBool(bool on);
  bool serviceEnabledAndNotPendingAdditionBool() const;
  long long serviceTypeInt() const;
  // Throws basis::InvalidArgument for a value outside 16 bits.
  void setServiceTypeInt(long long type);
  long long sortOrderInt() const;
  void setSortOrderInt(long long order);
  double syncIntervalDouble() const;
  void setSyncIntervalDouble(double seconds);
  std::optional<basis::Error> unarchivedLastSyncError() const;
  void setUnarchivedLastSyncError(const std::optional<basis::Error>& error);
  std::optional<basis::Date> rateLimitStartedOnDate() const;
  void setRateLimitStartedOnDate(const std::optional<basis::Date>& date);
  std::optional<basis::Date> bonjourCrashDuringSynctime() const { return rateLimitStartedOnDate(); }
  void setBonjourCrashDuringSynctime(const std::optional<basis::Date>& date) {
    setRateLimitStartedOnDate(date);
  }
  std::optional<basis::Date> lastSyncAttemptStartTime() const;
  void setLastSyncAttemptStartTime(const std::optional<basis::Date>& date);
  std::optional<basis::Date> lastSuccessfulSyncStartTime() const;
  void setLastSuccessfulSyncStartTime(const std::optional<basis::Date>& date);
  QByteArray unsafeInternalSyncData() const;
  void setUnsafeInternalSyncData(const QByteArray& data);
  std::optional<QString> dynParentServiceID() const { return urlAlternate(); }
  void setDynParentServiceID(const std::optional<QString>& id);
  std::optional<QString> dynLastSyncToken() const;
  void setDynLastSyncToken(const std::optional<QString>& token);

  // Sync options.
  basis::Value::Dictionary unarchivedSyncOptionsDict() const;
  bool updateSyncOptionsDictWith(const std::optional<basis::Value::Dictionary>& options);
  void replaceSyncOptionsWith(const std::optional<basis::Value::Dictionary>& options);
  void markSyncOptionsDictUnchanged();
  basis::Value readSyncOptionValueForKey(const QString& key) const {
    return readSyncOptionValueForKey(key, false);
  }
  basis::Value readSyncOptionValueForKey(const QString& key, bool readOldValueIfNotPresent) const;
  std::optional<QString> readSyncOptionValueAsStringForKey(const QString& key) const;
  bool readSyncOptionValueAsBooleanForKey(const QString& key) const;
  // A number (integer or real), or null.
  basis::Value readSyncOptionValueAsNumberForKey(const QString& key) const;
  // A null value removes the key.
  void saveSyncOptionValue(const basis::Value& value, const QString& key);
  void removeSyncOptionValueForKey(const QString& key) { saveSyncOptionValue({}, key); }
  void removeSyncOptionValueFromCurrentAndPreviousForKey(const QString& key);

  // Sync data: a binary property list of a dictionary.
  basis::Value::Dictionary readDeserializedSyncData() const;
  basis::Value::Dictionary readDeserializedSyncDataAsImmutable() const {
    return readDeserializedSyncData();
  }
  void saveAsSerializeSyncData(const std::optional<basis::Value::Dictionary>& data);

  // The account's labels, one per name, sorted by name ignoring case and diacritics.
  QList<LabelWrapper> getAllLabelWrappers() const;
  QStringList getAllLabelsAsString() const;
  // "type:serviceName:login".
  QString toAccountSummary() const;
  // Stamps lastModifiedDate for the iCloud mirror.
  void didModifyLocally();
  // Accounts of this system have no parent account.
  std::shared_ptr<RemoteServiceMO> parentWebDAVServiceUsing(
      const store::ManagedObjectContextPtr&) const {
    return nullptr;
  }

  // Service kinds.
  bool isCardDAV() const { return serviceName() == kCardDAVServiceName; }
  bool isCalDAV() const { return serviceName() == kCalDAVServiceName; }
  bool isExchange() const { return serviceName() == kExchangeServiceName; }
  bool isGoogleCardDAV() const;
  bool isYahooCardDAV() const;
  bool isFastDoviCardDAV() const;
  bool isFruuxCardDAV() const;
  bool isPelmorraCardDAV() const;
  bool isOracleCardDAV() const;
  bool isDingTalkCardDAV() const;
  bool isUnknownCardDAV() const;
  bool isICloudCardDAV() const;
  bool isZohoCalendar() const;
  bool isDingTalkCalDAV() const;
  bool isExchangeOrOffice365() const;
  bool isOffice365() const;
  // Microsoft Graph: a personal (24) or a work or school (25) account.
  bool isMSGraphService() const;
  bool isMSGraphPersonalService() const;
  std::optional<QString> getAccountIconName() const;

  // Endpoints.
  std::optional<QString> urlHostname() const;
  std::optional<QString> effectiveInternalServiceURL() const;
  std::optional<QString> effectiveExternalServiceURL() const;
  long long minimumTLSVersion() const;
  QString minimumTLSVersionAsString() const;

  // Exchange and Microsoft sign-in options.
  bool isMSALAuthUsed() const { return msalAuthenticationUsed(); }
  bool isExchangeAndUsingMSAL() const;
  std::optional<QString> exchangeAutoDiscoverEmail() const;
  void setExchangeAutoDiscoverEmail(const std::optional<QString>& email);
  void removeAutoDiscoverEmailFromSyncOptions();
  std::optional<QString> emailIfDifferentFromLogin() const;
  void setEmailIfDifferentFromLogin(const std::optional<QString>& email);
  std::optional<QString> msalAccountIdentifier() const;
  void setMsalAccountIdentifier(const std::optional<QString>& identifier);
  bool msalAuthenticationUsed() const;
  void setMsalAuthenticationUsed(bool on);
  bool isGraphAPIEnabled() const;
  void setIsGraphAPIEnabled(bool on);
  bool canAutoDisableGraphAPI() const;
  void setCanAutoDisableGraphAPI(bool on);
  std::optional<QString> externalURLImport() const;
  void setExternalURLImport(const std::optional<QString>& url);
  std::optional<QString> externalURLDiffFromInternal() const { return externalURLImport(); }
  void setExternalURLDiffFromInternal(const std::optional<QString>& url) {
    setExternalURLImport(url);
  }

  // Stored credentials. The login is masked, the stored password (or serialized sign-in
  // state) encrypted; an empty or absent value clears the attribute.
  std::optional<QString> maskedLogin() const;
  void setMaskedLogin(const std::optional<QString>& login);
  std::optional<QString> maskedTransientPassword() const;
  // No new transient password is stored: only clearing is accepted (throws
  // basis::InvalidArgument for a value).
  void setMaskedTransientPassword(const std::optional<QString>& password);
  std::optional<QString> encryptedPassword() const;
  void setEncryptedPassword(const std::optional<QString>& password);
  // The account's password as the sync tasks find it (transient, stored, keychain).
  std::optional<QString> passwordForService() const;
  void setPasswordForService(const std::optional<QString>& password);

  // The other live account of the same service name that shares this account's login
  // (ignoring case), or none. Accounts that are deleted or whose task is deleting them
  // do not count.
  std::shared_ptr<RemoteServiceMO> survivingServiceSharingCredentials() const;
  // The same for the Microsoft account: equal Microsoft identifiers when both have one,
  // else equal logins.
  std::shared_ptr<RemoteServiceMO> otherServicesWithSameName() const;

  // Owned books.
  QList<std::shared_ptr<SyncableBookMO>> ownedContainersWithFilter(
      ContainerSubscriptionFilterType filter) const;
  bool ownedContainersMatchFilter(ContainerSubscriptionFilterType filter) const;
  // None matches a container without a uid; deleted containers are not skipped.
  std::shared_ptr<SyncableBookMO> ownedContainerWithUID(const std::optional<QString>& uid) const;
  // Empty for no service, none for a service that is no local-network publisher, else
  // the owned books published to any publisher.
  std::optional<QList<std::shared_ptr<SyncableBookMO>>> ownedContainersPublishedToService(
      const CommonServiceMO* service) const;
  QList<std::shared_ptr<BookMO>> containersOwnedByService() const;
  QList<std::shared_ptr<CommonServiceMO>> servicesPublishedTo() const;
  // The contact file attachments whose card lies in a book this account owns. Owners are
  // compared by object, so give the account's own context. Throws AccountServiceMissing
  // without the installed queries.
  QList<std::shared_ptr<ContactAttachmentExtraMO>> ownedFileAttachmentsUsingContext(
      const store::ManagedObjectContextPtr& context) const;
  // Attachment identifiers waiting for deletion on the server; none or empty clears.
  std::optional<QStringList> attachmentsToDeleteUnarchived() const;
  void setAttachmentsToDeleteUnarchived(const std::optional<QStringList>& identifiers);

  // Notifications, oldest first (one without a creation time first of all).
  QList<std::shared_ptr<NotificationMO>> notificationsForOwnerID(
      const std::optional<QString>& owner, NotificationType type) const;
  QList<std::shared_ptr<NotificationMO>> allNotificationsOfType(NotificationType type) const;

  // Tagging rules in rule order; none when the account has none (and create is false or
  // no rule could be made) or is deleted.
  std::optional<QList<std::shared_ptr<ServiceAutomationMO>>> getAutomationsWithCreateIfNeeded(
      bool create);
  // A new last rule; none without a context or for a deleted account. The caller saves.
  std::shared_ptr<ServiceAutomationMO> createAutomationRule();

  // iCloud.
  static std::optional<QString> iCloudDomainForHost(const std::optional<QString>& host);
  std::optional<QString> iCloudDAVDomain() const;
  ICloudDAVAuthenticationState iCloudDAVAuthenticationState() const;
  // The caller saves the context.
  void requestICloudDAVCredentialRetry();
  void beginICloudDAVAuthenticationRetry();

private:
  void storeSyncOptions(basis::Value::Dictionary options);
  std::optional<QUrl> serviceURL() const;
  bool hasICloudAuthError(const std::optional<basis::Error>& error) const;
  void setICloudDAVAuthenticationState(ICloudDAVAuthenticationState state);
};

// A sort function for lists of accounts (the context argument is ignored).
inline int remoteServiceSort(const RemoteServiceMO& a, const RemoteServiceMO& b, void* = nullptr) {
  return RemoteServiceMO::remoteServiceDisplayCompare(a, b);
}

// A tagging rule of an account (entity "ServiceAutomation"): the tags it applies to
// the cards its predicate selects. Rules are stored, listed, created and validated.
class ServiceAutomationMO : public store::ManagedObject, public RecordCaches {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("ServiceAutomation"));
  }
  void didChangeValueForKey(const QString& key) override;
  void didTurnIntoFault() override;

  // A list of tag names, decoded once and then served from the value cache.
  std::optional<QStringList> tagListValueForKey(const QString& key);
  // Stores the names once each, sorted without regard to case or diacritics.
  void setTagListValue(const std::optional<QStringList>& tags, const QString& key);
  std::optional<QStringList> autoTagsUnarchived() { return tagListValueForKey(kAutoTags); }
  void setAutoTagsUnarchived(const std::optional<QStringList>& tags) {
    setTagListValue(tags, kAutoTags);
  }
  predicate::PredicatePtr autoTagPredicateUnarchived() const;
  void setAutoTagPredicateUnarchived(const predicate::PredicatePtr& predicate);
  // Switched on, with a predicate, at least one tag, and no comparison with empty text.
  bool isValid();

  inline static const QString kAutoTags = QStringLiteral("autoTags");
};

} // namespace zentact
