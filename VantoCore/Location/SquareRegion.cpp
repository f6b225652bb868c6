#include "VantoCore/Location/SquareRegion.h"

#include "basis/archive/ArchiveRegistry.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/values/Value.h"

#include <cmath>

namespace zentact {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kEarthRadiusKm = 6371;
// The double-precision cosine of 90 degrees, kept as the bearing term of due east/west.
constexpr double kCos90 = 6.123233995736766e-17;

double radians(double degrees) {
  return degrees * kPi / 180;
}
double degrees(double radians) {
  return radians * 180 / kPi;
}

std::optional<LocationCoordinate2D> coordinateFrom(const basis::Value& value) {
  if (!value.isDictionary()) return std::nullopt;
  const auto dictionary = *value.toDictionary();
  const auto latitude = dictionary.value(QStringLiteral("latitude")).toDouble();
  const auto longitude = dictionary.value(QStringLiteral("longitude")).toDouble();
  if (!latitude || !longitude) return std::nullopt;
  return LocationCoordinate2D{*latitude, *longitude};
}
// Archives name the class "CLSquareRegion", a kind of "CLRegion".
const bool kRegistered = [] {
  basis::ArchiveRegistry::shared().registerClass<CLSquareRegion>(
      QStringLiteral("CLSquareRegion"), {QStringLiteral("CLRegion")},
      [](const CLSquareRegion& region, basis::KeyedArchiver& coder) { region.encode(coder); },
      [](basis::KeyedUnarchiver& coder) { return std::make_shared<CLSquareRegion>(coder); });
  return true;
}();
} // namespace

CLSquareRegion::CLSquareRegion(LocationCoordinate2D center, double sideLength, QString identifier)
    : center_(center), sideLength_(sideLength), identifier_(std::move(identifier)) {
  computeBounds();
}

CLSquareRegion::CLSquareRegion(basis::KeyedUnarchiver& coder)
    : center_{0, 0}, sideLength_(30), identifier_(QStringLiteral("(invalidSetup)")) {
  // A key of the wrong kind counts as missing.
  std::optional<LocationCoordinate2D> center;
  std::optional<double> side;
  std::optional<QString> identifier;
  try {
    if (coder.containsValue(QStringLiteral("squareCenter")))
      center = coordinateFrom(coder.decodeValue(QStringLiteral("squareCenter")));
    if (coder.containsValue(QStringLiteral("sideLength")))
      side = coder.decodeDouble(QStringLiteral("sideLength"));
    if (coder.containsValue(QStringLiteral("identifier")))
      identifier = coder.decodeString(QStringLiteral("identifier"));
  } catch (const basis::ArchiveException&) {
    center.reset();
  }
  if (center && side && identifier) {
    center_ = *center;
    sideLength_ = *side;
    identifier_ = *identifier;
  }
  computeBounds();
}

void CLSquareRegion::encode(basis::KeyedArchiver& coder) const {
  basis::Value::Dictionary center;
  center.insert(QStringLiteral("latitude"), basis::Value(center_.latitude));
  center.insert(QStringLiteral("longitude"), basis::Value(center_.longitude));
  coder.encodeValue(QStringLiteral("squareCenter"), basis::Value(center));
  coder.encodeDouble(QStringLiteral("sideLength"), sideLength_);
  // Written so that a restored region keeps its identifier.
  coder.encodeString(QStringLiteral("identifier"), identifier_);
}

void CLSquareRegion::computeBounds() {
  const double phi = radians(center_.latitude);
  const double lambda = radians(center_.longitude);
  const double delta = (sideLength_ * 0.5) / kEarthRadiusKm;
  maxLatitude_ =
      degrees(std::asin(std::sin(phi) * std::cos(delta) + std::cos(phi) * std::sin(delta)));
  minLatitude_ =
      degrees(std::asin(std::sin(phi) * std::cos(delta) - std::cos(phi) * std::sin(delta)));
  const double phiEast =
      std::asin(std::sin(phi) * std::cos(delta) + std::cos(phi) * std::sin(delta) * kCos90);
  const double x = std::cos(delta) - std::sin(phi) * std::sin(phiEast);
  maxLongitude_ = degrees(lambda + std::atan2(std::sin(delta) * std::cos(phi), x));
  minLongitude_ = degrees(lambda + std::atan2(-std::sin(delta) * std::cos(phi), x));
}

bool CLSquareRegion::doesContainCoordinate(LocationCoordinate2D c) const {
  return *minLatitude_ <= c.latitude && c.latitude <= *maxLatitude_ &&
         *minLongitude_ <= c.longitude && c.longitude <= *maxLongitude_;
}

} // namespace zentact
