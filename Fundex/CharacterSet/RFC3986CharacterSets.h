#pragma once
// Characters that may stay unescaped in a URL under RFC 3986, as this system uses them:
// Unicode alphanumerics (categories L, M and N, not only ASCII) and "-._~/?", and the
// same without the slash. Made once, on first use; any thread.

#include "basis/text/CharacterSet.h"

namespace zentact {

const basis::CharacterSet& rfc3986Allowed();
const basis::CharacterSet& rfc3986AllowedWithoutForwardSlash();

} // namespace zentact
