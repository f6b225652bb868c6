#include "DataSource.h"
#include "DataSourceController.h"
#include "DataSourceObject.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/SocialProfileData.h"

namespace zentact {

namespace {

std::optional<QString> unlessPlaceholder(const QString& value) {
  if (value == nilStringThatSortsLast()) return std::nullopt;
  return value;
}

std::optional<QString> screenNameOf(const std::shared_ptr<FieldDataMO>& field) {
  const auto profile = field ? field->socialProfileFieldDataFromURL() : std::nullopt;
  return profile ? profile->screenName(true) : std::nullopt;
}

} // namespace

QString DataSourceObject::socialFieldValue(const QString& key, std::uint64_t label) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    return screenNameOf(preferredField(29, label, 0, std::nullopt));
  });
}

QString DataSourceObject::tiktok() {
  return cachedText(cacheKey(QStringLiteral("tiktok")), [&]() -> std::optional<QString> {
    if (auto profile = screenNameOf(preferredField(29, 16, 0, std::nullopt))) return profile;
    auto chat = preferredField(7, 12, 0, std::nullopt);
    return chat ? chat->userNameFromIMField() : std::nullopt;
  });
}

QString DataSourceObject::namedFieldValue(const QString& key, std::uint64_t type) {
  return cachedText(cacheKey(key), [&]() -> std::optional<QString> {
    auto field = preferredField(type, 4095, 0, std::nullopt);
    const auto raw = field ? field->fieldString() : std::nullopt;
    if (!raw) return std::nullopt;
    auto& controller = DataSourceController::shared();
    const auto shown = type == 20 ? controller.displayNameForTimeZoneName(*raw)
                                  : controller.displayNameForLanguageCode(*raw);
    return shown.value_or(*raw);
  });
}

QString DataSourceObject::geoURL() {
  return cachedText(cacheKey(QStringLiteral("geoURL")), [&]() -> std::optional<QString> {
    auto field = preferredField(6, 4095, 0, std::nullopt);
    if (!field) return std::nullopt;
    const QString text = field->displayStringForGeoField();
    if (text.isEmpty()) return std::nullopt;
    return text;
  });
}

QString DataSourceObject::formattedNameAsPerson() {
  return cachedText(cacheKey(QStringLiteral("formattedNameAsPerson")),
                    [&]() -> std::optional<QString> {
                      const auto name = contact()->formattedNameWithDefaultOrder(
                          DataSource::prefDefaultNameOrder(), true, merged_);
                      if (name.isEmpty()) return std::nullopt;
                      return name;
                    });
}

std::shared_ptr<BookMO> DataSourceObject::parentAddressbook() const {
  auto card = contact();
  return card ? card->parentContainerDirect() : nullptr;
}

std::optional<QString> DataSourceObject::anyString() const {
  auto card = contact();
  return card ? card->anyValueForKey(ContactAttribute::localSearchText(), merged_).toString()
              : std::nullopt;
}

// ---- Flags

bool DataSourceObject::cachedFlag(const QString& getter,
                                  const std::function<bool(ContactMO&)>& compute) {
  const QString key = cacheKey(getter);
  if (auto cached = cachedValueForKey(key); cached && cached->isBool())
    return cached->toBool().value_or(false);
  auto card = contact();
  if (!card) return false;
  const bool flag = compute(*card);
  setCachedValue(basis::Value(flag), key);
  return flag;
}

bool DataSourceObject::hasPhoto() {
  return cachedFlag(QStringLiteral("hasPhoto"), [this](ContactMO& card) {
    return !card.attachmentsOfType(1, merged_).isEmpty();
  });
}

bool DataSourceObject::hasAttachment() {
  return cachedFlag(QStringLiteral("hasAttachment"), [this](ContactMO& card) {
    return !card.attachmentsOfType(0, merged_).isEmpty();
  });
}

bool DataSourceObject::mark() {
  return cachedFlag(QStringLiteral("mark"), [this](ContactMO& card) {
    return card.anyIntegerValueForKey(ContactAttribute::localMark(), merged_) != 0;
  });
}

bool DataSourceObject::showDatesInCal() {
  return cachedFlag(QStringLiteral("showDatesInCal"), [this](ContactMO& card) {
    return card.anyIntegerValueForKey(ContactAttribute::localShowDatesInCal(), merged_) != 0;
  });
}

long long DataSourceObject::cachedInteger(const QString& getter, long long withoutCard,
                                          const std::function<long long(ContactMO&)>& compute) {
  const QString key = cacheKey(getter);
  if (auto cached = cachedValueForKey(key); cached && cached->isInteger())
    return cached->toInt64().value_or(withoutCard);
  auto card = contact();
  if (!card) return withoutCard;
  const long long value = compute(*card);
  setCachedValue(basis::Value(value), key);
  return value;
}

