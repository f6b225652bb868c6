#pragma once
// Links that open a place or directions in the Maps service's web front end
// ("https://maps.apple.com/?…"), for the companion-messaging helpers.
//
// Texts are trimmed of white space and line breaks and count only when something is
// left. A coordinate counts only when both numbers are present, finite and not zero
// (either being 0 makes it unusable). Query items go in the order the functions name.
// Pure functions; any thread.

#include "basis/url/Url.h"

#include <QString>

#include <optional>

namespace zentact::urls {

// The "dirflg" letters of the Maps service.
enum class AppleMapsDirectionsTransportMode { driving, walking, transit };

QString rawValue(AppleMapsDirectionsTransportMode mode);
// Exactly "d", "w" or "r" (case matters); none for anything else.
std::optional<AppleMapsDirectionsTransportMode> transportModeFromRawValue(const QString& rawValue);

// Without a mode: "address" = destination, else "ll" = coordinate. With a mode: with a
// coordinate "daddr" = coordinate then "q" = destination (when usable), without one
// "daddr" = destination; then "dirflg" = the mode. None without usable destination or
// coordinate.
std::optional<basis::Url> appleMapsDirectionsURL(
    const std::optional<QString>& destination, std::optional<double> latitude,
    std::optional<double> longitude, std::optional<AppleMapsDirectionsTransportMode> transportMode);
// "ll" = coordinate, "address", "q" = label, each when usable; none when none is.
std::optional<basis::Url> appleMapsPlaceURL(const std::optional<QString>& label,
                                            const std::optional<QString>& address,
                                            std::optional<double> latitude,
                                            std::optional<double> longitude);

// The entry point message-based callers reach by the selector
// "appleMapsURLStringWithDestination:latitude:longitude:transportModeRawValue:".
class AppleMapsURLBuilder {
public:
  // The directions link as text; an unknown mode text means no mode.
  static std::optional<QString> appleMapsURLString(
      const std::optional<QString>& destination, std::optional<double> latitude,
      std::optional<double> longitude, const std::optional<QString>& transportModeRawValue);
};

} // namespace zentact::urls
