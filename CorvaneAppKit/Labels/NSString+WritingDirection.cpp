#include "CorvaneAppKit/Labels/NSString+WritingDirection.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace zentact {

ui::WritingDirection firstParagraphWritingDirection(const QString& text) {
  int isolateDepth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
      c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(++i).unicode());
    if (c >= 0x2066 && c <= 0x2068) {
      ++isolateDepth;
      continue;
    }
    if (c == 0x2069) {
      isolateDepth = std::max(0, isolateDepth - 1);
      continue;
    }
    switch (u_charDirection(static_cast<UChar32>(c))) {
      case U_BLOCK_SEPARATOR:
        return ui::WritingDirection::natural;
      case U_LEFT_TO_RIGHT:
        if (isolateDepth == 0) return ui::WritingDirection::leftToRight;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (isolateDepth == 0) return ui::WritingDirection::rightToLeft;
        break;
      default:
        break;
    }
  }
  return ui::WritingDirection::natural;
}

} // namespace zentact
