#include "CorvaneAppKit/Tracking/KitSystem.h"

namespace zentact {

namespace {
int systemVersion = 13;
}

int kitSystemMajorVersion() {
  return systemVersion;
}

void setKitSystemMajorVersion(int version) {
  systemVersion = version;
}

} // namespace zentact
