#include "OpenableLinkCollector.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "VantoCore/Utilities/MiscUtilities.h"
#include "ZentactModel/Shared/Utilities/NotesAutoLinkifier.h"
#include "basis/text/CharacterSet.h"
#include "basis/url/UrlComponents.h"

#include <QSet>

namespace zentact::OpenableLinkCollector {

namespace {

class URLAccumulator {
public:
  void add(const basis::Url& url) {
    const QString key = deduplicationKey(url);
    if (seenKeys_.contains(key)) return;
    seenKeys_.insert(key);
    urls_.push_back(url);
  }
  void addScanned(const QString& text) {
    for (const auto& link : NotesAutoLinkifier::scanLinks(text, true, true)) add(link.url);
  }
  std::vector<basis::Url> urls() && { return std::move(urls_); }

private:
  std::vector<basis::Url> urls_;
  QSet<QString> seenKeys_;
};

} // namespace

QString deduplicationKey(const basis::Url& url) {
  if (url.isFileUrl()) return url.standardized().absoluteString();
  auto components = basis::UrlComponents::fromString(url.absoluteString());
  if (!components) return url.absoluteString();
  if (const auto scheme = components->scheme()) components->setScheme(scheme->toLower());
  if (const auto host = components->host()) components->setHost(host->toLower());
  return components->string().value_or(url.absoluteString());
}

std::vector<basis::Url> deduplicate(const std::vector<basis::Url>& urls) {
  URLAccumulator accumulator;
  for (const basis::Url& url : urls) accumulator.add(url);
  return std::move(accumulator).urls();
}

std::optional<basis::Url> openableURL(const std::optional<QString>& rawFieldString) {
  if (!rawFieldString) return std::nullopt;
  const QString text =
      basis::trimmed(*rawFieldString, basis::CharacterSet::whitespaceAndNewlines());
  if (text.isEmpty()) return std::nullopt;
  const auto components = basis::UrlComponents::fromString(text);
  const bool hasScheme = components && !components->scheme().value_or(QString()).isEmpty();
  const bool isPath = text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('~'));
  const bool hasBlanks =
      basis::findFirstOf(text, basis::CharacterSet::whitespaceAndNewlines()).isFound();
  if (hasBlanks && !hasScheme && !isPath) return std::nullopt;
  if (!hasScheme && !isPath) {
    // A web address with "@" in its path is no mail address.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString beforeAt = at < 0 ? QString() : text.left(at);
    if (at > 0 && (beforeAt.contains(QLatin1Char('/')) || beforeAt.contains(QLatin1Char('?')) ||
                   beforeAt.contains(QLatin1Char('#')))) {
      return URLFromUserString(QStringLiteral("https://") + text);
    }
  }
  return URLFromUserString(text);
}

std::vector<basis::Url> collectURLs(const std::vector<std::optional<QString>>& rawFieldStrings,
                                    const std::vector<std::optional<QString>>& textBlocks,
                                    const std::optional<basis::AttributedString>& attributedNotes) {
  URLAccumulator accumulator;
  for (const auto& raw : rawFieldStrings) {
    if (const auto url = openableURL(raw)) accumulator.add(*url);
  }
  for (const auto& block : textBlocks) {
    if (block) accumulator.addScanned(*block);
  }
  if (attributedNotes && attributedNotes->length() > 0) {
    attributedNotes->enumerateAttribute(
        attributed::kLinkAttribute, attributedNotes->fullRange(),
        [&](const basis::Value& value, basis::TextRange range, bool&) {
          if (const auto link = NotesAutoLinkifier::linkURL(value)) {
            if (const auto url = openableURL(link->absoluteString())) {
              accumulator.add(*url);
              return;
            }
          }
          accumulator.addScanned(attributedNotes->string().mid(range.location, range.length));
        });
  }
  return std::move(accumulator).urls();
}

} // namespace zentact::OpenableLinkCollector
