#include "RemoteServiceMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "basis/text/Collator.h"
#include "basis/time/Locale.h"
#include "basis/values/PropertyList.h"

#include <limits>

namespace zentact {

namespace {

const QString kSyncOptions = QStringLiteral("syncOptions");
const QString kSyncData = QStringLiteral("syncData");

basis::Value::Dictionary previousCopyOf(const basis::Value::Dictionary& options) {
  const auto found = options.constFind(RemoteServiceMO::SYNC_OPTIONS_PREVIOUS());
  if (found == options.cend()) return {};
  return found->toDictionary().value_or(basis::Value::Dictionary{});
}

int compareNumbers(long long a, long long b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int RemoteServiceMO::remoteServiceDisplayCompare(const RemoteServiceMO& a,
                                                 const RemoteServiceMO& b) {
  if (int c = compareNumbers(a.sortOrderInt(), b.sortOrderInt())) return c;
  if (int c = compareNumbers(a.serviceTypeInt(), b.serviceTypeInt())) return c;
  const auto loginA = a.maskedLogin();
  const auto loginB = b.maskedLogin();
  if (loginA && loginB) {
    if (int c = loginA->compare(*loginB, Qt::CaseInsensitive)) return c < 0 ? -1 : 1;
  }
  const auto titleA = a.title();
  const auto titleB = b.title();
  if (titleA && titleB) {
    static const basis::Collator finder =
        basis::Collator::standard(basis::Locale::current().identifier());
    if (int c = finder.compare(*titleA, *titleB)) return c < 0 ? -1 : 1;
  }
  const int c = a.uid().compare(b.uid());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool RemoteServiceMO::serviceEnabledBool() const {
  return boolValueForKey(*this, QStringLiteral("serviceEnabled"));
}
void RemoteServiceMO::setServiceEnabledBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("serviceEnabled"));
}
bool RemoteServiceMO::pendingAdditionBool() const {
  return boolValueForKey(*this, QStringLiteral("pendingAddition"));
}
void RemoteServiceMO::setPendingAdditionBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("pendingAddition"));
}
bool RemoteServiceMO::autoPublishChangesBool() const {
  return boolValueForKey(*this, QStringLiteral("autoPublishChanges"));
}
void RemoteServiceMO::setAutoPublishChangesBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("autoPublishChanges"));
}
bool RemoteServiceMO::autoPublishContainersBool() const {
  return boolValueForKey(*this, QStringLiteral("autoPublishContainers"));
}
void RemoteServiceMO::setAutoPublishContainersBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("autoPublishContainers"));
}
bool RemoteServiceMO::autoSubscribeContainersBool() const {
  return boolValueForKey(*this, QStringLiteral("autoSubscribeContainers"));
}
void RemoteServiceMO::setAutoSubscribeContainersBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("autoSubscribeContainers"));
}
bool RemoteServiceMO::serviceEnabledAndNotPendingAdditionBool() const {
  return serviceEnabledBool() && !pendingAdditionBool();
}

long long RemoteServiceMO::serviceTypeInt() const {
  return integerValueForKey(*this, QStringLiteral("serviceType"));
}
void RemoteServiceMO::setServiceTypeInt(long long type) {
  if (type < std::numeric_limits<qint16>::min() || type > std::numeric_limits<qint16>::max())
    throw basis::InvalidArgument(QStringLiteral("An account type must fit in 16 bits: ") +
                                 QString::number(type));
  setIntegerValue(*this, type, QStringLiteral("serviceType"));
}

long long RemoteServiceMO::sortOrderInt() const {
  return integerValueForKey(*this, QStringLiteral("sortOrder"));
}
void RemoteServiceMO::setSortOrderInt(long long order) {
  setValueIfChanged(*this, QStringLiteral("sortOrder"), order);
}
double RemoteServiceMO::syncIntervalDouble() const {
  return doubleValueForKey(*this, QStringLiteral("syncInterval"));
}
void RemoteServiceMO::setSyncIntervalDouble(double seconds) {
  setValueIfChanged(*this, QStringLiteral("syncInterval"), seconds);
}

