#pragma once
// basis::Url: a parsed URL reference, absolute or relative to a base URL.
//
// Parsing is strict RFC 3986: text with a space, a non-ASCII character, a broken "%"
// escape or a character a component may not hold gives no URL (fromString() returns
// none); callers percent-encode first (UrlComponents, percentEncoded()). A reference
// with a scheme is absolute and drops the base it was given; any other reference keeps
// its base and is resolved against it (RFC 3986 section 5, "//host/path" network-path
// references and "../" included). Every getter answers for the resolved URL; the path
// operations change the URL's own (relative) part and keep the base.
//
// Decoding rules of the getters: host, user, password, path and path components are
// percent-decoded; query and fragment are returned as written (decode them through
// UrlComponents). path() drops a trailing "/" (except for the root path);
// percentEncodedPath() keeps it.
//
// Thread-safety: an immutable value; copies share the base read-only, so any thread
// may use any Url.

#include "basis/url/UrlComponents.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace basis {

class Url {
public:
  // None for the empty text and for text that is not a valid URL reference.
  static std::optional<Url> fromString(const QString& text);
  static std::optional<Url> fromString(const QString& text, const std::optional<Url>& base);
  // A "file" URL for a local path; a relative path is taken from the current folder.
  // The path names a folder (trailing "/") when it is one on disk.
  static Url fromFilePath(const QString& path);
  static Url fromFilePath(const QString& path, bool isDirectory);

  // The text the URL was made from (its own part, without the base).
  const QString& relativeString() const { return relative_; }
  QString absoluteString() const;
  std::optional<Url> baseUrl() const;
  // The same URL with the base resolved away.
  Url absoluteUrl() const;

  std::optional<QString> scheme() const { return absolute_.scheme(); }
  // None when there is no host or it is empty ("file:///tmp"); IPv6 without brackets.
  std::optional<QString> host() const;
  std::optional<int> port() const { return absolute_.port(); }
  std::optional<QString> user() const { return absolute_.user(); }
  std::optional<QString> password() const { return absolute_.password(); }
  QString path() const;
  QString percentEncodedPath() const { return absolute_.percentEncodedPath(); }
  // The path ends with "/".
  bool hasDirectoryPath() const;
  // Decoded; an absolute path starts with the component "/"; no empty components.
  QStringList pathComponents() const;
  // The last of pathComponents(); "/" for the root, empty without a path.
  QString lastPathComponent() const;
  // The text after the last "." of the last component; empty when there is none, when
  // the component only starts with "." (".profile"), and when that text is empty ("x.")
  // or holds a "/" (an encoded one, "a.b%2Fc"): an extension never does.
  QString pathExtension() const;
  std::optional<QString> query() const { return absolute_.percentEncodedQuery(); }
  std::optional<QString> fragment() const { return absolute_.percentEncodedFragment(); }

  bool isFileUrl() const;
  // The decoded path (for a file URL, the local path).
  QString filePath() const { return path(); }

  // The component is percent-encoded for a path ("/" inside it stays a separator) and
  // joined with exactly one "/"; isDirectory adds a trailing "/".
  Url appendingPathComponent(const QString& component, bool isDirectory = false) const;
  // Unchanged when the URL has no last component to extend or the extension is empty
  // or holds "/".
  Url appendingPathExtension(const QString& extension) const;
  // "/a/b" and "/a/b/" give "/a/"; the root and an empty path stay as they are; a
  // single relative component gives "./".
  Url deletingLastPathComponent() const;
  // Without "." and pathExtension(); unchanged when pathExtension() is empty.
  Url deletingPathExtension() const;
  // The path with "." and ".." segments removed.
  Url standardized() const;

  // Same own text and same base.
  bool operator==(const Url& other) const;
  bool operator!=(const Url& other) const { return !(*this == other); }

private:
  friend class UrlComponents;
  Url() = default;
  // This URL with its own path replaced (percent-encoded), base kept.
  Url withOwnPath(const QString& encodedPath) const;
  static Url make(UrlComponents own, std::shared_ptr<const Url> base, QString text);

  QString relative_;
  UrlComponents own_;
  UrlComponents absolute_;
  std::shared_ptr<const Url> base_;
};

} // namespace basis
