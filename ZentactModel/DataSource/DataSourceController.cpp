#include "DataSourceController.h"

namespace zentact {

DataSourceController& DataSourceController::shared() {
  static DataSourceController controller;
  return controller;
}

std::shared_ptr<DataSourceControllerDelegate> DataSourceController::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void DataSourceController::setDelegate(std::weak_ptr<DataSourceControllerDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

QHash<QString, long long> DataSourceController::containerSortOrderDict() {
  auto d = delegate();
  return d ? d->containerSortOrderDict(*this).value_or(QHash<QString, long long>{})
           : QHash<QString, long long>{};
}

bool DataSourceController::isAppearanceDark() {
  auto d = delegate();
  return d && d->isAppearanceDark(*this).value_or(false);
}

std::optional<QString> DataSourceController::displayStringFromName(
    const std::optional<QString>& name, const std::optional<basis::Value::Dictionary>& address,
    const QString& lineSeparator) {
  auto d = delegate();
  return d ? d->displayStringFromName(*this, name, address, lineSeparator) : std::nullopt;
}

std::optional<QString> DataSourceController::displayStringFromAddressFieldDict(
    const std::optional<basis::Value::Dictionary>& address) {
  auto d = delegate();
  return d ? d->displayStringFromAddressFieldDict(*this, address) : std::nullopt;
}

std::optional<QString> DataSourceController::labelForField(const std::optional<Field>& field) {
  auto d = delegate();
  return d ? d->labelForField(*this, field) : std::nullopt;
}

std::optional<QString> DataSourceController::stringFromGender(std::uint64_t gender) {
  auto d = delegate();
  return d ? d->stringFromGender(*this, gender) : std::nullopt;
}

std::optional<QString> DataSourceController::stringFromRelationshipStatus(std::uint64_t status) {
  auto d = delegate();
  return d ? d->stringFromRelationshipStatus(*this, status) : std::nullopt;
}

std::optional<QString> DataSourceController::displayNameForTimeZoneName(const QString& name) {
  auto d = delegate();
  return d ? d->displayNameForTimeZoneName(*this, name) : std::nullopt;
}

std::optional<QString> DataSourceController::timeZoneNameFromRawPhone(const QString& rawPhone) {
  auto d = delegate();
  return d ? d->timeZoneNameFromRawPhone(*this, rawPhone) : std::nullopt;
}

std::optional<basis::Value::Dictionary> DataSourceController::addressFormatDictForCountryCode(
    const QString& code) {
  auto d = delegate();
  return d ? d->addressFormatDictForCountryCode(*this, code) : std::nullopt;
}

bool DataSourceController::isStreetKey(const QString& key) {
  auto d = delegate();
  return d && d->isStreetKey(*this, key).value_or(false);
}

bool DataSourceController::isCityKey(const QString& key) {
  auto d = delegate();
  return d && d->isCityKey(*this, key).value_or(false);
}

bool DataSourceController::isStateKey(const QString& key) {
  auto d = delegate();
  return d && d->isStateKey(*this, key).value_or(false);
}

bool DataSourceController::isZIPKey(const QString& key) {
  auto d = delegate();
  return d && d->isZIPKey(*this, key).value_or(false);
}

std::optional<QString> DataSourceController::displayNameForLanguageCode(const QString& code) {
  auto d = delegate();
  return d ? d->displayNameForLanguageCode(*this, code) : std::nullopt;
}

void DataSourceController::delaySyncForContact(double delay) {
  if (auto d = delegate()) d->didDelaySyncForContact(*this, delay);
}

} // namespace zentact
