#pragma once
// CardDAVSyncTask: the sync engine of one CardDAV account. A run finds the account's
// server when it has no URL yet, reads the principal, the address-book home sets and
// their collections, turns collections into local books, pushes the books and cards that
// changed locally, pulls the cards that changed on the server, and records entity tags,
// sync tokens and collection tags so that the next run moves only what changed.
//
// A run is a chain of steps. Each step does its work on the task context
// (performOnTaskContext) and starts the next one on the task's serial queue
// (taskGroupPerformAsync); the request client answers on that same queue, so at most one
// request of a run is in flight and steps never overlap. A step told by an evaluator that
// the run has ended does nothing further.
//
// Threads: startOfSync() on the task-manager thread (the main thread); every step and every
// field below on the task's queue or the task context's queue, handed over between the two
// by the step chain. Class operations on any thread.

#include "CardDAVSyncTaskSupport.h"
#include "GoogleLegacyContactGroup.h"
#include "ZentactModel/Sync/ServiceTasks/NetworkClients/CardDAV/CardDAVRequestClient.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"

#include "basis/time/Clock.h"

#include <QSet>

namespace zentact {

class BookMO;
class RemoteServiceMO;
class NotificationMO;
enum class NotificationType : long long;
class BookGroupMO;
class ContactAttachmentExtraMO;
class ContactMO;
class RemoteObjectMO;
class SyncableBookMO;
class SyncableContactMO;
class SyncableObjectMO;
class DAVLiveSyncNetworkBoundary;
class CardDAVLiveSyncMutationAuthority;
class DAVLiveSyncRequestTrace;
namespace vcard {
class VCard;
}

// Entity-tag markers stored instead of a server's tag.
inline const QString kETagEmpty = QStringLiteral("empty");
inline const QString kETagConflict = QStringLiteral("conflict");
inline const QString kETagIgnore = QStringLiteral("ignore");
inline const QString kETagIgnoreServer = QStringLiteral("ignore-server");

// Posted on the default center when a Google account can offer the clean-up of its legacy
// group cards; user info "objectID": the account's object identifier as a URI.
inline const QString kGoogleContactLabelCleanupAvailable =
    QStringLiteral("GoogleContactLabelCleanupAvailable");

// The kind of card or book request in flight.
enum class CardDAVChangeOp : std::uint64_t {
  add = 0,
  addMember = 1,
  remove = 2,
  update = 3,
  move = 4
};

class CardDAVSyncTask : public RemoteServiceTask, public WebDAVClientDelegate {
public:
  CardDAVSyncTask();
  ~CardDAVSyncTask() override;

  // Registers the task class for CardDAV accounts with the task manager.
  static void registerTaskClass();

  // ---- Lifecycle
  void started() override;
  void cleanup() override;
  void terminate() override;
  void awakeFromSystemSleep() override;
  void servicePermanentlyDeleted() override;
  void prepareManualRefreshForSyncingTasks(bool all);
  bool autoWakeupOnPushChangesUsingContext(const store::ManagedObjectContextPtr& context) override;
  bool notifiesInitialSyncCompletion() const override { return true; }
  void startOfSync() override;
  void contactsPushNotificationReceived(double delay);
  // The notices of type 15 made for the book; true when one was deleted.
  static bool deleteSynthesizedNotificationsForContainer(BookMO& book);
  // NO while cards wait to be fetched again; the base's answer otherwise.
  bool carddavTerminateSyncIfPendingChanges();

