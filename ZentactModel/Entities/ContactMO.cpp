#include "ContactMO.h"

namespace zentact {

std::uint64_t ContactMO::genderInt() const {
  return unsignedValue(*this, ContactAttribute::gender());
}

void ContactMO::setGenderInt(std::uint64_t gender) {
  setValue(ContactAttribute::gender(), static_cast<long long>(gender));
}

bool ContactMO::localMarkBool() const {
  return value(ContactAttribute::localMark()).toBool().value_or(false);
}

void ContactMO::setLocalMarkBool(bool on) {
  setValueIfChanged(*this, ContactAttribute::localMark(), on);
}

std::uint64_t ContactMO::contactTypeInt() const {
  return unsignedValue(*this, ContactAttribute::contactType());
}

void ContactMO::setContactTypeInt(std::uint64_t type) {
  setValueIfChanged(*this, ContactAttribute::contactType(), static_cast<long long>(type));
}

std::uint64_t ContactMO::classificationInt() const {
  return unsignedValue(*this, ContactAttribute::classification());
}

void ContactMO::setClassificationInt(std::uint64_t classification) {
  setValue(ContactAttribute::classification(), static_cast<long long>(classification));
}

QString ContactMO::contactTypeStr() const {
  static const char* const kNames[] = {"contact", "organization", "group", "location",
                                       "device",  "application",  "other"};
  const std::uint64_t type = contactTypeInt();
  return QString::fromLatin1(type <= 6 ? kNames[type] : kNames[0]);
}

QString ContactMO::description() {
  return titleStr().value_or(QStringLiteral("<None>")) + QLatin1Char('\n') +
         objectID().uriRepresentation();
}

} // namespace zentact
