#include "ContactActionValues.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <cmath>

namespace zentact {

namespace {

const QSet<QString>& operationNames() {
  static const QSet<QString> names = {QStringLiteral("call"),
                                      QStringLiteral("message"),
                                      QStringLiteral("facetimeVideo"),
                                      QStringLiteral("facetimeAudio"),
                                      QStringLiteral("whatsApp"),
                                      QStringLiteral("telegram"),
                                      QStringLiteral("signal"),
                                      QStringLiteral("microsoftTeamsChat"),
                                      QStringLiteral("microsoftTeamsCall"),
                                      QStringLiteral("sendEmail"),
                                      QStringLiteral("instantMessage"),
                                      QStringLiteral("skypeVoice"),
                                      QStringLiteral("skypeVideo"),
                                      QStringLiteral("skypeSMS"),
                                      QStringLiteral("skypeChat"),
                                      QStringLiteral("open"),
                                      QStringLiteral("showMap"),
                                      QStringLiteral("getDirections"),
                                      QStringLiteral("copyMapURL"),
                                      QStringLiteral("openRelatedCard"),
                                      QStringLiteral("openFacebookPhotos"),
                                      QStringLiteral("inviteToNewEvent"),
                                      QStringLiteral("newLinkedEvent"),
                                      QStringLiteral("newTask"),
                                      QStringLiteral("newJournal"),
                                      QStringLiteral("showDateInDayvex"),
                                      QStringLiteral("togglePin"),
                                      QStringLiteral("emailCard"),
                                      QStringLiteral("messageCard"),
                                      QStringLiteral("showQRCode"),
                                      QStringLiteral("emailMyCard"),
                                      QStringLiteral("messageMyCard"),
                                      QStringLiteral("copy"),
                                      QStringLiteral("copyAddressAndName"),
                                      QStringLiteral("largeType")};
  return names;
}

const QSet<QString>& compositeNames() {
  static const QSet<QString> names = {QStringLiteral("phoneOrEmail"),
                                      QStringLiteral("phoneOrWhatsAppIM"),
                                      QStringLiteral("phoneOrTelegramIM"),
                                      QStringLiteral("phoneOrSignalIM"),
                                      QStringLiteral("emailOrMicrosoftTeamsIM"),
                                      QStringLiteral("copyableFields")};
  return names;
}

const QSet<QString>& propertyNames() {
  static const QSet<QString> names = {
      QStringLiteral("fullName"),    QStringLiteral("prefix"),
      QStringLiteral("firstName"),   QStringLiteral("middleName"),
      QStringLiteral("lastName"),    QStringLiteral("suffix"),
      QStringLiteral("notes"),       QStringLiteral("privateNotes"),
      QStringLiteral("tags"),        QStringLiteral("privateTags"),
      QStringLiteral("gender"),      QStringLiteral("relationshipStatus"),
      QStringLiteral("addressBook"), QStringLiteral("localTime")};
  return names;
}

const QString kKind = QStringLiteral("kind");

// A JSON number that is a whole number, at least `minimum`.
std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 minimum) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (std::floor(number) != number || number < static_cast<double>(minimum) || number > 9.0e15)
    return std::nullopt;
  return static_cast<qint64>(number);
}

std::optional<QString> memberOf(const QJsonValue& value, const QSet<QString>& names) {
  if (!value.isString() || !names.contains(value.toString())) return std::nullopt;
  return value.toString();
}

std::optional<QJsonObject> canonicalLabelScope(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject scope = value.toObject();
  const QString kind = scope.value(kKind).toString();
  const QJsonObject any{{kKind, QStringLiteral("any")}};
  if (kind == QLatin1String("any")) return any;
  if (kind == QLatin1String("builtIn")) {
    const auto raw = wholeNumber(scope.value(QStringLiteral("rawLabelType")), 0);
    if (!raw) return std::nullopt;
    return QJsonObject{{kKind, kind}, {QStringLiteral("rawLabelType"), *raw}};
  }
  if (kind == QLatin1String("custom")) {
    const QJsonValue label = scope.value(QStringLiteral("customLabel"));
    if (!label.isString()) return std::nullopt;
    if (label.toString().isEmpty()) return any;
    return QJsonObject{{kKind, kind}, {QStringLiteral("customLabel"), label}};
  }
  return std::nullopt;
}

std::optional<QJsonObject> canonicalField(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject field = value.toObject();
  const auto type = wholeNumber(field.value(QStringLiteral("fieldTypeRawValue")), 0);
  const auto scope = canonicalLabelScope(field.value(QStringLiteral("labelScope")));
  if (!type || !scope) return std::nullopt;
  QJsonObject out{{QStringLiteral("fieldTypeRawValue"), *type},
                  {QStringLiteral("labelScope"), *scope}};
  const QJsonValue index = field.value(QStringLiteral("stringListIndex"));
  if (!index.isUndefined() && !index.isNull()) {
    const auto number = wholeNumber(index, std::numeric_limits<qint32>::min());
    if (!number) return std::nullopt;
    out.insert(QStringLiteral("stringListIndex"), *number);
  }
  return out;
}

