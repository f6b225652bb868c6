#include "DataSourceObject.h"

#include "DataSource.h"
#include "DataSourceController.h"
#include "DataSourceIdenticalItemProcessor.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Store/DBController.h"

#include "VantoCore/Utilities/CRC.h"

namespace zentact {

const QString& nilStringThatSortsLast() {
  static const QString text(28, QLatin1Char('z'));
  return text;
}

basis::Date nilDateThatSortsLast() {
  return basis::Date::distantFuture();
}

namespace {

// A book as the identical-item processor sees its container.
class BookContainer : public ContainerRepresentable {
public:
  explicit BookContainer(std::shared_ptr<BookMO> book) : book_(std::move(book)) {}
  QString containerPathUID() const override { return book_->containerPathToServiceUID(); }
  bool isEnabled() const override { return book_->isEnabled(); }

private:
  std::shared_ptr<BookMO> book_;
};

QString textOrPlaceholder(const std::optional<QString>& text) {
  return text ? *text : nilStringThatSortsLast();
}

QString dateText(basis::Date date) {
  return QString::number(date.secondsSinceReferenceDate(), 'f', 6);
}

} // namespace

// ---- Creation and identity

DataSourceObjectPtr DataSourceObject::make(const std::shared_ptr<DataSource>& dataSource,
                                           const std::shared_ptr<SyncableContactMO>& mirror,
                                           bool merged) {
  auto row = DataSourceObjectPtr(new DataSourceObject(dataSource, merged));
  row->syncableObject_ = mirror;
  row->hasIdenticalTable_ = true;
  row->setupCache();
  return row;
}

DataSourceObjectPtr DataSourceObject::makeDeleted(
    const DataSourceObject& row, const std::shared_ptr<SyncableContactMO>& mirror) {
  auto copy = DataSourceObjectPtr(new DataSourceObject(row.dataSource(), row.merged_));
  copy->syncableObject_ = mirror;
  if (mirror) copy->syncableManagedObjectID_ = mirror->objectID();
  copy->uid_ = mirror && !mirror->uid().isEmpty() ? mirror->uid() : QStringLiteral("---");
  copy->containerPathUID_ = row.containerPathUID_;
  copy->pathUID_ = row.pathUID_;
  copy->linkID_ = row.linkID_.isEmpty() ? copy->uid_ : row.linkID_;
  copy->access_ = row.access_;
  return copy;
}

DataSourceObjectPtr DataSourceObject::makeDeletedWithoutSyncableObject(
    const DataSourceObject& row) {
  auto copy = makeDeleted(row, nullptr);
  copy->uid_ = row.uid_.isEmpty() ? QStringLiteral("---") : row.uid_;
  copy->linkID_ = row.linkID_.isEmpty() ? copy->uid_ : row.linkID_;
  return copy;
}

DataSourceObject::~DataSourceObject() = default;

void DataSourceObject::setupCache() {
  clearCache();
  cachedLastModificationDate_.reset();
  cachedLastAnyModificationDate_.reset();
  checksum_.reset();
  if (!syncableObject_) return;
  auto context = syncableObject_->managedObjectContext();
  if (syncableObject_->objectID().isTemporaryID() && context &&
      context != DataSource::mainContext().get())
    saveOrRollback(context->shared_from_this(), false, true);
  syncableManagedObjectID_ = syncableObject_->objectID();
  uid_ = syncableObject_->uid().isEmpty() ? QStringLiteral("---") : syncableObject_->uid();
  const auto book = syncableObject_->parentContainer();
  const auto bookMirror = book ? book->realSyncableInfo() : nullptr;
  containerPathUID_ = bookMirror ? bookMirror->containerPathToServiceUID() : QString();
  pathUID_ = syncableObject_->childPathToServiceUID();
  const auto card = syncableObject_->realObjectData();
  linkID_ = card && card->localLinkID() ? *card->localLinkID() : uid_;
  access_ = card ? static_cast<long long>(card->effectiveAccessWhileSyncing(false)) : 0;
  if (auto ds = dataSource(); ds && ds->precacheContactSectionHeaderLetters())
    valueForKey(QStringLiteral("letterForSectionHeader"));
}

std::shared_ptr<ContactMO> DataSourceObject::contact() const {
  if (!syncableObject_ || retainedObjectHasBeenDeleted(*syncableObject_)) return nullptr;
  auto card = syncableObject_->realObjectData();
  if (!card || retainedObjectHasBeenDeleted(*card)) return nullptr;
  return card;
}

void DataSourceObject::updateDBObject(const std::shared_ptr<SyncableContactMO>& mirror) {
  if (!mirror) return;
  syncableObject_ = mirror;
  syncableManagedObjectID_ = mirror->objectID();
  setupCache();
}

// ---- Value cache

QString DataSourceObject::cacheKey(const QString& getter) const {
  return getter + QLatin1Char('_') + QLatin1Char(merged_ ? '1' : '0');
}

std::optional<basis::Value> DataSourceObject::cachedValueForKey(const QString& key) const {
  auto found = cache_.constFind(key);
  if (found == cache_.cend()) return std::nullopt;
  return *found;
}

void DataSourceObject::setCachedValue(const std::optional<basis::Value>& value,
                                      const QString& key) {
  if (value && !value->isNull()) cache_.insert(key, *value);
}

void DataSourceObject::removeCacheKeysWithMergedVariants(const QStringList& keys) {
  for (const auto& key : keys) {
    for (const auto& variant : {key, key + QStringLiteral("_0"), key + QStringLiteral("_1")}) {
      cache_.remove(variant);
      objectCache_.remove(variant);
    }
  }
}

std::optional<basis::Value> DataSourceObject::userInfoObjectForKey(const QString& key) const {
  auto found = userInfo_.constFind(key);
  if (found == userInfo_.cend()) return std::nullopt;
  return *found;
}

void DataSourceObject::setUserInfoObject(const std::optional<basis::Value>& value,
                                         const QString& key) {
  if (value && !value->isNull()) userInfo_.insert(key, *value);
}

QString DataSourceObject::cachedText(const QString& key,
                                     const std::function<std::optional<QString>()>& compute) {
  if (auto cached = cachedValueForKey(key); cached && cached->isString())
    return cached->toString().value_or(QString());
  const QString text = contact() ? textOrPlaceholder(compute()) : nilStringThatSortsLast();
  setCachedValue(basis::Value(text), key);
  return text;
}

// ---- Change hooks

void DataSourceObject::containerSortOrderChanged() {
  removeCacheKeysWithMergedVariants({QStringLiteral("containerSort")});
}
void DataSourceObject::tagSortOrderChanged() {
  cache_.remove(QStringLiteral("tagSort"));
}
void DataSourceObject::colorsChanged() {
  removeCacheKeysWithMergedVariants({QStringLiteral("color"), QStringLiteral("textColor")});
}
void DataSourceObject::fontChanged() {
  removeCacheKeysWithMergedVariants({QStringLiteral("font")});
}
void DataSourceObject::formatsChanged() {
  removeCacheKeysWithMergedVariants({QStringLiteral("formattedName"),
                                     QStringLiteral("relatedSummary"),
                                     QStringLiteral("primaryAddress"),
                                     QStringLiteral("homeAddress"), QStringLiteral("workAddress")});
  // The phone values carry the display style in their keys: drop every variant.
  const QStringList phones{QStringLiteral("primaryPhone_"), QStringLiteral("homePhone_"),
                           QStringLiteral("workPhone_"), QStringLiteral("primaryMobile_")};
  for (auto it = cache_.begin(); it != cache_.end();) {
    const bool phone = std::any_of(phones.begin(), phones.end(),
                                   [&](const QString& p) { return it.key().startsWith(p); });
    it = phone ? cache_.erase(it) : std::next(it);
  }
}
void DataSourceObject::customChanged() {
  QStringList keys;
  for (int i = 1; i <= 10; ++i) keys << QStringLiteral("custom") + QString::number(i);
  removeCacheKeysWithMergedVariants(keys);
}
void DataSourceObject::linkedContactChanged() {
  if (merged_) clearCache();
}

// ---- Comparison

bool DataSourceObject::isEqualToDataSourceObject(const DataSourceObjectPtr& other) const {
  return isEqualToDataSourceObject(other.get());
}

bool DataSourceObject::isEqualToDataSourceObject(const DataSourceObject* other) const {
  if (!other) return false;
  if (other == this) return true;
  if (pathUID_ == other->pathUID_) return true;
  const auto mine = contact();
  return mine && mine == other->contact();
}

bool DataSourceObject::isNilValue(const basis::Value& value) {
  if (value.isNull()) return true;
  if (value.isString()) return value.toString() == nilStringThatSortsLast();
  if (value.isDate()) return value.toDate() == nilDateThatSortsLast();
  if (value.isInteger()) return value.toInt64() == kNilNumberThatSortsLast;
  return false;
}

const QMap<QString, QString>& DataSourceObject::checkSumForModification() {
  if (!checksum_) {
    QMap<QString, QString> sums;
    CRC::checksumStringForKey(dateText(lastModTime()), QStringLiteral("lastModTime"), sums);
    CRC::checksumStringForKey(dateText(lastAnyInternalModTime()),
                              SyncableObjectAttribute::dateTimeAnyInternalModification(), sums);
    checksum_ = sums;
  }
  return *checksum_;
}

bool DataSourceObject::checkSumForModificationMatches(DataSourceObject& other) {
  if (!isEqualToDataSourceObject(&other)) return false;
  QSet<const DataSourceObject*> mine, theirs;
  for (auto* r : liveIdenticalItems()) mine.insert(r);
  for (auto* r : other.liveIdenticalItems()) theirs.insert(r);
  if (mine != theirs) return false;
  return checkSumForModification() == other.checkSumForModification();
}

QString DataSourceObject::description() {
  return QStringLiteral("<DataSourceObject %1>: %2 %3 (%4), order: %5")
      .arg(QString::number(reinterpret_cast<quintptr>(this), 16),
           firstNameString().value_or(QString()), lastNameString().value_or(QString()), pathUID_,
           QString::number(localSortOrder()));
}

DataSourceObjectPtr DataSourceObject::bestMatchInArray(const DataSourceObjects& rows,
                                                       const DataSourceObjectPtr& row) {
  if (!row || row->pathUID_.isNull()) return nullptr;
  const auto card = row->contact();
  const QString cardURI = card ? card->objectID().uriRepresentation() : QString();
  for (const auto& candidate : rows) {
    if (!candidate || candidate->pathUID_.isNull()) continue;
    if (candidate == row || candidate->pathUID_ == row->pathUID_) return candidate;
    if (card) {
      const auto other = candidate->contact();
      if (other && other->objectID().uriRepresentation() == cardURI) return candidate;
    }
  }
  if (row->linkID_.isNull()) return nullptr;
  DataSourceObjects sameLink;
  for (const auto& candidate : rows)
    if (candidate && candidate->linkID_ == row->linkID_) sameLink.append(candidate);
  if (sameLink.isEmpty()) return nullptr;
  return DataSourceIdenticalItemProcessor::selectItemToKeep(sameLink, std::nullopt);
}

// ---- Sync delay

void DataSourceObject::delaySyncWithOwner() {
  if (!contact()) return;
  syncableObject_->delaySyncWithOwner();
  DataSourceController::shared().delaySyncForContact(-1.0);
}

void DataSourceObject::greatlyDelaySyncWithOwner(bool greatly) {
  if (!contact()) return;
  syncableObject_->greatlyDelaySyncWithOwner(greatly);
  DataSourceController::shared().delaySyncForContact(greatly ? 1.0 : 0.0);
}

// ---- Display values

std::shared_ptr<FieldDataMO> DataSourceObject::preferredField(
    std::uint64_t type, std::uint64_t labelType, std::uint64_t modifier,
    const std::optional<QString>& label) const {
  auto card = contact();
  return card ? card->preferredFieldOfType(type, labelType, modifier, label, merged_) : nullptr;
}

QString DataSourceObject::stringAttribute(const QString& key) {
  return cachedText(key, [&]() -> std::optional<QString> {
    auto text = contact()->anyAttributedStringValueForKey(key, merged_);
    if (!text) return std::nullopt;
    return text->string();
  });
}

QString DataSourceObject::stringListAttribute(const QString& key) {
  return cachedText(key, [&]() -> std::optional<QString> {
    const auto value = contact()->anyValueForKey(key, merged_).toString();
    if (!value) return std::nullopt;
    return stringListSeparatedByString(*value, QStringLiteral(", "));
  });
}

QString DataSourceObject::fieldStringValue(const QString& key, std::uint64_t type,
                                           std::uint64_t labelType, std::uint64_t modifier,
                                           const std::optional<QString>& label) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    auto field = preferredField(type, labelType, modifier, label);
    return field ? field->fieldString() : std::nullopt;
  });
}

