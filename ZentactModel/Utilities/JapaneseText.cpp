#include "JapaneseText.h"

namespace zentact {

bool stringContainsJapaneseText(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0x3040 && u <= 0x30FF) ||
        (u >= 0x4E00 && u <= 0x9FAF) || (u >= 0xFF01 && u <= 0xFF9F))
      return true;
  }
  return false;
}

} // namespace zentact
