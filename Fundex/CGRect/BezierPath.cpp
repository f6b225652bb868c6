#include "Fundex/CGRect/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace zentact::geometry {

namespace {

// Chords of one cubic curve are capped so that a huge or broken curve cannot make
// flattening run away.
constexpr int kMaximumCurveSegments = 4096;

QPointF cubicPoint(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                   double t) {
  const double u = 1 - t;
  return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
}

// The number of chords that keeps a cubic within the flatness (Wang's bound).
int curveSegments(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                  double flatness) {
  const QPointF d1 = p0 - 2 * c1 + c2;
  const QPointF d2 = c1 - 2 * c2 + p3;
  const double l = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
  const double n = std::ceil(std::sqrt(0.75 * l / flatness));
  if (!(n >= 1)) {
    return 1;
  }
  return n > kMaximumCurveSegments ? kMaximumCurveSegments : static_cast<int>(n);
}

} // namespace

BezierPath BezierPath::rect(const QRectF& rect) {
  BezierPath path;
  path.appendRect(rect);
  return path;
}

BezierPath BezierPath::oval(const QRectF& rect) {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!(r.width() > 0 && r.height() > 0) || !std::isfinite(r.width()) ||
      !std::isfinite(r.height())) {
    return path;
  }
  const double rx = r.width() / 2;
  const double ry = r.height() / 2;
  const double hx = rx * kQuarterCircleHandle;
  const double hy = ry * kQuarterCircleHandle;
  const double cx = r.center().x();
  const double cy = r.center().y();
  path.moveTo({r.right(), cy});
  path.curveTo({cx, r.bottom()}, {r.right(), cy + hy}, {cx + hx, r.bottom()});
  path.curveTo({r.left(), cy}, {cx - hx, r.bottom()}, {r.left(), cy + hy});
  path.curveTo({cx, r.top()}, {r.left(), cy - hy}, {cx - hx, r.top()});
  path.curveTo({r.right(), cy}, {cx + hx, r.top()}, {r.right(), cy - hy});
  path.close();
  return path;
}

BezierPath BezierPath::roundedRect(const QRectF& rect, double xRadius, double yRadius) {
  const QRectF r = rect.normalized();
  const double rx = std::min(xRadius, r.width() / 2);
  const double ry = std::min(yRadius, r.height() / 2);
  if (!(rx > 0 && ry > 0)) {
    return BezierPath::rect(rect);
  }
  const double hx = rx * (1 - kQuarterCircleHandle);
  const double hy = ry * (1 - kQuarterCircleHandle);
  const double l = r.left();
  const double t = r.top();
  const double rt = r.right();
  const double b = r.bottom();
  BezierPath path;
  path.moveTo({l + rx, t});
  path.lineTo({rt - rx, t});
  path.curveTo({rt, t + ry}, {rt - hx, t}, {rt, t + hy});
  path.lineTo({rt, b - ry});
  path.curveTo({rt - rx, b}, {rt, b - hy}, {rt - hx, b});
  path.lineTo({l + rx, b});
  path.curveTo({l, b - ry}, {l + hx, b}, {l, b - hy});
  path.lineTo({l, t + ry});
  path.curveTo({l + rx, t}, {l, t + hy}, {l + hx, t});
  path.close();
  return path;
}

void BezierPath::moveTo(const QPointF& point) {
  elements_.push_back({PathElement::Kind::moveTo, point, {}, {}});
  subpathStart_ = point;
  current_ = point;
}

void BezierPath::addSegment(const PathElement& segment) {
  if (!current_) {
    moveTo(segment.point);
    return;
  }
  if (!subpathStart_) {
    // Drawing on after close() continues from the closed subpath's start.
    elements_.push_back({PathElement::Kind::moveTo, *current_, {}, {}});
    subpathStart_ = current_;
  }
  elements_.push_back(segment);
  current_ = segment.point;
}

void BezierPath::lineTo(const QPointF& point) {
  addSegment({PathElement::Kind::lineTo, point, {}, {}});
}

void BezierPath::curveTo(const QPointF& end, const QPointF& control1, const QPointF& control2) {
  addSegment({PathElement::Kind::curveTo, end, control1, control2});
}

void BezierPath::quadCurveTo(const QPointF& end, const QPointF& control) {
  const QPointF p = current_.value_or(end);
  curveTo(end, p + (control - p) * (2.0 / 3.0), end + (control - end) * (2.0 / 3.0));
}

void BezierPath::close() {
  if (!subpathStart_) {
    return;
  }
  elements_.push_back({PathElement::Kind::close, *subpathStart_, {}, {}});
  current_ = subpathStart_;
  subpathStart_.reset();
}

