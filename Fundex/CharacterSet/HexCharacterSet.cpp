#include "Fundex/CharacterSet/HexCharacterSet.h"

namespace zentact {

const basis::CharacterSet& hexCharacterSet() {
  static const basis::CharacterSet set =
      basis::CharacterSet::fromCharacters(u"#0123456789ABCDEFabcdef");
  return set;
}

} // namespace zentact
