#include "CorvaneAppKit/shapes/Ornaments.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zentact::shapes {

namespace {

constexpr double kQuoteGlyphSide = 10;

// The opening double-quote marks in their glyph box.
const std::vector<FractionStep>& openingQuoteSteps() {
  static const std::vector<FractionStep> steps = {
      moveStep(0.37556, 0.54222),
      curveStep(0.14249, 0.52043, 0.30987, 0.45698, 0.20799, 0.43857),
      curveStep(0.31686, 0.15364, 0.16999, 0.38706, 0.24365, 0.25104),
      curveStep(0.22536, 0.02551, 0.37737, 0.07314, 0.28575, -0.05483),
      curveStep(0.05609, 0.86616, 0.07805, 0.22137, -0.08969, 0.59159),
      curveStep(0.35208, 0.95236, 0.12239, 0.99098, 0.25563, 1.04728),
      curveStep(0.37556, 0.54222, 0.44749, 0.85845, 0.46285, 0.65549),
      closeStep(),
      moveStep(0.94246, 0.54222),
      curveStep(0.70939, 0.52043, 0.87676, 0.45698, 0.77488, 0.43857),
      curveStep(0.88376, 0.15364, 0.73689, 0.38706, 0.81054, 0.25104),
      curveStep(0.79225, 0.02551, 0.94427, 0.07314, 0.85264, -0.05483),
      curveStep(0.62303, 0.86616, 0.64494, 0.22143, 0.4772, 0.59165),
      curveStep(0.91902, 0.95236, 0.68932, 0.99098, 0.82256, 1.04728),
      curveStep(0.94246, 0.54222, 1.01444, 0.85845, 1.02974, 0.65549),
      closeStep()};
  return steps;
}

// The closing marks: the opening ones turned half a turn about the glyph box's centre,
// with one handle of the second mark kept as drawn.
const std::vector<FractionStep>& closingQuoteSteps() {
  static const std::vector<FractionStep> steps = [] {
    std::vector<FractionStep> turned = openingQuoteSteps();
    auto turn = [](QPointF& p) { p = QPointF(1 - p.x(), 1 - p.y()); };
    for (FractionStep& step : turned) {
      turn(step.end);
      turn(step.control1);
      turn(step.control2);
    }
    turned[14].control1 = QPointF(-0.01438, 0.14155);
    return turned;
  }();
  return steps;
}

// The 10-point square centred on the rectangle.
QRectF quoteGlyphBox(const QRectF& rect) {
  const QRectF r = rect.normalized();
  return {r.left() + (r.width() - 16) * 0.5 + 3, r.top() + (r.height() - 16) * 0.5 + 3,
          kQuoteGlyphSide, kQuoteGlyphSide};
}

PathPair cornerMarkPaths(const QRectF& rect, double ratio, double minimum, double maximum) {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  const double s = std::min(r.width(), r.height());
  const double arm = std::min(s, std::min(maximum, std::max(minimum, ratio * s)));
  BezierPath left;
  left.moveTo({r.left() + arm, r.top()});
  left.lineTo(r.topLeft());
  left.lineTo({r.left(), r.top() + arm});
  BezierPath right;
  right.moveTo({r.right() - arm, r.bottom()});
  right.lineTo(r.bottomRight());
  right.lineTo({r.right(), r.bottom() - arm});
  return std::make_pair(std::move(left), std::move(right));
}

// The stroke marks mirrored for the right side: x measured from the left edge is
// measured from the right edge instead.
QRectF mirrored(const QRectF& r) {
  return {r.right(), r.top(), -r.width(), r.height()};
}

// Open marks through fraction steps of a drawable rectangle; an empty path otherwise.
BezierPath strokeMark(const QRectF& rect, bool right, const std::vector<FractionStep>& steps) {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  return fractionPath(right ? mirrored(r) : r, steps);
}

// The left marks, opening to the right; the right marks are their mirror images.
const std::vector<FractionStep>& parenthesisSteps() {
  static const std::vector<FractionStep> steps = {moveStep(1, 0), curveStep(0, 0.5, 0, 0.2, 0, 0.3),
                                                  curveStep(1, 1, 0, 0.7, 0, 0.8)};
  return steps;
}

const std::vector<FractionStep>& bracketSteps() {
  static const std::vector<FractionStep> steps = {moveStep(1, 0), lineStep(0, 0), lineStep(0, 1),
                                                  lineStep(1, 1)};
  return steps;
}

const std::vector<FractionStep>& braceSteps() {
  static const std::vector<FractionStep> steps = {
      moveStep(1, 0), curveStep(0.5, 0.4, 0, 0.1, 0.5, 0.3), curveStep(0, 0.5, 0.5, 0.45, 0.2, 0.5),
      curveStep(0.5, 0.6, 0.2, 0.5, 0.5, 0.55), curveStep(1, 1, 0.5, 0.7, 0, 0.9)};
  return steps;
}

const std::vector<FractionStep>& angleSteps() {
  static const std::vector<FractionStep> steps = {moveStep(1, 0), lineStep(0, 0.5), lineStep(1, 1)};
  return steps;
}

} // namespace

PathPair OrnamentModel::wholeRectPaths(const QRectF&) const {
  return std::nullopt;
}

