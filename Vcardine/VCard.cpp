#include "Vcardine/VCard.h"

#include "Vcardine/VCardText.h"

namespace zentact::vcard {

void VCard::addProperty(const std::shared_ptr<VCardProperty>& property) {
  if (!property) return;
  const QString key = text::upperCased(property->name());
  auto& list = m_propertyDict[key];
  if (!list) {
    list = std::make_shared<PropertyList>();
    // Room for a second property of the name (a work and a home number) at once: a
    // list of shared pointers copies its elements one by one when it grows.
    list->reserve(2);
  }
  list->append(property);
}

std::shared_ptr<VCard::PropertyList> VCard::propertiesWithName(const QString& name) const {
  return m_propertyDict.value(text::upperCased(name));
}

std::optional<VCard::PropertyList> VCard::propertiesWithName(const QString& name,
                                                             const QString& group) const {
  if (group.isNull()) return std::nullopt;
  auto list = propertiesWithName(name);
  if (!list) return std::nullopt;
  PropertyList out;
  for (const auto& p : *list)
    if (!p->group().isNull() && p->group().compare(group, Qt::CaseInsensitive) == 0) out << p;
  return out;
}

bool VCard::removePropertiesWithName(const QString& name) {
  return m_propertyDict.remove(text::upperCased(name)) > 0;
}

std::shared_ptr<VCardProperty> VCard::firstProperty(const QString& upperName) const {
  auto list = m_propertyDict.value(upperName);
  return list && !list->isEmpty() ? list->first() : nullptr;
}

int VCard::version() const {
  auto p = firstProperty(QStringLiteral("VERSION"));
  return p ? p->versionValue() : 0;
}

QString VCard::uid() const {
  auto p = firstProperty(QStringLiteral("UID"));
  return p ? p->textValue() : QString();
}

VCardKind VCard::kind() const {
  QString text;
  if (auto p = firstProperty(QStringLiteral("KIND"))) text = p->textValue();
  if (text.isNull())
    if (auto p = firstProperty(QStringLiteral("X-ADDRESSBOOKSERVER-KIND"))) text = p->textValue();
  if (text.isNull()) return VCardKindIndividual;
  static const std::pair<const char16_t*, VCardKind> kinds[] = {
      {u"individual", VCardKindIndividual},
      {u"group", VCardKindGroup},
      {u"org", VCardKindOrg},
      {u"location", VCardKindLocation},
      {u"device", VCardKindDevice},
      {u"application", VCardKindApplication}};
  for (const auto& [name, kind] : kinds)
    if (text.compare(QStringView(name), Qt::CaseInsensitive) == 0) return kind;
  return VCardKindUnknown;
}

std::optional<basis::Date> VCard::rev() const {
  auto p = firstProperty(QStringLiteral("REV"));
  return p ? p->dateValue() : std::nullopt;
}

} // namespace zentact::vcard
