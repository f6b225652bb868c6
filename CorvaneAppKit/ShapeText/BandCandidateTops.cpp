// The tops at which the band of a line of fixed height can change its fitness. Moving
// a line down moves every crossing of its top and bottom scanlines with a straight
// segment linearly with the top, so the analysis works on linear functions of the top
// and lists where their structure or order changes; it never evaluates the outline at
// individual tops, and its cost does not depend on the distance searched.
#include "CorvaneAppKit/ShapeText/ShapeFlowGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zentact::shapes {

namespace {

constexpr double kTolerance = 1e-6;

// A linear function of the line top, valueAtReference at the analysis' reference top.
// Every value of one analysis shares the reference, so differences are taken term by term.
struct AffineValue {
  double slope = 0;
  double valueAtReference = 0;
  double referenceTop = 0;

  double at(double t) const { return valueAtReference + slope * (t - referenceTop); }
  AffineValue plus(double offset) const { return {slope, valueAtReference + offset, referenceTop}; }
};

AffineValue constantValue(double value, double referenceTop) {
  return {0, value, referenceTop};
}

struct AffineBand {
  AffineValue lower;
  AffineValue upper;

  double width(double t) const { return upper.at(t) - lower.at(t); }
  double centre(double t) const { return (lower.at(t) + upper.at(t)) / 2; }
  AffineValue widthValue() const {
    return {upper.slope - lower.slope, upper.valueAtReference - lower.valueAtReference,
            lower.referenceTop};
  }
  AffineValue centreValue() const {
    return {(lower.slope + upper.slope) / 2, (lower.valueAtReference + upper.valueAtReference) / 2,
            lower.referenceTop};
  }
};

// A crossing of a line edge with one segment, alive for tops in [activeLowerTop,
// activeUpperTop).
struct AffineCrossing {
  AffineValue x;
  double activeLowerTop = 0;
  double activeUpperTop = 0;
};

// The events of one stage, kept when finite and strictly inside the gap.
class Events {
public:
  Events(double lo, double hi, std::vector<double>& sink) : lo_(lo), hi_(hi), sink_(sink) {}

