#pragma once
// What a MKCOL or PROPPATCH body would set: the display name it gives (the trimmed text
// of its last DAV:displayname) and the names of every property it touches (the direct
// children of each DAV:prop).
//
// Thread-safety: filled once at construction, then read only.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace zentact {

struct DAVLiveSyncExpandedName {
  QString namespaceURI; // empty when the element has none
  QString localName;
  bool operator==(const DAVLiveSyncExpandedName&) const = default;
};

inline size_t qHash(const DAVLiveSyncExpandedName& name, size_t seed = 0) {
  return qHashMulti(seed, name.namespaceURI, name.localName);
}

class CardDAVLiveSyncPropertyParser {
public:
  // None for an absent, empty or malformed body.
  static std::optional<CardDAVLiveSyncPropertyParser> parse(const std::optional<QByteArray>& body);

  const std::optional<QString>& displayName() const { return displayName_; }
  const QSet<DAVLiveSyncExpandedName>& propertyNames() const { return propertyNames_; }

private:
  std::optional<QString> displayName_;
  QSet<DAVLiveSyncExpandedName> propertyNames_;
};

} // namespace zentact
