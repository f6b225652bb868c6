#pragma once
// CommonChildMO: a record that lives in a book (entity "CommonChild"); ContactMO
// derives from it. A card's account is found only through its mirror: a card without a
// card mirror has no account and counts as locally owned, whatever book it names.
//
// Used on the queue of the record's context.

#include "CommonDataMO.h"

namespace zentact {

class SyncableContactMO;

struct CommonChildAttribute {
  static QString createTime() { return QStringLiteral("createTime"); }
  static QString localSearchText() { return QStringLiteral("localSearchText"); }
  static QString localTitleSearchText() { return QStringLiteral("localTitleSearchText"); }
  static QString parentContainerDirect() { return QStringLiteral("parentContainerDirect"); }
  // Derived, read-only: for key-value access and sorting.
  static QString childPathToServiceUID() { return QStringLiteral("childPathToServiceUID"); }
  static QString containerPathToServiceUID() { return QStringLiteral("containerPathToServiceUID"); }
};

class CommonChildMO : public CommonDataMO {
public:
  using CommonDataMO::CommonDataMO;

  bool localMarkedHidden() const;
  void setLocalMarkedHidden(bool hidden);
  std::shared_ptr<BookMO> parentContainerDirect() const;
  void setParentContainerDirect(const std::shared_ptr<BookMO>& book);

  // Sorted without regard to case or diacritics, duplicates dropped; an empty list
  // stores none.
  std::optional<QStringList> tagListValueForKey(const QString& key);
  void setTagListValue(const std::optional<QStringList>& tags, const QString& key);
  std::optional<QStringList> tagsUnarchived() { return tagListValueForKey(QStringLiteral("tags")); }
  std::optional<QStringList> localTagsUnarchived() {
    return tagListValueForKey(QStringLiteral("localTags"));
  }

  std::shared_ptr<SyncableContactMO> realSyncableInfo() const;
  void setRealSyncableInfo(const std::shared_ptr<SyncableContactMO>& mirror);
  std::shared_ptr<BookMO> realParentContainer() const;
  QString childPathToServiceUID() const;
  QString containerPathToServiceUID() const;

  std::shared_ptr<RemoteServiceMO> getRemoteService() const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfExchange() const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfCardDAV() const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfMSGraphWithPersonalOnly(
      bool personalOnly) const;
  std::shared_ptr<RemoteServiceMO> getRemoteServiceIfExchangeOrGraph() const;
  std::shared_ptr<RemoteObjectMO> getRemoteObject() const;
  bool isLocallyOwned() const { return getRemoteService() == nullptr; }

  // Key-value access to the two derived paths.
  basis::KeyValue valueForKey(const QString& key) const override;
};

} // namespace zentact
