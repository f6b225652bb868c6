#pragma once
// CLSquareRegion: a square geographic region around a centre, given by its side length in
// kilometres. On creation it works out the latitude and longitude bounds of the square on
// a spherical Earth (radius 6371 km) and afterwards answers whether a coordinate lies
// within them. Bounds are not clamped or wrapped: near a pole a latitude bound folds back
// through the arcsine, near the ±180 meridian a longitude bound passes ±180.
//
// Archived with the keys "squareCenter" (a dictionary with "latitude" and "longitude"),
// "sideLength" and "identifier"; an archive missing one of them restores to centre (0, 0),
// side 30 and identifier "(invalidSetup)".
//
// Thread-safety: immutable after creation; any thread.

#include "VantoCore/Location/Coordinate.h"

#include <QString>
#include <optional>

namespace basis {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace basis

namespace zentact {

class CLSquareRegion {
public:
  static constexpr double metersPerKilometer = 1000;
  static constexpr double metersPerMile = 1609.34;

  CLSquareRegion(LocationCoordinate2D center, double sideLength, QString identifier);
  explicit CLSquareRegion(basis::KeyedUnarchiver& coder);
  void encode(basis::KeyedArchiver& coder) const;

  LocationCoordinate2D squareCenter() const { return center_; }
  // Kilometres.
  double sideLength() const { return sideLength_; }
  const QString& identifier() const { return identifier_; }
  const QString& ourIdentifier() const { return identifier_; }
  std::optional<double> minLatitude() const { return minLatitude_; }
  std::optional<double> maxLatitude() const { return maxLatitude_; }
  std::optional<double> minLongitude() const { return minLongitude_; }
  std::optional<double> maxLongitude() const { return maxLongitude_; }

  // Bounds included; a not-a-number coordinate is outside.
  bool doesContainCoordinate(LocationCoordinate2D coordinate) const;

private:
  void computeBounds();

  LocationCoordinate2D center_;
  double sideLength_ = 0;
  QString identifier_;
  std::optional<double> minLatitude_, maxLatitude_, minLongitude_, maxLongitude_;
};

} // namespace zentact
