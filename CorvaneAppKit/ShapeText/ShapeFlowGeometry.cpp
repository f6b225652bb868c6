#include "CorvaneAppKit/ShapeText/ShapeFlowGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zentact::shapes {

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kTwoTo63 = 9223372036854775808.0;

double minY(const FlowSegment& s) {
  return std::min(s.start.y(), s.end.y());
}
double maxY(const FlowSegment& s) {
  return std::max(s.start.y(), s.end.y());
}
double minX(const FlowSegment& s) {
  return std::min(s.start.x(), s.end.x());
}

double nonNegative(double value) {
  return value > 0 ? value : 0;
}

void sortDistinct(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

QuarterPointCoordinate::QuarterPointCoordinate(double x) {
  const double a = 4 * x;
  if (!std::isfinite(a) || a >= kTwoTo63) {
    quarterPoints = std::numeric_limits<std::int64_t>::max();
    exactOverflowValue = x;
  } else if (a <= -kTwoTo63) {
    quarterPoints = std::numeric_limits<std::int64_t>::min();
    exactOverflowValue = x;
  } else {
    quarterPoints = static_cast<std::int64_t>(std::round(a));
  }
}

double QuarterPointCoordinate::value() const {
  return exactOverflowValue ? *exactOverflowValue : double(quarterPoints) / 4;
}

std::size_t BandKeyHash::operator()(const BandKey& key) const {
  std::size_t h = 0;
  auto feed = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  for (const QuarterPointCoordinate* c : {&key.top, &key.height}) {
    feed(std::hash<std::int64_t>{}(c->quarterPoints));
    if (c->exactOverflowValue) {
      feed(1);
      // −0 and +0 are equal keys.
      feed(std::hash<double>{}(*c->exactOverflowValue + 0.0));
    } else {
      feed(0);
    }
  }
  return h;
}

bool BandRequest::isValid() const {
  return std::isfinite(leftInset) && std::isfinite(rightInset) && std::isfinite(minimumWidth) &&
         (!minimumX || std::isfinite(*minimumX)) && (!maximumX || std::isfinite(*maximumX));
}

std::optional<FlowBand> BandRequest::constrained(const FlowBand& band) const {
  double lo = band.lower + leftInset;
  if (minimumX && *minimumX >= lo) {
    lo = *minimumX;
  }
  double hi = band.upper - rightInset;
  if (maximumX && *maximumX < hi) {
    hi = *maximumX;
  }
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi >= lo) || !(hi - lo >= minimumWidth)) {
    return std::nullopt;
  }
  return FlowBand{lo, hi};
}

std::vector<FlowSegment> ShapeFlowGeometry::segments(const geometry::BezierPath& flattenedPath) {
  using Kind = geometry::PathElement::Kind;
  std::vector<FlowSegment> result;
  QPointF start;
  QPointF current;
  bool started = false;
  bool hasCurrent = false;
  for (const geometry::PathElement& e : flattenedPath.elements()) {
    switch (e.kind) {
      case Kind::moveTo:
        if (started && current != start) {
          result.push_back({current, start});
        }
        start = current = e.point;
        started = hasCurrent = true;
        break;
      case Kind::lineTo:
      case Kind::curveTo:
        // Curves count by their chord: the path is already flattened.
        if (hasCurrent && e.point != current) {
          result.push_back({current, e.point});
        }
        current = e.point;
        hasCurrent = true;
        break;
      case Kind::close:
        if (hasCurrent && current != start) {
          result.push_back({current, start});
        }
        current = start;
        break;
    }
  }
  if (started && current != start) {
    result.push_back({current, start});
  }
  std::stable_sort(result.begin(), result.end(), [](const FlowSegment& a, const FlowSegment& b) {
    if (minY(a) != minY(b)) {
      return minY(a) < minY(b);
    }
    return minX(a) < minX(b);
  });
  return result;
}

