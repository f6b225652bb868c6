#include "Fundex/CharacterSet/RFC3986CharacterSets.h"

namespace zentact {

const basis::CharacterSet& rfc3986Allowed() {
  static const basis::CharacterSet set =
      basis::CharacterSet::alphanumerics().united(basis::CharacterSet::fromCharacters(u"-._~/?"));
  return set;
}

const basis::CharacterSet& rfc3986AllowedWithoutForwardSlash() {
  static const basis::CharacterSet set =
      basis::CharacterSet::alphanumerics().united(basis::CharacterSet::fromCharacters(u"-._~?"));
  return set;
}

} // namespace zentact
