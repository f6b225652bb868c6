#include "Fundex/Codable/CodableAnyHashable.h"

#include "basis/data/Base64.h"
#include "basis/text/Regex.h"
#include "basis/time/ISO8601DateFormatter.h"

namespace zentact {

namespace {

const basis::ISO8601DateFormatter& dateFormatter() {
  static const basis::ISO8601DateFormatter formatter;
  return formatter;
}

bool isUuidText(const QString& text) {
  static const basis::Regex pattern(QStringLiteral(
      "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
  return pattern.matchesEntirely(text);
}

bool isHashable(const DynamicValue& value) {
  const auto* other = value.getIf<OtherValue>();
  return !other || other->hashable;
}

DynamicValue fromString(const QString& text) {
  if (isUuidText(text)) return QUuid::fromString(text);
  if (auto date = dateFormatter().date(text)) return *date;
  if (auto data = basis::base64Decode(QStringView(text))) return *data;
  return text;
}

// Every member of an object, in the object's order; the first failure ends reading.
DynamicValue::Map readMap(const basis::JsonDecoder& in) {
  if (!in.node().is_object()) in.expected("object");
  DynamicValue::Map map;
  for (auto it = in.node().begin(); it != in.node().end(); ++it)
    map.insert(QString::fromStdString(it.key()),
               in.child(it.key()).get<CodableAnyHashable>().value);
  return map;
}

} // namespace

void jsonEncode(basis::JsonEncoder& out, const CodableAnyHashable& wrapped) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QUuid>) {
          out.setValue(v.toString(QUuid::WithoutBraces).toUpper());
        } else if constexpr (std::is_same_v<T, basis::Date>) {
          out.setValue(dateFormatter().string(v));
        } else if constexpr (std::is_same_v<T, DynamicValue::Array>) {
          out.node() = basis::Json::array();
          for (const DynamicValue& element : v)
            if (isHashable(element)) out.append(CodableAnyHashable{element});
        } else if constexpr (std::is_same_v<T, DynamicValue::Map>) {
          out.node() = basis::Json::object();
          for (auto it = v.begin(); it != v.end(); ++it)
            if (isHashable(it.value()))
              out.set(it.key().toStdString(), CodableAnyHashable{it.value()});
        } else if constexpr (std::is_same_v<T, OtherValue>) {
          out.fail(QStringLiteral("Unsupported type"));
        } else {
          out.setValue(v); // string, bool, integer, double, data (Base64)
        }
      },
      wrapped.value.storage());
}

void jsonDecode(const basis::JsonDecoder& in, CodableAnyHashable& wrapped) {
  const basis::Json& node = in.node();
  if (node.is_string())
    wrapped.value = fromString(in.get<QString>());
  else if (node.is_boolean())
    wrapped.value = node.get<bool>();
  else if (node.is_number_integer() || node.is_number_unsigned())
    wrapped.value = in.get<std::int64_t>();
  else if (node.is_number_float())
    wrapped.value = node.get<double>();
  else if (node.is_array()) {
    DynamicValue::Array array;
    for (size_t i = 0, n = in.size(); i < n; ++i)
      array.push_back(in.element(i).get<CodableAnyHashable>().value);
    wrapped.value = std::move(array);
  } else if (node.is_object()) {
    wrapped.value = readMap(in);
  } else {
    in.fail(QStringLiteral("Unsupported type"));
  }
}

void jsonEncode(basis::JsonEncoder& out, const CodableDictionary& value) {
  out.node() = basis::Json::object();
  for (auto it = value.dictionary.begin(); it != value.dictionary.end(); ++it)
    out.set(it.key().toStdString(), CodableAnyHashable{it.value()});
}

void jsonDecode(const basis::JsonDecoder& in, CodableDictionary& value) {
  value.dictionary = readMap(in);
}

} // namespace zentact
