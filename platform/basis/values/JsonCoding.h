#pragma once
// Typed JSON coding: C++ records to and from nlohmann::ordered_json, with errors that
// name where they happened ("contacts[2].name: expected string, found number").
//
// A record type opts in with two free functions found by argument-dependent lookup:
//
//   void jsonEncode(basis::JsonEncoder& out, const Contact& c) {
//     out.set("name", c.name);          // keys are written in call order
//     out.setIfPresent("note", c.note); // std::optional: left out when empty
//   }
//   void jsonDecode(const basis::JsonDecoder& in, Contact& c) {
//     c.name = in.get<QString>("name");           // missing or wrong kind: error
//     c.note = in.getIfPresent<QString>("note");  // missing or null: none
//   }
//
// Built in: bool, every integer type (exact: 3.5 or an out-of-range number is an error,
// a bool is not an integer), float and double (finite only), QString, std::string,
// QByteArray (Base64 text), basis::Date (seconds since 2001 as a number), basis::Value,
// Json itself, std::optional (null), std::vector and QList (arrays), std::map and QMap
// with QString keys (objects). Encoders and decoders are plain cursors; one per thread.

#include "basis/data/Base64.h"
#include "basis/values/Json.h"

#include <QList>
#include <QMap>
#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace basis {

// A value of the wrong shape; path() is where ("" for the top), reason() what.
class CodingException : public Exception {
public:
  CodingException(QString path, QString reason)
      : Exception(path.isEmpty() ? reason : path + QStringLiteral(": ") + reason),
        path_(std::move(path)),
        reason_(std::move(reason)) {}
  const QString& path() const { return path_; }
  const QString& reason() const { return reason_; }

private:
  QString path_;
  QString reason_;
};

template <typename T>
struct JsonCoder;

class JsonDecoder {
public:
  explicit JsonDecoder(const Json& node, QString path = {})
      : node_(&node), path_(std::move(path)) {}

  const Json& node() const { return *node_; }
  const QString& path() const { return path_; }
  [[noreturn]] void fail(const QString& reason) const { throw CodingException(path_, reason); }
  // "expected <what>, found <kind of this node>".
  [[noreturn]] void expected(const char* what) const {
    fail(QStringLiteral("expected %1, found %2")
             .arg(QLatin1String(what), QLatin1String(node_->type_name())));
  }

  bool isNull() const { return node_->is_null(); }
  // True when this is an object holding the key (with any value, null included).
  bool contains(std::string_view key) const { return node_->is_object() && node_->contains(key); }
  // The member under the key; error when this is no object or the key is missing.
  JsonDecoder child(std::string_view key) const {
    if (!node_->is_object()) expected("object");
    const auto it = node_->find(key);
    if (it == node_->end()) JsonDecoder(*node_, childPath(key)).fail(QStringLiteral("missing"));
    return JsonDecoder(*it, childPath(key));
  }
  // Element count of an array; error when this is no array.
  std::size_t size() const {
    if (!node_->is_array()) expected("array");
    return node_->size();
  }
  JsonDecoder element(std::size_t index) const {
    if (index >= size()) fail(QStringLiteral("no element %1").arg(index));
    return JsonDecoder((*node_)[index], path_ + u'[' + QString::number(index) + u']');
  }

  template <typename T>
  T get() const {
    T value{};
    JsonCoder<T>::decode(*this, value);
    return value;
  }
  template <typename T>
  T get(std::string_view key) const {
    return child(key).template get<T>();
  }
  // None when the key is absent or its value is null.
  template <typename T>
  std::optional<T> getIfPresent(std::string_view key) const {
    if (!node_->is_object()) expected("object");
    const auto it = node_->find(key);
    if (it == node_->end() || it->is_null()) return std::nullopt;
    return JsonDecoder(*it, childPath(key)).template get<T>();
  }

private:
  QString childPath(std::string_view key) const {
    const QString k = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    return path_.isEmpty() ? k : path_ + u'.' + k;
  }

  const Json* node_;
  QString path_;
};

class JsonEncoder {
public:
  explicit JsonEncoder(Json& node, QString path = {}) : node_(&node), path_(std::move(path)) {}

  Json& node() { return *node_; }
  const QString& path() const { return path_; }
  [[noreturn]] void fail(const QString& reason) const { throw CodingException(path_, reason); }

