#pragma once
// SmartGroupMO: a saved search over the cards (entity "SmartGroup"; BookSmartGroupMO is
// the kind the application makes): its predicate, the books it shows (remembered as
// container identities, or in the older form as book uids), the accounts whose books it
// leaves out, and the window settings saved with it. It is kept for a cloud mirror
// (lastModifiedDate, lastSyncDate, cloudKitData), which this class only stores.
//
// Archived attributes read as none when they do not hold the expected shape; a container
// set in which one element is of another kind reads as none as a whole.
//
// Used on the queue of the record's context.

#include "ContainerIdentityInfo.h"
#include "RecordValues.h"

#include "basis/values/Value.h"
#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

namespace zentact {

class BookMO;

struct SmartGroupAttribute {
  static QString uid() { return QStringLiteral("uid"); }
  static QString title() { return QStringLiteral("title"); }
  static QString sortOrder() { return QStringLiteral("sortOrder"); }
  static QString lastModifiedDate() { return QStringLiteral("lastModifiedDate"); }
  static QString lastSyncDate() { return QStringLiteral("lastSyncDate"); }
  static QString lastActivationDate() { return QStringLiteral("lastActivationDate"); }
  static QString isMarkedDeleted() { return QStringLiteral("isMarkedDeleted"); }
  static QString cloudKitData() { return QStringLiteral("cloudKitData"); }
  static QString containerUIDs() { return QStringLiteral("containerUIDs"); }
  static QString containerSetInfo() { return QStringLiteral("containerSetInfo"); }
  static QString activationRules() { return QStringLiteral("activationRules"); }
  static QString excludedCollectionUIDs() { return QStringLiteral("excludedCollectionUIDs"); }
  static QString preferences() { return QStringLiteral("preferences"); }
  static QString predicate() { return QStringLiteral("predicate"); }
  static QString rememberContainerSets() { return QStringLiteral("rememberContainerSets"); }
  // What a copy of a group does not take over, in this order (built once).
  static const QStringList& nonCopyableAttributes();
};

// Keys of the preferences saved with a group.
enum class SmartGroupSavedPreferenceKey : long long {
  openNodes = 0,
  selectedNode = 1,
  viewPreferences = 2,
  viewIndex = 3
};
struct SmartGroupSavedPreferenceKeyString {
  static QString openNodes() { return QStringLiteral("open nodes"); }
  static QString selectedNode() { return QStringLiteral("selected node"); }
  static QString viewPreferences() { return QStringLiteral("viewPrefs"); }
  static QString viewIndex() { return QStringLiteral("viewIndex"); }
};
QString smartGroupSavedPreferenceKeyText(SmartGroupSavedPreferenceKey key);
// Any text other than the four gives viewPreferences.
SmartGroupSavedPreferenceKey smartGroupSavedPreferenceKeyFromText(const QString& text);

class SmartGroupMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("SmartGroup"));
  }

  // uid, or the empty text.
  QString uniqueId() const { return stringValueOrEmpty(*this, SmartGroupAttribute::uid()); }
  std::optional<QString> uid() const { return stringValue(*this, SmartGroupAttribute::uid()); }
  std::optional<QString> title() const { return stringValue(*this, SmartGroupAttribute::title()); }
  long long sortOrderInt() const;
  void setSortOrderInt(long long order);
  bool rememberContainerSets() const;
  void setRememberContainerSets(bool on);
  bool isMarkedDeleted() const;
  void setIsMarkedDeleted(bool on);
  std::optional<basis::Date> lastActivationDate() const {
    return dateValue(*this, SmartGroupAttribute::lastActivationDate());
  }

  // The raw stored archives, read and written without archiving.
  std::optional<QByteArray> unsafeInternalPredicate() const;
  void setUnsafeInternalPredicate(const std::optional<QByteArray>& data);
  std::optional<QByteArray> unsafeInternalPreferences() const;
  void setUnsafeInternalPreferences(const std::optional<QByteArray>& data);
  // Present (not empty) legacy container uids, in either shape.
  bool hasContainerUIDs() const;

  // Evaluable; none when absent or not a predicate. None stores no value.
  std::shared_ptr<predicate::Predicate> predicateUnarchived() const;
  void setPredicateUnarchived(const std::shared_ptr<const predicate::Predicate>& predicate);
  std::optional<basis::Value::Dictionary> preferencesUnarchived() const;
  void setPreferencesUnarchived(const std::optional<basis::Value::Dictionary>& preferences);
  // An empty list stores no value.
  std::optional<QList<ContainerIdentityInfo>> containerSetInfoUnarchived() const;
  void setContainerSetInfoUnarchived(const std::optional<QList<ContainerIdentityInfo>>& set);
  std::optional<QStringList> excludedCollectionUIDsUnarchived() const;
  void setExcludedCollectionUIDsUnarchived(const std::optional<QStringList>& uids);
  // The two shapes of containerUIDs: writing one replaces the other.
  std::optional<QStringList> containerLegacyUIDsUnarchived() const;
  void setContainerLegacyUIDsUnarchived(const std::optional<QStringList>& uids);
  // Never none: the empty map when containerUIDs holds no such dictionary.
  QMap<QString, QStringList> containersLegacyiOSSetMap() const;
  void setContainersLegacyiOSSetMap(const QMap<QString, QStringList>& map);

  // The cloud mirror's state.
  std::optional<basis::Date> lastModifiedDate() const {
    return dateValue(*this, SmartGroupAttribute::lastModifiedDate());
  }
  std::optional<basis::Date> lastSyncDate() const {
    return dateValue(*this, SmartGroupAttribute::lastSyncDate());
  }
  void setLastSyncDate(const std::optional<basis::Date>& date);
  std::optional<QByteArray> cloudKitData() const;
  void setCloudKitData(const std::optional<QByteArray>& data);
  // lastModifiedDate becomes now.
  void didModifyLocally();

  // Membership in the remembered books.
  std::optional<ContainerIdentityInfo> findBestMatchWithIdentity(
      const ContainerIdentityInfo& identity) const;
  bool doesContainerSetContainWithIdentity(const ContainerIdentityInfo& identity) const;
  bool doesContainerSetContain(BookMO& book) const;
  // The books, in order, that the remembered set holds; empty when nothing is remembered.
  QList<std::shared_ptr<BookMO>> filterCalendarsContainedInSet(
      const QList<std::shared_ptr<BookMO>>& books) const;
  // Drops every remembered entry equal to the identity's best match and returns that
  // match; none (changing nothing) without an identity or a match.
  std::optional<ContainerIdentityInfo> removeContainerIdentityFromSet(
      const std::optional<ContainerIdentityInfo>& identity);

  // The identities of the books whose mirrors have these uids, in order; uids without a
  // mirror, or whose first mirror has no book, are skipped.
  static QList<ContainerIdentityInfo> getContainedInfosFromContainerUIDs(
      const QStringList& uids, const store::ManagedObjectContextPtr& context);

  // Same uid, title, excluded accounts, sort order, predicate, activation date, deletion
  // mark and remembered books; preferences and the cloud state take no part.
  bool isEqualToMO(const SmartGroupMO& other) const;
  // Sort order (unless either is the largest integer), then title, then more remembered
  // books first, then more excluded accounts first.
  static bool displaySort(const SmartGroupMO& a, const SmartGroupMO& b);
};

} // namespace zentact
