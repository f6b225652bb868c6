#pragma once
// CardDAVSyncTaskSupport: what the system knows about CardDAV servers and accounts,
// without state: URLs from parts, comparing hrefs as the servers name them, reading
// properties and headers out of parsed answers, and the account-kind rules (colours,
// push, tags as group cards, stable-cursor listings).
//
// Threads: the operations that read an account run on the queue of its context; the
// others on any thread.

#include "basis/values/Value.h"

#include <QColor>
#include <QString>

#include <memory>

#include <optional>

namespace zentact {

class BookMO;
class RemoteServiceMO;

// Host names of the services the CardDAV sync knows; settings so that tests can point
// them at loopback.
struct CardDAVServiceHosts {
  QString fruuxDAVHost = QStringLiteral("dav.fruux.com");
  QString fullContactHost = QStringLiteral("api.fullcontact.com");
  QString fastDoviHost = QStringLiteral("carddav.fastdovi.com");
  QString googleDomain = QStringLiteral("gmail.com");
  QString googleAPIHost = QStringLiteral("www.googleapis.com");
  QString yahooDomain = QStringLiteral("yahoo.com");
  QString pelmorraHost = QStringLiteral("carddav.pelmorra.com");
  QString iCloudContactsHostLabel = QStringLiteral("contacts.");
  // Posteo: its host on the .net domain and its www host both become its main host.
  QString posteoNetHost = QStringLiteral("posteo.net");
  QString posteoWWWPrefix = QStringLiteral("www.posteo");
  QString posteoMainHost = QStringLiteral("posteo.de");
};
const CardDAVServiceHosts& cardDAVServiceHosts();
void setCardDAVServiceHosts(const CardDAVServiceHosts& hosts);

// The kind of an address book as its sharing marker tells.
enum class CarddavAddressBookType {
  notShared = 0,
  sharedByUser = 1,  // the user's own book, shared with others
  sharedWithUser = 2 // a book another user shares with the account
};

class CardDAVSyncTaskSupport {
public:
  CardDAVSyncTaskSupport() = delete;

  // The typed address, "https://" put in front of a host followed by a path; else the
  // host of the account's url.
  static std::optional<QString> serverAddress(const RemoteServiceMO& service);
  static QString urlForDomain(const QString& domain, const std::optional<QString>& path,
                              quint16 port, bool userSuppliedPort, bool ssl);
  static bool supportsPush(const RemoteServiceMO&, bool) { return false; }
  static bool supportsColor(const RemoteServiceMO& service);
  static bool tagsSyncAsGroupVCardsForService(RemoteServiceMO* service);
  static bool tagsSyncAsGroupVCards(const basis::Value& explicitOverride,
                                    const std::optional<QString>& davHeader, bool isICloud,
                                    bool isGoogle, bool isFastDovi);
  static bool requiresStableCursorMemberReconciliation(const RemoteServiceMO& service);
  static bool pathIsEqualToPath(const QString& a, const QString& b);
  static bool collectionHREFIsEquivalent(const QString& a, const QString& b,
                                         const RemoteServiceMO& service);
  static std::optional<QString> canonicalResourceIdentityForURLString(const QString& url);
  static QString remoteIDForContactHREF(const QString& href);
  // Whether a card added at the add-member URL takes its UID from the answer's location.
  static bool shouldRewriteAddMemberUIDFromLocationForService(const RemoteServiceMO& service);
  // The property's status in the response (or its first response); the value is written
  // only as the status allows (an empty value gives 0 and no value).
  static long long getPropertyStatusAndValue(basis::Value* value, const QString& key,
                                             const basis::Value::Dictionary& response);
  static long long getPropertyStatusAndValueFromResults(basis::Value* value, const QString& key,
                                                        const basis::Value::Dictionary& results);
  static std::optional<QString> valueForHeader(const QString& name,
                                               const basis::Value::Dictionary& results);
  // ---- Kinds of servers
  // The provider key: the iCloud domain, the Google or Yahoo domain, or the CardDAV host of
  // a known service; none for any other server.
  static std::optional<QString> serverType(const RemoteServiceMO& service);
  // What duplicate-account detection compares CardDAV accounts by: the login.
  static std::optional<QString> hashForService(const RemoteServiceMO& service);
  // Books of Google, iCloud and FullContact accounts cannot be deleted or removed.
  static bool isPrimaryAddressBook(const RemoteServiceMO* service);
  static bool supportsSharing(RemoteServiceMO* service);

  // ---- Kinds of books, from the account's stored sync data
  static CarddavAddressBookType typeOfAddressBookDict(
      const std::optional<basis::Value::Dictionary>& dict);
  // The book's address-book dictionary (its remote identifier compared exactly); the
  // owner's stored properties into ownerInfo, the sync data itself for the user's own.
  static std::optional<basis::Value::Dictionary> addressBookDictForAddressBook(
      const BookMO& book, RemoteServiceMO& service, bool isSyncing,
      basis::Value::Dictionary* ownerInfo = nullptr);
  // The dictionary whose href names the same resource (escapes and a trailing "/" aside).
  static std::optional<basis::Value::Dictionary> addressBookDictForHREF(const QString& href,
                                                                        RemoteServiceMO& service);
  static CarddavAddressBookType typeOfAddressBook(const BookMO& book, RemoteServiceMO& service);
  static bool isFamilySharedAddressBook(const BookMO& book, RemoteServiceMO& service);
  // The book's sharees as the server listed them; none without a dictionary.
  static std::optional<basis::Value::Array> getSharingForAddressBook(const BookMO& book,
                                                                     RemoteServiceMO& service);
  // The owner's best address (an e-mail address without "mailto:", a principal URN or
  // path); the owner's display name into userName.
  static std::optional<QString> bestUserAddressForAddressBook(const BookMO& book,
                                                              std::optional<QString>* userName,
                                                              RemoteServiceMO& service,
                                                              bool preferEmail);
  // Queue the sharees to set and to remove for the account's task to send; nothing when
  // the list matches what the server has. Only a book the server lets the user share can
  // gain sharees. In the account's context; the caller saves.
  static void postSharingForAddressBook(const BookMO& book, const basis::Value::Array& users,
                                        const std::shared_ptr<RemoteServiceMO>& service);
  static void postReplyToSharingInvitation(const basis::Value::Dictionary& invite, bool accepted,
                                           const std::shared_ptr<RemoteServiceMO>& service);
  // The remote identifier of the user's own card.
  static std::optional<QString> meCardRemoteIDForCardDAVService(RemoteServiceMO& service);
  // Records the card (none: no me card) for the task to send on its next run.
  static void setMeCard(const std::optional<QString>& cardUID, RemoteServiceMO& service);
  // "#RRGGBBFF"; black for no colour.
  static QString colorStringFromColor(const std::optional<QColor>& color);
  // 4 → 1, 3 → 2, 2 → 3, anything else 0.
  static long long sortOrderFromAccess(long long access);
  static bool canChangeAddressBookProperties(long long access,
                                             const std::optional<QString>& sharing);
  static bool supportsAddressBookCreation(RemoteServiceMO* service, long long* sortOrder);
  // A new CardDAV account from what the user entered, saved in the main context, with its
  // sync task started unless the application is offline. Its URL is found by discovery on
  // the first run. Main thread.
  static std::shared_ptr<RemoteServiceMO> addService(const std::optional<QString>& login,
                                                     const std::optional<QString>& password,
                                                     const std::optional<QString>& serverAddress,
                                                     long long serviceType,
                                                     const std::optional<QString>& title, bool ssl,
                                                     double syncInterval,
                                                     const basis::Value& syncOptions);
};

} // namespace zentact
