#pragma once
// DAVLiveSyncResourceIdentity: one normalised value for the many spellings of a DAV
// resource URL (scheme and host case, an explicit 443 under https, a fragment, escapes of
// unreserved letters, the trailing "/" of a collection), so that two spellings of the
// same resource compare equal and serve as keys of hash sets. The query is kept as
// written: servers give it meaning byte by byte.
//
// Thread-safety: an immutable value type.

#include "basis/url/Url.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace zentact {

class DAVLiveSyncResourceIdentity {
public:
  // None when the URL gives no components, no scheme or no host.
  static std::optional<DAVLiveSyncResourceIdentity> make(const basis::Url& url, bool isCollection);

  // Escapes of unreserved bytes (and "@") decoded, every other escape upper-cased;
  // broken escapes stay as written.
  static QString normalizedPercentEncoding(const QString& percentEncoded);

  // False for an empty text or one with a byte outside the unreserved set, and when the
  // identity has no segment; the last segment is compared in its normalised form.
  bool lastSegmentHasPrefix(const QString& prefix) const;
  bool lastSegmentEquals(const QString& name) const;

  const QString& canonicalValue() const { return canonicalValue_; }
  const QString& origin() const { return origin_; }
  const QString& scheme() const { return scheme_; }
  const QString& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  const QString& path() const { return path_; }
  const std::optional<QString>& query() const { return query_; }
  const QStringList& segments() const { return segments_; }

  bool operator==(const DAVLiveSyncResourceIdentity&) const = default;
  std::size_t hashValue() const;

private:
  DAVLiveSyncResourceIdentity() = default;

  QString canonicalValue_;
  QString origin_;
  QString scheme_;
  QString host_;
  std::optional<int> port_;
  QString path_;
  std::optional<QString> query_;
  QStringList segments_;
};

// True when every byte of the text belongs to the unreserved segment characters.
bool isUnreservedSegmentText(const QString& text);

} // namespace zentact

template <>
struct std::hash<zentact::DAVLiveSyncResourceIdentity> {
  std::size_t operator()(const zentact::DAVLiveSyncResourceIdentity& identity) const {
    return identity.hashValue();
  }
};
