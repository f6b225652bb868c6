#include "LinkedContactMap.h"

namespace zentact {

std::mutex& linkedContactLock() {
  static std::mutex lock;
  return lock;
}

LinkedContactMap& linkedContactMapStorage() {
  static LinkedContactMap map;
  return map;
}

} // namespace zentact
