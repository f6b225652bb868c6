#pragma once
// DataSourceObject: one row of a data source, one card as a list shows it. A row wraps
// the card's sync mirror and shows the card's own values, or (a merged row) the values
// of all the cards linked to it. Every value a list shows is read through a named
// getter (DataSourceObjectAttribute lists the names), which works it out once and keeps
// it in the row's value cache under "<getter>_<merge digit>"; the change hooks drop the
// entries a changed preference shapes. Pictures, colours, fonts and record lists, which
// are no property-list values, live in a second cache under the same keys. A missing value answers a placeholder that sorts
// last (nilStringThatSortsLast() and its siblings).
//
// Identity: a row's pathUID (the card's place in its book and account); two rows are
// equal when their paths are equal or they show the same card.
//
// Rows implement basis::KeyValueCoding by getter name, so in-memory predicates and sort
// descriptors read them, and IdenticalItemRepresentable, so identical-item processing
// folds the copies of one card shown from several books.
//
// Threads: a row is used on the queue of its mirror's context (the rows the windows
// show live on the main thread); it has no locks. A row holds its data source weakly,
// unless it was made for a temporary data source (strongRefToTempDataSource).

#include "ZentactModel/Processing/IdenticalItemRepresentable.h"

#include "basis/kvc/KeyValueCoding.h"
#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectID.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QImage;

