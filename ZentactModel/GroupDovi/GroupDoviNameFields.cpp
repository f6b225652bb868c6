#include "GroupDoviNameFields.h"

#include "GroupDoviStoreError.h"

#include "basis/values/Json.h"

#include <nlohmann/json.hpp>

namespace zentact::GroupDoviNameFields {

std::optional<GroupDoviNameField> primaryField(const GroupDoviTokenID& token) {
  const auto field = token.contactField();
  if (!field) return std::nullopt;
  return nameField(*field);
}

QList<GroupDoviNameField> normalized(const QList<GroupDoviNameField>& fields,
                                     const GroupDoviTokenID& token) {
  const auto primary = primaryField(token);
  if (!primary) return {};
  QList<GroupDoviNameField> seen{*primary};
  QList<GroupDoviNameField> kept;
  for (GroupDoviNameField field : fields) {
    if (seen.contains(field)) continue;
    seen.append(field);
    kept.append(field);
  }
  return kept;
}

bool isValid(const QList<GroupDoviNameField>& fields, const GroupDoviTokenID& token) {
  if (fields.isEmpty()) return true;
  return primaryField(token) && normalized(fields, token) == fields;
}

namespace {

[[noreturn]] void refuse(const GroupDoviTokenID& token) {
  throw GroupDoviStoreError(GroupDoviStoreError::Kind::invalidAlternateNameFields,
                            token.sourceKey());
}

} // namespace

std::optional<QByteArray> storedData(const QList<GroupDoviNameField>& fields,
                                     const GroupDoviTokenID& token) {
  if (fields.isEmpty()) return std::nullopt;
  if (!primaryField(token) || normalized(fields, token) != fields) refuse(token);
  basis::Json array = basis::Json::array();
  for (GroupDoviNameField field : fields) array.push_back(rawValue(field).toStdString());
  return basis::serializeJson(array);
}

QList<GroupDoviNameField> fields(const std::optional<QByteArray>& data,
                                 const GroupDoviTokenID& token) {
  if (!data) return {};
  QList<GroupDoviNameField> list;
  try {
    const basis::Json json = basis::parseJson(*data);
    if (!json.is_array()) refuse(token);
    for (const auto& element : json) {
      if (!element.is_string()) refuse(token);
      const auto field = groupDoviNameField(QString::fromStdString(element.get<std::string>()));
      if (!field) refuse(token);
      list.append(*field);
    }
  } catch (const basis::JsonException&) {
    refuse(token);
  }
  if (!list.isEmpty() && (!primaryField(token) || normalized(list, token) != list)) refuse(token);
  return list;
}

} // namespace zentact::GroupDoviNameFields
