#pragma once
// What the kit's looks ask of the running system: its major version. The newest looks
// (glass, larger corner radii) belong to version 26 and later; this system reports the
// oldest supported version unless a test or the application sets another. Main thread.

namespace zentact {

int kitSystemMajorVersion();
void setKitSystemMajorVersion(int version);
inline bool kitSystemIsAtLeast26() {
  return kitSystemMajorVersion() >= 26;
}

} // namespace zentact