  // ---- Sync data
  QString principalPath();
  std::optional<QString> meCardHREF();
  static QString remoteIDForAddressBookDict(const basis::Value::Dictionary& dict);
  static basis::Value::Array addressBookDictsFromUserDict(const basis::Value::Dictionary& user);
  static std::optional<basis::Value::Dictionary> addressBookDictWithRemoteID(
      const QString& remoteID, const basis::Value::Dictionary& user);
  std::optional<basis::Value::Dictionary> addressBookDictForSyncableAddressBook(
      const std::shared_ptr<SyncableBookMO>& book);
  // Writes a changed address-book dictionary back into "collections" (matched by href).
  void storeAddressBookDict(const basis::Value::Dictionary& dict);
  static std::optional<QString> collectionTypeFromResponseDict(
      const basis::Value::Dictionary& response, std::optional<QString>* sharing,
      std::optional<QString>* familySharing);
  std::optional<basis::Value::Dictionary> collectionDictFromResponseDict(
      const basis::Value::Dictionary& response, bool haveExisting);
  // The stored owner of a book shared with the user; the sync data itself when the owner
  // is unknown (the user owns the book).
  basis::Value::Dictionary ownerInfoForSyncableAddressBook(
      const std::shared_ptr<SyncableBookMO>& book);
  // CarddavAddressBookType of the book's address-book dictionary.
  CarddavAddressBookType typeOfSyncableAddressBook(const std::shared_ptr<SyncableBookMO>& book);
  // Remote identifier to remote object, for every book of the account with one.
  QHash<QString, std::shared_ptr<RemoteObjectMO>> newAddressbookRemoteIDDict();
  // The owners of the books shared with the user, in book order (repeated per book).
  static QStringList getSharedOwnersInUserDict(const basis::Value::Dictionary& user);
  // A sharing marker of a book another user shares with the account.
  static bool isSharedWithUser(const std::optional<QString>& sharing);

  // ---- Paths and identities
  QString serviceURLFromPath(const QString& path);
  QString URLFromPath(const QString& path, bool isCollection);
  static std::optional<QString> normalizedHomeSetPathFromString(const QString& text);
  static QString path(const QString& urlOrPath);
  QString hrefForAddressBook(const std::shared_ptr<BookMO>& book);
  QString hrefForSyncableContact(const std::shared_ptr<SyncableObjectMO>& contact,
                                 const std::optional<QString>& extension,
                                 const std::optional<QString>& overrideRemoteID);
  static QString uidFromHREF(const QString& href);
  std::shared_ptr<SyncableContactMO> syncableContactFromHREF(
      const QString& href, const std::shared_ptr<BookMO>& book,
      const std::optional<QString>& fallbackUID,
      QList<std::shared_ptr<SyncableContactMO>>* matches);
  static bool isLiveSyncableContact(const std::shared_ptr<SyncableObjectMO>& contact);
  static std::optional<QString> bestUserAddressFromSet(const QStringList& addresses,
                                                       const QStringList& omit,
                                                       const std::optional<QString>& login);
  std::shared_ptr<RemoteObjectMO> makeRemoteObjectForAddressBookID(const QString& remoteID);
  std::shared_ptr<RemoteObjectMO> makeRemoteObjectForContact(const std::optional<QString>& etag,
                                                             const QString& href);
  void appendToDAVHeader(const std::optional<QString>& header);
  static bool hostIsLocalNetworkCardDAV(const std::optional<QString>& host);
  // The domain whose hosts get the account's credentials: the host without its first
  // label, or the whole host when it is an IP literal.
  static std::optional<QString> authorizationDomainForURL(const basis::Url& url);
  bool isFullContactCardDAV();
  bool isLionServerCardDAV();
  bool isICalServerCardDAV();
  bool shouldSyncTagsAsCategories();
  bool serverSupportsCollectionRenaming();

  // ---- Evaluating answers (the run is ended where they say so)
  // The last result, an empty dictionary (nothing to read), {"status": 503}, or none when
  // the run was ended.
  std::optional<basis::Value::Dictionary> multiStatusResultsDict(bool internalErrorOK,
                                                                 bool timeoutOK,
                                                                 bool serviceUnavailableOK,
                                                                 bool movedOK);
  // The effective status, 0 when the run was ended or no answer came.
  long long resultStatus(std::optional<QString>* etag, std::optional<QString>* overriddenHref,
                         basis::Value* errorDicts, bool forMultiput, bool stopOnFailedConnection,
                         bool internalErrorOK, bool serviceUnavailableOK, bool storageErrorsOK);
  // A failed request: ends the run (completion(true)), or during discovery gives the
  // failure back (completion(false)).
  void handleFailure(const std::optional<basis::Error>& error,
                     std::function<void(bool)> completion);