namespace zentact {

class BookMO;
class ContactMO;
class DataSource;
class ContactAttachmentExtraMO;
struct MergedContactAttributes;
class FieldDataMO;
class FileAttachmentExtraMO;
class SyncableContactMO;

class DataSourceObject;
using DataSourceObjectPtr = std::shared_ptr<DataSourceObject>;
using DataSourceObjects = QList<DataSourceObjectPtr>;

// The bits of the print options mask that a row reads; the caller's other bits (8: only
// the selected rows) are ignored.
struct PrintOptions {
  static constexpr long long kIncludeCompany = 1;
  static constexpr long long kIncludeCountry = 2;
  static constexpr long long kExcludeMyCountry = 4;
  static constexpr long long kIncludeNicknames = 16;
  static constexpr long long kIncludeName = 32;
  static constexpr long long kIncludeDepartment = 64;
};

// Which address a single label shows.
enum class PrintAddressChoice : long long { preferred = 0, home = 1, work = 2 };

// The placeholders a getter answers for a missing value.
const QString& nilStringThatSortsLast();
basis::Date nilDateThatSortsLast();
constexpr long long kNilNumberThatSortsLast = 9223372036854775807LL;

class DataSourceObject : public basis::KeyValueCoding,
                         public IdenticalItemRepresentable,
                         public std::enable_shared_from_this<DataSourceObject> {
public:
  static DataSourceObjectPtr make(const std::shared_ptr<DataSource>& dataSource,
                                  const std::shared_ptr<SyncableContactMO>& mirror, bool merged);
  // A row standing for a deleted occurrence of the card of `row`, with or without a mirror.
  static DataSourceObjectPtr makeDeleted(const DataSourceObject& row,
                                         const std::shared_ptr<SyncableContactMO>& mirror);
  static DataSourceObjectPtr makeDeletedWithoutSyncableObject(const DataSourceObject& row);
  ~DataSourceObject() override;

  // --- Identity and card (see the top of the file)
  const QString& uid() const { return uid_; }
  const QString& containerPathUID() const { return containerPathUID_; }
  const QString& pathUID() const { return pathUID_; }
  const QString& linkID() const { return linkID_; }
  long long access() const { return access_; }
  bool merged() const { return merged_; }
  std::shared_ptr<DataSource> dataSource() const { return dataSource_.lock(); }
  const std::shared_ptr<SyncableContactMO>& syncableObject() const { return syncableObject_; }
  const std::optional<store::ObjectID>& syncableManagedObjectID() const {
    return syncableManagedObjectID_;
  }
  void setStrongRefToTempDataSource(const std::shared_ptr<DataSource>& dataSource) {
    strongRefToTempDataSource_ = dataSource;
  }
  // The card, or none once the card or its mirror was deleted.
  std::shared_ptr<ContactMO> contact() const;
  // Re-points the row at a mirror (of another context) and rebuilds identity and caches.
  void updateDBObject(const std::shared_ptr<SyncableContactMO>& mirror);
  void setupCache();
  // Rows keep no snapshot of a deleted occurrence: always none.
  DataSourceObjectPtr consumePendingDeletedOccurrenceSnapshot() { return nullptr; }

  // --- Value cache and annotations
  std::optional<basis::Value> cachedValueForKey(const QString& key) const;
  void setCachedValue(const std::optional<basis::Value>& value, const QString& key);
  void clearCache() {
    cache_.clear();
    objectCache_.clear();
  }
  void removeCacheKeysWithMergedVariants(const QStringList& keys);
  std::optional<basis::Value> userInfoObjectForKey(const QString& key) const;
  void setUserInfoObject(const std::optional<basis::Value>& value, const QString& key);
  // "<key>_<merge digit>".
  QString cacheKey(const QString& getter) const;

  // --- Change hooks
  void containerSortOrderChanged();
  void tagSortOrderChanged();
  void colorsChanged();
  void fontChanged();
  void formatsChanged();
  void customChanged();
  void linkedContactChanged();

  // --- Comparison
  bool isEqualToDataSourceObject(const DataSourceObjectPtr& other) const;
  bool isEqualToDataSourceObject(const DataSourceObject* other) const;
  bool hasSameUIDPlusDayPlusManagedObjectIDAs(const DataSourceObject& other) const {
    return pathUID_ == other.pathUID_;
  }
  size_t hash() const { return qHash(pathUID_); }
  static bool isNilValue(const basis::Value& value);
  const QMap<QString, QString>& checkSumForModification();
  bool checkSumForModificationMatches(DataSourceObject& other);
  QString description();
  // The row of `rows` that stands for the same card as `row`, or none.
  static DataSourceObjectPtr bestMatchInArray(const DataSourceObjects& rows,
                                              const DataSourceObjectPtr& row);

  // --- Sync delay: the user is working on the card.
  void delaySyncWithOwner();
  void greatlyDelaySyncWithOwner(bool greatly);

  // --- Display values (read by name through valueForKey as well)
  QString stringAttribute(const QString& key);     // title, content, localContent
  QString stringListAttribute(const QString& key); // prefix, firstName, ...
  QString fieldStringValue(const QString& key, std::uint64_t type, std::uint64_t labelType = 4095,
                           std::uint64_t modifier = 0,
                           const std::optional<QString>& label = std::nullopt);
  QString fieldStringListValue(const QString& key, std::uint64_t type,
                               std::optional<qsizetype> index = std::nullopt);
  QString addressDictValue(const QString& key, std::uint64_t modifier, const QString& dictKey);
  QString nameFieldValue(const QString& key, std::uint64_t labelType);
  QString phoneFieldValue(const QString& key, std::uint64_t labelType, std::uint64_t modifier);
  QString mobilePhoneValue(const QString& key, std::uint64_t modifier);
  QString instantMessageFieldValue(const QString& key, std::uint64_t modifier);
  QString customFieldValue(const QString& key);
  // A time zone (type 20) or language (type 9) as the application names it, else as
  // stored.
  QString namedFieldValue(const QString& key, std::uint64_t type);
  QString addressValue(const QString& key, std::uint64_t modifier);
  // The screen name of the preferred social profile of the label (the network).
  QString socialFieldValue(const QString& key, std::uint64_t label);
  // The TikTok profile, else the TikTok chat handle.
  QString tiktok();
  QString geoURL();
  QString formattedName();
  QString formattedNameAsPerson();
  // "label: name" of every related name, joined by ", "; none for the main-queue context.
  QString relatedSummary(const store::ManagedObjectContextPtr& context = nullptr);
  QString gender();
  std::optional<QString> relationshipStatus();
  long long contactType() const;
  std::optional<QStringList> tagArray();
  std::optional<QStringList> localTagArray();
  std::optional<QStringList> tagArrayUnsorted();
  std::optional<QStringList> localTagArrayUnsorted();
  QString tagsRaw();
  QString localTagsRaw();
  QString addressBookTitle() const;
  std::shared_ptr<BookMO> parentAddressbook() const;
  // The card's search text.
  std::optional<QString> anyString() const;
  // Flags of the card; the photo, attachment, mark and calendar flags and the
  // classification are cached.
  bool hasPhoto();
  bool hasAttachment();
  bool mark();
  bool showDatesInCal();
  long long classification();
  bool linked() const;
  bool hasPhoneNumber() const { return hasFieldOfType(18); }
  bool hasAddress() const { return hasFieldOfType(0); }
  bool hasEmail() const { return hasFieldOfType(4); }
  bool hasURLs() const { return hasFieldOfType(21); }
  bool hasSocialProfiles() const { return hasFieldOfType(29); }
  bool hasDates() const { return hasFieldOfType(3); }
  // Custom label to text over the card's custom fields; a later field wins a label.
  basis::Value::Dictionary customDict();
  // The card values a view reads: a merged row's gathered over the linked cards, else the
  // card itself; nothing without a card.
  using Attributes =
      std::variant<std::monostate, MergedContactAttributes, std::shared_ptr<ContactMO>>;
  Attributes attributes() const;
  // The fields and attachments the row shows: a merged row's gathered over the linked
  // cards (cached, as gathering is costly), else the card's own.
  QList<std::shared_ptr<FieldDataMO>> fields();
  QList<std::shared_ptr<ContactAttachmentExtraMO>> attachmentExtras();
  // The dictionaries of the card's address fields, in field order.
  basis::Value::Array addressDictArray() const;
  // The text getters for callers that show text: none instead of the placeholder.
  std::optional<QString> contentString() const;
  std::optional<QString> localContentString() const;
  std::optional<QString> nicknameString();
  std::optional<QString> jobTitleString();
  std::optional<QString> organizationString();
  std::optional<QString> departmentString();
  std::optional<QString> officeString();
  std::optional<QString> formattedNameString();
  std::optional<QString> formattedNameAsPersonString();

  // --- Colour and font of the name: one question of the card fills both caches.
  std::optional<QColor> color();
  std::optional<QFont> font();
  // The colour made readable on the list's background (light or dark).
  std::optional<QColor> textColor();

  // --- Texts that leave the list (mailing labels, return address, drags)
  // The trimmed, lower-cased code; none for an empty one.
  static std::optional<QString> normalizedCountryFormatForCode(const std::optional<QString>& code);
  // The label of one address; none when skipping and the address has no street, city,
  // state or postal code. Cached per options, choice, format and name order.
  std::optional<QString> printSummaryWithOptions(long long options, PrintAddressChoice choice,
                                                 bool skipIfNoAddress);
  // One label per address the selection names ("dxt:all", "dxt:primary", "dxt:home",
  // "dxt:work", "dxt:other", "dxt:address", "dxt:none", "dxt:label:<percent-encoded>").
  QStringList printSummariesWithOptions(long long options,
                                        const std::optional<QString>& addressSelectionIdentifier,
                                        bool skipIfNoAddress);
  std::optional<QString> dragAndDropSummary() {
    return printSummaryWithOptions(0, PrintAddressChoice::preferred, false);
  }
  // Whether the address layout of one of the card's countries has a "street", "city",
  // "state" or "zip" component.
  bool addressSupportsKey(const QString& key);
  static QString attachmentSummaryForExtra(const std::shared_ptr<FileAttachmentExtraMO>& extra);

  // --- Pictures
  // Changes whenever the card's picture changes; none without a picture.
  std::optional<QString> photoCacheToken();
  // The picture or placeholder; a null image when the card yields none (remembered until
  // the token changes).
  QImage image();
  // The rounded picture drawn once into a bitmap (per appearance) for fast list drawing.
  QImage roundedImmage();
  // The picture drawn into a new bitmap of twice its size in points; the picture itself
  // when it is empty or no bitmap can be made.
  static QImage rasterizedImageForCachingFromImage(const QImage& picture);
  std::optional<QString> firstNameString() const;
  std::optional<QString> lastNameString() const;
  std::optional<QString> middleNameString() const;
  std::optional<QString> titleString() const;
  basis::Value::Array allAddressesArray() const;
  QString lastModBy();

  // --- Sort keys
  QString firstLastSort(bool phonetic);
  QString lastFirstSort(bool phonetic);
  QString nonPersonNameSort() const;
  QString companySort();
  std::optional<long long> containerSort();
  long long retainedSort() const;
  std::optional<basis::Date> modTimeSort() const;
  long long localSortOrder() const;
  QStringList allTags();
  std::optional<QStringList> allTagsInSortOrder();
  long long tagSort();
  long long flagSort(const QString& flag);
  long long genderTypeSort();
  long long relationshipStatusSort();
  long long classificationSort();
  long long nameOrderSort();
  std::optional<basis::Date> dateFieldValue(const QString& key, std::uint64_t labelType,
                                            bool undatedSortLast);
  // The dates of a kind that are not placeholders.
  std::optional<basis::Date> birthDateDate();
  std::optional<basis::Date> anniversaryDateDate();
  std::optional<basis::Date> deathDateDate();
  // The last occurrence of the birthday (label 1) or anniversary (label 2) before today,
  // the next one from today on, and the one of this year; none without such a date.
  std::optional<basis::Date> pastDate(const QString& key, std::uint64_t labelType);
  std::optional<basis::Date> futureDate(const QString& key, std::uint64_t labelType);
  std::optional<basis::Date> thisYearDate(const QString& key, std::uint64_t labelType);
  // The dates of the card's date fields without a kind (label 0), or of all of them.
  QList<basis::Date> otherDatesArray();
  QList<basis::Date> allDatesArray();
  static std::optional<QString> phoneticSortComponentFromString(const QString& text);
  static std::uint64_t genderFromSort(long long sort);
  static std::uint64_t relationshipFromSort(long long sort);
  static std::uint64_t nameOrderFromSort(long long sort);

  // --- The card's account (cached per row; a card of this Mac has none)
  bool isOnExchangeService() { return accountAnswer(QStringLiteral("isOnExchangeService")) != 0; }
  bool isOnExchangeOrO365Service() {
    return accountAnswer(QStringLiteral("isOnExchangeOrO365Service")) != 0;
  }
  bool isOnMSGraphService() { return accountAnswer(QStringLiteral("isOnMSGraphService")) != 0; }
  bool isOnGoogleCalDAV() { return accountAnswer(QStringLiteral("isOnGoogleCalDAV")) != 0; }
  long long remoteServiceType() { return accountAnswer(QStringLiteral("remoteServiceType")); }
  long long remoteServiceSortOrder() {
    return accountAnswer(QStringLiteral("remoteServiceSortOrder"));
  }
  // The most entries of a kind the account takes; kNilNumberThatSortsLast: no limit.
  long long maxSupported(const QString& kind);
  bool hasNotes();

  // --- Dates of the row (never none)
  basis::Date createTime() const;
  basis::Date lastModTime();
  basis::Date lastAnyInternalModTime();
  basis::Date lastViewedDate();

  // --- basis::KeyValueCoding: the row's getters by name.
  basis::KeyValue valueForKey(const QString& key) const override;

  // --- IdenticalItemRepresentable
  QString identicalItemUID() const override;
  QString identicalContainerPathUID() const override { return containerPathUID_; }
  std::shared_ptr<ContainerRepresentable> identicalItemContainer() const override;
  std::int64_t identicalHashValue() const override;
  bool isIdenticalTo(const std::shared_ptr<IdenticalItemRepresentable>& other) const override;
  std::optional<QString> identicalItemGroupingKey() const override;
  bool isExcludedAsIdentical() const override { return isExcludedAsIdentical_; }
  void setIsExcludedAsIdentical(bool excluded) override { isExcludedAsIdentical_ = excluded; }
  QList<std::shared_ptr<IdenticalItemRepresentable>> identicalItemObjects() const override;
  bool addIdenticalItem(const std::shared_ptr<IdenticalItemRepresentable>& item) override;
  void clearIdenticalItems() override;
  bool hasIdenticalItems() const override;
  bool containsIdenticalItem(const std::shared_ptr<IdenticalItemRepresentable>& item) const;
  bool removeIdenticalItem(const std::shared_ptr<IdenticalItemRepresentable>& item);
  // Links or unlinks the pair both ways as their link identifiers now say; true when the
  // link was made here or removed.
  bool trackIdenticalItemIfNeeded(const DataSourceObjectPtr& row);
  // The linked rows; a hidden copy adds the rows its linked rows link in other books.
  DataSourceObjects allIdenticalItems();

private:
  DataSourceObject(const std::shared_ptr<DataSource>& dataSource, bool merged)
      : dataSource_(dataSource), merged_(merged) {}
  std::shared_ptr<FieldDataMO> preferredField(std::uint64_t type, std::uint64_t labelType,
                                              std::uint64_t modifier,
                                              const std::optional<QString>& label) const;
  long long accountAnswer(const QString& key);
  bool hasFieldOfType(std::uint64_t type) const;
  bool cachedFlag(const QString& getter, const std::function<bool(ContactMO&)>& compute);
  long long cachedInteger(const QString& getter, long long withoutCard,
                          const std::function<long long(ContactMO&)>& compute);
  template <class T>
  std::optional<T> cachedObject(const QString& key) const;
  void getColorAndFont();
  // The calendar of the row's data source, or a Gregorian one without a data source.
  basis::Calendar calendar() const;
  std::optional<basis::DateComponents> dateComponentsOfField(std::uint64_t labelType);
  std::optional<basis::Date> cachedDate(const QString& key,
                                        const std::function<std::optional<basis::Date>()>& compute);
  QList<basis::Date> datesOfFields(const QString& key, std::uint64_t labelType);
  std::optional<basis::Date> occurrenceAroundToday(const QString& key, std::uint64_t labelType,
                                                   bool past);
  // The formatted label of one address for a name block in both orders (print summaries).
  struct NameBlock;
  NameBlock nameBlockForOptions(long long options);
  std::optional<QString> formatAddress(const NameBlock& names,
                                       std::optional<basis::Value::Dictionary> address,
                                       long long options, bool skipIfNoAddress) const;
  QString cachedText(const QString& key, const std::function<std::optional<QString>()>& compute);
  QList<DataSourceObject*> liveIdenticalItems() const;
  bool holdsIdenticalItem(const DataSourceObject& row) const;

  std::weak_ptr<DataSource> dataSource_;
  std::shared_ptr<DataSource> strongRefToTempDataSource_;
  std::shared_ptr<SyncableContactMO> syncableObject_;
  std::optional<store::ObjectID> syncableManagedObjectID_;
  QString uid_ = QStringLiteral("---");
  QString containerPathUID_;
  QString pathUID_;
  QString linkID_;
  long long access_ = 0;
  bool merged_ = false;
  bool isExcludedAsIdentical_ = false;
  bool hasIdenticalTable_ = false;
  QHash<QString, basis::Value> cache_;
  QHash<QString, std::any> objectCache_;
  QHash<QString, basis::Value> userInfo_;
  std::optional<QMap<QString, QString>> checksum_;
  std::optional<basis::Date> cachedLastModificationDate_;
  std::optional<basis::Date> cachedLastAnyModificationDate_;
  QList<std::weak_ptr<DataSourceObject>> identicalItems_;
};

template <class T>
std::optional<T> DataSourceObject::cachedObject(const QString& key) const {
  auto found = objectCache_.constFind(key);
  if (found == objectCache_.cend()) return std::nullopt;
  if (const T* value = std::any_cast<T>(&*found)) return *value;
  return std::nullopt;
}

} // namespace zentact