QString DataSourceObject::fieldStringListValue(const QString& key, std::uint64_t type,
                                               std::optional<qsizetype> index) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    auto field = preferredField(type, 4095, 0, std::nullopt);
    const auto text = field ? field->fieldString() : std::nullopt;
    if (!text) return std::nullopt;
    if (!index) return stringListSeparatedByString(*text, QStringLiteral(", "));
    return stringListEntryAtIndex(arrayFromStringList(*text), *index);
  });
}

QString DataSourceObject::addressDictValue(const QString& key, std::uint64_t modifier,
                                           const QString& dictKey) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    auto field = preferredField(0, 4095, modifier, std::nullopt);
    const auto dict = field ? field->fieldDictAsDictionary() : std::nullopt;
    if (!dict) return std::nullopt;
    const auto entry = dict->value(dictKey).toString();
    if (!entry) return std::nullopt;
    basis::Value::Dictionary single;
    single.insert(dictKey, basis::Value(*entry));
    return DataSourceController::shared()
        .displayStringFromName(std::nullopt, single, QString())
        .value_or(*entry);
  });
}

QString DataSourceObject::addressValue(const QString& key, std::uint64_t modifier) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    auto field = preferredField(0, 4095, modifier, std::nullopt);
    if (!field) return std::nullopt;
    auto text = DataSourceController::shared().displayStringFromAddressFieldDict(
        field->fieldDictAsDictionary());
    if (text && text->isEmpty()) return std::nullopt;
    return text;
  });
}

