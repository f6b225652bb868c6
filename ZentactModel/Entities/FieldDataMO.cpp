#include "FieldDataMO.h"

#include "RecordServices.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

namespace zentact {

namespace {

void setOptionalString(store::ManagedObject& object, const QString& key,
                       const std::optional<QString>& text) {
  object.setValue(key, text ? basis::Value(*text) : basis::Value());
}

QString trimmedOfSpacesAndTabs(const QString& text) {
  qsizetype begin = 0, end = text.size();
  const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

} // namespace

std::uint64_t FieldDataMO::fieldTypeInt() const {
  return unsignedValue(*this, FieldAttribute::fieldType());
}
void FieldDataMO::setFieldTypeInt(std::uint64_t type) {
  setValue(FieldAttribute::fieldType(), static_cast<long long>(type));
}
std::uint64_t FieldDataMO::fieldLabelTypeInt() const {
  return unsignedValue(*this, FieldAttribute::fieldLabelType());
}
void FieldDataMO::setFieldLabelTypeInt(std::uint64_t label) {
  setValue(FieldAttribute::fieldLabelType(), static_cast<long long>(label));
}
std::uint64_t FieldDataMO::fieldPrefInt() const {
  return unsignedValue(*this, FieldAttribute::fieldPref());
}
void FieldDataMO::setFieldPrefInt(std::uint64_t pref) {
  setValue(FieldAttribute::fieldPref(), static_cast<long long>(pref));
}
long long FieldDataMO::fieldSortInt() const {
  return integerValueForKey(*this, FieldAttribute::fieldSort());
}
void FieldDataMO::setFieldSortInt(long long sort) {
  setIntegerValue(*this, sort, FieldAttribute::fieldSort());
}
void FieldDataMO::setFieldString(const std::optional<QString>& text) {
  setOptionalString(*this, FieldAttribute::fieldString(), text);
}
void FieldDataMO::setFieldLabel(const std::optional<QString>& label) {
  setOptionalString(*this, FieldAttribute::fieldLabel(), label);
}

std::optional<basis::Value::Dictionary> FieldDataMO::fieldDictAsDictionary() const {
  const auto dict = dictionaryValueForKey(*this, FieldAttribute::fieldDict());
  if (!dict) return std::nullopt;
  basis::Value::Dictionary values;
  for (auto it = dict->cbegin(); it != dict->cend(); ++it) values.insert(it.key(), it.value());
  return values;
}

void FieldDataMO::setFieldDictAsDictionary(const std::optional<basis::Value::Dictionary>& dict) {
  // The strings-file form keeps text: other values are written as their text.
  QMap<QString, QString> texts;
  if (dict)
    for (auto it = dict->cbegin(); it != dict->cend(); ++it) {
      if (const auto text = it.value().toString())
        texts.insert(it.key(), *text);
      else if (const auto n = it.value().toInt64())
        texts.insert(it.key(), QString::number(*n));
      else if (const auto d = it.value().toDouble())
        texts.insert(it.key(), QString::number(*d, 'g', 17));
    }
  setDictionaryValue(*this, texts.isEmpty() ? std::nullopt : std::optional(texts),
                     FieldAttribute::fieldDict());
}

Field FieldDataMO::field() const {
  Field f;
  f.fieldType = fieldTypeInt();
  f.fieldLabelType = fieldLabelTypeInt();
  f.fieldPref = fieldPrefInt();
  f.fieldSort = fieldSortInt();
  f.fieldLabel = fieldLabel();
  f.fieldString = fieldString();
  f.fieldDict = fieldDictAsDictionary();
  return f;
}

std::optional<QString> FieldDataMO::userNameFromIMField() const {
  const auto text = fieldString();
  if (!text) return std::nullopt;
  if (auto name = instantMessageUserNameFromURL(text, nullptr)) return name;
  return text;
}

void FieldDataMO::getGeoFieldLatitude(QString& latitude, QString& longitude) const {
  QString text = fieldString().value_or(QString());
  if (text.toLower().startsWith(QStringLiteral("geo:"))) text = text.mid(4);
  text = text.section(QLatin1Char(';'), 0, 0);
  const QStringList parts = text.split(QLatin1Char(','));
  latitude = trimmedOfSpacesAndTabs(parts.first());
  longitude = trimmedOfSpacesAndTabs(parts.size() >= 2 ? parts[1] : parts.first());
}

QString FieldDataMO::displayStringForGeoField() const {
  QString latitude, longitude;
  getGeoFieldLatitude(latitude, longitude);
  return latitude + QStringLiteral(", ") + longitude;
}

} // namespace zentact
