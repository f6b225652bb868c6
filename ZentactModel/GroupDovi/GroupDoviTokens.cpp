#include "GroupDoviTokens.h"

#include <QHash>

namespace zentact {

namespace {

// Looks a raw value up in a table of names laid out in case order.
template <typename E, size_t N>
std::optional<E> caseNamed(const std::array<const char*, N>& names, const QString& raw) {
  for (size_t i = 0; i < N; ++i) {
    if (raw == QLatin1String(names[i])) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <typename E, size_t N>
std::array<E, N> casesInOrder() {
  std::array<E, N> cases{};
  for (size_t i = 0; i < N; ++i) cases[i] = static_cast<E>(i);
  return cases;
}

constexpr std::array<const char*, 21> kContactFieldNames = {
    "prefix",       "firstName", "middleName", "lastName",   "suffix",     "fullName", "nickname",
    "greetingName", "email",     "phone",      "company",    "department", "jobTitle", "role",
    "street",       "city",      "state",      "postalCode", "country",    "birthday", "website"};
constexpr std::array<const char*, 6> kNameFieldNames = {"firstName", "middleName", "lastName",
                                                        "fullName",  "nickname",   "greetingName"};
constexpr std::array<const char*, 12> kCurrentFieldNames = {
    "date",   "time",    "dateTime",  "weekday",  "tomorrow", "sunday",
    "monday", "tuesday", "wednesday", "thursday", "friday",   "saturday"};
constexpr std::array<GroupDoviContactField, 6> kNameContactFields = {
    GroupDoviContactField::firstName, GroupDoviContactField::middleName,
    GroupDoviContactField::lastName,  GroupDoviContactField::fullName,
    GroupDoviContactField::nickname,  GroupDoviContactField::greetingName};

} // namespace

QString rawValue(GroupDoviContactField field) {
  return QLatin1String(kContactFieldNames[size_t(field)]);
}
std::optional<GroupDoviContactField> groupDoviContactField(const QString& raw) {
  return caseNamed<GroupDoviContactField>(kContactFieldNames, raw);
}
const std::array<GroupDoviContactField, 21>& allGroupDoviContactFields() {
  static const auto cases = casesInOrder<GroupDoviContactField, 21>();
  return cases;
}

QString rawValue(GroupDoviNameField field) {
  return QLatin1String(kNameFieldNames[size_t(field)]);
}
std::optional<GroupDoviNameField> groupDoviNameField(const QString& raw) {
  return caseNamed<GroupDoviNameField>(kNameFieldNames, raw);
}
const std::array<GroupDoviNameField, 6>& allGroupDoviNameFields() {
  static const auto cases = casesInOrder<GroupDoviNameField, 6>();
  return cases;
}
GroupDoviContactField contactField(GroupDoviNameField field) {
  return kNameContactFields[size_t(field)];
}
std::optional<GroupDoviNameField> nameField(GroupDoviContactField field) {
  for (size_t i = 0; i < kNameContactFields.size(); ++i) {
    if (kNameContactFields[i] == field) return static_cast<GroupDoviNameField>(i);
  }
  return std::nullopt;
}

QString rawValue(GroupDoviCurrentField field) {
  return QLatin1String(kCurrentFieldNames[size_t(field)]);
}
std::optional<GroupDoviCurrentField> groupDoviCurrentField(const QString& raw) {
  return caseNamed<GroupDoviCurrentField>(kCurrentFieldNames, raw);
}
const std::array<GroupDoviCurrentField, 12>& allGroupDoviCurrentFields() {
  static const auto cases = casesInOrder<GroupDoviCurrentField, 12>();
  return cases;
}
GroupDoviPlaceholderValueType valueType(GroupDoviCurrentField field) {
  switch (field) {
    case GroupDoviCurrentField::time:
      return GroupDoviPlaceholderValueType::time;
    case GroupDoviCurrentField::dateTime:
      return GroupDoviPlaceholderValueType::dateTime;
    case GroupDoviCurrentField::weekday:
      return GroupDoviPlaceholderValueType::text;
    default:
      return GroupDoviPlaceholderValueType::date;
  }
}

std::optional<GroupDoviContactField> GroupDoviTokenID::contactField() const {
  if (const auto* field = std::get_if<GroupDoviContactField>(&payload_)) return *field;
  return std::nullopt;
}
std::optional<GroupDoviCurrentField> GroupDoviTokenID::currentField() const {
  if (const auto* field = std::get_if<GroupDoviCurrentField>(&payload_)) return *field;
  return std::nullopt;
}
std::optional<QString> GroupDoviTokenID::customKey() const {
  if (const auto* key = std::get_if<QString>(&payload_)) return *key;
  return std::nullopt;
}

QString GroupDoviTokenID::sourceKey() const {
  switch (kind_) {
    case Kind::recipient:
      return QStringLiteral("recipient.") + rawValue(*contactField());
    case Kind::sender:
      return QStringLiteral("sender.") + rawValue(*contactField());
    case Kind::current:
      return QStringLiteral("current.") + rawValue(*currentField());
    case Kind::custom:
      return QStringLiteral("custom.") + *customKey();
  }
  return {};
}

QString GroupDoviTokenID::sourceToken() const {
  return QStringLiteral("%{") + sourceKey() + QStringLiteral("}%");
}

size_t GroupDoviTokenID::hash() const {
  const QString name = kind_ == Kind::custom ? *customKey() : sourceKey();
  return ::qHashMulti(0, int(kind_), name);
}

std::optional<GroupDoviContactDate> GroupDoviContactDate::make(std::optional<int> year, int month,
                                                               int day) {
  if (!GroupDoviFloatingDate::make(year.value_or(2000), month, day)) return std::nullopt;
  return GroupDoviContactDate(year, month, day);
}

std::optional<QString> GroupDoviContactSnapshot::text(GroupDoviContactField field) const {
  const auto found = values.find(field);
  if (found == values.end()) return std::nullopt;
  if (const auto* text = std::get_if<QString>(&found->second)) return *text;
  return std::nullopt;
}

std::optional<GroupDoviContactValue> GroupDoviContactSnapshot::operator[](
    GroupDoviContactField field) const {
  const auto found = values.find(field);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

GroupDoviContactSnapshot GroupDoviContactSnapshot::replacingValue(
    std::optional<GroupDoviContactValue> value, GroupDoviContactField field) const {
  GroupDoviContactSnapshot copy = *this;
  if (value)
    copy.values.insert_or_assign(field, std::move(*value));
  else
    copy.values.erase(field);
  return copy;
}

} // namespace zentact