  // ---- WebDAVClientDelegate
  bool webdavClientSupportsIncrementalOAuthScopes(WebDAVRequestClient&) override { return false; }
  void webdavClientAuthenticateForOAuthIfNeeded(WebDAVRequestClient& client,
                                                const std::optional<QStringList>& scopes,
                                                OAuthCompletion completion) override;
  void webdavClientOAuthTokensUpdated(const std::shared_ptr<WebDAVOauthRequestWrapper>&,
                                      std::function<void()> completion) override;
  void webdavClientOAuthTokenRevoked(WebDAVRequestClient&, const basis::Error&) override {}
  void webdavClientCredentials(WebDAVRequestClient& client, const basis::Url& url,
                               long long previousChallengeFailureCount,
                               CredentialCompletion completion) override;
  void webdavClientAddCookiesToRequest(WebDAVRequestClient&, net::URLRequest&) override {}
  void webdavClientSaveCookiesFromResponse(WebDAVRequestClient&,
                                           const net::HTTPURLResponse&) override {}
  void webdavClientDidFinish(WebDAVRequestClient&) override {}
  void webdavClientRequestDidFail(WebDAVRequestClient& client,
                                  const std::optional<net::URLRequest>& request,
                                  bool forDownloadingFile,
                                  const std::optional<basis::Error>& error) override;

  // ---- Properties
  bool changesSent = false;
  bool syncAddressBooksFirst = false;
  bool groupMembershipsChanged = false;
  std::shared_ptr<DAVLiveSyncNetworkBoundary> testOnlyNetworkBoundary;
  std::shared_ptr<CardDAVLiveSyncMutationAuthority> testOnlyMutationAuthority;
  std::shared_ptr<DAVLiveSyncRequestTrace> testOnlyRequestTrace;
  // The transport of the request client (tests); none: the network.
  std::shared_ptr<net::Transport> testOnlyTransport;

  const std::shared_ptr<CardDAVRequestClient>& requestClient() const { return client_; }
  std::uint64_t downloadChunkSize() const { return m_downloadChunkSize; }
  bool fastAddressBookSyncOK() const { return m_fastAddressBookSyncOK; }
  // The steps of the current run, in order, as they ran (tests read them).
  QStringList stepTrace() const;

  // ---- Steps (each enters the task context itself)
  void lookupService();
  void fetchUserInfo();
  void fetchPrincipalSearch();
  void fetchUserHomeSet();
  void fetchUserHomeCollection();
  void fetchDAVOptionsIfNeeded();
  void fetchMissingSyncTokens();
  void fetchSyncTokenIfNeeded();
  void processSharedAddressBooks();
  void processAddressBookList();
  void processAddressBooks();
  void sendChangedAddressBooks();
  void doneWithAddressBooks();
  void findChangedContacts();
  void sendChangedContact();
  void doneSendingChanges();
  void fetchChangesFromServer();
  void fetchChangesFromAddressBook();
  void doneWithChangesFromAddressBook();
  void fetchChangedContacts();
  void findChangedNotificationsToPush();
  void sendChangedNotification();
  void sendNotificationResponseAndGotoNext();
  void setMeCard();
  void setMeCardResponse();
  void fetchNotificationsFromServer();
  void fetchNotificationCollection();
  void fetchNotificationCollectionResponseAndGotoNext();
  void getNotificationsAndGotoNextCollection();
  void getNotificationResponseAndGotoNext();
  void endOfSync();
  void markAsSynced();
  // The sync data holds the stored Google label state (the projection was applied).
  bool hasAppliedGoogleContactLabelProjection();
  void finishCardDAVSync();

  static QString changeOpToString(std::uint64_t op);

  // ---- Attachments (files that cards refer to by URL, fetched after a good run)
  // Whether the account's queues hold an attachment to store or to fetch (task context).
  bool haveFilesToSync();
  // One step of the attachment pass; the pass ends the run when no attachment is left.
  void fileSync();
  // Reads the files of the cards about to be sent, photos reduced to the image budget, for
  // the vCards to inline; then sends the first card.
  void preloadAttachments();
  // Bytes a pushed photo may take: three quarters of the largest CardDAV max-image-size
  // of the collections, 192000 when none states one.
  static qint64 imageBudgetForUserDict(const basis::Value::Dictionary& user);