QString DataSourceObject::nameFieldValue(const QString& key, std::uint64_t labelType) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    auto field = preferredField(11, labelType, 0, std::nullopt);
    return field ? field->fieldString() : std::nullopt;
  });
}

QString DataSourceObject::phoneFieldValue(const QString& key, std::uint64_t labelType,
                                          std::uint64_t modifier) {
  const auto style = static_cast<std::uint64_t>(DataSource::prefPhoneDisplayFormatStyle());
  const QString fullKey = cacheKey(key) + QLatin1Char('_') + QString::number(style);
  return cachedText(fullKey, [&]() -> std::optional<QString> {
    auto field = preferredField(18, labelType, modifier, std::nullopt);
    if (!field) return std::nullopt;
    return field->displayStringForPhoneFieldWithCountryCode(
        contact()->displayCountryCodeMerged(merged_), style);
  });
}

QString DataSourceObject::mobilePhoneValue(const QString& key, std::uint64_t modifier) {
  const auto style = static_cast<std::uint64_t>(DataSource::prefPhoneDisplayFormatStyle());
  const QString fullKey = cacheKey(key) + QLatin1Char('_') + QString::number(style);
  return cachedText(fullKey, [&]() -> std::optional<QString> {
    auto card = contact();
    auto field = ContactMO::preferredMobilePhoneFromFields(
        card->fieldsOfType(18, 4095, modifier, std::nullopt, merged_));
    if (!field) return std::nullopt;
    return field->displayStringForPhoneFieldWithCountryCode(card->displayCountryCodeMerged(merged_),
                                                            style);
  });
}