ShapeFlowGeometry::ShapeFlowGeometry(std::vector<FlowSegment> segments, const QSizeF& labelSize,
                                     const QPointF& labelOriginInNode,
                                     const geometry::EdgeInsets& contentInsets,
                                     double minimumBandWidth)
    : storage_(std::make_shared<Storage>()) {
  storage_->segments = std::move(segments);
  storage_->labelSize = labelSize;
  storage_->labelOriginInNode = labelOriginInNode;
  storage_->contentInsets = contentInsets;
  storage_->minimumBandWidth = minimumBandWidth;
  storage_->criticalScanlines = computeCriticalScanlines();

  const double c = labelSize.width() / 2;
  for (double y : storage_->criticalScanlines) {
    for (const FlowBand& band : selfPairedBands(y, 0)) {
      if (band.lower < c - kTolerance && band.upper > c + kTolerance) {
        storage_->policy = BandSelectionPolicy::centerAnchored;
        break;
      }
    }
    if (storage_->policy == BandSelectionPolicy::centerAnchored) {
      break;
    }
  }
  for (double y : storage_->criticalScanlines) {
    if (auto chosen = choose(selfPairedBands(y, minimumBandWidth), storage_->policy)) {
      storage_->selectedCriticalBands.push_back(*chosen);
      storage_->maximumBandWidth = std::max(storage_->maximumBandWidth, chosen->width());
    }
  }
}

std::vector<FlowBand> ShapeFlowGeometry::intervalsAt(double y) const {
  std::vector<double> xs;
  for (const FlowSegment& s : storage_->segments) {
    const double dy = s.end.y() - s.start.y();
    if (std::abs(dy) > kTolerance && minY(s) <= y && y < maxY(s)) {
      xs.push_back(s.start.x() + (s.end.x() - s.start.x()) * ((y - s.start.y()) / dy));
    }
  }
  std::sort(xs.begin(), xs.end());
  std::vector<FlowBand> intervals;
  for (size_t i = 0; i + 1 < xs.size(); i += 2) {
    if (xs[i + 1] > xs[i] + kTolerance) {
      intervals.push_back({xs[i], xs[i + 1]});
    }
  }
  return intervals;
}

std::optional<FlowBand> ShapeFlowGeometry::clip(const FlowBand& interval,
                                                double minimumWidth) const {
  const double ox = storage_->labelOriginInNode.x();
  const double v = std::max(interval.lower - ox, 0.0) + nonNegative(storage_->contentInsets.left);
  const double w = std::min(interval.upper - ox, storage_->labelSize.width()) -
                   nonNegative(storage_->contentInsets.right);
  if (v < w && w - v >= minimumWidth) {
    return FlowBand{v, w};
  }
  return std::nullopt;
}

std::optional<FlowBand> ShapeFlowGeometry::choose(const std::vector<FlowBand>& candidates,
                                                  BandSelectionPolicy policy) const {
  if (auto index = chooseIndex(candidates, policy)) {
    return candidates[*index];
  }
  return std::nullopt;
}

std::optional<size_t> ShapeFlowGeometry::chooseIndex(const std::vector<FlowBand>& candidates,
                                                     BandSelectionPolicy policy) const {
  const double c = storage_->labelSize.width() / 2;
  std::optional<size_t> choice;
  for (size_t index = 0; index < candidates.size(); ++index) {
    const FlowBand& band = candidates[index];
    if (policy == BandSelectionPolicy::centerAnchored &&
        !(band.lower < c - kTolerance && band.upper > c + kTolerance)) {
      continue;
    }
    if (!choice) {
      choice = index;
      continue;
    }
    const FlowBand& chosen = candidates[*choice];
    const double widthDifference = band.width() - chosen.width();
    const double distance = std::abs((band.lower + band.upper) / 2 - c);
    const double choiceDistance = std::abs((chosen.lower + chosen.upper) / 2 - c);
    bool replaces = false;
    if (std::abs(widthDifference) > kTolerance) {
      replaces = widthDifference > 0;
    } else if (std::abs(distance - choiceDistance) > kTolerance) {
      replaces = distance < choiceDistance;
    } else {
      replaces = band.lower < chosen.lower;
    }
    if (replaces) {
      choice = index;
    }
  }
  return choice;
}

std::vector<FlowBand> ShapeFlowGeometry::pairedBands(const std::vector<FlowBand>& first,
                                                     const std::vector<FlowBand>& second,
                                                     double minimumWidth) const {
  std::vector<FlowBand> bands;
  for (const FlowBand& i : first) {
    for (const FlowBand& j : second) {
      const double lo = std::max(i.lower, j.lower);
      const double hi = std::min(i.upper, j.upper);
      if (hi > lo) {
        if (auto clipped = clip({lo, hi}, minimumWidth)) {
          bands.push_back(*clipped);
        }
      }
    }
  }
  return bands;
}

