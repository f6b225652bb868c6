#include "CorvaneAppKit/markdown-model/CQMarkdownRenderedDocument.h"

#include "basis/text/Normalization.h"

namespace zentact {

bool CQMarkdownRenderedRun::operator==(const CQMarkdownRenderedRun& other) const {
  return style_ == other.style_ &&
         (text_ == other.text_ || basis::canonicallyEqual(text_, other.text_));
}

QString CQMarkdownRenderedDocument::string() const {
  QString result;
  for (const auto& run : runs_) result += run.text();
  return result;
}

} // namespace zentact