EdgeInsets OrnamentModel::paddingInsets(const QSizeF& contentSize) const {
  const double inset = 0.1 * std::min(contentSize.width(), contentSize.height());
  return {inset, inset, inset, inset};
}

EdgeInsets OrnamentModel::paintOverflow(const QRectF&) const {
  return {};
}

OptionalPath ParenthesesOrnamentModel::leftPath(const QRectF& rect) const {
  return strokeMark(rect, false, parenthesisSteps());
}

OptionalPath ParenthesesOrnamentModel::rightPath(const QRectF& rect) const {
  return strokeMark(rect, true, parenthesisSteps());
}

OptionalPath BracketsOrnamentModel::leftPath(const QRectF& rect) const {
  return strokeMark(rect, false, bracketSteps());
}

OptionalPath BracketsOrnamentModel::rightPath(const QRectF& rect) const {
  return strokeMark(rect, true, bracketSteps());
}

OptionalPath BracesOrnamentModel::leftPath(const QRectF& rect) const {
  return strokeMark(rect, false, braceSteps());
}

OptionalPath BracesOrnamentModel::rightPath(const QRectF& rect) const {
  return strokeMark(rect, true, braceSteps());
}

OptionalPath AngleQuotesOrnamentModel::leftPath(const QRectF& rect) const {
  return strokeMark(rect, false, angleSteps());
}

OptionalPath AngleQuotesOrnamentModel::rightPath(const QRectF& rect) const {
  return strokeMark(rect, true, angleSteps());
}

OptionalPath DoubleQuotesOrnamentModel::leftPath(const QRectF& rect) const {
  return fractionPath(quoteGlyphBox(rect), openingQuoteSteps());
}

OptionalPath DoubleQuotesOrnamentModel::rightPath(const QRectF& rect) const {
  return fractionPath(quoteGlyphBox(rect), closingQuoteSteps());
}

EdgeInsets DoubleQuotesOrnamentModel::paddingInsets(const QSizeF& contentSize) const {
  const double w = contentSize.width();
  const double h = contentSize.height();
  const double m = std::min(w, h);
  if (w > h) {
    return {0.02 * m, (w - h) / 20 + 0.02 * m, 0.02 * m, (w - h) / 20 + 0.02 * m};
  }
  return {(h - w) / 20 + 0.02 * m, 0.02 * m, (h - w) / 20 + 0.02 * m, 0.02 * m};
}

EdgeInsets DoubleQuotesOrnamentModel::paintOverflow(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return {};
  }
  const double p = paddingInsets(r.size()).left;
  const QRectF leftBox(r.left() + 3, r.top() + 3, p - 3, r.height() - 6);
  const QRectF rightBox(r.right() - p, r.top() + 3, p - 3, r.height() - 6);
  const QRectF u = quoteGlyphBox(leftBox).united(quoteGlyphBox(rightBox));
  auto atLeastZero = [](double v) { return v > 0 ? v : 0; };
  return {atLeastZero(r.top() - u.top()), atLeastZero(r.left() - u.left()),
          atLeastZero(u.bottom() - r.bottom()), atLeastZero(u.right() - r.right())};
}

PathPair CornerMarksOrnamentModel::wholeRectPaths(const QRectF& rect) const {
  return cornerMarkPaths(rect, 0.35, 14, 28);
}

namespace Ornaments {

const OrnamentModel* model(ShapeType type) {
  static const ParenthesesOrnamentModel parentheses;
  static const BracketsOrnamentModel brackets;
  static const BracesOrnamentModel braces;
  static const AngleQuotesOrnamentModel angleQuotes;
  static const DoubleQuotesOrnamentModel doubleQuotes;
  static const CornerMarksOrnamentModel cornerMarks;
  static const std::array<const OrnamentModel*, 6> table = {
      &parentheses, &brackets, &braces, &angleQuotes, &doubleQuotes, &cornerMarks};
  if (!isOrnamentType(type)) {
    return nullptr;
  }
  return table[shapeTypeIndex(type) - shapeTypeIndex(ShapeType::parentheses)];
}

OptionalPath leftPath(ShapeType type, const QRectF& rect) {
  const OrnamentModel* m = model(type);
  return m ? m->leftPath(rect) : std::nullopt;
}

OptionalPath rightPath(ShapeType type, const QRectF& rect) {
  const OrnamentModel* m = model(type);
  return m ? m->rightPath(rect) : std::nullopt;
}

PathPair wholeRectPaths(ShapeType type, const QRectF& rect) {
  const OrnamentModel* m = model(type);
  return m ? m->wholeRectPaths(rect) : std::nullopt;
}

PathPair groupCornerMarksPaths(const QRectF& rect) {
  return cornerMarkPaths(rect, 0.12, 22, 64);
}

std::optional<EdgeInsets> paddingInsets(ShapeType type, const QSizeF& contentSize) {
  const OrnamentModel* m = model(type);
  return m ? std::optional(m->paddingInsets(contentSize)) : std::nullopt;
}

} // namespace Ornaments

EdgeInsets OrnamentalShapeModel::paintOverflow(const QRectF& rect, double) const {
  const OrnamentModel* m = Ornaments::model(type());
  return m ? m->paintOverflow(rect) : EdgeInsets{};
}

} // namespace zentact::shapes
