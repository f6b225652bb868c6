#include "Vcardine/VCardObject.h"

#include "Vcardine/VCardDateFormatter.h"

namespace zentact::vcard {

VCardObject::~VCardObject() = default;

QString VCardObject::description() const {
  QString out;
  VCardDateFormatter formatter;
  generate(out, 0, formatter);
  return out;
}

bool VCardObject::parse(const QString&, int, VCardDateFormatter&) {
  return false;
}

void VCardObject::generate(QString&, int, VCardDateFormatter&) const {}

void appendCRLF(QString& out, const QString& line) {
  if (!line.isEmpty()) out += line;
  out += u"\r\n";
}

} // namespace zentact::vcard
