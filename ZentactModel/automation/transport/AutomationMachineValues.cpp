#include "AutomationMachineValues.h"

#include "basis/values/Json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace zentact::automation {

namespace {

using JV = AutomationMachineJSONValue;

// 2^63: doubles below it and at or above -2^63 hold a signed 64-bit integer exactly.
constexpr double kInt64Bound = 9223372036854775808.0;

std::optional<std::int64_t> wholeInt64(double d) {
  if (!std::isfinite(d) || d != std::trunc(d) || d >= kInt64Bound || d < -kInt64Bound)
    return std::nullopt;
  return static_cast<std::int64_t>(d);
}

JV fromJson(const basis::Json& json, const QString& path) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return JV();
    case nlohmann::json::value_t::boolean:
      return JV(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return JV(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
      const auto u = json.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) return JV(static_cast<std::int64_t>(u));
      return JV(static_cast<double>(u));
    }
    case nlohmann::json::value_t::number_float: {
      const double d = json.get<double>();
      if (!std::isfinite(d)) throwDecoding(path, QStringLiteral("Unsupported machine JSON value"));
      if (const auto i = wholeInt64(d)) return JV(*i);
      return JV(d);
    }
    case nlohmann::json::value_t::string:
      return JV(QString::fromStdString(json.get_ref<const std::string&>()));
    case nlohmann::json::value_t::array: {
      JV::Array items;
      items.reserve(json.size());
      for (std::size_t i = 0; i < json.size(); ++i)
        items.push_back(fromJson(json[i], path + QStringLiteral("[%1]").arg(i)));
      return JV(std::move(items));
    }
    case nlohmann::json::value_t::object: {
      JV::Object members;
      for (const auto& [key, value] : json.items()) {
        const QString name = QString::fromStdString(key);
        // A repeated key keeps its first value.
        if (!members.contains(name)) members.emplace(name, fromJson(value, joinPath(path, name)));
      }
      return JV(std::move(members));
    }
    default:
      throwDecoding(path, QStringLiteral("Unsupported machine JSON value"));
  }
}