QString DataSourceObject::instantMessageFieldValue(const QString& key, std::uint64_t modifier) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    auto field = preferredField(7, 4095, modifier, std::nullopt);
    return field ? field->userNameFromIMField() : std::nullopt;
  });
}

QString DataSourceObject::customFieldValue(const QString& key) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    const auto columns = DataSource::prefListCustomColumnDict();
    const QString label = columns.value(key, key);
    auto field = preferredField(100, 4095, 0, label);
    return field ? field->fieldString() : std::nullopt;
  });
}

QString DataSourceObject::formattedName() {
  return cachedText(cacheKey(QStringLiteral("formattedName")), [&]() -> std::optional<QString> {
    const auto name = contact()->formattedNameWithDefaultOrder(DataSource::prefDefaultNameOrder(),
                                                               false, merged_);
    if (name.isEmpty()) return std::nullopt;
    return name;
  });
}

QString DataSourceObject::relatedSummary(const store::ManagedObjectContextPtr& givenContext) {
  return cachedText(cacheKey(QStringLiteral("relatedSummary")), [&]() -> std::optional<QString> {
    const auto context = givenContext ? givenContext : DataSource::mainContext();
    QString summary;
    for (const auto& field : contact()->fieldsOfType(15, merged_)) {
      const QString label =
          DataSourceController::shared().labelForField(field->field()).value_or(QString());
      const QString name = field->contactNameFromRelatedFieldWithDefaultOrder(
          DataSource::prefDefaultNameOrder(), merged_, context);
      if (!summary.isEmpty()) summary += QStringLiteral(", ");
      summary += label + QStringLiteral(": ") + name;
    }
    if (summary.isEmpty()) return std::nullopt;
    return summary;
  });
}