long long DataSourceObject::classification() {
  return cachedInteger(QStringLiteral("classification"), 0, [this](ContactMO& card) {
    return card.anyIntegerValueForKey(ContactAttribute::classification(), merged_);
  });
}

bool DataSourceObject::linked() const {
  auto card = contact();
  return card && card->linkedContactsCount() > 1;
}

bool DataSourceObject::hasFieldOfType(std::uint64_t type) const {
  return preferredField(type, 4095, 0, std::nullopt) != nullptr;
}

// ---- Collections

basis::Value::Dictionary DataSourceObject::customDict() {
  const QString key = cacheKey(QStringLiteral("customDict"));
  if (auto cached = cachedValueForKey(key); cached && cached->isDictionary())
    return cached->toDictionary().value_or(basis::Value::Dictionary{});
  auto card = contact();
  if (!card) return {};
  basis::Value::Dictionary out;
  for (const auto& field : card->fieldsOfType(100, merged_)) {
    const auto label = field->fieldLabel();
    const auto text = field->fieldString();
    if (label && text) out.insert(*label, basis::Value(*text));
  }
  setCachedValue(basis::Value(out), key);
  return out;
}

DataSourceObject::Attributes DataSourceObject::attributes() const {
  auto card = contact();
  if (!card) return std::monostate{};
  if (merged_) return card->mergedAttributes();
  return card;
}

QList<FieldPtr> DataSourceObject::fields() {
  auto card = contact();
  if (!card) return {};
  if (!merged_) return card->fields();
  const QString key = QStringLiteral("_cachedMergedFields");
  if (auto cached = cachedObject<QList<FieldPtr>>(key)) return *cached;
  const auto merged = card->mergedFields();
  objectCache_.insert(key, merged);
  return merged;
}

QList<AttachmentPtr> DataSourceObject::attachmentExtras() {
  auto card = contact();
  if (!card) return {};
  if (!merged_) return card->attachmentExtras();
  const QString key = QStringLiteral("_cachedMergedAttachments");
  if (auto cached = cachedObject<QList<AttachmentPtr>>(key)) return *cached;
  const auto merged = card->mergedAttachments();
  objectCache_.insert(key, merged);
  return merged;
}

basis::Value::Array DataSourceObject::addressDictArray() const {
  basis::Value::Array out;
  auto card = contact();
  if (!card) return out;
  for (const auto& field : card->fieldsOfType(0, 4095, 0, std::nullopt, merged_))
    if (auto dict = field->fieldDictAsDictionary()) out.append(basis::Value(*dict));
  return out;
}

basis::Value::Array DataSourceObject::allAddressesArray() const {
  basis::Value::Array out;
  for (const auto& address : addressDictArray())
    for (const auto& component : address.toDictionary().value_or(basis::Value::Dictionary{}))
      out.append(component);
  return out;
}

// ---- Texts without placeholders

std::optional<QString> DataSourceObject::contentString() const {
  auto card = contact();
  const auto text =
      card ? card->compositeAttributedStringValueForKey(ContactAttribute::content(), merged_)
           : std::nullopt;
  return text ? std::optional<QString>(text->string()) : std::nullopt;
}

std::optional<QString> DataSourceObject::localContentString() const {
  auto card = contact();
  const auto text =
      card ? card->compositeAttributedStringValueForKey(ContactAttribute::localContent(), merged_)
           : std::nullopt;
  return text ? std::optional<QString>(text->string()) : std::nullopt;
}

std::optional<QString> DataSourceObject::nicknameString() {
  return unlessPlaceholder(fieldStringListValue(QStringLiteral("nickname"), 12));
}
std::optional<QString> DataSourceObject::jobTitleString() {
  return unlessPlaceholder(fieldStringValue(QStringLiteral("jobTitle"), 19));
}
std::optional<QString> DataSourceObject::organizationString() {
  return unlessPlaceholder(fieldStringListValue(QStringLiteral("organization"), 14, 0));
}
std::optional<QString> DataSourceObject::departmentString() {
  return unlessPlaceholder(fieldStringListValue(QStringLiteral("department"), 14, 1));
}
std::optional<QString> DataSourceObject::officeString() {
  return unlessPlaceholder(fieldStringListValue(QStringLiteral("office"), 14, 2));
}
std::optional<QString> DataSourceObject::formattedNameString() {
  return unlessPlaceholder(formattedName());
}
std::optional<QString> DataSourceObject::formattedNameAsPersonString() {
  return unlessPlaceholder(formattedNameAsPerson());
}

} // namespace zentact