std::optional<basis::Error> RemoteServiceMO::unarchivedLastSyncError() const {
  const auto error = unarchivedObjectForKey<basis::Error>(*this, QStringLiteral("lastSyncError"));
  if (!error) return std::nullopt;
  return *error;
}
void RemoteServiceMO::setUnarchivedLastSyncError(const std::optional<basis::Error>& error) {
  setArchivedObject<basis::Error>(*this, error ? std::make_shared<basis::Error>(*error) : nullptr,
                                  QStringLiteral("lastSyncError"));
}

std::optional<basis::Date> RemoteServiceMO::rateLimitStartedOnDate() const {
  return dateValue(*this, QStringLiteral("crashTime"));
}
void RemoteServiceMO::setRateLimitStartedOnDate(const std::optional<basis::Date>& date) {
  setValueIfChanged(*this, QStringLiteral("crashTime"),
                    date ? basis::Value(*date) : basis::Value());
}
std::optional<basis::Date> RemoteServiceMO::lastSyncAttemptStartTime() const {
  return dateValue(*this, QStringLiteral("lastSyncTime"));
}
void RemoteServiceMO::setLastSyncAttemptStartTime(const std::optional<basis::Date>& date) {
  setValueIfChanged(*this, QStringLiteral("lastSyncTime"),
                    date ? basis::Value(*date) : basis::Value());
}
std::optional<basis::Date> RemoteServiceMO::lastSuccessfulSyncStartTime() const {
  return dateValue(*this, QStringLiteral("lastUpdateTime"));
}
void RemoteServiceMO::setLastSuccessfulSyncStartTime(const std::optional<basis::Date>& date) {
  setValueIfChanged(*this, QStringLiteral("lastUpdateTime"),
                    date ? basis::Value(*date) : basis::Value());
}

QByteArray RemoteServiceMO::unsafeInternalSyncData() const {
  return value(kSyncData).toData().value_or(QByteArray());
}
void RemoteServiceMO::setUnsafeInternalSyncData(const QByteArray& data) {
  setValue(kSyncData, data.isNull() ? basis::Value() : basis::Value(data));
}
void RemoteServiceMO::setDynParentServiceID(const std::optional<QString>& id) {
  setValue(QStringLiteral("urlAlternate"), id ? basis::Value(*id) : basis::Value());
}
std::optional<QString> RemoteServiceMO::dynLastSyncToken() const {
  return stringValue(*this, QStringLiteral("googleSyncToken"));
}
void RemoteServiceMO::setDynLastSyncToken(const std::optional<QString>& token) {
  setValue(QStringLiteral("googleSyncToken"), token ? basis::Value(*token) : basis::Value());
}

// Sync options.

basis::Value::Dictionary RemoteServiceMO::unarchivedSyncOptionsDict() const {
  return unarchivedValueForKey(*this, kSyncOptions)
      .toDictionary()
      .value_or(basis::Value::Dictionary{});
}

void RemoteServiceMO::storeSyncOptions(basis::Value::Dictionary options) {
  // An empty dictionary archives as none, so the attribute is cleared.
  setArchivedValue(*this, basis::Value(std::move(options)), kSyncOptions);
}

bool RemoteServiceMO::updateSyncOptionsDictWith(
    const std::optional<basis::Value::Dictionary>& options) {
  const basis::Value::Dictionary current = unarchivedSyncOptionsDict();
  if (options && valuesEqualIgnoringKeys(basis::Value(current), basis::Value(*options),
                                         {SYNC_OPTIONS_PREVIOUS()}))
    return false;
  const auto kept = current.constFind(SYNC_OPTIONS_PREVIOUS());
  basis::Value::Dictionary previous;
  if (kept != current.cend() && kept->isDictionary()) {
    previous = *kept->dictionaryIf();
  } else {
    previous = current;
    previous.remove(SYNC_OPTIONS_PREVIOUS());
  }
  basis::Value::Dictionary next = options.value_or(basis::Value::Dictionary{});
  next.insert(SYNC_OPTIONS_PREVIOUS(), basis::Value(previous));
  storeSyncOptions(std::move(next));
  return true;
}