std::vector<FlowBand> ShapeFlowGeometry::selfPairedBands(double y, double minimumWidth) const {
  const std::vector<FlowBand> intervals = intervalsAt(y);
  return pairedBands(intervals, intervals, minimumWidth);
}

std::optional<FlowBand> ShapeFlowGeometry::computeBand(double top, double height) const {
  const double oy = storage_->labelOriginInNode.y();
  return choose(pairedBands(intervalsAt(top + oy), intervalsAt(top + height + oy),
                            storage_->minimumBandWidth),
                storage_->policy);
}

std::optional<FlowBand> ShapeFlowGeometry::band(double top, double height) const {
  if (!std::isfinite(top) || !(height > 0) || !std::isfinite(height)) {
    return std::nullopt;
  }
  const BandKey key{QuarterPointCoordinate(top), QuarterPointCoordinate(height)};
  {
    std::lock_guard lock(storage_->memoMutex);
    if (auto it = storage_->memo.find(key); it != storage_->memo.end()) {
      return it->second;
    }
  }
  // Computed outside the lock: two threads missing on one key both compute the same band.
  std::optional<FlowBand> result = computeBand(key.top.value(), key.height.value());
  std::lock_guard lock(storage_->memoMutex);
  storage_->memo.insert_or_assign(key, result);
  ++storage_->computationCount;
  return result;
}

int ShapeFlowGeometry::computationCount() const {
  std::lock_guard lock(storage_->memoMutex);
  return storage_->computationCount;
}

double ShapeFlowGeometry::widestBandWidth(const BandRequest& request) const {
  double widest = 0;
  for (const FlowBand& band : storage_->selectedCriticalBands) {
    if (auto constrained = request.constrained(band)) {
      widest = std::max(widest, constrained->width());
    }
  }
  return widest;
}

std::optional<BandPlacement> ShapeFlowGeometry::firstFittingBand(const BandRequest& request,
                                                                 double top, double height,
                                                                 double maximumTop) const {
  if (!std::isfinite(top) || !(height > 0) || !std::isfinite(height) ||
      !std::isfinite(maximumTop) || maximumTop < top || !request.isValid()) {
    return std::nullopt;
  }
  // What one probe decided: a placement, the end of the search, or go on.
  enum class Verdict { fits, stop, next };
  std::optional<BandPlacement> placement;
  auto probe = [&](double y, std::optional<FlowBand>* fitting = nullptr) {
    const std::optional<FlowBand> b = band(y, height);
    if (!b) {
      return Verdict::next;
    }
    if (auto constrained = request.constrained(*b)) {
      placement = BandPlacement{y, constrained->lower, constrained->upper};
      if (fitting) {
        *fitting = constrained;
      }
      return Verdict::fits;
    }
    return request.searchesPastNarrowBands ? Verdict::next : Verdict::stop;
  };
  auto snap = [top](double y, bool up) {
    if (!(y > top)) {
      return top;
    }
    const double quarters = 4 * (y - top);
    if (!std::isfinite(quarters) || quarters >= kTwoTo63) {
      return y;
    }
    return top + (up ? std::ceil(quarters) : std::floor(quarters)) / 4;
  };

  switch (probe(top)) {
    case Verdict::fits:
      return placement;
    case Verdict::stop:
      return std::nullopt;
    case Verdict::next:
      break;
  }
  const std::vector<double> candidates = candidateTops(request, top, height, maximumTop);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const double y = candidates[i];
    if (std::isfinite(y) && snap(y, true) == y) {
      const Verdict verdict = probe(y);
      if (verdict != Verdict::next) {
        return placement;
      }
    }
    if (i + 1 == candidates.size()) {
      break;
    }
    const double n = candidates[i + 1];
    const double u = snap(std::nextafter(y, kInfinity), true);
    const double w = snap(std::nextafter(n, -kInfinity), false);
    if (!(w >= u && u > y && n > w)) {
      continue;
    }
    if (probe(u) != Verdict::next) {
      return placement;
    }
    if (w > u) {
      std::optional<FlowBand> fit;
      switch (probe(w, &fit)) {
        case Verdict::fits:
          return earliestFittingTop(request, top, height, u, w, *fit);
        case Verdict::stop:
          return std::nullopt;
        case Verdict::next:
          break;
      }
    }
  }
  return std::nullopt;
}

