#include "updater/feed/UpdateFeed.h"

#include "basis/time/DateFormatter.h"
#include "basis/values/PropertyList.h"

namespace zentact {

basis::DateFormatter VantoUpdateFeedKeys::releaseDateFormatter() {
  basis::DateFormatter formatter;
  formatter.setLocale(basis::Locale(QStringLiteral("en_US")));
  formatter.setDateFormat(QStringLiteral("yyyy-MM-dd"));
  return formatter;
}

QString feedString(const FeedEntry& entry, const QString& key) {
  const auto it = entry.find(key);
  if (it == entry.end()) return QString();
  const QString* text = it->stringIf();
  return text ? *text : QString();
}

QString description(VantoUpdateFeedParserError error) {
  switch (error) {
    case VantoUpdateFeedParserError::feedFailedToParse:
      return QStringLiteral("Feed failed to parse");
    case VantoUpdateFeedParserError::feedNotFound:
      return QStringLiteral("Feed not found");
  }
  return QString();
}

const char* VantoUpdateFeedParserException::what() const noexcept {
  return error_ == VantoUpdateFeedParserError::feedFailedToParse ? "Feed failed to parse"
                                                                 : "Feed not found";
}

std::vector<FeedEntry> VantoUpdateFeedParser::parseFeed(
    const std::optional<QByteArray>& data) const {
  if (!data) throw VantoUpdateFeedParserException(VantoUpdateFeedParserError::feedNotFound);
  basis::Value root;
  try {
    root = basis::readPropertyList(*data);
  } catch (const std::exception&) {
    throw VantoUpdateFeedParserException(VantoUpdateFeedParserError::feedFailedToParse);
  }
  const auto* array = root.arrayIf();
  if (!array || array->isEmpty())
    throw VantoUpdateFeedParserException(VantoUpdateFeedParserError::feedNotFound);
  std::vector<FeedEntry> entries;
  entries.reserve(static_cast<size_t>(array->size()));
  for (const basis::Value& element : *array) {
    const auto* entry = element.dictionaryIf();
    if (!entry) throw VantoUpdateFeedParserException(VantoUpdateFeedParserError::feedNotFound);
    entries.push_back(*entry);
  }
  return entries;
}

} // namespace zentact
