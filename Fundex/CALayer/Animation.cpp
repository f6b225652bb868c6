#include "Fundex/CALayer/Animation.h"

#include <algorithm>
#include <cmath>

namespace zentact {

TimingFunction::TimingFunction(double x1, double y1, double x2, double y2)
    : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

TimingFunction TimingFunction::linear() {
  return {0, 0, 1, 1};
}
TimingFunction TimingFunction::easeIn() {
  return {0.42, 0, 1, 1};
}
TimingFunction TimingFunction::easeOut() {
  return {0, 0, 0.58, 1};
}
TimingFunction TimingFunction::easeInEaseOut() {
  return {0.42, 0, 0.58, 1};
}
TimingFunction TimingFunction::defaultCurve() {
  return {0.25, 0.1, 0.25, 1};
}

namespace {

double bezier(double t, double p1, double p2) {
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2) {
  const double u = 1 - t;
  return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

double lerp(double a, double b, double f) {
  return a + (b - a) * f;
}

} // namespace

double TimingFunction::valueAt(double fraction) const {
  const double x = std::clamp(fraction, 0.0, 1.0);
  if (x == 0 || x == 1) return x;
  // Solve bezier_x(t) = x by Newton steps, falling back to bisection where the slope
  // is too flat for Newton to converge.
  double t = x;
  for (int i = 0; i < 8; ++i) {
    const double error = bezier(t, x1_, x2_) - x;
    if (std::abs(error) < 1e-7) return bezier(t, y1_, y2_);
    const double slope = bezierSlope(t, x1_, x2_);
    if (std::abs(slope) < 1e-6) break;
    t -= error / slope;
  }
  double lo = 0, hi = 1;
  t = x;
  for (int i = 0; i < 60; ++i) {
    const double value = bezier(t, x1_, x2_);
    if (std::abs(value - x) < 1e-9) break;
    (value < x ? lo : hi) = t;
    t = (lo + hi) / 2;
  }
  return bezier(t, y1_, y2_);
}

LayerValue interpolate(const LayerValue& from, const LayerValue& to, double f) {
  if (from.index() != to.index()) return f < 1 ? from : to;
  if (const auto* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), f);
  if (const auto* a = std::get_if<QPointF>(&from)) {
    const QPointF b = std::get<QPointF>(to);
    return QPointF(lerp(a->x(), b.x(), f), lerp(a->y(), b.y(), f));
  }
  if (const auto* a = std::get_if<QSizeF>(&from)) {
    const QSizeF b = std::get<QSizeF>(to);
    return QSizeF(lerp(a->width(), b.width(), f), lerp(a->height(), b.height(), f));
  }
  if (const auto* a = std::get_if<QRectF>(&from)) {
    const QRectF b = std::get<QRectF>(to);
    return QRectF(lerp(a->x(), b.x(), f), lerp(a->y(), b.y(), f), lerp(a->width(), b.width(), f),
                  lerp(a->height(), b.height(), f));
  }
  if (const auto* a = std::get_if<QColor>(&from)) {
    // An absent colour fades as transparent black.
    const QColor ca = a->isValid() ? a->toRgb() : QColor(0, 0, 0, 0);
    const QColor b = std::get<QColor>(to);
    const QColor cb = b.isValid() ? b.toRgb() : QColor(0, 0, 0, 0);
    QColor c;
    c.setRgbF(static_cast<float>(lerp(ca.redF(), cb.redF(), f)),
              static_cast<float>(lerp(ca.greenF(), cb.greenF(), f)),
              static_cast<float>(lerp(ca.blueF(), cb.blueF(), f)),
              static_cast<float>(lerp(ca.alphaF(), cb.alphaF(), f)));
    return c;
  }
  if (const auto* a = std::get_if<geometry::Transform3D>(&from)) {
    const auto& b = std::get<geometry::Transform3D>(to);
    geometry::Transform3D r;
    const double* pa = &a->m11;
    const double* pb = &b.m11;
    double* pr = &r.m11;
    for (int i = 0; i < 16; ++i) pr[i] = lerp(pa[i], pb[i], f);
    return r;
  }
  return to;
}

double Animation::activeDuration() const {
  const double once = duration * (autoreverses ? 2 : 1);
  return once * std::max(1.0, repeatCount);
}

bool Animation::isFinishedAt(double localTime) const {
  // A frame stepped from accumulated intervals may land a hair before the end.
  return std::isfinite(activeDuration()) && localTime >= activeDuration() - 1e-9;
}

std::optional<double> Animation::shownTime(double localTime) const {
  const bool backwards = fillMode == FillMode::backwards || fillMode == FillMode::both;
  const bool forwards = fillMode == FillMode::forwards || fillMode == FillMode::both;
  if (localTime < 0) return backwards ? std::optional<double>(0.0) : std::nullopt;
  if (isFinishedAt(localTime) && !isRemovedOnCompletion && !forwards) return std::nullopt;
  return localTime;
}

double Animation::progressAt(double localTime) const {
  if (duration <= 0) return 1;
  double t = std::min(std::max(localTime, 0.0), activeDuration());
  const double cycle = duration * (autoreverses ? 2 : 1);
  double within = std::fmod(t, cycle);
  if (t >= activeDuration() - 1e-9) within = autoreverses ? 0 : duration;
  double fraction = within <= duration ? within / duration : (cycle - within) / duration;
  if (autoreverses && t >= activeDuration() - 1e-9) fraction = 0;
  return timingFunction ? timingFunction->valueAt(fraction) : fraction;
}

std::shared_ptr<Animation> BasicAnimation::copy() const {
  return std::make_shared<BasicAnimation>(*this);
}

LayerValue BasicAnimation::valueAt(double localTime, const LayerValue& modelValue) const {
  const LayerValue from = fromValue.value_or(modelValue);
  const LayerValue to = toValue.value_or(modelValue);
  return interpolate(from, to, progressAt(localTime));
}

std::shared_ptr<Animation> KeyframeAnimation::copy() const {
  return std::make_shared<KeyframeAnimation>(*this);
}

LayerValue KeyframeAnimation::valueAt(double localTime, const LayerValue& modelValue) const {
  if (values.empty()) return modelValue;
  if (values.size() == 1) return values.front();
  const double p = progressAt(localTime);
  const std::size_t n = values.size();
  auto timeOf = [&](std::size_t i) {
    return keyTimes.size() == n ? keyTimes[i] : double(i) / double(n - 1);
  };
  for (std::size_t i = 1; i < n; ++i) {
    const double t0 = timeOf(i - 1), t1 = timeOf(i);
    if (p <= t1 || i == n - 1) {
      const double f = t1 > t0 ? std::clamp((p - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
      return interpolate(values[i - 1], values[i], f);
    }
  }
  return values.back();
}

double SpringAnimation::springFraction(double time) const {
  // x(t) of a damped oscillator from 1 to rest at 0, answered as 1 − x.
  const double w0 = std::sqrt(stiffness / mass);
  const double zeta = damping / (2 * std::sqrt(stiffness * mass));
  const double v0 = -initialVelocity;
  double x;
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    x = std::exp(-zeta * w0 * time) *
        (std::cos(wd * time) + (zeta * w0 - v0) / wd * std::sin(wd * time));
  } else {
    x = std::exp(-w0 * time) * (1 + (w0 - v0) * time);
  }
  return 1 - x;
}

double SpringAnimation::settlingDuration() const {
  // The first time after which the spring stays within 0.1 % of rest.
  const double step = 1.0 / 60;
  double settled = 0;
  for (double t = 0; t < 60; t += step) {
    if (std::abs(1 - springFraction(t)) > 0.001) settled = t + step;
  }
  return settled;
}

std::shared_ptr<Animation> SpringAnimation::copy() const {
  return std::make_shared<SpringAnimation>(*this);
}

LayerValue SpringAnimation::valueAt(double localTime, const LayerValue& modelValue) const {
  const LayerValue from = fromValue.value_or(modelValue);
  const LayerValue to = toValue.value_or(modelValue);
  if (localTime >= activeDuration()) return to;
  return interpolate(from, to, springFraction(std::max(localTime, 0.0)));
}

} // namespace zentact
