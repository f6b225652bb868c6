#include "Fundex/Bundle/ModuleBundle.h"

#include <QtGlobal>

namespace zentact {

const basis::Bundle& moduleBundle() {
  static const basis::Bundle bundle = [] {
    // Any function of this library tells where the library lies.
    auto found = basis::Bundle::moduleBundle(QStringLiteral("Extensions_Fundex.bundle"),
                                             reinterpret_cast<const void*>(&moduleBundle));
    if (!found) qFatal("unable to find bundle named Extensions_Fundex");
    return *found;
  }();
  return bundle;
}

} // namespace zentact
