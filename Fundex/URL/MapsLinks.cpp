#include "Fundex/URL/MapsLinks.h"

#include "Fundex/String/StringBasics.h"

#include "basis/url/UrlComponents.h"
#include "basis/values/NumberText.h"

#include <cmath>

namespace zentact::urls {
namespace {

constexpr auto kMapsHost = "maps.apple.com";

std::optional<QString> usableText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = strings::trimmed(*text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Shortest text that reads back to the same double, integral values with ".0".
QString coordinateNumber(double value) {
  QString text = QString::fromLatin1(basis::realText(value));
  if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
  return text;
}

std::optional<QString> coordinateText(std::optional<double> latitude,
                                      std::optional<double> longitude) {
  if (!latitude || !longitude) return std::nullopt;
  if (!std::isfinite(*latitude) || !std::isfinite(*longitude) || *latitude == 0 || *longitude == 0)
    return std::nullopt;
  return coordinateNumber(*latitude) + u',' + coordinateNumber(*longitude);
}

std::optional<basis::Url> mapsLink(const QList<basis::UrlQueryItem>& items) {
  basis::UrlComponents components;
  components.setScheme(QStringLiteral("https"));
  components.setHost(QString::fromLatin1(kMapsHost));
  components.setQueryItems(items);
  return components.url();
}

} // namespace

QString rawValue(AppleMapsDirectionsTransportMode mode) {
  switch (mode) {
    case AppleMapsDirectionsTransportMode::driving:
      return QStringLiteral("d");
    case AppleMapsDirectionsTransportMode::walking:
      return QStringLiteral("w");
    case AppleMapsDirectionsTransportMode::transit:
      return QStringLiteral("r");
  }
  return QString();
}

std::optional<AppleMapsDirectionsTransportMode> transportModeFromRawValue(const QString& rawValue) {
  if (rawValue == u"d") return AppleMapsDirectionsTransportMode::driving;
  if (rawValue == u"w") return AppleMapsDirectionsTransportMode::walking;
  if (rawValue == u"r") return AppleMapsDirectionsTransportMode::transit;
  return std::nullopt;
}

std::optional<basis::Url> appleMapsDirectionsURL(
    const std::optional<QString>& destination, std::optional<double> latitude,
    std::optional<double> longitude,
    std::optional<AppleMapsDirectionsTransportMode> transportMode) {
  const auto text = usableText(destination);
  const auto coordinate = coordinateText(latitude, longitude);
  if (!text && !coordinate) return std::nullopt;
  QList<basis::UrlQueryItem> items;
  if (!transportMode) {
    items.append(text ? basis::UrlQueryItem{QStringLiteral("address"), *text}
                      : basis::UrlQueryItem{QStringLiteral("ll"), *coordinate});
  } else {
    if (coordinate) {
      items.append({QStringLiteral("daddr"), *coordinate});
      if (text) items.append({QStringLiteral("q"), *text});
    } else {
      items.append({QStringLiteral("daddr"), *text});
    }
    items.append({QStringLiteral("dirflg"), rawValue(*transportMode)});
  }
  return mapsLink(items);
}

std::optional<basis::Url> appleMapsPlaceURL(const std::optional<QString>& label,
                                            const std::optional<QString>& address,
                                            std::optional<double> latitude,
                                            std::optional<double> longitude) {
  const auto name = usableText(label);
  const auto place = usableText(address);
  const auto coordinate = coordinateText(latitude, longitude);
  if (!name && !place && !coordinate) return std::nullopt;
  QList<basis::UrlQueryItem> items;
  if (coordinate) items.append({QStringLiteral("ll"), *coordinate});
  if (place) items.append({QStringLiteral("address"), *place});
  if (name) items.append({QStringLiteral("q"), *name});
  return mapsLink(items);
}

std::optional<QString> AppleMapsURLBuilder::appleMapsURLString(
    const std::optional<QString>& destination, std::optional<double> latitude,
    std::optional<double> longitude, const std::optional<QString>& transportModeRawValue) {
  const auto mode =
      transportModeRawValue ? transportModeFromRawValue(*transportModeRawValue) : std::nullopt;
  const auto url = appleMapsDirectionsURL(destination, latitude, longitude, mode);
  if (!url) return std::nullopt;
  return url->absoluteString();
}

} // namespace zentact::urls
