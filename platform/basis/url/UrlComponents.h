#pragma once
// basis::UrlComponents: a URL taken apart into its RFC 3986 components, to read or to
// build one.
//
// Each component is kept percent-encoded, exactly as written. The plain getters decode
// it; the plain setters encode what the component does not allow (user, password, host,
// path, query and fragment each with its own allowed set, see PercentEncoding.h). The
// percentEncoded setters take text that is already encoded and refuse (return false,
// component unchanged) text with characters the component may not hold or with a broken
// escape. Query items distinguish an item without a value ("a") from one with an empty
// value ("a="). Parsing is strict: characters outside RFC 3986 (spaces, non-ASCII
// letters, a second "#", "[" outside a host) make fromString() give none.
//
// Thread-safety: a value type; distinct objects may be used on distinct threads.

#include <QList>
#include <QString>

#include <optional>

namespace basis {

class Url;

struct UrlQueryItem {
  QString name;
  // None for an item written without "=", the empty text for "name=".
  std::optional<QString> value;

  bool operator==(const UrlQueryItem&) const = default;
};

class UrlComponents {
public:
  // No components at all (the empty URL reference).
  UrlComponents() = default;
  // None when the text is not a valid URL reference. The empty text is valid here.
  static std::optional<UrlComponents> fromString(const QString& text);
  // The URL's own components, or those of its absolute form when resolving.
  static UrlComponents fromUrl(const Url& url, bool resolvingAgainstBase);

  // The URL these components form; none when they form no valid URL (an authority with
  // a path that does not start with "/", a path starting with "//" without an authority,
  // a scheme-less first path segment with ":", or nothing at all). A user, password or
  // port forms an authority with an empty host when no host is set.
  std::optional<Url> url() const;
  // The text these components form; none in the same cases as url().
  std::optional<QString> string() const;

  std::optional<QString> scheme() const { return scheme_; }
  // False (nothing changed) for a scheme that is not a letter followed by letters,
  // digits, "+", "-" or ".".
  bool setScheme(const std::optional<QString>& scheme);

  std::optional<QString> user() const;
  void setUser(const std::optional<QString>& user);
  std::optional<QString> password() const;
  void setPassword(const std::optional<QString>& password);
  // Decoded; an IPv6 literal without its brackets. None without an authority part;
  // the empty text for "scheme:///path".
  std::optional<QString> host() const;
  // An IPv6 address (text with ":") is put in brackets.
  void setHost(const std::optional<QString>& host);
  std::optional<int> port() const;
  // False for a negative port.
  bool setPort(std::optional<int> port);
  // Decoded; the empty text when the escapes do not form UTF-8.
  QString path() const;
  void setPath(const QString& path);
  std::optional<QString> query() const;
  void setQuery(const std::optional<QString>& query);
  std::optional<QString> fragment() const;
  void setFragment(const std::optional<QString>& fragment);

  std::optional<QString> percentEncodedUser() const { return user_; }
  bool setPercentEncodedUser(const std::optional<QString>& user);
  std::optional<QString> percentEncodedPassword() const { return password_; }
  bool setPercentEncodedPassword(const std::optional<QString>& password);
  // An IPv6 literal keeps its brackets.
  std::optional<QString> percentEncodedHost() const;
  bool setPercentEncodedHost(const std::optional<QString>& host);
  QString percentEncodedPath() const { return path_; }
  bool setPercentEncodedPath(const QString& path);
  std::optional<QString> percentEncodedQuery() const { return query_; }
  bool setPercentEncodedQuery(const std::optional<QString>& query);
  std::optional<QString> percentEncodedFragment() const { return fragment_; }
  bool setPercentEncodedFragment(const std::optional<QString>& fragment);

  // The query split at "&", each item at its first "="; names and values decoded
  // ("+" stays "+"). None without a query; empty for an empty query.
  std::optional<QList<UrlQueryItem>> queryItems() const;
  // Names and values are encoded for the query with "&", "=" and "+" escaped as well
  // (a value keeps "="), so that every item reads back as it was given. None removes
  // the query.
  void setQueryItems(const std::optional<QList<UrlQueryItem>>& items);

  bool operator==(const UrlComponents&) const = default;

private:
  friend class Url;

  // RFC 3986 reference resolution of `reference` against the absolute `base`.
  static UrlComponents resolve(const UrlComponents& base, const UrlComponents& reference);
  // The text of the components as they stand, without the consistency checks.
  QString compose() const;
  bool hasAuthority() const;

  std::optional<QString> scheme_;
  std::optional<QString> user_;
  std::optional<QString> password_;
  std::optional<QString> host_; // present exactly when there is an authority
  std::optional<QString> port_; // digits, possibly empty ("host:")
  QString path_;
  std::optional<QString> query_;
  std::optional<QString> fragment_;
};

// RFC 3986 remove_dot_segments on a percent-encoded path. A relative path keeps the
// ".." segments that climb above its start.
QString removingDotSegments(const QString& path);

} // namespace basis
