#include "CoordinateText.h"

#include "basis/text/Regex.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace zentact {

namespace {

enum class Axis { Latitude, Longitude };

struct Direction {
  Axis axis;
  double sign;
};

// The fixed degrees-minutes-seconds expression: free-spacing and case-insensitive, so
// the comments at the line ends are part of the pattern text but match nothing.
const basis::Regex& degreesMinutesSecondsRegex() {
  static const basis::Regex regex = [] {
    const QString pattern = QStringLiteral(
        "(?xi)\n"
        "(?:(\\p{L}{1,6})\\s*)?      # optional leading cardinal direction (e.g., N, Nord)\n"
        "(\\d{1,3})\u00B0\\s*             # degrees\n"
        "(\\d{1,3})['\u2032]?\\s*          # minutes\n"
        "(\\d{1,2}(?:[.,]\\d+)?)['\"\u201D\u2033]?\\s*  # seconds\n"
        "(\\p{L}{1,6})?              # optional trailing cardinal direction");
    try {
      return basis::Regex(pattern);
    } catch (const basis::RegexError& error) {
      qFatal("Failed to compile DMS regex: %s", error.what());
    }
  }();
  return regex;
}

std::optional<Direction> directionOf(const QString& word) {
  const QString upper = word.trimmed().toUpper();
  if (upper.isEmpty()) return std::nullopt;
  const auto starts = [&](const char* prefix) { return upper.startsWith(QLatin1String(prefix)); };
  if (starts("N")) return Direction{Axis::Latitude, 1};
  if (starts("S")) return Direction{Axis::Latitude, -1};
  if (starts("E")) return Direction{Axis::Longitude, 1};
  if (starts("W")) return Direction{Axis::Longitude, -1};
  if (starts("OS")) return Direction{Axis::Longitude, 1};
  if (starts("OU") || starts("OE")) return Direction{Axis::Longitude, -1};
  if (upper == QLatin1String("O")) return Direction{Axis::Longitude, 1};
  return std::nullopt;
}

// A C-locale floating-point number that takes the whole text.
std::optional<double> wholeNumber(const QString& text) {
  QByteArray bytes = text.toUtf8();
  if (bytes.startsWith('+') && !bytes.startsWith("+-")) bytes.remove(0, 1);
  double value = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  if (bytes.isEmpty() || error != std::errc() || end != bytes.data() + bytes.size())
    return std::nullopt;
  return value;
}

std::optional<LocationCoordinate2D> withinRange(double latitude, double longitude) {
  if (!(std::fabs(latitude) <= 90.0) || !(std::fabs(longitude) <= 180.0)) return std::nullopt;
  return LocationCoordinate2D{latitude, longitude};
}

std::optional<LocationCoordinate2D> fromDegreesMinutesSeconds(const QString& text) {
  std::optional<double> latitude;
  std::optional<double> longitude;
  for (const basis::RegexMatch& match : degreesMinutesSecondsRegex().allMatches(text)) {
    const QString degreesText = match.captured(text, 2);
    const QString minutesText = match.captured(text, 3);
    QString secondsText = match.captured(text, 4);
    if (degreesText.isNull() || minutesText.isNull() || secondsText.isNull()) continue;
    std::optional<Direction> direction;
    if (const QString leading = match.captured(text, 1); !leading.isNull())
      direction = directionOf(leading);
    if (!direction) {
      if (const QString trailing = match.captured(text, 5); !trailing.isNull())
        direction = directionOf(trailing);
    }
    if (!direction) continue;
    const auto degrees = wholeNumber(degreesText);
    const auto minutes = wholeNumber(minutesText);
    const auto seconds = wholeNumber(secondsText.replace(QLatin1Char(','), QLatin1Char('.')));
    if (!degrees || !minutes || !seconds) continue;
    const double value = (*degrees + *minutes / 60.0 + *seconds / 3600.0) * direction->sign;
    // The first match for an axis counts.
    auto& axis = direction->axis == Axis::Latitude ? latitude : longitude;
    if (!axis) axis = value;
  }
  if (!latitude || !longitude) return std::nullopt;
  return withinRange(*latitude, *longitude);
}

std::optional<LocationCoordinate2D> fromDecimalPair(const QString& text) {
  static const basis::Regex kSeparators(QStringLiteral("[,;]"));
  QStringList pieces;
  qsizetype start = 0;
  const auto addPiece = [&](qsizetype end) {
    const QString piece = text.mid(start, end - start).trimmed();
    if (!piece.isEmpty()) pieces << piece;
  };
  for (const basis::RegexMatch& match : kSeparators.allMatches(text)) {
    addPiece(match.range().location);
    start = match.range().end();
  }
  addPiece(text.size());
  if (pieces.size() != 2) return std::nullopt;
  const auto latitude = wholeNumber(pieces[0]);
  const auto longitude = wholeNumber(pieces[1]);
  if (!latitude || !longitude) return std::nullopt;
  return withinRange(*latitude, *longitude);
}

} // namespace

std::optional<LocationCoordinate2D> coordinateFromString(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (auto coordinate = fromDegreesMinutesSeconds(trimmed)) return coordinate;
  return fromDecimalPair(trimmed);
}

LocationCoordinate2D locationFromCoordinateString(const QString& text) {
  return coordinateFromString(text).value_or(LocationCoordinate2D{0, 0});
}

} // namespace zentact
