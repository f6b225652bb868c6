#include "basis/values/Value.h"

#include "basis/core/Error.h"
#include "basis/values/NumberText.h"
#include "basis/values/PlistDateText.h"

#include <QDebug>
#include <QHash>
#include <cmath>
#include <limits>
#include <ostream>

namespace basis {

namespace {

// 2^63 and 2^64 as doubles: the exclusive upper bounds of int64 and uint64.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

const Value& nullValue() {
  static const Value null;
  return null;
}

bool integral(double d) {
  return std::isfinite(d) && std::trunc(d) == d;
}

} // namespace

std::optional<bool> Value::toBool() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<std::int64_t> Value::toInt64() const {
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  if (const auto* u = std::get_if<Unsigned>(&v_)) {
    if (u->value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(u->value);
    return std::nullopt;
  }
  if (const double* d = std::get_if<double>(&v_)) {
    if (integral(*d) && *d >= -kTwo63 && *d < kTwo63) return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Value::toUInt64() const {
  if (const auto* u = std::get_if<Unsigned>(&v_)) return u->value;
  if (const auto* i = std::get_if<std::int64_t>(&v_)) {
    if (*i >= 0) return static_cast<std::uint64_t>(*i);
    return std::nullopt;
  }
  if (const double* d = std::get_if<double>(&v_)) {
    if (integral(*d) && *d >= 0 && *d < kTwo64) return static_cast<std::uint64_t>(*d);
  }
  return std::nullopt;
}

std::optional<int> Value::toInt() const {
  const auto i = toInt64();
  if (i && *i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
    return static_cast<int>(*i);
  return std::nullopt;
}

std::optional<double> Value::toDouble() const {
  if (const double* d = std::get_if<double>(&v_)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v_)) {
    const double d = static_cast<double>(*i);
    // d may round up to 2^63, which no int64 holds: not exact.
    if (d < kTwo63 && static_cast<std::int64_t>(d) == *i) return d;
    return std::nullopt;
  }
  if (const auto* u = std::get_if<Unsigned>(&v_)) {
    const double d = static_cast<double>(u->value);
    if (d < kTwo64 && static_cast<std::uint64_t>(d) == u->value) return d;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> Value::toString() const {
  if (const auto* s = std::get_if<QString>(&v_)) return *s;
  return std::nullopt;
}

std::optional<basis::Date> Value::toDate() const {
  if (const auto* d = std::get_if<basis::Date>(&v_)) return *d;
  return std::nullopt;
}

std::optional<QByteArray> Value::toData() const {
  if (const auto* d = std::get_if<QByteArray>(&v_)) return *d;
  return std::nullopt;
}

std::optional<Value::Array> Value::toArray() const {
  if (const auto* a = std::get_if<Array>(&v_)) return *a;
  return std::nullopt;
}

std::optional<Value::Dictionary> Value::toDictionary() const {
  if (const auto* d = std::get_if<Dictionary>(&v_)) return *d;
  return std::nullopt;
}

qsizetype Value::size() const {
  if (const auto* a = arrayIf()) return a->size();
  if (const auto* d = dictionaryIf()) return d->size();
  return 0;
}

const Value& Value::operator[](const QString& key) const {
  if (const auto* d = dictionaryIf()) {
    const auto it = d->constFind(key);
    if (it != d->constEnd()) return it.value();
  }
  return nullValue();
}

const Value& Value::operator[](qsizetype index) const {
  if (const auto* a = arrayIf()) {
    if (index >= 0 && index < a->size()) return a->at(index);
  }
  return nullValue();
}

bool Value::contains(const QString& key) const {
  const auto* d = dictionaryIf();
  return d && d->contains(key);
}

void Value::insert(const QString& key, Value value) {
  if (isNull()) v_ = Dictionary();
  auto* d = mutableDictionaryIf();
  if (!d)
    throw Exception(
        QStringLiteral("Value::insert on a %1 value").arg(QLatin1String(typeName(type()))));
  d->insert(key, std::move(value));
}

void Value::append(Value value) {
  if (isNull()) v_ = Array();
  auto* a = mutableArrayIf();
  if (!a)
    throw Exception(
        QStringLiteral("Value::append on a %1 value").arg(QLatin1String(typeName(type()))));
  a->append(std::move(value));
}

bool Value::remove(const QString& key) {
  auto* d = mutableDictionaryIf();
  return d && d->remove(key) > 0;
}

bool Value::operator==(const Value& other) const {
  if (isInteger() && other.isInteger()) {
    if (isUnsigned() == other.isUnsigned()) {
      return isUnsigned() ? std::get<Unsigned>(v_).value == std::get<Unsigned>(other.v_).value
                          : std::get<std::int64_t>(v_) == std::get<std::int64_t>(other.v_);
    }
    // Mixed signedness: equal only when both are non-negative and the same number.
    const auto a = toUInt64();
    const auto b = other.toUInt64();
    return a && b && *a == *b;
  }
  if (v_.index() != other.v_.index()) return false;
  return std::visit(
      [&](const auto& mine) -> bool {
        using T = std::decay_t<decltype(mine)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<T, Unsigned>) {
          return false; // handled above
        } else {
          return mine == std::get<T>(other.v_);
        }
      },
      v_);
}

const char* Value::typeName(Type type) {
  switch (type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return "bool";
    case Type::Integer:
      return "integer";
    case Type::Real:
      return "real";
    case Type::String:
      return "string";
    case Type::Date:
      return "date";
    case Type::Data:
      return "data";
    case Type::Array:
      return "array";
    case Type::Dictionary:
      return "dictionary";
  }
  return "unknown";
}

namespace {

void quote(QString& out, const QString& s) {
  out += QLatin1Char('"');
  for (const QChar c : s) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (c == QLatin1Char('\n')) {
      out += QLatin1String("\\n");
    } else if (c.unicode() < 0x20) {
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  out += QLatin1Char('"');
}

void describe(QString& out, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null:
      out += QLatin1String("null");
      return;
    case Value::Type::Bool:
      out += *v.toBool() ? QLatin1String("true") : QLatin1String("false");
      return;
    case Value::Type::Integer:
      out += v.isUnsigned() ? QString::fromLatin1(integerText(*v.toUInt64()))
                            : QString::fromLatin1(integerText(*v.toInt64()));
      return;
    case Value::Type::Real:
      out += QString::fromLatin1(realText(*v.toDouble()));
      return;
    case Value::Type::String:
      quote(out, *v.stringIf());
      return;
    case Value::Type::Date:
      out += QLatin1Char('@');
      if (const auto text = plistDateText(*v.toDate()))
        out += QString::fromLatin1(*text);
      else
        out += QString::fromLatin1(realText(v.toDate()->secondsSinceReferenceDate()));
      return;
    case Value::Type::Data:
      out += QLatin1Char('<');
      out += QString::fromLatin1(v.dataIf()->toHex());
      out += QLatin1Char('>');
      return;
    case Value::Type::Array: {
      out += QLatin1Char('(');
      bool first = true;
      for (const Value& e : *v.arrayIf()) {
        if (!first) out += QLatin1String(", ");
        first = false;
        describe(out, e);
      }
      out += QLatin1Char(')');
      return;
    }
    case Value::Type::Dictionary: {
      out += QLatin1Char('{');
      bool first = true;
      const auto& d = *v.dictionaryIf();
      for (auto it = d.constBegin(); it != d.constEnd(); ++it) {
        if (!first) out += QLatin1String("; ");
        first = false;
        quote(out, it.key());
        out += QLatin1String(" = ");
        describe(out, it.value());
      }
      out += QLatin1Char('}');
      return;
    }
  }
}

} // namespace

QString Value::debugDescription() const {
  QString out;
  describe(out, *this);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  return out << value.debugDescription().toStdString();
}

QDebug operator<<(QDebug out, const Value& value) {
  QDebugStateSaver saver(out);
  out.noquote() << value.debugDescription();
  return out;
}

size_t qHash(const Value& value, size_t seed) {
  switch (value.type()) {
    case Value::Type::Null:
      return seed;
    case Value::Type::Bool:
      return ::qHash(*value.toBool(), seed) ^ 0x1;
    case Value::Type::Integer:
      // Signed and unsigned spellings of one number hash alike, as they compare equal.
      if (const auto u = value.toUInt64()) return ::qHash(*u, seed);
      return ::qHash(*value.toInt64(), seed);
    case Value::Type::Real:
      return ::qHash(*value.toDouble(), seed) ^ 0x2;
    case Value::Type::String:
      return ::qHash(*value.stringIf(), seed);
    case Value::Type::Date:
      return ::qHash(value.toDate()->secondsSinceReferenceDate(), seed) ^ 0x3;
    case Value::Type::Data:
      return ::qHash(*value.dataIf(), seed) ^ 0x4;
    case Value::Type::Array:
      return qHashRange(value.arrayIf()->begin(), value.arrayIf()->end(), seed ^ 0x5);
    case Value::Type::Dictionary: {
      size_t h = seed ^ 0x6;
      const auto& d = *value.dictionaryIf();
      for (auto it = d.constBegin(); it != d.constEnd(); ++it)
        h = qHashMulti(h, it.key(), it.value());
      return h;
    }
  }
  return seed;
}

} // namespace basis
