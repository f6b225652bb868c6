#include "basis/values/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace basis {

namespace {

// Where the walk is, as a chain of frames on the stack; spelled out only for an error,
// so a successful conversion builds no path text.
struct Path {
  const Path* parent = nullptr;
  QStringView key;      // a member's key, or
  qsizetype index = -1; // an element's index

  QString text() const {
    if (!parent) return QString();
    QString prefix = parent->text();
    if (index >= 0) return prefix + u'[' + QString::number(index) + u']';
    return prefix.isEmpty() ? key.toString() : prefix + u'.' + key.toString();
  }
};

[[noreturn]] void failAt(const Path& path, const QString& reason) {
  const QString where = path.text();
  throw JsonException(where.isEmpty() ? reason : where + QStringLiteral(": ") + reason);
}

// UTF-8 of the text, refusing lone surrogates (QString::toUtf8 would replace them).
std::string utf8(const QString& s, const Path& path) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() &&
        QChar::isLowSurrogate(s[i + 1].unicode())) {
      ++i;
    } else if (QChar::isSurrogate(c)) {
      failAt(path, QStringLiteral("string with a lone surrogate has no JSON form"));
    }
  }
  return s.toStdString();
}

Json toJson(const Value& v, const Path& path, int depth) {
  if (depth > kJsonMaxDepth)
    failAt(path, QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
  switch (v.type()) {
    case Value::Type::Null:
      return nullptr;
    case Value::Type::Bool:
      return *v.toBool();
    case Value::Type::Integer:
      if (v.isUnsigned()) return *v.toUInt64();
      return *v.toInt64();
    case Value::Type::Real: {
      const double d = *v.toDouble();
      if (!std::isfinite(d)) failAt(path, QStringLiteral("%1 has no JSON form").arg(d));
      return d;
    }
    case Value::Type::String:
      return utf8(*v.stringIf(), path);
    case Value::Type::Date:
      failAt(path, QStringLiteral("a date has no JSON form"));
    case Value::Type::Data:
      failAt(path, QStringLiteral("data has no JSON form"));
    case Value::Type::Array: {
      Json array = Json::array();
      qsizetype i = 0;
      for (const Value& e : *v.arrayIf())
        array.push_back(toJson(e, Path{&path, {}, i++}, depth + 1));
      return array;
    }
    case Value::Type::Dictionary: {
      Json object = Json::object();
      const auto& d = *v.dictionaryIf();
      for (auto it = d.constBegin(); it != d.constEnd(); ++it)
        object.emplace(utf8(it.key(), path), toJson(it.value(), Path{&path, it.key()}, depth + 1));
      return object;
    }
  }
  return nullptr;
}

Value fromJson(const Json& j, const Path& path, int depth) {
  if (depth > kJsonMaxDepth)
    failAt(path, QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
  switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return Value();
    case Json::value_t::boolean:
      return j.get<bool>();
    case Json::value_t::number_integer:
      return j.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(u);
      return u;
    }
    case Json::value_t::number_float:
      return j.get<double>();
    case Json::value_t::string:
      return QString::fromStdString(j.get_ref<const std::string&>());
    case Json::value_t::array: {
      Value::Array a;
      a.reserve(static_cast<qsizetype>(j.size()));
      qsizetype i = 0;
      for (const Json& e : j) {
        a.append(fromJson(e, Path{&path, {}, i}, depth + 1));
        ++i;
      }
      return a;
    }
    case Json::value_t::object: {
      Value::Dictionary d;
      for (auto it = j.begin(); it != j.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        d.insert(key, fromJson(it.value(), Path{&path, key}, depth + 1));
      }
      return d;
    }
    case Json::value_t::binary:
      failAt(path, QStringLiteral("binary JSON values have no Value form"));
  }
  return Value();
}

// Nesting depth of the text, counted before nlohmann builds (and later destroys) the tree.
bool nestedTooDeep(QByteArrayView utf8) {
  int depth = 0;
  bool inString = false;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

} // namespace

Json parseJson(QByteArrayView utf8) {
  if (nestedTooDeep(utf8))
    throw JsonException(QStringLiteral("JSON nested deeper than %1 levels").arg(kJsonMaxDepth));
  try {
    return Json::parse(utf8.begin(), utf8.end());
  } catch (const nlohmann::json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 4: ..." without the tag.
    QString message = QString::fromUtf8(e.what());
    const qsizetype tagEnd = message.indexOf(QLatin1String("] "));
    if (message.startsWith(u'[') && tagEnd > 0) message = message.mid(tagEnd + 2);
    throw JsonException(QStringLiteral("JSON ") + message);
  }
}

QByteArray serializeJson(const Json& json, int indent) {
  try {
    const std::string text = json.dump(indent);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
  } catch (const nlohmann::json::exception& e) {
    // Strings built outside basis may hold invalid UTF-8.
    throw JsonException(QStringLiteral("JSON cannot be written: ") + QString::fromUtf8(e.what()));
  }
}

Json jsonFromValue(const Value& value) {
  return toJson(value, Path{}, 0);
}
Value valueFromJson(const Json& json) {
  return fromJson(json, Path{}, 0);
}
Value readJson(QByteArrayView utf8) {
  return valueFromJson(parseJson(utf8));
}
QByteArray writeJson(const Value& value, int indent) {
  return serializeJson(jsonFromValue(value), indent);
}

} // namespace basis