QString DataSourceObject::gender() {
  return cachedText(cacheKey(QStringLiteral("gender")), [&]() -> std::optional<QString> {
    return DataSourceController::shared().stringFromGender(static_cast<std::uint64_t>(
        contact()->anyIntegerValueForKey(ContactAttribute::gender(), merged_)));
  });
}

std::optional<QString> DataSourceObject::relationshipStatus() {
  auto card = contact();
  if (!card) return std::nullopt;
  return DataSourceController::shared().stringFromRelationshipStatus(
      static_cast<std::uint64_t>(card->anyIntegerValueForKey(ContactAttribute::status(), merged_)));
}

long long DataSourceObject::contactType() const {
  auto card = contact();
  return card ? static_cast<long long>(card->contactTypeInt()) : 0;
}

namespace {
std::optional<QStringList> tagList(const std::shared_ptr<ContactMO>& card, const QString& key,
                                   bool merged, bool sorted) {
  if (!card) return std::nullopt;
  return sorted ? card->compositeTagListValueForKey(key, merged)
                : card->compositeUnsortedTagListValueForKey(key, merged);
}
} // namespace

std::optional<QStringList> DataSourceObject::tagArray() {
  return tagList(contact(), ContactAttribute::tags(), merged_, true);
}
std::optional<QStringList> DataSourceObject::localTagArray() {
  return tagList(contact(), ContactAttribute::localTags(), merged_, true);
}
std::optional<QStringList> DataSourceObject::tagArrayUnsorted() {
  return tagList(contact(), ContactAttribute::tags(), merged_, false);
}
std::optional<QStringList> DataSourceObject::localTagArrayUnsorted() {
  return tagList(contact(), ContactAttribute::localTags(), merged_, false);
}

QString DataSourceObject::tagsRaw() {
  const QString key = cacheKey(QStringLiteral("tagsRaw"));
  if (auto cached = cachedValueForKey(key)) return cached->toString().value_or(QString());
  const QString text = tagArray().value_or(QStringList()).join(QStringLiteral(", "));
  cache_.insert(key, basis::Value(text));
  return text;
}

