#pragma once
// The library's own resource bundle, "Extensions_Fundex.bundle", installed beside the
// library. Found once per process, on first use, in: the main bundle's resources, the
// resources of the folder holding libFundex, the main bundle's folder. A missing
// bundle is an installation fault: the first use stops the process with "unable to
// find bundle named Extensions_Fundex". Any thread.

#include "basis/bundle/Bundle.h"

namespace zentact {

const basis::Bundle& moduleBundle();

} // namespace zentact