void RemoteServiceMO::replaceSyncOptionsWith(
    const std::optional<basis::Value::Dictionary>& options) {
  basis::Value::Dictionary next = options.value_or(basis::Value::Dictionary{});
  next.remove(SYNC_OPTIONS_PREVIOUS());
  storeSyncOptions(std::move(next));
}

void RemoteServiceMO::markSyncOptionsDictUnchanged() {
  basis::Value::Dictionary current = unarchivedSyncOptionsDict();
  if (current.remove(SYNC_OPTIONS_PREVIOUS()) == 0) return;
  storeSyncOptions(std::move(current));
}

basis::Value RemoteServiceMO::readSyncOptionValueForKey(const QString& key,
                                                        bool readOldValueIfNotPresent) const {
  const basis::Value::Dictionary current = unarchivedSyncOptionsDict();
  const auto found = current.constFind(key);
  if (found != current.cend()) return *found;
  if (!readOldValueIfNotPresent) return {};
  return previousCopyOf(current).value(key);
}

std::optional<QString> RemoteServiceMO::readSyncOptionValueAsStringForKey(
    const QString& key) const {
  const basis::Value value = readSyncOptionValueForKey(key, true);
  if (!value.isString()) return std::nullopt;
  return *value.stringIf();
}

bool RemoteServiceMO::readSyncOptionValueAsBooleanForKey(const QString& key) const {
  const basis::Value value = readSyncOptionValueForKey(key, true);
  if (value.isBool()) return *value.toBool();
  if (value.isNumber()) {
    const double number = value.toDouble().value_or(-1);
    if (number == 0 || number == 1) return number == 1;
  }
  return false;
}

basis::Value RemoteServiceMO::readSyncOptionValueAsNumberForKey(const QString& key) const {
  basis::Value value = readSyncOptionValueForKey(key, true);
  return value.isNumber() ? value : basis::Value();
}

void RemoteServiceMO::saveSyncOptionValue(const basis::Value& value, const QString& key) {
  basis::Value::Dictionary current = unarchivedSyncOptionsDict();
  if (valuesEqual(current.value(key), value)) return;
  if (value.isNull())
    current.remove(key);
  else
    current.insert(key, value);
  storeSyncOptions(std::move(current));
}

void RemoteServiceMO::removeSyncOptionValueFromCurrentAndPreviousForKey(const QString& key) {
  basis::Value::Dictionary current = unarchivedSyncOptionsDict();
  bool removed = current.remove(key) > 0;
  const auto previousEntry = current.find(SYNC_OPTIONS_PREVIOUS());
  if (previousEntry != current.end() && previousEntry->isDictionary()) {
    basis::Value::Dictionary previous = *previousEntry->dictionaryIf();
    if (previous.remove(key) > 0) {
      removed = true;
      *previousEntry = basis::Value(previous);
    }
  }
  if (removed) storeSyncOptions(std::move(current));
}

// Sync data.

basis::Value::Dictionary RemoteServiceMO::readDeserializedSyncData() const {
  const QByteArray data = unsafeInternalSyncData();
  if (data.isEmpty()) return {};
  try {
    return basis::readPropertyList(data).toDictionary().value_or(basis::Value::Dictionary{});
  } catch (const basis::Exception&) {
    return {};
  }
}

void RemoteServiceMO::saveAsSerializeSyncData(const std::optional<basis::Value::Dictionary>& data) {
  if (!data || data->isEmpty()) {
    setValue(kSyncData, basis::Value());
    return;
  }
  try {
    setValue(kSyncData,
             basis::writePropertyList(basis::Value(*data), basis::PropertyListFormat::Binary));
  } catch (const basis::Exception&) {
    setValue(kSyncData, basis::Value());
  }
}

QString RemoteServiceMO::toAccountSummary() const {
  return QString::number(serviceTypeInt()) + QLatin1Char(':') + serviceName().value_or(QString()) +
         QLatin1Char(':') + maskedLogin().value_or(QString());
}

void RemoteServiceMO::didModifyLocally() {
  setValue(QStringLiteral("lastModifiedDate"), basis::Date::now());
}

} // namespace zentact