QString DataSourceObject::localTagsRaw() {
  const QString key = cacheKey(QStringLiteral("localTagsRaw"));
  if (auto cached = cachedValueForKey(key)) return cached->toString().value_or(QString());
  const QString text = localTagArray().value_or(QStringList()).join(QStringLiteral(", "));
  cache_.insert(key, basis::Value(text));
  return text;
}

QString DataSourceObject::addressBookTitle() const {
  auto card = contact();
  auto book = card ? card->parentContainerDirect() : nullptr;
  if (!book) return QString();
  if (auto local = book->localTitleStr()) return *local;
  return book->titleStr().value_or(QString());
}

std::optional<QString> DataSourceObject::firstNameString() const {
  auto card = contact();
  return card ? card->anyValueForKey(ContactAttribute::firstName(), merged_).toString()
              : std::nullopt;
}
std::optional<QString> DataSourceObject::lastNameString() const {
  auto card = contact();
  return card ? card->anyValueForKey(ContactAttribute::lastName(), merged_).toString()
              : std::nullopt;
}
std::optional<QString> DataSourceObject::middleNameString() const {
  auto card = contact();
  return card ? card->anyValueForKey(ContactAttribute::middleName(), merged_).toString()
              : std::nullopt;
}
std::optional<QString> DataSourceObject::titleString() const {
  auto card = contact();
  if (!card) return std::nullopt;
  auto text = card->anyAttributedStringValueForKey(ContactAttribute::title(), merged_);
  if (!text) return std::nullopt;
  return text->string();
}

QString DataSourceObject::lastModBy() {
  return cachedText(cacheKey(QStringLiteral("lastModBy")), [&]() -> std::optional<QString> {
    std::optional<QString> by;
    basis::Date time;
    contact()->getLastModBy(&by, &time, merged_);
    return by;
  });
}

// ---- The card's account

long long DataSourceObject::accountAnswer(const QString& key) {
  auto card = contact();
  if (!card) return 0;
  if (auto cached = cachedValueForKey(key)) {
    if (cached->isBool()) return cached->toBool().value_or(false) ? 1 : 0;
    if (cached->isInteger()) return cached->toInt64().value_or(0);
  }
  auto account = card->getRemoteService();
  long long answer = 0;
  bool isFlag = true;
  if (key == QLatin1String("isOnExchangeService")) {
    answer = account && account->isExchange();
  } else if (key == QLatin1String("isOnExchangeOrO365Service")) {
    answer = account && account->isExchangeOrOffice365();
  } else if (key == QLatin1String("isOnMSGraphService")) {
    answer = account && account->isMSGraphService();
  } else if (key == QLatin1String("isOnGoogleCalDAV")) {
    answer = account && account->isGoogleCardDAV();
  } else {
    isFlag = false;
    if (key == QLatin1String("remoteServiceType"))
      answer = account ? account->serviceTypeInt() : 0;
    else
      answer = account ? account->sortOrderInt() : 0;
  }
  cache_.insert(key, isFlag ? basis::Value(answer != 0) : basis::Value(answer));
  return answer;
}

long long DataSourceObject::maxSupported(const QString& kind) {
  static const QHash<QString, long long> limits{
      {QStringLiteral("Emails"), 3},    {QStringLiteral("IMAddresses"), 3},
      {QStringLiteral("Phones"), 24},   {QStringLiteral("Websites"), 3},
      {QStringLiteral("Addresses"), 3}, {QStringLiteral("Children"), 2}};
  if (!contact()) return kNilNumberThatSortsLast;
  const QString key = QStringLiteral("maxSupported") + kind;
  if (auto cached = cachedValueForKey(key); cached && cached->isInteger())
    return cached->toInt64().value_or(kNilNumberThatSortsLast);
  const bool limited = isOnExchangeOrO365Service() || isOnMSGraphService();
  const long long value =
      limited ? limits.value(kind, kNilNumberThatSortsLast) : kNilNumberThatSortsLast;
  cache_.insert(key, basis::Value(value));
  return value;
}

