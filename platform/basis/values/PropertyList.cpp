#include "basis/values/PropertyList.h"

#include "basis/values/PropertyList_p.h"

namespace basis {

Value readPropertyList(QByteArrayView bytes, PropertyListFormat* format) {
  const bool binary = bytes.startsWith(QByteArrayView("bplist00"));
  if (format) *format = binary ? PropertyListFormat::Binary : PropertyListFormat::Xml;
  return binary ? plist::readBinary(bytes) : plist::readXml(bytes);
}

QByteArray writePropertyList(const Value& value, PropertyListFormat format) {
  return format == PropertyListFormat::Binary ? plist::writeBinary(value) : plist::writeXml(value);
}

std::optional<std::uint32_t> propertyListUid(const Value& value) {
  const auto* d = value.dictionaryIf();
  if (!d || d->size() != 1) return std::nullopt;
  const auto it = d->constBegin();
  if (it.key() != QLatin1String(kPropertyListUidKey)) return std::nullopt;
  const auto n = it.value().isInteger() ? it.value().toUInt64() : std::nullopt;
  if (!n || *n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

} // namespace basis