BandPlacement ShapeFlowGeometry::earliestFittingTop(const BandRequest& request, double origin,
                                                    double height, double failing, double fitting,
                                                    const FlowBand& fit) const {
  auto fitsAt = [&](double y) -> std::optional<FlowBand> {
    if (!std::isfinite(y)) {
      return std::nullopt;
    }
    const std::optional<FlowBand> b = band(y, height);
    return b ? request.constrained(*b) : std::nullopt;
  };
  // The grid step of a top, when it is a usable integer.
  auto gridIndex = [origin](double y) -> std::optional<std::int64_t> {
    const double difference = y - origin;
    if (!std::isfinite(difference) || difference < 0 || !(4 * difference < kTwoTo63)) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(std::round(4 * difference));
  };
  FlowBand best = fit;
  const std::optional<std::int64_t> failingIndex = gridIndex(failing);
  const std::optional<std::int64_t> fittingIndex = gridIndex(fitting);
  if (failingIndex && fittingIndex) {
    std::int64_t lo = *failingIndex;
    std::int64_t hi = *fittingIndex;
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (auto constrained = fitsAt(origin + double(mid) / 4)) {
        hi = mid;
        best = *constrained;
      } else {
        lo = mid;
      }
    }
    return {origin + double(hi) / 4, best.lower, best.upper};
  }
  // Beyond the integer grid: bisect the doubles themselves, within a bounded number of
  // probes.
  constexpr int kMaximumProbes = 2048;
  double fitTop = fitting;
  double failTop = failing;
  for (int round = 0; round < kMaximumProbes; ++round) {
    const double next = std::nextafter(failTop, std::numeric_limits<double>::infinity());
    if (!(fitTop > next)) {
      break;
    }
    const double mid = 0.5 * fitTop + 0.5 * failTop;
    const double probeTop = mid > failTop ? mid : next;
    if (!(fitTop > probeTop)) {
      break;
    }
    if (auto constrained = fitsAt(probeTop)) {
      fitTop = probeTop;
      best = *constrained;
    } else {
      failTop = probeTop;
    }
  }
  return {fitTop, best.lower, best.upper};
}

std::vector<double> ShapeFlowGeometry::computeCriticalScanlines() const {
  const std::vector<FlowSegment>& segments = storage_->segments;
  if (segments.empty()) {
    return {};
  }
  double yMin = std::numeric_limits<double>::infinity();
  double yMax = -std::numeric_limits<double>::infinity();
  for (const FlowSegment& s : segments) {
    yMin = std::min(yMin, minY(s));
    yMax = std::max(yMax, maxY(s));
  }
  if (!(yMax > yMin)) {
    return {};
  }
  const double cx = storage_->labelOriginInNode.x() + storage_->labelSize.width() / 2;
  const double probes[] = {cx - nonNegative(storage_->contentInsets.left), cx,
                           cx + nonNegative(storage_->contentInsets.right)};
  std::vector<double> raw;
  for (const FlowSegment& s : segments) {
    raw.push_back(minY(s));
    raw.push_back(maxY(s));
    const double dx = s.end.x() - s.start.x();
    if (std::abs(dx) <= kTolerance) {
      continue;
    }
    for (double x : probes) {
      if (minX(s) <= x && x <= std::max(s.start.x(), s.end.x())) {
        const double u = (x - s.start.x()) / dx;
        if (u >= 0 && u <= 1) {
          raw.push_back(s.start.y() + u * (s.end.y() - s.start.y()));
        }
      }
    }
  }
  sortDistinct(raw);
  const double epsilon = std::max((yMax - yMin) / 1'000'000, 0.0001);
  std::vector<double> lines;
  for (size_t i = 0; i < raw.size(); ++i) {
    const double v = raw[i];
    if (yMin <= v && v < yMax) {
      lines.push_back(v);
    }
    if (yMin <= v - epsilon) {
      lines.push_back(v - epsilon);
    }
    if (v + epsilon < yMax) {
      lines.push_back(v + epsilon);
    }
    if (i + 1 < raw.size()) {
      const double mid = (v + raw[i + 1]) * 0.5;
      if (yMin <= mid && mid < yMax) {
        lines.push_back(mid);
      }
    }
  }
  sortDistinct(lines);
  return lines;
}

} // namespace zentact::shapes
