#include "AutomationScriptRecord.h"

#include "basis/dispatch/DispatchQueue.h"

#include <algorithm>
#include <limits>

namespace zentact::automation {

namespace {

using Descriptor = AutomationScriptDescriptor;

Descriptor scalar(Descriptor::Type type) {
  Descriptor d;
  d.type = type;
  return d;
}

Descriptor stringDescriptor(const QString& text) {
  Descriptor d = scalar(Descriptor::Type::String);
  d.text = text;
  return d;
}

Descriptor integerDescriptor(long double value) {
  Descriptor d = scalar(Descriptor::Type::Integer);
  d.integer = static_cast<std::int32_t>(std::clamp<long double>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return d;
}

// Keys in ascending order of their UTF-16 code units (std::map's QString order).
Descriptor recordOf(const AutomationScriptValue::Dictionary& values) {
  Descriptor list = scalar(Descriptor::Type::List);
  for (const auto& [key, value] : values) {
    if (auto converted = value.descriptor()) {
      list.items.push_back(stringDescriptor(key));
      list.items.push_back(std::move(*converted));
    }
  }
  Descriptor record = scalar(Descriptor::Type::Record);
  record.fields.emplace(kUserRecordFieldsKeyword, std::move(list));
  return record;
}

Descriptor listOf(const AutomationScriptValue::List& values) {
  Descriptor list = scalar(Descriptor::Type::List);
  for (const auto& value : values)
    if (auto converted = value.descriptor()) list.items.push_back(std::move(*converted));
  return list;
}

QString description(const basis::Value& value) {
  if (const auto data = value.toData()) return QString::fromLatin1("<" + data->toHex() + ">");
  return QString();
}

} // namespace

AutomationScriptValue::AutomationScriptValue(const basis::Value& value) {
  switch (value.type()) {
    case basis::Value::Type::Null:
      break;
    case basis::Value::Type::Array: {
      List list;
      for (const auto& item : *value.toArray()) list.emplace_back(item);
      v_ = std::move(list);
      break;
    }
    case basis::Value::Type::Dictionary: {
      Dictionary dictionary;
      const auto source = *value.toDictionary();
      for (auto it = source.begin(); it != source.end(); ++it)
        dictionary.emplace(it.key(), AutomationScriptValue(it.value()));
      v_ = std::move(dictionary);
      break;
    }
    default:
      v_ = value;
  }
}

std::optional<Descriptor> AutomationScriptValue::descriptor() const {
  if (std::holds_alternative<std::monostate>(v_)) {
    Descriptor d = scalar(Descriptor::Type::TypeCode);
    d.code = kMissingValueTypeCode;
    return d;
  }
  if (const auto* value = std::get_if<basis::Value>(&v_)) {
    switch (value->type()) {
      case basis::Value::Type::Bool: {
        Descriptor d = scalar(Descriptor::Type::Boolean);
        d.boolean = *value->toBool();
        return d;
      }
      case basis::Value::Type::Integer:
        if (value->isUnsigned())
          return integerDescriptor(static_cast<long double>(*value->toUInt64()));
        return integerDescriptor(static_cast<long double>(*value->toInt64()));
      case basis::Value::Type::Real: {
        Descriptor d = scalar(Descriptor::Type::Double);
        d.number = *value->toDouble();
        return d;
      }
      case basis::Value::Type::String:
        return stringDescriptor(*value->toString());
      case basis::Value::Type::Date: {
        Descriptor d = scalar(Descriptor::Type::Date);
        d.date = *value->toDate();
        return d;
      }
      default:
        return stringDescriptor(description(*value));
    }
  }
  if (const auto* url = std::get_if<QUrl>(&v_)) {
    if (!url->isLocalFile()) return stringDescriptor(url->toString(QUrl::FullyEncoded));
    Descriptor d = scalar(Descriptor::Type::FileURL);
    d.text = url->toLocalFile();
    return d;
  }
  if (const auto* record = std::get_if<std::shared_ptr<const AutomationScriptRecord>>(&v_))
    return (*record)->scriptingRecordDescriptor();
  if (const auto* list = std::get_if<List>(&v_)) return listOf(*list);
  return recordOf(std::get<Dictionary>(v_));
}

std::shared_ptr<AutomationScriptRecord> AutomationScriptRecord::scriptingRecord(
    AutomationScriptDescriptor descriptor) {
  return std::shared_ptr<AutomationScriptRecord>(new AutomationScriptRecord(std::move(descriptor)));
}

AutomationScriptDescriptor AutomationScriptRecord::scriptingRecordDescriptor() const {
  if (const auto* stored = std::get_if<AutomationScriptDescriptor>(&payload_)) return *stored;
  return recordOf(std::get<AutomationScriptValue::Dictionary>(payload_));
}

SuspendedAutomationScriptCommand::Result SuspendedAutomationScriptCommand::executeCommand() {
  evaluateArguments();
  if (!isWellFormed()) return std::nullopt;
  return performDefaultImplementation();
}

void SuspendedAutomationScriptCommand::performSuspendedExecution(Operation operation) {
  suspendExecution();
  basis::DispatchQueue::main().async([this, operation = std::move(operation)] {
    operation([this](Result result) { resumeExecution(std::move(result)); });
  });
}

} // namespace zentact::automation
