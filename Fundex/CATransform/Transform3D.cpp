#include "Fundex/CATransform/Transform3D.h"

#include <cmath>

namespace zentact::geometry {
namespace {

constexpr double kPi = 3.141592653589793;

void axisVector(Transform3D::Axis axis, double& x, double& y, double& z) {
  x = axis == Transform3D::Axis::x ? 1 : 0;
  y = axis == Transform3D::Axis::y ? 1 : 0;
  z = axis == Transform3D::Axis::z ? 1 : 0;
}

} // namespace

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1 - c;
  Transform3D r;
  r.m11 = t * x * x + c;
  r.m12 = t * x * y + s * z;
  r.m13 = t * x * z - s * y;
  r.m21 = t * x * y - s * z;
  r.m22 = t * y * y + c;
  r.m23 = t * y * z + s * x;
  r.m31 = t * x * z + s * y;
  r.m32 = t * y * z - s * x;
  r.m33 = t * z * z + c;
  return r;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
  Transform3D r;
  r.m11 = sx;
  r.m22 = sy;
  r.m33 = sz;
  return r;
}

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
  Transform3D r;
  r.m41 = tx;
  r.m42 = ty;
  r.m43 = tz;
  return r;
}

Transform3D Transform3D::concat(const Transform3D& a, const Transform3D& b) {
  const double* const am = &a.m11;
  const double* const bm = &b.m11;
  Transform3D r;
  double* const rm = &r.m11;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += am[row * 4 + k] * bm[k * 4 + column];
      rm[row * 4 + column] = sum;
    }
  }
  return r;
}

Transform3D Transform3D::rotate(Axis axis, Degree angle) const {
  double x, y, z;
  axisVector(axis, x, y, z);
  return concat(makeRotation(angle.value * kPi / 180, x, y, z), *this);
}

Transform3D Transform3D::scale(Axis axis, double factor) const {
  return concat(makeScale(axis == Axis::x ? factor : 1, axis == Axis::y ? factor : 1,
                          axis == Axis::z ? factor : 1),
                *this);
}

Transform3D Transform3D::translate(Axis axis, double distance) const {
  return concat(makeTranslation(axis == Axis::x ? distance : 0, axis == Axis::y ? distance : 0,
                                axis == Axis::z ? distance : 0),
                *this);
}

Transform3D Transform3D::perspective(double value) const {
  Transform3D r = *this;
  r.m34 = value;
  return r;
}

QTransform Transform3D::toQTransform() const {
  return QTransform(m11, m12, m14, m21, m22, m24, m41, m42, m44);
}

} // namespace zentact::geometry
