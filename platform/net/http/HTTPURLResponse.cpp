#include "net/http/HTTPURLResponse.h"

namespace net {

std::optional<qint64> HTTPURLResponse::expectedContentLength() const {
  const auto text = headers_.value(QStringLiteral("Content-Length"));
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 length = text->trimmed().toLongLong(&ok);
  if (!ok || length < 0) return std::nullopt;
  return length;
}

std::optional<QString> HTTPURLResponse::mimeType() const {
  const auto type = headers_.value(QStringLiteral("Content-Type"));
  if (!type) return std::nullopt;
  const QString media = type->section(QLatin1Char(';'), 0, 0).trimmed().toLower();
  if (media.isEmpty()) return std::nullopt;
  return media;
}

} // namespace net
