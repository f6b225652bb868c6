#include "GroupDoviHistory.h"

#include "GroupDoviNameFields.h"
#include "GroupDoviStoreError.h"

#include "basis/values/Json.h"

#include <limits>

namespace zentact {

namespace {

using Kind = GroupDoviStoreError::Kind;

[[noreturn]] void refuse() {
  throw GroupDoviStoreError(Kind::invalidHistoryRecord);
}

// A member that must hold an integer within the width; null counts as absent.
std::optional<std::int64_t> integerMember(const basis::Value& object, const char* key,
                                          std::int64_t lo, std::int64_t hi) {
  const basis::Value& v = object[key];
  if (v.isNull()) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> i = v.isInteger() ? v.toInt64() : std::nullopt;
  if (!i || *i < lo || *i > hi) {
    refuse();
  }
  return i;
}

std::optional<QString> stringMember(const basis::Value& object, const char* key) {
  const basis::Value& v = object[key];
  if (v.isNull()) {
    return std::nullopt;
  }
  if (!v.isString()) {
    refuse();
  }
  return *v.stringIf();
}

template <typename T>
T required(const std::optional<T>& value) {
  if (!value) {
    refuse();
  }
  return *value;
}

constexpr std::int64_t kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kInt16Max = std::numeric_limits<std::int16_t>::max();

basis::Value::Array parsedArray(const QByteArray& data) {
  basis::Value parsed;
  try {
    parsed = basis::readJson(data);
  } catch (const basis::Exception&) {
    refuse();
  }
  if (!parsed.isArray()) {
    refuse();
  }
  return *parsed.arrayIf();
}

GroupDoviValue decodedValue(const QString& text, std::int64_t type) {
  const std::optional<GroupDoviPlaceholderValueType> valueType =
      groupDoviFromRaw<GroupDoviPlaceholderValueType>(std::uint16_t(type));
  if (!valueType) {
    refuse();
  }
  try {
    return GroupDoviValueCodec::decode(text, *valueType);
  } catch (const GroupDoviValueCodecError&) {
    refuse();
  }
}

std::optional<QByteArray> storedArray(const basis::Value::Array& elements) {
  if (elements.isEmpty()) {
    return std::nullopt;
  }
  try {
    return groupDoviStoredJson(basis::Value(elements));
  } catch (const basis::Exception&) {
    refuse();
  }
}

} // namespace

void GroupDoviRunOutcomeCounts::count(GroupDoviRecipientStatus status) {
  switch (status) {
    case GroupDoviRecipientStatus::draftOpened:
    case GroupDoviRecipientStatus::sendHandedToMailer:
      ++handedOff;
      break;
    case GroupDoviRecipientStatus::failed:
      ++failed;
      break;
    case GroupDoviRecipientStatus::outcomeUnknown:
      ++outcomeUnknown;
      break;
    case GroupDoviRecipientStatus::attempting:
      ++attempting;
      break;
    case GroupDoviRecipientStatus::ready:
      ++notAttempted;
      break;
    case GroupDoviRecipientStatus::excluded:
      ++excluded;
      break;
  }
}

QByteArray groupDoviStoredJson(const basis::Value& value) {
  // Outside strings JSON never holds a solidus, so escaping every one only touches text.
  return basis::writeJson(value).replace("/", "\\/");
}

namespace GroupDoviHistoryCodec {

std::optional<QByteArray> encodeFieldPolicies(const QList<GroupDoviFieldPolicyDraft>& policies) {
  basis::Value::Array elements;
  for (const GroupDoviFieldPolicyDraft& policy : policies) {
    const QString key = policy.token.sourceKey();
    if (GroupDoviTemplateCompiler::tokenID(key) != policy.token) {
      throw GroupDoviStoreError(Kind::invalidPlaceholderKey, key);
    }
    if (!policy.alternateNameFields.isEmpty() &&
        (!GroupDoviNameFields::primaryField(policy.token) ||
         !GroupDoviNameFields::isValid(policy.alternateNameFields, policy.token))) {
      refuse();
    }
    basis::Value stored;
    stored.insert(QStringLiteral("key"), key);
    if (policy.uuid) {
      stored.insert(QStringLiteral("uuid"), policy.uuid->toString());
    }
    if (policy.displayName) {
      stored.insert(QStringLiteral("displayName"), *policy.displayName);
    }
    stored.insert(QStringLiteral("valueType"), int(rawValue(policy.valueType)));
    stored.insert(QStringLiteral("behavior"), int(rawValue(policy.behavior)));
    if (policy.fallback) {
      stored.insert(QStringLiteral("fallbackType"), int(rawValue(policy.fallback->valueType())));
      stored.insert(QStringLiteral("fallback"), GroupDoviValueCodec::encode(*policy.fallback));
    }
    stored.insert(QStringLiteral("sortOrder"), int(policy.sortOrder));
    if (!policy.alternateNameFields.isEmpty()) {
      basis::Value::Array names;
      for (GroupDoviNameField field : policy.alternateNameFields) {
        names.append(rawValue(field));
      }
      stored.insert(QStringLiteral("alternateNameFields"), names);
    }
    elements.append(stored);
  }
  return storedArray(elements);
}

QList<GroupDoviFieldPolicyDraft> decodeFieldPolicies(const std::optional<QByteArray>& data) {
  QList<GroupDoviFieldPolicyDraft> policies;
  if (!data) {
    return policies;
  }
  for (const basis::Value& stored : parsedArray(*data)) {
    if (!stored.isDictionary()) {
      refuse();
    }
    const std::optional<GroupDoviTokenID> token =
        GroupDoviTemplateCompiler::tokenID(required(stringMember(stored, "key")));
    const auto valueType = groupDoviFromRaw<GroupDoviPlaceholderValueType>(
        required(integerMember(stored, "valueType", kInt16Min, kInt16Max)));
    const auto behavior = groupDoviFromRaw<GroupDoviMissingValueBehavior>(
        required(integerMember(stored, "behavior", kInt16Min, kInt16Max)));
    const std::int64_t sortOrder =
        required(integerMember(stored, "sortOrder", std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
    if (!token || !valueType || !behavior) {
      refuse();
    }
    GroupDoviFieldPolicyDraft policy{std::nullopt,
                                     *token,
                                     stringMember(stored, "displayName"),
                                     *valueType,
                                     *behavior,
                                     std::nullopt,
                                     std::int32_t(sortOrder),
                                     {}};
    if (const std::optional<QString> uuid = stringMember(stored, "uuid")) {
      policy.uuid = basis::Uuid::fromString(*uuid);
      if (!policy.uuid) {
        refuse();
      }
    }
    const basis::Value& names = stored["alternateNameFields"];
    if (!names.isNull()) {
      if (!names.isArray()) {
        refuse();
      }
      for (const basis::Value& name : *names.arrayIf()) {
        const std::optional<GroupDoviNameField> field =
            name.isString() ? groupDoviNameField(*name.stringIf()) : std::nullopt;
        if (!field) {
          refuse();
        }
        policy.alternateNameFields.append(*field);
      }
      if (!policy.alternateNameFields.isEmpty() &&
          (!GroupDoviNameFields::primaryField(*token) ||
           !GroupDoviNameFields::isValid(policy.alternateNameFields, *token))) {
        refuse();
      }
    }
    const std::optional<std::int64_t> fallbackType =
        integerMember(stored, "fallbackType", kInt16Min, kInt16Max);
    const std::optional<QString> fallback = stringMember(stored, "fallback");
    if (fallbackType.has_value() != fallback.has_value()) {
      refuse();
    }
    if (fallback) {
      policy.fallback = decodedValue(*fallback, *fallbackType);
    }
    policies.append(policy);
  }
  return policies;
}

std::optional<QByteArray> encodeCustomValues(const QMap<QString, GroupDoviValue>& values) {
  basis::Value::Array elements;
  for (auto it = values.begin(); it != values.end(); ++it) {
    basis::Value stored;
    stored.insert(QStringLiteral("key"), it.key());
    stored.insert(QStringLiteral("type"), int(rawValue(it.value().valueType())));
    stored.insert(QStringLiteral("value"), GroupDoviValueCodec::encode(it.value()));
    elements.append(stored);
  }
  return storedArray(elements);
}

QMap<QString, GroupDoviValue> decodeCustomValues(const std::optional<QByteArray>& data) {
  QMap<QString, GroupDoviValue> values;
  if (!data) {
    return values;
  }
  for (const basis::Value& stored : parsedArray(*data)) {
    if (!stored.isDictionary()) {
      refuse();
    }
    const QString key = required(stringMember(stored, "key"));
    const std::int64_t type = required(integerMember(stored, "type", kInt16Min, kInt16Max));
    values.insert(key, decodedValue(required(stringMember(stored, "value")), type));
  }
  return values;
}

} // namespace GroupDoviHistoryCodec

} // namespace zentact