std::optional<QJsonObject> canonicalTarget(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject target = value.toObject();
  const QString kind = target.value(kKind).toString();
  if (kind == QLatin1String("fileAttachment") || kind == QLatin1String("contact"))
    return QJsonObject{{kKind, kind}};
  std::optional<QJsonValue> detail;
  if (kind == QLatin1String("composite")) {
    if (const auto name = memberOf(target.value(kind), compositeNames())) detail = *name;
  } else if (kind == QLatin1String("property")) {
    if (const auto name = memberOf(target.value(kind), propertyNames())) detail = *name;
  } else if (kind == QLatin1String("field")) {
    if (const auto field = canonicalField(target.value(kind))) detail = *field;
  }
  if (!detail) return std::nullopt;
  return QJsonObject{{kKind, kind}, {kind, *detail}};
}

QJsonObject fieldTarget(int fieldType) {
  return QJsonObject{
      {kKind, QStringLiteral("field")},
      {QStringLiteral("field"),
       QJsonObject{{QStringLiteral("fieldTypeRawValue"), fieldType},
                   {QStringLiteral("labelScope"), QJsonObject{{kKind, QStringLiteral("any")}}}}}};
}

constexpr int kPhoneField = 18;
constexpr int kEmailField = 4;

std::optional<QString> trimmedName(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  const QString trimmed = value.toString().trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString isoText(const basis::Date& date) {
  const double unix = date.secondsSinceReferenceDate() + basis::Date::kUnixOffset;
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(unix)), QTimeZone::utc())
      .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<basis::Date> isoDate(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return basis::Date::fromUnix(static_cast<double>(parsed.toSecsSinceEpoch()));
}

