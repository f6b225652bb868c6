#pragma once
// The characters of hexadecimal colour and number texts: "#", 0-9, A-F and a-f.
// Made once, on first use; any thread.

#include "basis/text/CharacterSet.h"

namespace zentact {

const basis::CharacterSet& hexCharacterSet();

} // namespace zentact
