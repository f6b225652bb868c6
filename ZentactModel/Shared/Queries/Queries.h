#pragma once
// Queries: the model's ready-made fetches. Every kind of record (accounts, books, book
// groups, smart groups, notices, attachments, sync mirrors, server records) is always
// fetched here with the same predicate, prefetching and treatment of deleted and
// disabled records. Class-level operations only; the context is always the last
// argument.
//
// Templates: a cached operation keeps its fetch request in the context's user info
// under its cache key, the predicate parsed once with its $variables; each call takes a
// copy, substitutes the variables and fetches, so a key must fix everything the builder
// puts into the template.
//
// Results: std::nullopt stands for "nil" where an operation can give nil (a missing
// required argument, a failed fetch); a plain list where it gives an empty list
// instead. A failed fetch is neither reported nor logged.
//
// Threads: the operations run on the caller's thread, which must be the queue of the
// context passed (the main queue for the main-queue context). The server-record lookups
// (the remoteObjects... operations) are the exception: they run their fetch on the
// context's queue and wait, so any thread may call them; the objects returned are used
// on the context's queue.
//
// State: one process-wide slot remembers the identifier of the local-network publisher
// record once fetched; it is guarded by a lock, so any thread may read or reset it.

#include "basis/values/Value.h"
#include "predicate/Predicate.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zentact {

class BonjourPublisherMO;
class BookGroupMO;
class BookMO;
class BookSmartGroupMO;
class ContactAttachmentExtraMO;
class ContactMO;
class FileAttachmentExtraMO;
class NotificationMO;
class RemoteObjectMO;
class RemoteServiceMO;
class SyncableBookMO;
class SyncableContactMO;
class SyncableObjectMO;

class Queries {
public:
  using Context = store::ManagedObjectContextPtr;
  template <class T>
  using List = QList<std::shared_ptr<T>>;
  // std::nullopt is "nil".
  template <class T>
  using Fetched = std::optional<List<T>>;

  Queries() = delete;

  // --- Containers, accounts and the publisher
  static std::shared_ptr<BonjourPublisherMO> bonjourPublisher(const Context& context);
  // Forgets the remembered publisher identifier.
  static void resetBonjourPublisherID();
  static List<BookMO> allContainers(const Context& context, bool withPrefetchedRelations);
  static List<BookMO> allContainers(const Context& context, bool enabledServiceOnly,
                                    bool withPrefetchedRelations);
  static List<BookGroupMO> allContainerGroups(const Context& context);
  // "parentContainerDirect IN <the books of this Mac and of enabled accounts>"; null when
  // there is no such book.
  static predicate::PredicatePtr enabledContainersPredicate(const Context& context);
  static List<BookMO> allContainersPublishableViaBonjour(const Context& context);
  static List<SyncableBookMO> allSyncableContainersOnMyMac(const Context& context);
  static Fetched<SyncableBookMO> allEnabledSyncableContainers(const Context& context);
  static List<SyncableBookMO> syncableContainersForUID(const std::optional<QString>& uid,
                                                       const Context& context);
  // Less the account's books; with no account, less the books of this Mac.
  static List<SyncableBookMO> syncableContainersForUID(
      const std::optional<QString>& uid, const std::shared_ptr<RemoteServiceMO>& notOwnedByService,
      const Context& context);
  static std::shared_ptr<SyncableBookMO> syncableContainerForUID(
      const std::optional<QString>& uid, const std::shared_ptr<RemoteServiceMO>& ownedByService,
      const Context& context);
  static List<RemoteServiceMO> remoteServices(const Context& context);
  // The uid is trimmed first; blank gives none.
  static std::shared_ptr<RemoteServiceMO> remoteServiceForUID(const std::optional<QString>& uid,
                                                              const Context& context);
  static List<RemoteServiceMO> remoteServicesForName(const std::optional<QString>& name,
                                                     const Context& context);
  static Fetched<store::ManagedObject> allEntitiesOfType(
      const QString& entityName, const Context& context,
      const QStringList& prefetchingRelationships = {});

  // --- Smart groups, notices and attachments
  static std::shared_ptr<BookSmartGroupMO> smartGroupForUID(const std::optional<QString>& uid,
                                                            const Context& context);
  static List<BookSmartGroupMO> allSmartGroups(const Context& context);
  static List<BookSmartGroupMO> allSmartGroups(bool includingDeleted, const Context& context);
  static bool hasSmartGroups(bool includingDeleted, const Context& context);
  static Fetched<BookSmartGroupMO> smartGroupsForName(const std::optional<QString>& name,
                                                      const Context& context);
  static Fetched<NotificationMO> allNotifications(const Context& context);
  static std::shared_ptr<NotificationMO> notificationForUID(const std::optional<QString>& uid,
                                                            const Context& context);
  static Fetched<NotificationMO> notificationsForService(
      const std::shared_ptr<RemoteServiceMO>& service, const std::optional<QString>& owner,
      long long type, const Context& context);
  static Fetched<ContactAttachmentExtraMO> allFileAttachments(const Context& context);
  static Fetched<store::ManagedObject> extraDataForEntity(const QString& entityName,
                                                          const std::optional<QString>& uid,
                                                          const Context& context);
  static std::shared_ptr<FileAttachmentExtraMO> fileAttachmentForUID(
      const std::optional<QString>& uid, const Context& context);