  // Writes this node.
  template <typename T>
  void setValue(const T& value) {
    JsonCoder<T>::encode(*this, value);
  }
  // Makes this node an object (when it is not one yet) and sets the key, in call order.
  template <typename T>
  void set(std::string_view key, const T& value) {
    if (node_->is_null()) *node_ = Json::object();
    if (!node_->is_object())
      fail(QStringLiteral("keyed value written into a %1").arg(QLatin1String(node_->type_name())));
    const std::string k(key);
    Json& slot = (*node_)[k];
    JsonEncoder child(slot, path_.isEmpty() ? QString::fromStdString(k)
                                            : path_ + u'.' + QString::fromStdString(k));
    child.setValue(value);
  }
  // As set(), leaving the key out when the optional is empty.
  template <typename T>
  void setIfPresent(std::string_view key, const std::optional<T>& value) {
    if (value) set(key, *value);
  }
  // Makes this node an array (when it is not one yet) and appends.
  template <typename T>
  void append(const T& value) {
    if (node_->is_null()) *node_ = Json::array();
    if (!node_->is_array())
      fail(QStringLiteral("element appended to a %1").arg(QLatin1String(node_->type_name())));
    const auto index = node_->size();
    node_->push_back(nullptr);
    JsonEncoder child(node_->back(), path_ + u'[' + QString::number(index) + u']');
    child.setValue(value);
  }

private:
  Json* node_;
  QString path_;
};

// The record's own functions, found by argument-dependent lookup.
template <typename T>
struct JsonCoder {
  static void encode(JsonEncoder& out, const T& value) { jsonEncode(out, value); }
  static void decode(const JsonDecoder& in, T& value) { jsonDecode(in, value); }
};

template <>
struct JsonCoder<bool> {
  static void encode(JsonEncoder& out, bool value) { out.node() = value; }
  static void decode(const JsonDecoder& in, bool& value) {
    if (!in.node().is_boolean()) in.expected("boolean");
    value = in.node().get<bool>();
  }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonCoder<T> {
  static void encode(JsonEncoder& out, T value) { out.node() = value; }
  static void decode(const JsonDecoder& in, T& value) {
    const Json& j = in.node();
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::make_unsigned_t<T>>(std::numeric_limits<T>::max()))
        in.fail(outOfRange());
      value = static_cast<T>(u);
    } else if (j.is_number_integer()) {
      const auto i = j.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max())
          in.fail(outOfRange());
      } else {
        if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
          in.fail(outOfRange());
      }
      value = static_cast<T>(i);
    } else if (j.is_number_float()) {
      // 4.0 is the integer 4; 4.5 is no integer.
      const std::optional<std::int64_t> i = Value(j.get<double>()).toInt64();
      const std::optional<std::uint64_t> u = Value(j.get<double>()).toUInt64();
      if (!i && !u) in.fail(QStringLiteral("expected integer, found %1").arg(j.get<double>()));
      if (u) {
        if (*u > static_cast<std::make_unsigned_t<T>>(std::numeric_limits<T>::max()))
          in.fail(outOfRange());
        value = static_cast<T>(*u);
      } else {
        if (std::is_unsigned_v<T> || *i < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
          in.fail(outOfRange());
        value = static_cast<T>(*i);
      }
    } else {
      in.expected("integer");
    }
  }
  static QString outOfRange() { return QStringLiteral("integer out of range"); }
};

template <std::floating_point T>
struct JsonCoder<T> {
  static void encode(JsonEncoder& out, T value) {
    if (!std::isfinite(value))
      out.fail(QStringLiteral("%1 has no JSON form").arg(static_cast<double>(value)));
    out.node() = value;
  }
  static void decode(const JsonDecoder& in, T& value) {
    if (!in.node().is_number()) in.expected("number");
    value = in.node().get<T>();
  }
};

template <>
struct JsonCoder<std::string> {
  static void encode(JsonEncoder& out, const std::string& value) { out.node() = value; }
  static void decode(const JsonDecoder& in, std::string& value) {
    if (!in.node().is_string()) in.expected("string");
    value = in.node().get_ref<const std::string&>();
  }
};

template <>
struct JsonCoder<QString> {
  static void encode(JsonEncoder& out, const QString& value) {
    // jsonFromValue refuses lone surrogates with the path in the message.
    try {
      out.node() = jsonFromValue(Value(value));
    } catch (const JsonException&) {
      out.fail(QStringLiteral("string with a lone surrogate has no JSON form"));
    }
  }
  static void decode(const JsonDecoder& in, QString& value) {
    if (!in.node().is_string()) in.expected("string");
    value = QString::fromStdString(in.node().get_ref<const std::string&>());
  }
};

