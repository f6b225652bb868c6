#include "Fundex/URL/URLExtensions.h"

#include "basis/url/UrlComponents.h"

namespace zentact::urls {

std::optional<QMap<QString, QString>> queryParameters(const basis::Url& url) {
  const auto items = basis::UrlComponents::fromUrl(url, false).queryItems();
  if (!items) return std::nullopt;
  QMap<QString, QString> parameters;
  for (const auto& item : *items) {
    if (item.value) {
      parameters.insert(item.name, *item.value);
    } else {
      parameters.remove(item.name);
    }
  }
  return parameters;
}

std::optional<basis::Url> urlFromString(const std::optional<QString>& text,
                                        const std::optional<basis::Url>& base) {
  if (!text) return std::nullopt;
  return basis::Url::fromString(*text, base);
}

basis::Url appendingQueryParameters(const basis::Url& url,
                                    const QMap<QString, QString>& parameters) {
  basis::UrlComponents components = basis::UrlComponents::fromUrl(url, true);
  QList<basis::UrlQueryItem> items = components.queryItems().value_or(QList<basis::UrlQueryItem>());
  for (auto it = parameters.begin(); it != parameters.end(); ++it)
    items.append({it.key(), it.value()});
  components.setQueryItems(items);
  // Components taken from a valid URL with only query items added always form a URL.
  return components.url().value_or(url);
}

void appendQueryParameters(basis::Url& url, const QMap<QString, QString>& parameters) {
  url = appendingQueryParameters(url, parameters);
}

std::optional<QString> queryValue(const basis::Url& url, const QString& name) {
  const auto components = basis::UrlComponents::fromString(url.absoluteString());
  if (!components) return std::nullopt;
  const auto items = components->queryItems();
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

basis::Url deletingAllPathComponents(const basis::Url& url) {
  basis::Url result = url;
  for (qsizetype i = url.pathComponents().size(); i > 1; --i)
    result = result.deletingLastPathComponent();
  return result;
}

void deleteAllPathComponents(basis::Url& url) {
  url = deletingAllPathComponents(url);
}

std::optional<basis::Url> droppedScheme(const basis::Url& url) {
  const QString absolute = url.absoluteString();
  if (const auto scheme = url.scheme())
    return basis::Url::fromString(absolute.mid(scheme->size() + 3));
  if (url.host()) return basis::Url::fromString(absolute.mid(2));
  return url;
}

} // namespace zentact::urls