  // ---- Canonical iCloud filenames
  // The UID and ".vcf", percent-encoded for a path segment.
  static QString canonicalICloudContactFilenameForUID(const QString& uid);
  // The canonical filename of an iCloud card recorded under the Base64 form of its UID;
  // none otherwise (task context).
  std::optional<QString> canonicalICloudContactFilenameFor(
      const std::shared_ptr<SyncableContactMO>& record);
  // Fetches the URL and tells whether it holds this card and no other card of the book
  // claims it. Changes to the card meanwhile, time-outs and rate limits end the run
  // without an answer (task context).
  void verifyCanonicalICloudContact(const std::shared_ptr<SyncableContactMO>& record,
                                    const QString& urlString,
                                    const std::shared_ptr<CardDAVRequestClient>& client,
                                    std::function<void(bool)> completion);

  // ---- Directory search (CardDAVSyncTask+DirectoryLookup.cpp): a principal search on a
  // request client of the lookup's own; the lookup finishes on the main thread.
  bool performDirectoryLookup(const std::shared_ptr<DirectoryLookup>& lookup) override;
  void cancelDirectoryLookup(const std::shared_ptr<DirectoryLookup>& lookup) override;
  void directoryLookupSuccess(const std::shared_ptr<CardDAVDirectoryLookup>& lookup);
  void directoryLookupFailure(const std::shared_ptr<CardDAVDirectoryLookup>& lookup);
  // The URL of a collection path of the saved server data (outside a run); none without
  // a server address.
  static std::optional<QString> directoryURLForPath(const QString& path,
                                                    const basis::Value::Dictionary& data,
                                                    const std::optional<QString>& serviceURL);
  // The matches of a principal search answer, keyed by the formatted address (reversed
  // when only the address matched); none when nothing matched.
  static std::optional<basis::Value::Dictionary> directoryMatches(
      const basis::Value::Dictionary& results, const QString& searchString,
      const QStringList& ownAddresses);

  // ---- Server notifications
  // The notifications to send: dismissed server notifications first, then locally made
  // ones (sent from the end, so sharing actions go first).
  QList<std::shared_ptr<NotificationMO>> modifiedNotifications();
  // The collection of the resource type; for notifications also the principal's
  // notification URL.
  static std::optional<basis::Value::Dictionary> collectionDictOfType(
      const QString& type, const basis::Value::Dictionary& user);
  static QString ownerIDForNotificationDict(const basis::Value::Dictionary& dict);

  // ---- Change notices
  // The user's own name as the me card gives it, so that the user's changes made on other
  // devices make no notice; none installed: the account's names only.
  static void setMeCardUserNameProvider(std::function<std::optional<QString>()> provider);
  bool makeDeleteNotificationForSyncableObject(const std::shared_ptr<SyncableContactMO>& record,
                                               bool propagateChanges);
  bool makeChangeNotificationForSyncableChild(const std::shared_ptr<SyncableContactMO>& record,
                                              std::uint64_t changeType,
                                              const basis::Date& lastModTime,
                                              const std::optional<QString>& lastModBy,
                                              const QSet<QString>& changedKeys);

  // ---- Tags as group cards
  static bool groupTitleMatchesCommaSeparatedLastName(const QString& title,
                                                      const std::optional<QString>& lastName);
  QString effectiveGroupTagNameForGroupContact(const std::shared_ptr<ContactMO>& card);
  static bool groupVCardHasUsableName(const vcard::VCard& card);
  void notePulledGroupDeletion();
  void processGroupChanges();
  void projectGroupChangesKeepingExistingTags(bool keep);
  void updateGroupVCardsForTaggedContactsInAddressBook(const std::shared_ptr<BookMO>& book);
  // Renames tags that an older rule gave comma-named groups to the groups' present names;
  // the names that cannot be told apart, for the synthesis to leave alone.
  QStringList reconcileStoredCommaGroupTags(const QList<std::shared_ptr<ContactMO>>& groups,
                                            const QList<std::shared_ptr<ContactMO>>& contacts);
  // Points the member references of the pending group cards of the tags from the old UID
  // to the new one; true when one changed.
  bool fixupGroupChangesForTags(const QStringList& tags, const QString& oldUID,
                                const QString& newUID);
  void applyGoogleCardDAVCompatibilityToVCard(vcard::VCard& vcard,
                                              const std::shared_ptr<ContactMO>& card);