template <>
struct JsonCoder<QByteArray> {
  static void encode(JsonEncoder& out, const QByteArray& value) {
    out.node() = base64Encode(value).toStdString();
  }
  static void decode(const JsonDecoder& in, QByteArray& value) {
    if (!in.node().is_string()) in.expected("Base64 string");
    const std::string& text = in.node().get_ref<const std::string&>();
    const auto data =
        base64Decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!data) in.fail(QStringLiteral("invalid Base64"));
    value = *data;
  }
};

template <>
struct JsonCoder<Date> {
  static void encode(JsonEncoder& out, Date value) {
    JsonCoder<double>::encode(out, value.secondsSinceReferenceDate());
  }
  static void decode(const JsonDecoder& in, Date& value) {
    double seconds = 0;
    JsonCoder<double>::decode(in, seconds);
    value = Date(seconds);
  }
};

template <>
struct JsonCoder<Value> {
  static void encode(JsonEncoder& out, const Value& value) {
    try {
      out.node() = jsonFromValue(value);
    } catch (const JsonException& e) {
      out.fail(e.message());
    }
  }
  static void decode(const JsonDecoder& in, Value& value) { value = valueFromJson(in.node()); }
};

template <>
struct JsonCoder<Json> {
  static void encode(JsonEncoder& out, const Json& value) { out.node() = value; }
  static void decode(const JsonDecoder& in, Json& value) { value = in.node(); }
};

template <typename T>
struct JsonCoder<std::optional<T>> {
  static void encode(JsonEncoder& out, const std::optional<T>& value) {
    if (value)
      out.setValue(*value);
    else
      out.node() = nullptr;
  }
  static void decode(const JsonDecoder& in, std::optional<T>& value) {
    if (in.isNull())
      value.reset();
    else
      value = in.get<T>();
  }
};

template <typename Sequence>
struct JsonSequenceCoder {
  static void encode(JsonEncoder& out, const Sequence& values) {
    out.node() = Json::array();
    for (const auto& v : values) out.append(v);
  }
  static void decode(const JsonDecoder& in, Sequence& values) {
    const std::size_t n = in.size();
    values.clear();
    values.reserve(static_cast<decltype(values.size())>(n));
    for (std::size_t i = 0; i < n; ++i)
      values.push_back(in.element(i).template get<typename Sequence::value_type>());
  }
};
template <typename T>
struct JsonCoder<std::vector<T>> : JsonSequenceCoder<std::vector<T>> {};
template <typename T>
struct JsonCoder<QList<T>> : JsonSequenceCoder<QList<T>> {};

template <typename Map>
struct JsonMapCoder {
  static void encode(JsonEncoder& out, const Map& values) {
    out.node() = Json::object();
    for (const auto& [key, value] : entries(values)) out.set(key.toStdString(), value);
  }
  static void decode(const JsonDecoder& in, Map& values) {
    if (!in.node().is_object()) in.expected("object");
    values.clear();
    for (auto it = in.node().begin(); it != in.node().end(); ++it)
      values[QString::fromStdString(it.key())] =
          in.child(it.key()).template get<typename Map::mapped_type>();
  }
  // (key, value) pairs of either map type.
  static decltype(auto) entries(const Map& values) {
    if constexpr (requires { values.asKeyValueRange(); })
      return values.asKeyValueRange();
    else
      return (values);
  }
};
template <typename T>
struct JsonCoder<std::map<QString, T>> : JsonMapCoder<std::map<QString, T>> {};
template <typename T>
struct JsonCoder<QMap<QString, T>> : JsonMapCoder<QMap<QString, T>> {};

// Top-level conveniences. Encoding throws CodingException; decoding throws
// CodingException for a wrong shape and (from bytes) JsonException for bad text.
template <typename T>
Json encodeJson(const T& value) {
  Json json;
  JsonEncoder(json).setValue(value);
  return json;
}
template <typename T>
T decodeJson(const Json& json) {
  return JsonDecoder(json).get<T>();
}
template <typename T>
QByteArray encodeJsonBytes(const T& value, int indent = -1) {
  return serializeJson(encodeJson(value), indent);
}
template <typename T>
T decodeJsonBytes(QByteArrayView utf8) {
  return decodeJson<T>(parseJson(utf8));
}

} // namespace basis