  // Where f − g equals d.
  void where(const AffineValue& f, const AffineValue& g, double d) {
    const double slopes = f.slope - g.slope;
    if (slopes == 0) {
      return;
    }
    add(f.referenceTop + (d - (f.valueAtReference - g.valueAtReference)) / slopes);
  }
  void add(double t) {
    if (std::isfinite(t) && lo_ < t && t < hi_) {
      sink_.push_back(t);
    }
  }

private:
  double lo_;
  double hi_;
  std::vector<double>& sink_;
};

void sortDistinctWithin(std::vector<double>& values, double lo, double hi) {
  std::erase_if(values, [lo, hi](double v) { return !std::isfinite(v) || v < lo || v > hi; });
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

std::vector<double> ShapeFlowGeometry::candidateTops(const BandRequest& request, double top,
                                                     double height, double maximumTop) const {
  const Storage& s = *storage_;
  const double t0 = top;
  const double snappedTop = QuarterPointCoordinate(top).value();
  const double snappedHeight = QuarterPointCoordinate(height).value();
  const double ox = s.labelOriginInNode.x();
  const double oy = s.labelOriginInNode.y();
  const double W = s.labelSize.width();
  const double leftInset = s.contentInsets.left > 0 ? s.contentInsets.left : 0;
  const double rightInset = s.contentInsets.right > 0 ? s.contentInsets.right : 0;
  const double c = W / 2;
  const double mb = s.minimumBandWidth;
  const bool centred = s.policy == BandSelectionPolicy::centerAnchored;
  const AffineValue labelLeft = constantValue(ox, t0);
  const AffineValue labelRight = constantValue(ox + W, t0);

  auto crossings = [&](double offset) {
    std::vector<AffineCrossing> list;
    for (const FlowSegment& segment : s.segments) {
      const double dy = segment.end.y() - segment.start.y();
      if (!(std::abs(dy) > kTolerance)) {
        continue;
      }
      const double slope = (segment.end.x() - segment.start.x()) / dy;
      const double value =
          segment.start.x() + (snappedTop + oy + offset - segment.start.y()) * slope;
      const double shift = oy + offset + (snappedTop - t0);
      const double lower = std::min(segment.start.y(), segment.end.y()) - shift;
      const double upper = std::max(segment.start.y(), segment.end.y()) - shift;
      if (std::isfinite(slope) && std::isfinite(value) && std::isfinite(lower) &&
          std::isfinite(upper)) {
        list.push_back({{slope, value, t0}, lower, upper});
      }
    }
    return list;
  };
  const std::vector<AffineCrossing> topCrossings = crossings(0);
  const std::vector<AffineCrossing> bottomCrossings = crossings(snappedHeight);

  auto activeBands = [](const std::vector<AffineCrossing>& list, double t) {
    std::vector<const AffineCrossing*> active;
    for (const AffineCrossing& crossing : list) {
      if (crossing.activeLowerTop <= t && t < crossing.activeUpperTop) {
        active.push_back(&crossing);
      }
    }
    std::stable_sort(active.begin(), active.end(),
                     [t](const AffineCrossing* a, const AffineCrossing* b) {
                       const double va = a->x.at(t);
                       const double vb = b->x.at(t);
                       if (va != vb) {
                         return va < vb;
                       }
                       if (a->x.slope != b->x.slope) {
                         return a->x.slope < b->x.slope;
                       }
                       return a->x.valueAtReference < b->x.valueAtReference;
                     });
    std::vector<AffineBand> bands;
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      bands.push_back({active[i]->x, active[i + 1]->x});
    }
    return bands;
  };

  auto clippedBands = [&](double t) {
    auto wide = [t](std::vector<AffineBand> bands) {
      std::erase_if(bands, [t](const AffineBand& b) { return !(b.width(t) > kTolerance); });
      return bands;
    };
    const std::vector<AffineBand> topBands = wide(activeBands(topCrossings, t));
    const std::vector<AffineBand> bottomBands = wide(activeBands(bottomCrossings, t));
    std::vector<AffineBand> result;
    for (const AffineBand& upperLine : topBands) {
      for (const AffineBand& lowerLine : bottomBands) {
        AffineValue lower =
            upperLine.lower.at(t) < lowerLine.lower.at(t) ? lowerLine.lower : upperLine.lower;
        AffineValue upper =
            upperLine.upper.at(t) > lowerLine.upper.at(t) ? lowerLine.upper : upperLine.upper;
        if (lower.at(t) < ox) {
          lower = labelLeft;
        }
        if (upper.at(t) > ox + W) {
          upper = labelRight;
        }
        result.push_back({lower.plus(-ox).plus(leftInset), upper.plus(-ox).plus(-rightInset)});
      }
    }
    return result;
  };

  auto eligibleBands = [&](double t) {
    std::vector<AffineBand> bands = clippedBands(t);
    std::erase_if(bands, [&](const AffineBand& b) {
      const double w = b.width(t);
      const bool wideEnough = w > 0 && w >= mb;
      const bool holdsCentre =
          !centred || (b.lower.at(t) < c - kTolerance && b.upper.at(t) > c + kTolerance);
      return !(wideEnough && holdsCentre);
    });
    return bands;
  };

  auto bestBand = [&](double t) -> std::optional<AffineBand> {
    const std::vector<AffineBand> bands = eligibleBands(t);
    std::vector<FlowBand> values;
    for (const AffineBand& b : bands) {
      values.push_back({b.lower.at(t), b.upper.at(t)});
    }
    if (auto index = chooseIndex(values, BandSelectionPolicy::widestDegenerate)) {
      return bands[*index];
    }
    return std::nullopt;
  };

  // Stage 0: crossings entering or leaving a scanline, and crossings passing each other.
  std::vector<double> candidates{t0, maximumTop};
  {
    for (const std::vector<AffineCrossing>* list : {&topCrossings, &bottomCrossings}) {
      for (const AffineCrossing& crossing : *list) {
        candidates.push_back(crossing.activeLowerTop);
        candidates.push_back(crossing.activeUpperTop);
      }
      for (size_t i = 0; i < list->size(); ++i) {
        for (size_t j = i + 1; j < list->size(); ++j) {
          const AffineCrossing& a = (*list)[i];
          const AffineCrossing& b = (*list)[j];
          const double lo = std::max({t0, a.activeLowerTop, b.activeLowerTop});
          const double hi = std::min({maximumTop, a.activeUpperTop, b.activeUpperTop});
          if (hi > lo) {
            Events(lo, hi, candidates).where(a.x, b.x, 0);
          }
        }
      }
    }
  }
  sortDistinctWithin(candidates, t0, maximumTop);

  // Stages 1 to 6, each refining the gaps left by the previous ones at their midpoints.
  auto stage = [&](const std::function<void(double, Events&)>& findEvents) {
    std::vector<double> found;
    for (size_t i = 0; i + 1 < candidates.size(); ++i) {
      const double a = candidates[i];
      const double b = candidates[i + 1];
      const double m = 0.5 * a + 0.5 * b;
      if (!(a < m && m < b) || !std::isfinite(m)) {
        continue;
      }
      Events events(a, b, found);
      findEvents(m, events);
    }
    const double first = candidates.front();
    const double last = candidates.back();
    candidates.insert(candidates.end(), found.begin(), found.end());
    sortDistinctWithin(candidates, first, last);
  };

  stage([&](double m, Events& events) {
    const std::vector<AffineBand> topBands = activeBands(topCrossings, m);
    const std::vector<AffineBand> bottomBands = activeBands(bottomCrossings, m);
    for (const std::vector<AffineBand>* bands : {&topBands, &bottomBands}) {
      for (const AffineBand& b : *bands) {
        events.where(b.upper, b.lower, kTolerance);
      }
    }
    for (const AffineBand& t : topBands) {
      for (const AffineBand& b : bottomBands) {
        events.where(t.lower, b.lower, 0);
        events.where(t.lower, labelLeft, 0);
        events.where(b.lower, labelLeft, 0);
        events.where(t.upper, b.upper, 0);
        events.where(t.upper, labelRight, 0);
        events.where(b.upper, labelRight, 0);
      }
    }
  });
  stage([&](double m, Events& events) {
    for (const AffineBand& b : clippedBands(m)) {
      events.where(b.upper, b.lower, 0);
      events.where(b.upper, b.lower, mb);
      if (centred) {
        events.where(b.lower, constantValue(c - kTolerance, t0), 0);
        events.where(b.upper, constantValue(c + kTolerance, t0), 0);
      }
    }
  });
  stage([&](double m, Events& events) {
    for (const AffineBand& b : eligibleBands(m)) {
      events.where(b.centreValue(), constantValue(c, t0), 0);
    }
  });
  stage([&](double m, Events& events) {
    const std::vector<AffineBand> bands = eligibleBands(m);
    auto centreDistance = [&](const AffineBand& b) {
      const AffineValue centre = b.centreValue();
      if (b.centre(m) >= c) {
        return centre.plus(-c);
      }
      return AffineValue{-centre.slope, c - centre.valueAtReference, t0};
    };
    for (size_t i = 0; i < bands.size(); ++i) {
      for (size_t j = i + 1; j < bands.size(); ++j) {
        for (double d : {-kTolerance, kTolerance}) {
          events.where(bands[i].widthValue(), bands[j].widthValue(), d);
          events.where(centreDistance(bands[i]), centreDistance(bands[j]), d);
        }
        events.where(bands[i].lower, bands[j].lower, 0);
      }
    }
  });
  if (request.searchesPastNarrowBands) {
    stage([&](double m, Events& events) {
      const std::optional<AffineBand> best = bestBand(m);
      if (!best) {
        return;
      }
      if (request.minimumX) {
        events.where(best->lower.plus(request.leftInset), constantValue(*request.minimumX, t0), 0);
      }
      if (request.maximumX) {
        events.where(best->upper.plus(-request.rightInset), constantValue(*request.maximumX, t0),
                     0);
      }
    });
    stage([&](double m, Events& events) {
      const std::optional<AffineBand> best = bestBand(m);
      if (!best) {
        return;
      }
      AffineValue lower = best->lower.plus(request.leftInset);
      if (request.minimumX && *request.minimumX > lower.at(m)) {
        lower = constantValue(*request.minimumX, t0);
      }
      AffineValue upper = best->upper.plus(-request.rightInset);
      if (request.maximumX && *request.maximumX < upper.at(m)) {
        upper = constantValue(*request.maximumX, t0);
      }
      events.where(upper, lower, request.minimumWidth);
    });
  }
  return candidates;
}

} // namespace zentact::shapes