bool DataSourceObject::hasNotes() {
  for (const auto& key : {QStringLiteral("localContent"), QStringLiteral("content")}) {
    const QString notes = stringAttribute(key);
    if (notes != nilStringThatSortsLast() && !notes.isEmpty()) return true;
  }
  return false;
}

// ---- Dates of the row

basis::Date DataSourceObject::createTime() const {
  auto card = contact();
  const auto created = card ? card->createTimeMerged(false) : std::nullopt;
  return created ? *created : nilDateThatSortsLast();
}

basis::Date DataSourceObject::lastModTime() {
  if (cachedLastModificationDate_) return *cachedLastModificationDate_;
  auto card = contact();
  basis::Date result = basis::Date::distantPast();
  if (card) {
    if (auto created = card->createTimeMerged(false)) result = *created;
    if (auto mirror = card->realSyncableInfo())
      if (auto modified = mirror->dateTimeUserModification()) result = *modified;
  }
  cachedLastModificationDate_ = result;
  return result;
}

basis::Date DataSourceObject::lastAnyInternalModTime() {
  if (cachedLastAnyModificationDate_) return *cachedLastAnyModificationDate_;
  if (auto card = contact())
    if (auto mirror = card->realSyncableInfo())
      if (auto modified = mirror->dateTimeAnyInternalModification()) {
        cachedLastAnyModificationDate_ = *modified;
        return *modified;
      }
  return basis::Date::distantPast();
}

basis::Date DataSourceObject::lastViewedDate() {
  const basis::Date modified = lastModTime();
  auto card = contact();
  std::optional<basis::Date> viewed;
  if (card) {
    if (auto v = card->value(QStringLiteral("localLastViewedTime")).toDate()) viewed = *v;
  }
  if (modified != basis::Date::distantPast())
    return viewed ? std::max(modified, *viewed) : modified;
  return viewed ? *viewed : nilDateThatSortsLast();
}

// ---- IdenticalItemRepresentable

QString DataSourceObject::identicalItemUID() const {
  if (!pathUID_.isEmpty()) return pathUID_;
  return uid_;
}

std::shared_ptr<ContainerRepresentable> DataSourceObject::identicalItemContainer() const {
  auto card = contact();
  auto book = card ? card->parentContainerDirect() : nullptr;
  if (!book) return nullptr;
  return std::make_shared<BookContainer>(book);
}

std::int64_t DataSourceObject::identicalHashValue() const {
  return static_cast<std::int64_t>(
      qHashMulti(0, contactType(), linkID_.isNull(), linkID_.isNull() ? QString() : linkID_));
}

bool DataSourceObject::isIdenticalTo(
    const std::shared_ptr<IdenticalItemRepresentable>& other) const {
  auto row = std::dynamic_pointer_cast<DataSourceObject>(other);
  if (!row || row.get() == this) return false;
  if (hasSameUIDPlusDayPlusManagedObjectIDAs(*row)) return false;
  if (linkID_.isNull() || row->linkID_.isNull()) return false;
  return linkID_ == row->linkID_;
}

std::optional<QString> DataSourceObject::identicalItemGroupingKey() const {
  if (!linkID_.isNull()) return linkID_;
  return identicalItemUID();
}

QList<DataSourceObject*> DataSourceObject::liveIdenticalItems() const {
  QList<DataSourceObject*> out;
  for (const auto& w : identicalItems_)
    if (auto row = w.lock()) out.append(row.get());
  return out;
}

QList<std::shared_ptr<IdenticalItemRepresentable>> DataSourceObject::identicalItemObjects() const {
  QList<std::shared_ptr<IdenticalItemRepresentable>> out;
  for (const auto& w : identicalItems_)
    if (auto row = w.lock()) out.append(row);
  return out;
}

bool DataSourceObject::holdsIdenticalItem(const DataSourceObject& row) const {
  for (const auto& w : identicalItems_)
    if (auto linked = w.lock(); linked && linked->isEqualToDataSourceObject(&row)) return true;
  return false;
}