  // --- Sync mirrors of cards
  static Fetched<SyncableContactMO> syncableObjectsInContainer(
      const std::shared_ptr<BookMO>& container,
      const std::optional<basis::Date>& internallyModifiedSince, const Context& context);
  static Fetched<SyncableContactMO> faultedSyncableObjectsInContainer(
      const std::shared_ptr<BookMO>& container, bool includeDeletedChildren,
      const Context& context);
  static Fetched<SyncableContactMO> modifiedSyncableObjectsInContainer(
      const std::shared_ptr<BookMO>& container, bool asFaults, const Context& context);
  static Fetched<SyncableContactMO> modifiedSyncableObjectsInContainer(
      const std::shared_ptr<BookMO>& container,
      const std::optional<basis::Date>& internallyModifiedAfter, bool asFaults,
      const Context& context);
  // Mirrors of cards and books with changes to push, newest first.
  static Fetched<SyncableObjectMO> allModifiedSyncableObjects(const Context& context,
                                                              long long fetchLimit);
  static Fetched<SyncableContactMO> allSyncableObjectsInContainer(
      const std::shared_ptr<BookMO>& container, bool withDeletedObjects, const Context& context);
  // Mirrors that still have a card come first.
  static Fetched<SyncableContactMO> syncableChildenForUID(const std::optional<QString>& uid,
                                                          const std::shared_ptr<BookMO>& container,
                                                          bool matchCaseInsensitively,
                                                          const Context& context);
  static Fetched<SyncableContactMO> syncableChildenForUID(const std::optional<QString>& uid,
                                                          const std::shared_ptr<BookMO>& container,
                                                          bool matchCaseInsensitively,
                                                          bool withPrefetchedRelationships,
                                                          const Context& context);

  // --- Cards and groups
  static Fetched<ContactMO> objectsInContainer(const std::shared_ptr<BookMO>& container,
                                               const Context& context);
  static Fetched<BookGroupMO> groupsFromService(const std::shared_ptr<RemoteServiceMO>& service,
                                                const Context& context);
  // With no link identifier: every linked card.
  static Fetched<ContactMO> allContactsWithLinkIDSet(const std::optional<QString>& linkID,
                                                     const Context& context);
  static Fetched<ContactMO> groupContactsFromContainer(const std::shared_ptr<BookMO>& container,
                                                       const Context& context);
  static Fetched<ContactMO> groupContactsFromContainers(const List<BookMO>& containers,
                                                        const Context& context);
  static Fetched<ContactMO> contactsWithTagsFromContainer(const std::shared_ptr<BookMO>& container,
                                                          const Context& context);
  static Fetched<ContactMO> contactsWithTagsFromContainers(const List<BookMO>& containers,
                                                           const Context& context);
  static Fetched<ContactMO> allObjectsWithTags(const Context& context);
  static Fetched<ContactMO> contactsWithLocalTag(const QString& tag, const Context& context);
  static Fetched<ContactMO> contactsWithName(const std::optional<QString>& name,
                                             const Context& context, long long fetchLimit = 0);
  // The OR of name clauses the name search fetches with; null for no name.
  static predicate::PredicatePtr contactsWithNamePredicate(const QString& name);

  // --- Server records (any thread; see the contract above)
  static Fetched<RemoteObjectMO> remoteObjectsFromService(
      const std::shared_ptr<RemoteServiceMO>& service, const Context& context);
  static Fetched<RemoteObjectMO> remoteObjectsForRemoteID(const std::optional<QString>& remoteID,
                                                          const Context& context);
  static Fetched<RemoteObjectMO> remoteObjectsForRemoteID(
      const std::optional<QString>& remoteID, const std::shared_ptr<RemoteServiceMO>& service,
      const Context& context);
  static Fetched<RemoteObjectMO> remoteObjectsForAlternativeRemoteID(
      const std::optional<QString>& alternativeID, const std::shared_ptr<BookMO>& containedIn,
      const Context& context);
  static Fetched<RemoteObjectMO> remoteObjectsForRemoteIDs(
      const QStringList& remoteIDs, const std::shared_ptr<RemoteServiceMO>& service,
      const std::shared_ptr<BookMO>& containedIn, bool canIgnoreCaseInsensitiveSearch,
      const Context& context);
  static Fetched<RemoteObjectMO> remoteObjectsForRemoteIDs(
      const QStringList& remoteIDs, const QStringList& alternativeRemoteIDs,
      const std::shared_ptr<RemoteServiceMO>& service, const std::shared_ptr<BookMO>& containedIn,
      bool canIgnoreCaseInsensitiveSearch, const Context& context);
  static Fetched<RemoteObjectMO> remoteObjectsWithRemoteIDPrefix(
      const std::optional<QString>& prefix, const std::shared_ptr<BookMO>& containedIn,
      const Context& context);

  // The identifiers and, unless canIgnoreCase, one more letter case of each (lower case
  // when it differs, else upper case), in order; exposed for its tests.
  static QStringList identifierSearchList(const QStringList& identifiers, bool canIgnoreCase);
};

} // namespace zentact
