#include "LabelWrapper.h"
#include "OtherRecords.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Normalization.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zentact {

namespace {

QColor colorOf(long long rgb) {
  return colorFromRGBInt(static_cast<std::uint32_t>(rgb));
}

std::optional<long long> parseInteger(const QString& text) {
  const QString trimmed = basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
  if (trimmed.isEmpty()) return std::nullopt;
  const QByteArray ascii = trimmed.toLatin1();
  if (trimmed.size() != ascii.size()) return std::nullopt;
  const char* begin = ascii.constData();
  const char* end = begin + ascii.size();
  if (*begin == '+') ++begin;
  long long value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

} // namespace

long long LabelMO::typeInt() const {
  return integerValueForKey(*this, QStringLiteral("type"));
}

void LabelMO::setTypeInt(long long type) {
  if (typeInt() != type || value(QStringLiteral("type")).isNull())
    setIntegerValue(*this, type, QStringLiteral("type"));
}

std::optional<QColor> LabelMO::color() const {
  const long long rgb = integerValueForKey(*this, QStringLiteral("colorRGB"));
  if (rgb == 0) return std::nullopt;
  return colorOf(rgb);
}

void LabelMO::setColor(const std::optional<QColor>& color) {
  setIntegerValue(*this, rgbIntFromColor(color), QStringLiteral("colorRGB"));
}

basis::Value::Dictionary LabelMO::toTagHistoryEntryDictionary() const {
  const QString name = stringValue(*this, QStringLiteral("name")).value_or(QString());
  return {
      {name, basis::Value::Dictionary{{QStringLiteral("color"),
                                       integerValueForKey(*this, QStringLiteral("colorRGB"))}}}};
}

LabelWrapper::LabelWrapper(QString name, QString remoteID, long long type, long long colorRGB,
                           long long colorID, long long sortOrder)
    : name(std::move(name)),
      remoteID(std::move(remoteID)),
      type(type),
      colorRGB(colorRGB),
      colorID(colorID),
      sortOrder(sortOrder),
      color_(colorOf(colorRGB)) {}

LabelWrapper::LabelWrapper(const LabelMO& label)
    : LabelWrapper(stringValue(label, QStringLiteral("name")).value_or(QString()),
                   stringValue(label, QStringLiteral("remoteID")).value_or(QString()),
                   label.typeInt(), integerValueForKey(label, QStringLiteral("colorRGB")),
                   integerValueForKey(label, QStringLiteral("colorID")),
                   integerValueForKey(label, QStringLiteral("sortOrder"))) {}

LabelWrapper LabelWrapper::fromDictionary(const basis::Value::Dictionary& dictionary) {
  const auto text = [&](const QString& key) {
    const QString* value = dictionary.value(key).stringIf();
    return value ? *value : QString();
  };
  return LabelWrapper(text(QStringLiteral("name")), text(QStringLiteral("remoteID")),
                      integerEntry(dictionary, QStringLiteral("type")),
                      integerEntry(dictionary, QStringLiteral("colorRGB")),
                      integerEntry(dictionary, QStringLiteral("colorID")),
                      integerEntry(dictionary, QStringLiteral("sortOrder")));
}

basis::Value::Dictionary LabelWrapper::toDictionary() const {
  return {{QStringLiteral("name"), name},       {QStringLiteral("remoteID"), remoteID},
          {QStringLiteral("type"), type},       {QStringLiteral("colorRGB"), colorRGB},
          {QStringLiteral("colorID"), colorID}, {QStringLiteral("sortOrder"), sortOrder}};
}

long long LabelWrapper::integerEntry(const basis::Value::Dictionary& dictionary,
                                     const QString& key) {
  const basis::Value value = dictionary.value(key);
  if (value.isBool()) return value.toBool().value_or(false) ? 1 : 0;
  if (value.isReal()) {
    const double real = std::trunc(*value.toDouble());
    // Outside the 64-bit range (or not a number) there is no integer to give.
    if (!(real >= -9.2233720368547758e18 && real < 9.2233720368547758e18)) return 0;
    return static_cast<long long>(real);
  }
  if (value.isNumber()) return value.toInt64().value_or(0);
  if (const QString* text = value.stringIf()) return parseInteger(*text).value_or(0);
  return 0;
}

bool LabelWrapper::operator==(const LabelWrapper& other) const {
  return basis::canonicallyEqual(name, other.name);
}

size_t qHash(const LabelWrapper& label, size_t seed) {
  return basis::canonicalHash(label.name, seed);
}

} // namespace zentact
