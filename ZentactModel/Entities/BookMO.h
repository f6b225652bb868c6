#pragma once
// BookMO: an address book (entity "Book"): a book of an account, of this Mac, or one
// that another Mac shares on the local network. Adds to the container record the
// operations the sync engines, the local-network sharing and the interface ask of a
// whole book: finding a card's mirror, the mirrors changed since a date or not yet
// pushed, the colour of a new book, subscribing and unsubscribing, the subscribe
// password, the default access of subscribers and publishing on the local network.
//
// Used on the queue of the book's context; operations that change records take the
// context and isSyncing.

#include "CommonContainerMO.h"
#include "ContainerIdentityInfo.h"

namespace zentact {

class LabelMO;
class SyncableContactMO;

struct BookAttribute {
  static QString uid() { return QStringLiteral("uid"); }
  static QString objectInfo() { return QStringLiteral("objectInfo"); }
  static QString content() { return QStringLiteral("content"); }
  static QString localContent() { return QStringLiteral("localContent"); }
  static QString title() { return QStringLiteral("title"); }
  static QString localTitle() { return QStringLiteral("localTitle"); }
  static QString localColor() { return QStringLiteral("localColor"); }
};

class BookMO : public CommonContainerMO {
public:
  using CommonContainerMO::CommonContainerMO;
  static store::FetchRequest fetchRequest() { return store::FetchRequest(QStringLiteral("Book")); }

  std::shared_ptr<SyncableContactMO> childWithUID(const std::optional<QString>& uid,
                                                  const store::ManagedObjectContextPtr& context,
                                                  bool prefetch = false);
  QList<std::shared_ptr<SyncableContactMO>> childrenReceivedSince(
      const std::optional<basis::Date>& since, bool sortDependentFirst = false);
  // Mirrors still to push, leaving out cards made and deleted before any sync.
  QList<std::shared_ptr<SyncableContactMO>> modifiedRemoteChildren();

  // The next colour of the standard palette.
  void setRandomColor();
  void autoSubscribe();
  void setDefaultSubscriberAccessWhileSyncing(bool isSyncing);
  // False when the password is unchanged (none and the empty text are equal) or the
  // keychain refused it.
  bool setSubscribePassword(const std::optional<QString>& password);

  bool canBePublishedToService(const CommonServiceMO* service);
  void setIsPublishedViaBonjour(bool publish, const store::ManagedObjectContextPtr& context,
                                bool isSyncing, bool informUIDuringSync);
  void setIsPublished(bool publish, const std::shared_ptr<CommonServiceMO>& service,
                      bool justSubscribed, const store::ManagedObjectContextPtr& context,
                      bool isSyncing, bool informUIDuringSync);
  void autoRepublishJustSubscribed(bool justSubscribed,
                                   const store::ManagedObjectContextPtr& context, bool isSyncing,
                                   bool informUIDuringSync);
  void setSubscribedTo(bool subscribe, const store::ManagedObjectContextPtr& context,
                       bool isSyncing) {
    (void)setSubscribedTo(subscribe, isSyncing, true, context);
  }
  // True when unsubscribing purged synthesized server notices of the book.
  bool setSubscribedTo(bool subscribe, bool isSyncing, bool canBroadcastToUI,
                       const store::ManagedObjectContextPtr& context);

  // The account's labels that are Google contact groups; none without an account or
  // while its Google contact labels are off.
  std::optional<QList<std::shared_ptr<LabelMO>>> googleContactLabelCatalog();

  ContainerIdentityInfo toIdentifyInfo() { return ContainerIdentityInfo::fromContainer(*this); }

  // The title (or "<None>"), a line feed and the object's identifier.
  QString description();
};

} // namespace zentact