bool DataSourceObject::containsIdenticalItem(
    const std::shared_ptr<IdenticalItemRepresentable>& item) const {
  auto row = std::dynamic_pointer_cast<DataSourceObject>(item);
  if (!row) return false;
  if (holdsIdenticalItem(*row)) return true;
  if (!isExcludedAsIdentical_) return false;
  // A hidden copy also answers for the copies its kept row links in other books.
  if (row.get() == this || row->containerPathUID_ == containerPathUID_) return false;
  for (auto* linked : liveIdenticalItems())
    if (linked->holdsIdenticalItem(*row)) return true;
  return false;
}

bool DataSourceObject::addIdenticalItem(const std::shared_ptr<IdenticalItemRepresentable>& item) {
  auto row = std::dynamic_pointer_cast<DataSourceObject>(item);
  if (!row || row.get() == this || !hasIdenticalTable_) return false;
  if (containsIdenticalItem(row)) return false;
  identicalItems_.append(row);
  return true;
}

bool DataSourceObject::removeIdenticalItem(
    const std::shared_ptr<IdenticalItemRepresentable>& item) {
  auto row = std::dynamic_pointer_cast<DataSourceObject>(item);
  if (!row || !containsIdenticalItem(row)) return false;
  identicalItems_.removeIf([&](const std::weak_ptr<DataSourceObject>& w) {
    auto linked = w.lock();
    return !linked || linked->isEqualToDataSourceObject(row);
  });
  return true;
}

bool DataSourceObject::trackIdenticalItemIfNeeded(const DataSourceObjectPtr& row) {
  if (!row) return false;
  if (isIdenticalTo(row)) {
    const bool added = addIdenticalItem(row);
    row->addIdenticalItem(shared_from_this());
    return added;
  }
  if (!containsIdenticalItem(row)) return false;
  removeIdenticalItem(row);
  row->removeIdenticalItem(shared_from_this());
  return true;
}

void DataSourceObject::clearIdenticalItems() {
  const auto old = std::exchange(identicalItems_, {});
  for (const auto& w : old)
    if (auto linked = w.lock())
      linked->identicalItems_.removeIf(
          [this](const std::weak_ptr<DataSourceObject>& x) { return x.lock().get() == this; });
}

bool DataSourceObject::hasIdenticalItems() const {
  return !liveIdenticalItems().isEmpty();
}

DataSourceObjects DataSourceObject::allIdenticalItems() {
  DataSourceObjects out;
  for (const auto& w : identicalItems_)
    if (auto row = w.lock()) out.append(row);
  if (!isExcludedAsIdentical_) return out;
  // A hidden copy reaches, through its kept rows, the copies of other books as well.
  QSet<const DataSourceObject*> seen{this};
  for (const auto& row : out) seen.insert(row.get());
  const qsizetype direct = out.size();
  for (qsizetype i = 0; i < direct; ++i)
    for (const auto& w : out[i]->identicalItems_) {
      auto linked = w.lock();
      if (!linked || seen.contains(linked.get()) || linked->containerPathUID_ == containerPathUID_)
        continue;
      seen.insert(linked.get());
      out.append(linked);
    }
  return out;
}

// ---- Sort keys

std::optional<QString> DataSourceObject::phoneticSortComponentFromString(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isLetter() && c != QChar(0x02C8) && c != QChar(0x02CC)) return text.mid(i);
  }
  return std::nullopt;
}

std::uint64_t DataSourceObject::genderFromSort(long long sort) {
  switch (sort) {
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 0;
    default:
      return 1;
  }
}

std::uint64_t DataSourceObject::relationshipFromSort(long long sort) {
  if (sort >= 1 && sort <= 10) return static_cast<std::uint64_t>(sort + 1);
  if (sort == 11) return 0;
  return 1;
}

std::uint64_t DataSourceObject::nameOrderFromSort(long long sort) {
  if (sort == 2) return 0;
  if (sort == 1) return 2;
  return 1;
}

} // namespace zentact
