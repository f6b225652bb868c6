#include "CorvaneAppKit/markdown-model/MarkdownLinks.h"

#include "basis/text/CharacterSet.h"
#include "basis/url/UrlComponents.h"

namespace zentact::markdown {

bool isASCIILetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

std::optional<qsizetype> schemeStartBeforeColon(QStringView source, qsizetype colon) {
  qsizetype start = colon;
  while (start > 0) {
    const QChar c = source[start - 1];
    if (!(isASCIILetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
      break;
    --start;
  }
  if (start == colon || !isASCIILetter(source[start])) return std::nullopt;
  return start;
}

QString trimmedWhitespaceAndNewlines(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

std::optional<QString> parsedScheme(const QString& destination) {
  const auto components =
      basis::UrlComponents::fromString(trimmedWhitespaceAndNewlines(destination));
  if (!components) return std::nullopt;
  return components->scheme().value_or(QString()).toLower();
}

} // namespace zentact::markdown