  // ---- Google acknowledgements: queued on the task context, applied to the main-context
  // account after the next commit of the task context, while it is the same account.
  void acknowledgeGoogleStateAfterSave(RemoteServiceMO& service,
                                       std::function<bool(RemoteServiceMO&)> predicate);
  void acknowledgeGoogleLabelAccessLossAfterSave(RemoteServiceMO& service);
  void acknowledgeGoogleDAVOptionsAfterSave(RemoteServiceMO& service,
                                            const basis::Value::Dictionary& observed);
  void acknowledgeGoogleMeCardAfterSave(RemoteServiceMO& service, const QString& submittedUID);
  void acknowledgeGoogleGroupReseedAfterSave(RemoteServiceMO& service,
                                             const std::optional<QString>& disableID);
  void recordCommittedTaskContextChanges() override;
  void publishGoogleGroupCleanupIfAvailable();
  std::function<void()> pendingGoogleContactLabelAcknowledgement;
  bool shouldNotifyGoogleGroupCleanupAfterSave = false;

  // ---- Legacy Google group cards (task context)
  // Labels are on, or the run reads the groups ahead of a re-seed: group cards are not
  // pushed, nor deletions of legacy group cards.
  bool googleLabelMode();
  // The full URL of the card on the server; none before it and its book are on the server.
  std::optional<QString> googleLegacyGroupURLForContact(
      const std::shared_ptr<SyncableContactMO>& record);
  // The group cards of a Google account with labels on, flagged as legacy; empty otherwise.
  QList<GoogleLegacyContactGroup> googleLegacyContactGroups();
  // files: identifier (a UUID in canonical form) to the file names of the cards it names.
  std::optional<GoogleLegacyContactGroup> googleLegacyContactGroup(
      const std::shared_ptr<ContactMO>& card, const QHash<QString, QSet<QString>>& files);

private:
  friend struct CardDAVSyncTaskSteps;
  void finishDirectoryLookup(const std::shared_ptr<CardDAVDirectoryLookup>& lookup,
                             const std::optional<basis::Value>& results);
  using StepMethod = void (CardDAVSyncTask::*)();
  // Runs the step on the task's queue, while the task lives.
  void next(StepMethod step);
  // Runs the block on the task context, recording the step's name.
  void inContext(const char* step, std::function<void()> block);
  WebDAVRequestClient::FetchCompletion then(StepMethod step);
  WebDAVRequestClient::ErrorCallback onFailure(std::function<void()> givenBack = {});
  QString prefix() const;
  static basis::Date now() { return basis::Clock::current().now(); }
  void endRun(RemoteServiceState state, const std::optional<QString>& text = std::nullopt);

  // Sync data helpers.
  QStringList homeSetPaths();
  std::optional<QString> syncString(const QString& key);

  // Bootstrap.
  // The resolving flag changes on the main queue.
  void markResolving(bool on);
  void bootstrapProbe(const QString& path, bool withHomeSet, StepMethod successor, bool keyed,
                      double timeout);
  void bootstrapFromUserProvidedPath();
  void bootstrapFromWellKnownURL();
  void bootstrapFromRedirect();
  void bootstrapFromPathIndex();
  void bootstrapResponse();
  void lookupServiceResponse();
  void bootstrapContinuePortScanOrFail();
  void giveupBootstrapping();
  void setServiceURL(const std::optional<QString>& principalPath);
  QString getCheckedServerRoot();
  void appendBootstrapHomeSets(const basis::Value& value);
  QString serverDomain();
  // Hands the account to the application when discovery showed it to be another account
  // of the same login. Task-manager thread.
  void presentDuplicateAccountIfAny();

