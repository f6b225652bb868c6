#include "Vcardine/values/VCardValue.h"

#include "Vcardine/VCardUtils.h"
#include "Vcardine/values/VCardDateTimeValue.h"
#include "Vcardine/values/VCardStructuredValues.h"
#include "Vcardine/values/VCardTextValue.h"

namespace zentact::vcard {

std::shared_ptr<VCardValue> VCardValue::valueWithType(const QString& type) {
  // Texts equal ignoring case have equal lengths: most names fail on the length alone.
  auto is = [&](const char* name) {
    const QLatin1StringView n(name);
    return type.size() == n.size() && type.compare(n, Qt::CaseInsensitive) == 0;
  };
  if (type.isNull()) return VCardXValue::valueWithType(type);
  // The types of the default-type table, exactly as it spells them, come first.
  if (type == u"text") return std::make_shared<VCardTextValue>();
  if (type == u"uri") return std::make_shared<VCardURIValue>();
  // No two names are equal ignoring case, so the order only puts the commonest first.
  if (is("text") || is("BINARY")) return std::make_shared<VCardTextValue>();
  if (is("uri")) return std::make_shared<VCardURIValue>();
  if (is("Address")) return std::make_shared<VCardAddressValue>();
  if (is("date") || is("date-time") || is("time") || is("date-and-or-time") || is("timestamp"))
    return VCardDateTimeValue::valueWithType(type.toLower());
  if (is("N")) return std::make_shared<VCardNValue>();
  if (is("utc-offset")) return std::make_shared<VCardUTCOffsetValue>();
  if (is("Gender")) return std::make_shared<VCardGenderValue>();
  if (is("Org")) return std::make_shared<VCardOrgValue>();
  if (is("Geo3.0")) return std::make_shared<VCardGeoValue>();
  if (is("Custom")) return std::make_shared<VCardCustomValue>();
  return VCardXValue::valueWithType(type);
}

std::shared_ptr<VCardTextValue> VCardTextValue::valueWithText(const QString& text) {
  auto v = std::make_shared<VCardTextValue>();
  v->m_text = text;
  return v;
}

QString VCardTextValue::type() const {
  return QStringLiteral("text");
}

bool VCardTextValue::parse(const QString& text, int, VCardDateFormatter&) {
  m_text = VCardUtils::decodeTextValue(text, m_quotedPrintable, m_charset);
  return true;
}

void VCardTextValue::generate(QString& out, int version, VCardDateFormatter&) const {
  VCardUtils::writeTextValue(m_text, out, version == 3);
}

std::shared_ptr<VCardURIValue> VCardURIValue::valueWithText(const QString& text) {
  auto v = std::make_shared<VCardURIValue>();
  v->setText(text);
  return v;
}

QString VCardURIValue::type() const {
  return QStringLiteral("uri");
}

std::shared_ptr<VCardXValue> VCardXValue::valueWithType(const QString& type) {
  auto v = std::make_shared<VCardXValue>();
  v->m_type = type;
  return v;
}

} // namespace zentact::vcard
