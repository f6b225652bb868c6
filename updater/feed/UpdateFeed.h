#pragma once
// The update feed: a property-list array of entry dictionaries, published by the maker.
// The order of entries matters (the first that qualifies wins). Entries are read
// leniently: every key is optional, and a value of the wrong type counts as missing.
// The parser and the keys hold no state; any thread.

#include "basis/values/Value.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace basis {
class DateFormatter;
}

namespace zentact {

using FeedEntry = basis::Value::Dictionary;

// The keys of an entry.
namespace VantoUpdateFeedKeys {
inline const QString type = QStringLiteral("type");
inline const QString updateType = QStringLiteral("update");
inline const QString version = QStringLiteral("version");
inline const QString feedVersionID = QStringLiteral("version");
inline const QString uid = QStringLiteral("id");
inline const QString os = QStringLiteral("os");
inline const QString language = QStringLiteral("lang");
inline const QString currentVersion = QStringLiteral("current");
inline const QString currentBuild = QStringLiteral("currentbuild");
inline const QString mustUpdate = QStringLiteral("mustupdate");
inline const QString important = QStringLiteral("important");
inline const QString releaseDate = QStringLiteral("releasedate");
inline const QString interval = QStringLiteral("interval");
inline const QString url = QStringLiteral("url");
inline const QString title = QStringLiteral("title");
inline const QString size = QStringLiteral("size");
inline const QString installerURL = QStringLiteral("installer");
inline const QString installerName = QStringLiteral("installer-name");
inline const QString appBundleInstallerURL = QStringLiteral("app-installer");

// The reader of "releasedate": "yyyy-MM-dd" in the en_US locale and the current zone,
// so a day reads as its local midnight.
basis::DateFormatter releaseDateFormatter();
} // namespace VantoUpdateFeedKeys

// A string value of an entry, the empty string when missing or of another type.
QString feedString(const FeedEntry& entry, const QString& key);

enum class VantoUpdateFeedParserError { feedFailedToParse, feedNotFound };

// "Feed failed to parse" / "Feed not found".
QString description(VantoUpdateFeedParserError error);

class VantoUpdateFeedParserException : public std::exception {
public:
  explicit VantoUpdateFeedParserException(VantoUpdateFeedParserError error) : error_(error) {}
  VantoUpdateFeedParserError error() const { return error_; }
  const char* what() const noexcept override;

private:
  VantoUpdateFeedParserError error_;
};

struct VantoUpdateFeedParser {
  // The entries in document order; never empty. Throws VantoUpdateFeedParserException:
  // feedNotFound for absent data, a root that is not a non-empty array of dictionaries;
  // feedFailedToParse when the bytes are no property list.
  std::vector<FeedEntry> parseFeed(const std::optional<QByteArray>& data) const;
};

} // namespace zentact