  // User info.
  void fetchUserInfoResponse();
  void fetchPrincipalSearchResponse();
  void fetchUserHomeCollectionResponse();
  // The home set is listed by its changes where the server keeps a home sync token.
  bool usesHomeSyncCollection();
  void sendHomeSyncCollection(const QString& url, const std::optional<QString>& token,
                              bool mayFallBack);
  void fetchUserHomeCollectionSyncResponse();
  bool shouldSkipPrincipalFetchUsingCachedHomeSet();
  void fetchSyncTokenResponse();

  // Notifications.
  void dropLastNotification(bool deleteLocally);
  bool sendNotificationDelete(const std::shared_ptr<NotificationMO>& notice);
  bool sendSharingInviteOrReply(const std::shared_ptr<NotificationMO>& notice);
  void processNotification(const std::shared_ptr<NotificationMO>& notice, long long status,
                           const std::optional<QString>& etag);
  void processNotificationCollectionsInUserDict(const basis::Value::Dictionary& user,
                                                const basis::Value::Dictionary& oldUser);
  void processNotificationChange(const QString& href, const QByteArray& data,
                                 const std::optional<QString>& etag,
                                 const basis::Value::Dictionary& collection);
  std::shared_ptr<NotificationMO> makeNotificationWithRemoteURL(const QString& href,
                                                                const QString& owner,
                                                                NotificationType type);
  void sweepGarbageFromNotifications();

  // Owners of shared books.
  void fetchSharedOwnerInfo();
  void fetchSharedOwnerInfoResponseAndGotoNext();

  // Address books.
  bool processAddressBooksInUserDict(const basis::Value::Dictionary& user,
                                     const basis::Value::Dictionary& oldUser);
  bool updateAddressBook(const std::shared_ptr<BookMO>& book,
                         const std::shared_ptr<SyncableBookMO>& container,
                         const basis::Value::Dictionary& dict,
                         const std::optional<basis::Value::Dictionary>& oldDict, long long access,
                         bool created, bool renaming);
  std::shared_ptr<BookGroupMO> addressBookGroupForOwnerID(const QString& owner);
  void sendChangedAddressBookResponse();

  // Pull.
  bool getCurrentAddressBook(std::shared_ptr<BookMO>* book,
                             std::shared_ptr<SyncableBookMO>* syncable);
  void fetchChangesFromAddressBookResponse();
  void processResponsesFromAddressbookResponse();
  // A member listing of a stable-cursor server is trusted only when every member is listed
  // once with its entity tag and the collection itself once.
  bool stableCursorListingIsConclusive(const basis::Value::Dictionary& result);
  bool stableCursorMemberRowsAreConclusive(const basis::Value::Array& rows,
                                           const QString& queryURL);
  void processServerChanges();
  void doneProcessingChanges();
  void setAllMarksForAddressBook(const std::shared_ptr<BookMO>& book);
  void garbageCollectAddressBook(const std::shared_ptr<BookMO>& book);
  void sendSyncCollection(const QString& url, const std::optional<QString>& token);
  void multigetResponse();
  void processChangedContacts();
  void processContactChange(const basis::Value::Dictionary& row);

  // Attachments.
  void prepareFileToSync();
  void loadFileAndSend();
  void getFileRequest();
  void getFileResponse();
  void handleFileDownloadFailure(const std::optional<basis::Error>& error);
  void saveFileDataAndBlock(const std::optional<QByteArray>& data);
  void fileSyncComplete();
  std::shared_ptr<ContactAttachmentExtraMO> m_fileAttachment;
  bool m_isPushingFiles = false;
  std::optional<basis::Date> m_fileModTime;
  std::optional<QString> m_externalURL;
  std::optional<QString> m_localFilePath;
  bool m_haveFileSavedLocally = false;
  std::optional<QByteArray> m_fileData;
  // The prepared files of the cards being sent, by path, as Base64 text.
  std::optional<QMap<QString, QString>> m_attachmentDict;

