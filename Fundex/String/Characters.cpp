#include "Fundex/String/Characters.h"

#include "basis/text/Graphemes.h"

namespace zentact::strings::detail {

std::vector<QStringView> characterViews(QStringView text) {
  std::vector<QStringView> out;
  basis::forEachGrapheme(text, [&](basis::TextRange range) {
    out.push_back(text.mid(range.location, range.length));
    return true;
  });
  return out;
}

qsizetype endOfCharacters(QStringView text, qsizetype count) {
  if (count <= 0) return 0;
  qsizetype end = 0;
  qsizetype seen = 0;
  basis::forEachGrapheme(text, [&](basis::TextRange range) {
    end = range.end();
    return ++seen < count;
  });
  return end;
}

} // namespace zentact::strings::detail
