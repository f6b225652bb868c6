#include "ZentactModel/live-sync-guard/DAVLiveSyncResourceIdentity.h"

#include <QHash>

#include <array>

namespace zentact {

namespace {

// The unreserved characters of RFC 3986 and "@".
const std::array<bool, 256>& unreservedBytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (const char c :
         std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~@")) {
      t[static_cast<unsigned char>(c)] = true;
    }
    return t;
  }();
  return table;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

bool isUnreservedSegmentText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  for (const char c : bytes) {
    if (!unreservedBytes()[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

QString DAVLiveSyncResourceIdentity::normalizedPercentEncoding(const QString& percentEncoded) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const QByteArray in = percentEncoded.toUtf8();
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size();) {
    if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
      const auto byte = static_cast<unsigned char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
      if (unreservedBytes()[byte]) {
        out.append(static_cast<char>(byte));
      } else {
        out.append('%');
        out.append(kHexDigits[byte >> 4]);
        out.append(kHexDigits[byte & 0x0F]);
      }
      i += 3;
    } else {
      out.append(in[i]);
      ++i;
    }
  }
  return QString::fromUtf8(out);
}

std::optional<DAVLiveSyncResourceIdentity> DAVLiveSyncResourceIdentity::make(const basis::Url& url,
                                                                             bool isCollection) {
  basis::UrlComponents components = basis::UrlComponents::fromUrl(url, true);
  const std::optional<QString> scheme = components.scheme();
  const std::optional<QString> host = components.host();
  const std::optional<QString> encodedHost = components.percentEncodedHost();
  if (!scheme || !host || !encodedHost) return std::nullopt;

  DAVLiveSyncResourceIdentity identity;
  identity.scheme_ = scheme->toLower();
  identity.host_ = host->toLower();
  components.setScheme(identity.scheme_);
  components.setPercentEncodedHost(encodedHost->toLower());
  if (identity.scheme_ == QStringLiteral("https") && components.port() == 443) {
    components.setPort(std::nullopt);
  }
  components.setFragment(std::nullopt);
  QString path = normalizedPercentEncoding(components.percentEncodedPath());
  if (isCollection && !path.endsWith(QLatin1Char('/'))) path.append(QLatin1Char('/'));
  if (!components.setPercentEncodedPath(path)) return std::nullopt;
  const std::optional<basis::Url> normalized = components.url();
  if (!normalized) return std::nullopt;

  identity.canonicalValue_ = normalized->absoluteString();
  identity.port_ = components.port();
  identity.path_ = path;
  identity.query_ = components.percentEncodedQuery();
  identity.segments_ = path.split(QLatin1Char('/'));
  if (!identity.segments_.isEmpty() && identity.segments_.first().isEmpty()) {
    identity.segments_.removeFirst();
  }
  if (!identity.segments_.isEmpty() && identity.segments_.last().isEmpty()) {
    identity.segments_.removeLast();
  }
  identity.origin_ = identity.scheme_ + QStringLiteral("://") + identity.host_;
  if (identity.port_) identity.origin_ += QLatin1Char(':') + QString::number(*identity.port_);
  return identity;
}

bool DAVLiveSyncResourceIdentity::lastSegmentHasPrefix(const QString& prefix) const {
  if (prefix.isEmpty() || !isUnreservedSegmentText(prefix) || segments_.isEmpty()) return false;
  return segments_.last().startsWith(prefix);
}

bool DAVLiveSyncResourceIdentity::lastSegmentEquals(const QString& name) const {
  if (name.isEmpty() || !isUnreservedSegmentText(name) || segments_.isEmpty()) return false;
  return segments_.last() == name;
}

std::size_t DAVLiveSyncResourceIdentity::hashValue() const {
  std::size_t seed = 0;
  combine(seed, qHash(canonicalValue_));
  combine(seed, qHash(origin_));
  combine(seed, qHash(scheme_));
  combine(seed, qHash(host_));
  combine(seed, port_ ? std::hash<int>()(*port_) : 0x5bd1e995U);
  combine(seed, qHash(path_));
  combine(seed, query_ ? qHash(*query_) : 0x27d4eb2dU);
  combine(seed, static_cast<std::size_t>(segments_.size()));
  for (const QString& segment : segments_) combine(seed, qHash(segment));
  return seed;
}

} // namespace zentact