  // Canonical iCloud filenames.
  bool canonicalICloudAnswerIsTheCard(const std::shared_ptr<SyncableContactMO>& record,
                                      const std::shared_ptr<BookMO>& book, const QString& uid,
                                      const basis::Url& url, const QString& expected,
                                      const std::optional<net::HTTPURLResponse>& response,
                                      const std::optional<QByteArray>& body);
  // A change answered 404: when the card has a canonical iCloud filename, verifies it and
  // sends the change there, or settles the first answer; false when there is none.
  bool retryChangeAtCanonicalICloudFilename(long long status, const std::optional<QString>& etag,
                                            const basis::Value& errors,
                                            const std::optional<net::HTTPURLResponse>& response);

  // The vCard of a pushed card.
  std::shared_ptr<vcard::VCard> vCardForPushContact(const std::shared_ptr<ContactMO>& card,
                                                    int version);
  // A card the server took under another UID than its own takes that UID.
  void adoptUIDFromAddMemberLocation(const std::shared_ptr<SyncableContactMO>& contact,
                                     const QString& newUID);
  // The book's CardDAV max-resource-size, 204800 when it states none.
  qint64 largestCardSizeForBook(const std::shared_ptr<BookMO>& book);
  // The bytes to send for the card, reduced below the book's largest card size where
  // attachments or note formatting can go; none when the run is being torn down.
  std::optional<QByteArray> vCardDataForPush(const std::shared_ptr<SyncableContactMO>& contact);

  // Push.
  void finishContactResponse(long long status, const std::optional<QString>& etag,
                             const basis::Value& errors,
                             const std::optional<net::HTTPURLResponse>& response);
  void findChangedContactsInAddressBook();
  bool addModifiedContactsInAddressBook(const std::shared_ptr<BookMO>& book);
  void sendContactResponse();
  bool processContactPUTResponse(long long status, const std::optional<QString>& etag,
                                 const basis::Value& errorDicts,
                                 const std::optional<net::HTTPURLResponse>& response);
  void sendContactChange(const std::shared_ptr<SyncableContactMO>& contact,
                         const std::shared_ptr<RemoteObjectMO>& remote,
                         const std::optional<QString>& overridePathHref);
  void sendContactDelete(const std::shared_ptr<SyncableContactMO>& contact,
                         const std::shared_ptr<RemoteObjectMO>& remote,
                         const std::optional<QString>& overridePathHref);
  void sendContactMove(const std::shared_ptr<SyncableContactMO>& contact,
                       const std::shared_ptr<SyncableContactMO>& destination,
                       const std::shared_ptr<RemoteObjectMO>& remote,
                       const std::optional<QString>& overridePathHref);
  std::shared_ptr<SyncableContactMO> deletedSyncableContactWasMoved(
      const std::shared_ptr<SyncableContactMO>& contact);
  void fetchNeededForSyncableContact(const std::shared_ptr<SyncableContactMO>& contact);
  std::optional<QString> reasonForConflict(const basis::Value& errorDicts,
                                           const std::shared_ptr<ContactMO>& contact);
  void markContactAsSynced(const std::shared_ptr<SyncableContactMO>& contact);
  int vCardVersionForContactPush();
  std::optional<QString> preconditionForChange(const std::shared_ptr<RemoteObjectMO>& remote);
  void finishContact();

  // The current book's cards by remote identifier and by uid, so that a pull of many cards
  // does not ask the store once per card. Kept in step by the pull's own changes and
  // dropped whenever another step changes a book's cards.
  struct BookIndex {
    std::shared_ptr<BookMO> book;
    QHash<QString, std::shared_ptr<SyncableContactMO>> byRemoteID;
    QHash<QString, QList<std::shared_ptr<SyncableContactMO>>> byUID;
  };
  BookIndex& bookIndex(const std::shared_ptr<BookMO>& book);
  void indexCard(const std::shared_ptr<SyncableContactMO>& record);
  std::optional<BookIndex> bookIndex_;
  // Whether tags travel as group cards, read once per pull: the answer reads the whole
  // sync data of the account, too much to do for every card.
  bool pullTagsSyncAsGroupVCards();
  std::optional<bool> pullTagsAsGroups_;

