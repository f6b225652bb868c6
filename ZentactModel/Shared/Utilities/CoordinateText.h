#pragma once
// Reading a geographic coordinate out of typed text: degrees, minutes and seconds with
// direction words (N/S/E/W and their French, German, Spanish and Portuguese forms:
// Nord, Süd, Est, Ost, Ouest, Oeste, a lone O for east), or a decimal pair separated by
// "," or ";". Nothing writes coordinates in this form.
//
// Pure functions; any thread.

#include "VantoCore/Location/Coordinate.h"

#include <QString>

#include <optional>

namespace zentact {

// None for text that holds no complete coordinate within ±90 / ±180.
std::optional<LocationCoordinate2D> coordinateFromString(const QString& text);
// (0, 0) when the text does not parse.
LocationCoordinate2D locationFromCoordinateString(const QString& text);

} // namespace zentact