QString compact(const QJsonDocument& document) {
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<ContactActionDescriptor> ContactActionDescriptor::fromJSON(
    const QJsonObject& object) {
  const auto operation = memberOf(object.value(QStringLiteral("operation")), operationNames());
  const auto target = canonicalTarget(object.value(QStringLiteral("target")));
  if (!operation || !target) return std::nullopt;
  return ContactActionDescriptor(*target, *operation);
}

QJsonObject ContactActionDescriptor::toJSON() const {
  return QJsonObject{{QStringLiteral("operation"), operation_},
                     {QStringLiteral("target"), target_}};
}

ContactActionDescriptor ContactActionDescriptor::call() {
  return ContactActionDescriptor(fieldTarget(kPhoneField), QStringLiteral("call"));
}
ContactActionDescriptor ContactActionDescriptor::message() {
  return ContactActionDescriptor(
      QJsonObject{{kKind, QStringLiteral("composite")},
                  {QStringLiteral("composite"), QStringLiteral("phoneOrEmail")}},
      QStringLiteral("message"));
}
ContactActionDescriptor ContactActionDescriptor::email() {
  return ContactActionDescriptor(fieldTarget(kEmailField), QStringLiteral("sendEmail"));
}
ContactActionDescriptor ContactActionDescriptor::newEvent() {
  return ContactActionDescriptor(fieldTarget(kEmailField), QStringLiteral("inviteToNewEvent"));
}

ContactActionSlotConfiguration::ContactActionSlotConfiguration(
    const QList<ContactActionSlot>& entries) {
  for (qsizetype i = 0; i < slotCount; ++i) {
    ContactActionSlot slot = i < entries.size() ? entries.at(i) : std::nullopt;
    if (slot && slots_.contains(slot)) slot.reset();
    slots_.append(slot);
  }
}

QList<ContactActionSlot> ContactActionSlotConfiguration::defaultSlots() {
  return {ContactActionDescriptor::call(), ContactActionDescriptor::message(),
          ContactActionDescriptor::email(), ContactActionDescriptor::newEvent()};
}

ContactActionSlotConfiguration ContactActionSlotConfiguration::defaultConfiguration() {
  return ContactActionSlotConfiguration(defaultSlots());
}

ContactActionSlotConfiguration ContactActionSlotConfiguration::decode(
    const std::optional<QString>& json) {
  if (!json || json->isEmpty()) return defaultConfiguration();
  const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
  if (!document.isArray()) return defaultConfiguration();
  return fromJSON(document.array());
}

ContactActionSlotConfiguration ContactActionSlotConfiguration::fromJSON(const QJsonArray& array) {
  QList<ContactActionSlot> entries;
  for (const QJsonValue& element : array)
    entries.append(element.isObject() ? ContactActionDescriptor::fromJSON(element.toObject())
                                      : std::nullopt);
  return ContactActionSlotConfiguration(entries);
}

QJsonArray ContactActionSlotConfiguration::toJSON() const {
  QJsonArray array;
  for (const ContactActionSlot& slot : slots_)
    array.append(slot ? QJsonValue(slot->toJSON()) : QJsonValue(QJsonValue::Null));
  return array;
}

QString ContactActionSlotConfiguration::encodedJSONString() const {
  return compact(QJsonDocument(toJSON()));
}

ContactActionSlotConfiguration ContactActionSlotConfiguration::assigning(
    const ContactActionSlot& action, int slot) const {
  if (slot < 0 || slot >= slotCount) return *this;
  QList<ContactActionSlot> entries = slots_;
  if (action)
    for (auto& other : entries)
      if (other == action) other.reset();
  entries[slot] = action;
  ContactActionSlotConfiguration result = *this;
  result.slots_ = entries;
  return result;
}

namespace {
struct ServiceText {
  ContactActionAppChoice::Kind kind;
  const char* text;
};
const ServiceText kServiceTexts[] = {
    {ContactActionAppChoice::Kind::faceTimeAudio, "service:facetime-audio"},
    {ContactActionAppChoice::Kind::whatsApp, "service:whatsapp"},
    {ContactActionAppChoice::Kind::telegram, "service:telegram"},
    {ContactActionAppChoice::Kind::signal, "service:signal"}};
} // namespace

ContactActionAppChoice ContactActionAppChoice::fromRawStorageValue(
    const QString& raw, const QList<Kind>& knownServices) {
  const QString trimmed = raw.trimmed();
  if (trimmed.isEmpty()) return {};
  for (const ServiceText& service : kServiceTexts)
    if (knownServices.contains(service.kind) &&
        trimmed.compare(QLatin1String(service.text), Qt::CaseInsensitive) == 0)
      return {service.kind, {}};
  return {Kind::application, trimmed};
}

QString ContactActionAppChoice::rawStorageValue() const {
  if (kind == Kind::systemDefault) return {};
  if (kind == Kind::application) return bundleIdentifier.trimmed();
  for (const ServiceText& service : kServiceTexts)
    if (service.kind == kind) return QString::fromLatin1(service.text);
  return {};
}

std::optional<ContactActionOverrideRecord> ContactActionOverrideRecord::fromJSON(
    const QJsonObject& object) {
  ContactActionOverrideRecord record;
  const auto version = wholeNumber(object.value(QStringLiteral("schemaVersion")), 0);
  const QUuid id = QUuid::fromString(object.value(QStringLiteral("id")).toString());
  const QJsonValue identity = object.value(QStringLiteral("identity"));
  const QJsonValue configuration = object.value(QStringLiteral("configuration"));
  const auto modified = isoDate(object.value(QStringLiteral("modifiedAt")));
  if (!version || id.isNull() || !identity.isObject() || !configuration.isArray() || !modified)
    return std::nullopt;
  record.schemaVersion = static_cast<int>(*version);
  record.id = id;
  record.identity = identity.toObject();
  record.configuration = ContactActionSlotConfiguration::fromJSON(configuration.toArray());
  record.modifiedAt = *modified;
  record.lastKnownDisplayName = trimmedName(object.value(QStringLiteral("lastKnownDisplayName")));
  record.lastKnownBookName = trimmedName(object.value(QStringLiteral("lastKnownBookName")));
  return record;
}

QJsonObject ContactActionOverrideRecord::toJSON() const {
  QJsonObject object{{QStringLiteral("schemaVersion"), schemaVersion},
                     {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                     {QStringLiteral("identity"), identity},
                     {QStringLiteral("configuration"), configuration.toJSON()},
                     {QStringLiteral("modifiedAt"), isoText(modifiedAt)}};
  if (lastKnownDisplayName)
    object.insert(QStringLiteral("lastKnownDisplayName"), *lastKnownDisplayName);
  if (lastKnownBookName) object.insert(QStringLiteral("lastKnownBookName"), *lastKnownBookName);
  return object;
}

ContactActionOverridesPayload::ContactActionOverridesPayload(
    int version, const QList<ContactActionOverrideRecord>& all)
    : schemaVersion(version) {
  QSet<QUuid> seen;
  for (const auto& record : all) {
    if (seen.contains(record.id)) continue;
    seen.insert(record.id);
    records.append(record);
  }
}

QString ContactActionOverridesPayload::encodedJSONString() const {
  if (records.isEmpty()) return {};
  QJsonArray array;
  for (const auto& record : records) array.append(record.toJSON());
  return compact(QJsonDocument(QJsonObject{{QStringLiteral("records"), array},
                                           {QStringLiteral("schemaVersion"), schemaVersion}}));
}

ContactActionOverridesPayload ContactActionOverridesPayload::decode(
    const std::optional<QString>& json) {
  if (!json || json->isEmpty()) return {1, {}};
  const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
  const QJsonValue records = document.object().value(QStringLiteral("records"));
  const auto version = wholeNumber(document.object().value(QStringLiteral("schemaVersion")), 0);
  if (!document.isObject() || !records.isArray() || !version) return {1, {}};
  QList<ContactActionOverrideRecord> read;
  for (const QJsonValue& element : records.toArray())
    if (const auto record = element.isObject()
                                ? ContactActionOverrideRecord::fromJSON(element.toObject())
                                : std::nullopt)
      read.append(*record);
  return {static_cast<int>(*version), read};
}

QList<ContactActionOverrideRecord> removingContactActionOverride(
    const QUuid& id, const QList<ContactActionOverrideRecord>& records) {
  QList<ContactActionOverrideRecord> kept = records;
  kept.removeIf([&](const auto& record) { return record.id == id; });
  return kept;
}

} // namespace zentact