void appendString(QByteArray& out, const QString& text) {
  out += '"';
  for (const char c : text.toUtf8()) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

QByteArray shortestDouble(double d) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// indent < 0 writes compact JSON; otherwise pretty with `indent` spaces per level.
void write(QByteArray& out, const JV& value, int indent, int level) {
  const auto newline = [&](int depth) {
    out += '\n';
    out += QByteArray(depth * indent, ' ');
  };
  switch (value.kind()) {
    case JV::Kind::String:
      appendString(out, *value.stringIfAny());
      break;
    case JV::Kind::Integer:
      out += QByteArray::number(static_cast<qlonglong>(value.integer()));
      break;
    case JV::Kind::Double:
      if (!std::isfinite(value.doubleValue()))
        throw AutomationEncodingError(
            QStringLiteral("A NaN or infinite number cannot be written as JSON"));
      out += shortestDouble(value.doubleValue());
      break;
    case JV::Kind::Bool:
      out += value.boolean() ? "true" : "false";
      break;
    case JV::Kind::Null:
      out += "null";
      break;
    case JV::Kind::Array: {
      const auto& items = *value.arrayIfAny();
      out += '[';
      bool first = true;
      for (const auto& item : items) {
        if (!first) out += ',';
        first = false;
        if (indent >= 0) newline(level + 1);
        write(out, item, indent, level + 1);
      }
      if (indent >= 0 && !items.empty()) newline(level);
      out += ']';
      break;
    }
    case JV::Kind::Object: {
      const auto& members = *value.objectIfAny();
      out += '{';
      bool first = true;
      for (const auto& [key, item] : members) {
        if (!first) out += ',';
        first = false;
        if (indent >= 0) newline(level + 1);
        appendString(out, key);
        out += indent >= 0 ? " : " : ":";
        write(out, item, indent, level + 1);
      }
      if (indent >= 0 && !members.empty()) newline(level);
      out += '}';
      break;
    }
  }
}

QString describe(const JV& value) {
  switch (value.kind()) {
    case JV::Kind::String:
      return *value.stringIfAny();
    case JV::Kind::Integer:
      return QString::number(value.integer());
    case JV::Kind::Double: {
      const double d = value.doubleValue();
      if (std::isnan(d)) return QStringLiteral("nan");
      if (std::isinf(d)) return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
      QString text = QString::fromLatin1(shortestDouble(d));
      if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
      return text;
    }
    case JV::Kind::Bool:
      return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case JV::Kind::Null:
      return QStringLiteral("<null>");
    case JV::Kind::Array: {
      QStringList parts;
      for (const auto& item : *value.arrayIfAny()) parts << describe(item);
      return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    case JV::Kind::Object: {
      QStringList parts;
      for (const auto& [key, item] : *value.objectIfAny())
        parts << key + QStringLiteral(" = ") + describe(item);
      return QStringLiteral("{") + parts.join(QStringLiteral("; ")) + QStringLiteral("}");
    }
  }
  return {};
}

const QString& requireString(const JV::Object& object, const QString& key, const QString& path) {
  const JV* value = member(object, key);
  if (!value) throwDecoding(joinPath(path, key), QStringLiteral("missing required member"));
  if (const QString* text = value->stringIfAny()) return *text;
  throwDecoding(joinPath(path, key), QStringLiteral("expected a string"));
}

std::optional<QString> optionalString(const JV::Object& object, const QString& key,
                                      const QString& path) {
  const JV* value = member(object, key);
  if (!value || value->isNull()) return std::nullopt;
  if (const QString* text = value->stringIfAny()) return *text;
  throwDecoding(joinPath(path, key), QStringLiteral("expected a string"));
}

} // namespace

[[noreturn]] void throwDecoding(const QString& path, const QString& message) {
  throw AutomationDecodingError((path.isEmpty() ? QString() : path + QStringLiteral(": ")) +
                                message);
}

QString joinPath(const QString& path, const QString& key) {
  return path.isEmpty() ? key : path + u'.' + key;
}

const JV::Object& requireObject(const JV& json, const QString& path) {
  if (const auto* object = json.objectIfAny()) return *object;
  throwDecoding(path, QStringLiteral("expected an object"));
}

const JV* member(const JV::Object& object, const QString& key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

const JV::Object* JV::objectIfAny() const {
  const auto* p = std::get_if<std::shared_ptr<const Object>>(&v_);
  return p ? p->get() : nullptr;
}
const JV::Array* JV::arrayIfAny() const {
  const auto* p = std::get_if<std::shared_ptr<const Array>>(&v_);
  return p ? p->get() : nullptr;
}
const QString* JV::stringIfAny() const {
  return std::get_if<QString>(&v_);
}

std::optional<JV::Object> JV::objectValue() const {
  if (const auto* o = objectIfAny()) return *o;
  return std::nullopt;
}
std::optional<JV::Array> JV::arrayValue() const {
  if (const auto* a = arrayIfAny()) return *a;
  return std::nullopt;
}
std::optional<QString> JV::stringValue() const {
  if (const auto* s = stringIfAny()) return *s;
  return std::nullopt;
}

bool operator==(const JV& a, const JV& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JV::Kind::String:
      return *a.stringIfAny() == *b.stringIfAny();
    case JV::Kind::Integer:
      return a.integer() == b.integer();
    case JV::Kind::Double:
      return a.doubleValue() == b.doubleValue();
    case JV::Kind::Bool:
      return a.boolean() == b.boolean();
    case JV::Kind::Null:
      return true;
    case JV::Kind::Array:
      return *a.arrayIfAny() == *b.arrayIfAny();
    case JV::Kind::Object:
      return *a.objectIfAny() == *b.objectIfAny();
  }
  return false;
}

basis::Value JV::foundationObject() const {
  switch (kind()) {
    case Kind::String:
      return basis::Value(*stringIfAny());
    case Kind::Integer:
      return basis::Value(static_cast<long long>(integer()));
    case Kind::Double:
      return basis::Value(doubleValue());
    case Kind::Bool:
      return basis::Value(boolean());
    case Kind::Null:
      return basis::Value();
    case Kind::Array: {
      basis::Value::Array items;
      for (const auto& item : *arrayIfAny()) items.append(item.foundationObject());
      return basis::Value(std::move(items));
    }
    case Kind::Object: {
      basis::Value::Dictionary members;
      for (const auto& [key, item] : *objectIfAny()) members.insert(key, item.foundationObject());
      return basis::Value(std::move(members));
    }
  }
  return {};
}

QString JV::prettyPrintedString() const {
  if (kind() == Kind::Array || kind() == Kind::Object) {
    try {
      QByteArray out;
      write(out, *this, 2, 0);
      return QString::fromUtf8(out);
    } catch (const AutomationEncodingError&) {
      // Falls back to the plain description below.
    }
  }
  return describe(*this);
}

QByteArray JV::encoded() const {
  QByteArray out;
  write(out, *this, -1, 0);
  return out;
}

JV JV::decode(const QByteArray& utf8) {
  basis::Json json;
  try {
    json = basis::parseJson(utf8);
  } catch (const basis::JsonException& e) {
    if (e.message().contains(QLatin1String("number overflow")))
      throwDecoding({}, QStringLiteral("Unsupported machine JSON value"));
    throw AutomationDecodingError(e.message());
  }
  return fromJson(json, {});
}

JV AutomationMachineError::jsonValue() const {
  JV::Object object{{QStringLiteral("code"), code_}, {QStringLiteral("message"), message_}};
  if (details_) object.emplace(QStringLiteral("details"), *details_);
  return JV(std::move(object));
}

AutomationMachineError AutomationMachineError::fromJSON(const JV& json, const QString& path) {
  const auto& object = requireObject(json, path);
  return AutomationMachineError(requireString(object, QStringLiteral("code"), path),
                                requireString(object, QStringLiteral("message"), path),
                                optionalString(object, QStringLiteral("details"), path));
}

JV AutomationMachineRequest::jsonValue() const {
  JV::Object object{{QStringLiteral("command"), command_},
                    {QStringLiteral("arguments"), JV(arguments_)}};
  if (mcpServerVersion_) object.emplace(QStringLiteral("mcpServerVersion"), *mcpServerVersion_);
  return JV(std::move(object));
}

AutomationMachineRequest AutomationMachineRequest::fromJSON(const JV& json) {
  const auto& object = requireObject(json, {});
  const QString command = requireString(object, QStringLiteral("command"), {});
  const JV* arguments = member(object, QStringLiteral("arguments"));
  if (!arguments)
    throwDecoding(QStringLiteral("arguments"), QStringLiteral("missing required member"));
  const auto& argumentMap = requireObject(*arguments, QStringLiteral("arguments"));
  // The server version is advisory: anything but a string means none.
  std::optional<QString> version;
  if (const JV* v = member(object, QStringLiteral("mcpServerVersion")); v && v->stringIfAny())
    version = *v->stringIfAny();
  return AutomationMachineRequest(command, argumentMap, std::move(version));
}

JV AutomationMachineResponse::jsonValue() const {
  JV::Object object{{QStringLiteral("ok"), ok_}};
  if (result_) object.emplace(QStringLiteral("result"), *result_);
  if (error_) object.emplace(QStringLiteral("error"), error_->jsonValue());
  return JV(std::move(object));
}

AutomationMachineResponse AutomationMachineResponse::fromJSON(const JV& json) {
  const auto& object = requireObject(json, {});
  const JV* ok = member(object, QStringLiteral("ok"));
  if (!ok) throwDecoding(QStringLiteral("ok"), QStringLiteral("missing required member"));
  if (ok->kind() != JV::Kind::Bool)
    throwDecoding(QStringLiteral("ok"), QStringLiteral("expected a boolean"));
  std::optional<JV> result;
  if (const JV* r = member(object, QStringLiteral("result")); r && !r->isNull()) result = *r;
  std::optional<AutomationMachineError> error;
  if (const JV* e = member(object, QStringLiteral("error")); e && !e->isNull())
    error = AutomationMachineError::fromJSON(*e, QStringLiteral("error"));
  return AutomationMachineResponse(ok->boolean(), std::move(result), std::move(error));
}

} // namespace zentact::automation
