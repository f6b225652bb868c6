#include "basis/url/Url.h"

#include "basis/url/PercentEncoding.h"

#include <QDir>
#include <QFileInfo>

namespace basis {

namespace {

// The path without one trailing "/" (the root stays "/"), and whether there was one.
std::pair<QString, bool> withoutTrailingSlash(const QString& path) {
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) return {path.chopped(1), true};
  return {path, false};
}

} // namespace

Url Url::make(UrlComponents own, std::shared_ptr<const Url> base, QString text) {
  Url url;
  url.relative_ = std::move(text);
  url.absolute_ = base ? UrlComponents::resolve(base->absolute_, own) : own;
  url.own_ = std::move(own);
  url.base_ = std::move(base);
  return url;
}

std::optional<Url> Url::fromString(const QString& text) {
  return fromString(text, std::nullopt);
}

std::optional<Url> Url::fromString(const QString& text, const std::optional<Url>& base) {
  if (text.isEmpty()) return std::nullopt;
  auto own = UrlComponents::fromString(text);
  if (!own) return std::nullopt;
  // A reference with a scheme is complete: its base would never be consulted.
  if (own->scheme() || !base) return make(std::move(*own), nullptr, text);
  return make(std::move(*own), std::make_shared<const Url>(*base), text);
}

Url Url::fromFilePath(const QString& path) {
  const QString absolute =
      QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
  return fromFilePath(absolute, QFileInfo(absolute).isDir());
}

Url Url::fromFilePath(const QString& path, bool isDirectory) {
  QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
  // An unpaired surrogate has no UTF-8 form; it becomes U+FFFD as everywhere at the edge.
  absolute = QString::fromUtf8(absolute.toUtf8());
  QString encoded = percentEncoded(absolute, UrlCharacterSet::urlPathAllowed()).value_or(QString());
  if (isDirectory && !encoded.endsWith(QLatin1Char('/'))) encoded += QLatin1Char('/');
  UrlComponents own;
  own.scheme_ = QStringLiteral("file");
  own.host_ = QString();
  own.path_ = encoded;
  QString text = own.compose();
  return make(std::move(own), nullptr, std::move(text));
}

QString Url::absoluteString() const {
  return absolute_.compose();
}

std::optional<Url> Url::baseUrl() const {
  if (!base_) return std::nullopt;
  return *base_;
}

Url Url::absoluteUrl() const {
  if (!base_) return *this;
  return make(absolute_, nullptr, absolute_.compose());
}

std::optional<QString> Url::host() const {
  auto host = absolute_.host();
  if (host && host->isEmpty()) return std::nullopt;
  return host;
}

QString Url::path() const {
  return withoutTrailingSlash(absolute_.path()).first;
}

bool Url::hasDirectoryPath() const {
  return absolute_.path_.endsWith(QLatin1Char('/'));
}

QStringList Url::pathComponents() const {
  const QString& path = absolute_.path_;
  QStringList components;
  if (path.startsWith(QLatin1Char('/'))) components.append(QStringLiteral("/"));
  for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    components.append(percentDecoded(segment).value_or(segment));
  return components;
}

QString Url::lastPathComponent() const {
  const QStringList components = pathComponents();
  return components.isEmpty() ? QString() : components.last();
}

QString Url::pathExtension() const {
  const QString last = lastPathComponent();
  const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return QString();
  const QString extension = last.mid(dot + 1);
  return extension.contains(QLatin1Char('/')) ? QString() : extension;
}

bool Url::isFileUrl() const {
  return absolute_.scheme_ &&
         absolute_.scheme_->compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

Url Url::withOwnPath(const QString& encodedPath) const {
  UrlComponents own = own_;
  own.path_ = encodedPath;
  // Without scheme and host, "a:b" would read back as a scheme; "./a:b" names the same.
  if (!own.scheme_ && !own.host_ && !own.string()) own.path_.prepend(QLatin1String("./"));
  QString text = own.compose();
  return make(std::move(own), base_, std::move(text));
}

Url Url::appendingPathComponent(const QString& component, bool isDirectory) const {
  QString encoded =
      percentEncoded(QString::fromUtf8(component.toUtf8()), UrlCharacterSet::urlPathAllowed())
          .value_or(QString());
  QString path = own_.path_;
  while (encoded.startsWith(QLatin1Char('/')) && (path.isEmpty() ? own_.host_.has_value() : true))
    encoded.remove(0, 1);
  if (path.isEmpty()) {
    path = own_.host_ ? QLatin1Char('/') + encoded : encoded;
  } else {
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    path += encoded;
  }
  if (isDirectory && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return withOwnPath(path);
}

Url Url::appendingPathExtension(const QString& extension) const {
  const auto [path, trailing] = withoutTrailingSlash(own_.path_);
  const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  if (last.isEmpty() || extension.isEmpty() || extension.contains(QLatin1Char('/'))) return *this;
  const auto encoded = percentEncoded(extension, UrlCharacterSet::urlPathAllowed());
  if (!encoded) return *this;
  return withOwnPath(path + QLatin1Char('.') + *encoded +
                     (trailing ? QStringLiteral("/") : QString()));
}

Url Url::deletingLastPathComponent() const {
  const QString& original = own_.path_;
  if (original.isEmpty() || original == QLatin1String("/")) return *this;
  const QString path = withoutTrailingSlash(original).first;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return withOwnPath(slash < 0 ? QStringLiteral("./") : path.left(slash + 1));
}

Url Url::deletingPathExtension() const {
  const auto [path, trailing] = withoutTrailingSlash(own_.path_);
  const qsizetype lastStart = path.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot <= lastStart || pathExtension().isEmpty()) return *this;
  return withOwnPath(path.left(dot) + (trailing ? QStringLiteral("/") : QString()));
}

Url Url::standardized() const {
  return withOwnPath(removingDotSegments(own_.path_));
}

bool Url::operator==(const Url& other) const {
  if (relative_ != other.relative_) return false;
  if (!base_ || !other.base_) return !base_ && !other.base_;
  return *base_ == *other.base_;
}

} // namespace basis
