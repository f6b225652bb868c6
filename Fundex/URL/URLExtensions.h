#pragma once
// Small operations on URLs: reading and adding query parameters, cutting a URL down to
// its root path, dropping its scheme. Pure functions; any thread.

#include "basis/url/Url.h"

#include <QMap>
#include <QString>

#include <optional>

namespace zentact::urls {

// Name to value for the URL's own query (not resolved against its base): a later item
// of a name replaces an earlier one, an item without a value removes its name. Empty for
// an empty query ("…?"), none without a query.
std::optional<QMap<QString, QString>> queryParameters(const basis::Url& url);
// The URL made from the text relative to the base; none without text or for text that
// is no URL.
std::optional<basis::Url> urlFromString(const std::optional<QString>& text,
                                        const std::optional<basis::Url>& base);
// The existing query items followed by one item per entry (the map's order); path and
// host unchanged. The URL is resolved against its base first.
basis::Url appendingQueryParameters(const basis::Url& url,
                                    const QMap<QString, QString>& parameters);
void appendQueryParameters(basis::Url& url, const QMap<QString, QString>& parameters);
// The value of the first item whose name equals `name` exactly; none without a query,
// without such an item, or when the item has no value.
std::optional<QString> queryValue(const basis::Url& url, const QString& name);
// Only the root path left ("https://h/a/b/c" -> "https://h/"); a URL with one path
// component or none comes back unchanged.
basis::Url deletingAllPathComponents(const basis::Url& url);
void deleteAllPathComponents(basis::Url& url);
// The absolute text without "scheme://" (or without the leading "//" of a scheme-less URL
// with a host), read as a URL: "https://h/p?q=1" -> "h/p?q=1". None when the rest is no
// URL; a URL without scheme and host comes back unchanged.
std::optional<basis::Url> droppedScheme(const basis::Url& url);

} // namespace zentact::urls
