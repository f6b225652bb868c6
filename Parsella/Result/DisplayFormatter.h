#pragma once
// The display rules the library applies to names and postal addresses, in one place.
// Pure functions; any thread.
//
// Names: prefix, given, middle and family name, suffix, separated by spaces; a name whose
// given and family parts are written in Han, Hangul or Kana is shown family name first
// and without spaces between those parts ("山田太郎"). The job title is not part of the
// full name.
//
// Postal addresses: lines in the order the address's country writes them, for the
// United States, the United Kingdom, Germany, France and Japan, and a default order for
// every other country. The country is recognised from its English or native name or its
// ISO code; empty lines are left out.

#include <QString>

#include <optional>

namespace zentact::display {

struct NameParts {
  QString prefix;
  QString given;
  QString middle;
  QString family;
  QString suffix;
};

// None when every part is empty (nothing to show).
std::optional<QString> fullName(const NameParts& parts);

struct AddressParts {
  QString street;
  QString subLocality;
  QString city;
  QString state;
  QString postalCode;
  QString country;
};

// The address on several lines ("\n" between them); empty when every part is empty.
QString postalAddressLines(const AddressParts& parts);

} // namespace zentact::display
