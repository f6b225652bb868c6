#pragma once
// The horizontal bands that contour text flows along: the flattened outline of a
// node's shape cut by the top and bottom scanlines of a line. Built once per shape,
// size and insets; bands of lines are memoised per quarter-point top and height under
// a mutex, so one geometry may be queried from several threads. Bands are in label
// coordinates (x = 0 at the label's left edge); the outline is in node coordinates.

#include "Fundex/CGRect/BezierPath.h"
#include "Fundex/CGRect/EdgeInsets.h"

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zentact::shapes {

struct FlowSegment {
  QPointF start;
  QPointF end;
  bool operator==(const FlowSegment&) const = default;
};

// A closed interval of x.
struct FlowBand {
  double lower = 0;
  double upper = 0;
  double width() const { return upper - lower; }
  bool operator==(const FlowBand&) const = default;
};

// A coordinate snapped to quarter points; values beyond the range keep their exact value.
struct QuarterPointCoordinate {
  std::int64_t quarterPoints = 0;
  std::optional<double> exactOverflowValue;

  explicit QuarterPointCoordinate(double x);
  double value() const;
  bool operator==(const QuarterPointCoordinate&) const = default;
};

struct BandKey {
  QuarterPointCoordinate top;
  QuarterPointCoordinate height;
  bool operator==(const BandKey&) const = default;
};

struct BandKeyHash {
  std::size_t operator()(const BandKey& key) const;
};

// What a paragraph asks of a band: insets at both edges, optional limits and a
// minimum width.
struct BandRequest {
  double leftInset = 0;
  double rightInset = 0;
  std::optional<double> minimumX;
  std::optional<double> maximumX;
  double minimumWidth = 0;
  bool searchesPastNarrowBands = false;

  bool isValid() const;
  // The band under this request's insets and limits, when it fits.
  std::optional<FlowBand> constrained(const FlowBand& band) const;
};

// A line top and its constrained band.
struct BandPlacement {
  double top = 0;
  double minX = 0;
  double maxX = 0;
  bool operator==(const BandPlacement&) const = default;
};

class ShapeFlowGeometry {
public:
  enum class BandSelectionPolicy {
    // Only bands holding the label's horizontal centre qualify.
    centerAnchored,
    // Every band qualifies.
    widestDegenerate,
  };

  // The straight segments of an already flattened path (curves count by their chord),
  // every subpath closed, sorted by top then left.
  static std::vector<FlowSegment> segments(const geometry::BezierPath& flattenedPath);

  ShapeFlowGeometry(std::vector<FlowSegment> segments, const QSizeF& labelSize,
                    const QPointF& labelOriginInNode, const geometry::EdgeInsets& contentInsets,
                    double minimumBandWidth);

  // The memoised band of a line of the given top and height (label coordinates).
  std::optional<FlowBand> band(double top, double height) const;
  // The band without the memo.
  std::optional<FlowBand> computeBand(double top, double height) const;
  // The widest constrained band over the critical scanlines; 0 when none fits.
  double widestBandWidth(const BandRequest& request) const;
  // The first line top from `top` down to `maximumTop` whose band the request fits, on
  // the quarter-point grid anchored at `top`. A band that exists but is too narrow ends
  // the search unless the request searches past narrow bands. None for non-finite or
  // non-positive arguments, an invalid request or maximumTop < top.
  std::optional<BandPlacement> firstFittingBand(const BandRequest& request, double top,
                                                double height, double maximumTop) const;
  // The tops in [top, maximumTop] at which the band of a line of this height can change
  // its fitness under the request: distinct, ascending, both ends included. The search
  // probes these instead of every quarter point.
  std::vector<double> candidateTops(const BandRequest& request, double top, double height,
                                    double maximumTop) const;

  const std::vector<FlowSegment>& flowSegments() const { return storage_->segments; }
  const std::vector<double>& criticalScanlines() const { return storage_->criticalScanlines; }
  const std::vector<FlowBand>& selectedCriticalBands() const {
    return storage_->selectedCriticalBands;
  }
  double maximumBandWidth() const { return storage_->maximumBandWidth; }
  BandSelectionPolicy bandSelectionPolicy() const { return storage_->policy; }
  // Bands computed on memo misses so far.
  int computationCount() const;

  // The crossings of a node-coordinate scanline paired into intervals (even-odd).
  std::vector<FlowBand> intervalsAt(double y) const;

private:
  struct Storage {
    std::vector<FlowSegment> segments;
    QSizeF labelSize;
    QPointF labelOriginInNode;
    geometry::EdgeInsets contentInsets;
    double minimumBandWidth = 0;
    double maximumBandWidth = 0;
    std::vector<FlowBand> selectedCriticalBands;
    std::vector<double> criticalScanlines;
    BandSelectionPolicy policy = BandSelectionPolicy::widestDegenerate;
    std::mutex memoMutex;
    std::unordered_map<BandKey, std::optional<FlowBand>, BandKeyHash> memo;
    int computationCount = 0;
  };

  std::optional<FlowBand> clip(const FlowBand& interval, double minimumWidth) const;
  std::optional<FlowBand> choose(const std::vector<FlowBand>& candidates,
                                 BandSelectionPolicy policy) const;
  // The position of the chosen band, or none.
  std::optional<size_t> chooseIndex(const std::vector<FlowBand>& candidates,
                                    BandSelectionPolicy policy) const;
  // The earliest top between a failing and a fitting top on the search grid.
  BandPlacement earliestFittingTop(const BandRequest& request, double origin, double height,
                                   double failing, double fitting, const FlowBand& fit) const;
  // Every overlap of an interval of the first list with one of the second, clipped.
  std::vector<FlowBand> pairedBands(const std::vector<FlowBand>& first,
                                    const std::vector<FlowBand>& second, double minimumWidth) const;
  std::vector<FlowBand> selfPairedBands(double y, double minimumWidth) const;
  std::vector<double> computeCriticalScanlines() const;

  // Copies share the storage and its memo.
  std::shared_ptr<Storage> storage_;
};

} // namespace zentact::shapes