void BezierPath::appendRect(const QRectF& rect) {
  moveTo(rect.topLeft());
  lineTo({rect.x() + rect.width(), rect.y()});
  lineTo({rect.x() + rect.width(), rect.y() + rect.height()});
  lineTo({rect.x(), rect.y() + rect.height()});
  close();
}

void BezierPath::append(const BezierPath& other) {
  for (const PathElement& e : other.elements_) {
    switch (e.kind) {
      case PathElement::Kind::moveTo:
        moveTo(e.point);
        break;
      case PathElement::Kind::lineTo:
        lineTo(e.point);
        break;
      case PathElement::Kind::curveTo:
        curveTo(e.point, e.control1, e.control2);
        break;
      case PathElement::Kind::close:
        close();
        break;
    }
  }
}

void BezierPath::removeAllPoints() {
  elements_.clear();
  subpathStart_.reset();
  current_.reset();
}

std::optional<QPointF> BezierPath::currentPoint() const {
  return current_;
}

QRectF BezierPath::controlPointBounds() const {
  if (elements_.empty()) {
    return {};
  }
  double minX = elements_.front().point.x();
  double maxX = minX;
  double minY = elements_.front().point.y();
  double maxY = minY;
  auto add = [&](const QPointF& p) {
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
  };
  for (const PathElement& e : elements_) {
    add(e.point);
    if (e.kind == PathElement::Kind::curveTo) {
      add(e.control1);
      add(e.control2);
    }
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

QRectF BezierPath::bounds() const {
  const std::vector<QPolygonF> polygons = flattened(0.01);
  bool any = false;
  double minX = 0;
  double maxX = 0;
  double minY = 0;
  double maxY = 0;
  for (const QPolygonF& polygon : polygons) {
    for (const QPointF& p : polygon) {
      if (!any) {
        minX = maxX = p.x();
        minY = maxY = p.y();
        any = true;
      }
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
  }
  return any ? QRectF(minX, minY, maxX - minX, maxY - minY) : QRectF();
}

std::vector<QPolygonF> BezierPath::flattened(double flatness) const {
  if (!(flatness > 0)) {
    flatness = kDefaultFlatness;
  }
  std::vector<QPolygonF> polygons;
  QPolygonF open;
  QPointF current;
  auto finish = [&] {
    if (!open.isEmpty()) {
      polygons.push_back(std::move(open));
      open = QPolygonF();
    }
  };
  for (const PathElement& e : elements_) {
    switch (e.kind) {
      case PathElement::Kind::moveTo:
        finish();
        open.append(e.point);
        break;
      case PathElement::Kind::lineTo:
        open.append(e.point);
        break;
      case PathElement::Kind::curveTo: {
        const int n = curveSegments(current, e.control1, e.control2, e.point, flatness);
        for (int i = 1; i < n; ++i) {
          open.append(cubicPoint(current, e.control1, e.control2, e.point, double(i) / n));
        }
        open.append(e.point);
        break;
      }
      case PathElement::Kind::close:
        open.append(e.point);
        finish();
        break;
    }
    current = e.point;
  }
  finish();
  return polygons;
}

bool BezierPath::contains(const QPointF& point) const {
  if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
    return false;
  }
  int winding = 0;
  const double px = point.x();
  const double py = point.y();
  auto edge = [&](const QPointF& a, const QPointF& b) {
    if (a.y() <= py) {
      if (b.y() > py && (b.x() - a.x()) * (py - a.y()) - (px - a.x()) * (b.y() - a.y()) > 0) {
        ++winding;
      }
    } else if (b.y() <= py && (b.x() - a.x()) * (py - a.y()) - (px - a.x()) * (b.y() - a.y()) < 0) {
      --winding;
    }
  };
  for (const QPolygonF& polygon : flattened(0.05)) {
    for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
      edge(polygon[i], polygon[i + 1]);
    }
    if (polygon.size() > 1) {
      edge(polygon.back(), polygon.front());
    }
  }
  return windingRule_ == WindingRule::nonZero ? winding != 0 : (winding % 2) != 0;
}

QPainterPath BezierPath::toPainterPath() const {
  QPainterPath path;
  path.setFillRule(windingRule_ == WindingRule::nonZero ? Qt::WindingFill : Qt::OddEvenFill);
  for (const PathElement& e : elements_) {
    switch (e.kind) {
      case PathElement::Kind::moveTo:
        path.moveTo(e.point);
        break;
      case PathElement::Kind::lineTo:
        path.lineTo(e.point);
        break;
      case PathElement::Kind::curveTo:
        path.cubicTo(e.control1, e.control2, e.point);
        break;
      case PathElement::Kind::close:
        path.closeSubpath();
        break;
    }
  }
  return path;
}

} // namespace zentact::geometry
