#pragma once
// A 3-D transform of the layer model: a 4×4 matrix of doubles in row-vector form
// (a point is a row vector multiplied on the left, so m41, m42, m43 translate and m34
// sets perspective). Rotations, scales and translations along one axis are applied
// first and the receiver after them. A plain value; any thread.

#include <QTransform>

namespace zentact::geometry {

// An angle in degrees.
struct Degree {
  double value = 0;
  Degree operator-() const { return Degree{-value}; }
  bool operator==(const Degree&) const = default;
};

inline Degree degrees(double value) {
  return Degree{value};
}

// The usual perspective entry (−1/500).
inline constexpr double defaultPerspective = -0.002;

struct Transform3D {
  enum class Axis { x, y, z };

  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

  static Transform3D identity() { return Transform3D(); }
  // Rotation by `angle` radians about the unit vector (x, y, z).
  static Transform3D makeRotation(double angle, double x, double y, double z);
  static Transform3D makeScale(double sx, double sy, double sz);
  static Transform3D makeTranslation(double tx, double ty, double tz);

  // a × b: a applied first, then b.
  static Transform3D concat(const Transform3D& a, const Transform3D& b);

  Transform3D rotate(Axis axis, Degree angle) const;
  Transform3D scale(Axis axis, double factor) const;
  Transform3D translate(Axis axis, double distance) const;
  // A copy with m34 set to the value.
  Transform3D perspective(double value) const;

  // The 2-D projection for painting (x and y rows and columns with the perspective column).
  QTransform toQTransform() const;

  bool operator==(const Transform3D&) const = default;
};

} // namespace zentact::geometry