  std::shared_ptr<CardDAVRequestClient> client_;
  mutable std::mutex traceMutex_;
  QStringList stepTrace_;

  basis::Value::Dictionary m_syncOptions;
  QList<std::shared_ptr<SyncableBookMO>> m_changedSyncableAddressBooks;
  QList<std::shared_ptr<SyncableBookMO>> m_syncableAddressBooksToFetch;
  QMap<QString, QStringList> m_forceFetchDict;
  basis::Value::Dictionary m_changedProperties;
  std::optional<QString> m_addedAddressBookHREF;
  bool m_addressBookCreated = false;
  QList<std::shared_ptr<SyncableBookMO>> m_findSyncableAddressBooks;
  QList<std::shared_ptr<SyncableContactMO>> m_changedSyncableContacts;
  QMap<QString, basis::Date> m_changedSyncableContactsUserModificationDates;
  std::optional<QString> m_newSyncToken;
  bool m_fetchMoreChanges = false;
  basis::Value::Array m_serverResponses;
  qsizetype m_serverResponseIndex = -1;
  bool m_addressbookHasMoreDataToSync = false;
  QList<basis::Value::Dictionary> m_serverChanges;
  QStringList m_contactsToFetch;
  QStringList m_propertiesToFetch;
  basis::Value::Array m_contactResponseDicts;
  QList<std::shared_ptr<SyncableContactMO>> m_markedSyncableContacts;
  QStringList m_contactUIDsWithUpdatedCategories;
  QSet<QString> m_groupUIDsUpdatedDuringSync;
  bool m_syncCollectionSupported = false;
  bool m_isPerformingfullSync = false;
  bool m_serverFailedToSupportSyncCollection = false;
  bool m_fastAddressBookSyncOK = false;
  bool m_takeAllContent = false;
  bool m_notificationChanges = false;
  bool m_meCardChanges = false;
  CardDAVChangeOp m_changeOp = CardDAVChangeOp::add;
  std::uint64_t m_downloadChunkSize = 50;
  std::optional<QString> m_queryURL;

  // Discovery.
  std::optional<QString> m_serviceDomain;
  quint16 m_servicePort = 0;
  bool m_serviceSSL = false;
  bool m_useUserSuppliedPort = false;
  bool m_portScanning = false;
  std::uint64_t m_portScan = 0;
  std::optional<QString> m_serverRoot;
  std::optional<QString> m_userSuppliedPrincipalPath;
  quint16 m_userSuppliedServicePort = 0;
  bool m_userSuppliedServiceSSL = false;
  bool m_finishedDiscoveringAllOptions = false;
  long long m_cachedServiceType = 0;
  std::optional<QString> m_cachedServiceURL;
  bool m_cachedServiceUsingSSL = false;
  StepMethod m_nextBootstrapToTryState = nullptr;
  int m_bootstrapPathIndex = 0;
  bool m_stripDomainFromLogin = false;
  bool m_skipWellKnownURL = false;
  bool m_bootstrapFoundRedirects = false;
  QStringList m_arrBootstrapCheckedRedirects;
  std::optional<QString> m_bootstrapLastRedirectURL;
  bool m_haveNotSyncedInALongTime = false;

  // User info.
  basis::Value::Array m_collectionDictArray;
  QStringList m_collectionsToFetch;
  QStringList m_bootstrapHomeSetPaths;
  std::optional<QStringList> m_ownersToFetch;
  bool m_ignoreHomeSyncCollection = false;
  bool m_reseedingGoogleContactGroups = false;
  bool m_readingGoogleGroupsBeforeReseed = false;
  std::optional<QString> m_googleGroupReseedDisableID;
  QList<std::shared_ptr<NotificationMO>> m_changedNotifications;
  QString m_submittedMeCard;
  QList<basis::Value::Dictionary> m_notificationCollectionDictsToFetch;
  QStringList m_notificationsToFetch;
  bool m_retryingLastContact = false;
  std::optional<QString> m_overriddenPathURL;
  std::int64_t pushFailureCount_ = 0;
};

} // namespace zentact
