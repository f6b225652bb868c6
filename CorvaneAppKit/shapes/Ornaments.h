#pragma once
// The ornament shapes: instead of an outline, a pair of marks frames the text
// (parentheses, brackets, braces, angle quotes, double quotes) or two corner marks sit
// at its top-left and bottom-right corners. Ornaments picks the marks for a shape
// type; OrnamentalShapeModel is the shape model of the six types (no outline, only
// the paint overflow of the marks).

#include "CorvaneAppKit/shapes/ShapeModel.h"

#include <utility>

namespace zentact::shapes {

using PathPair = std::optional<std::pair<BezierPath, BezierPath>>;

class OrnamentModel {
public:
  virtual ~OrnamentModel() = default;
  // The marks for the box of one mark; none for the corner marks.
  virtual OptionalPath leftPath(const QRectF& rect) const = 0;
  virtual OptionalPath rightPath(const QRectF& rect) const = 0;
  // Marks that frame the whole area; only the corner marks have them.
  virtual PathPair wholeRectPaths(const QRectF& rect) const;
  // The room to leave around content of the size: 0.1 of the shorter side.
  virtual EdgeInsets paddingInsets(const QSizeF& contentSize) const;
  virtual EdgeInsets paintOverflow(const QRectF& rect) const;
};

class ParenthesesOrnamentModel : public OrnamentModel {
public:
  OptionalPath leftPath(const QRectF& rect) const override;
  OptionalPath rightPath(const QRectF& rect) const override;
};

class BracketsOrnamentModel : public OrnamentModel {
public:
  OptionalPath leftPath(const QRectF& rect) const override;
  OptionalPath rightPath(const QRectF& rect) const override;
};

class BracesOrnamentModel : public OrnamentModel {
public:
  OptionalPath leftPath(const QRectF& rect) const override;
  OptionalPath rightPath(const QRectF& rect) const override;
};

class AngleQuotesOrnamentModel : public OrnamentModel {
public:
  OptionalPath leftPath(const QRectF& rect) const override;
  OptionalPath rightPath(const QRectF& rect) const override;
};

// Fixed-size marks (a 10-point glyph box) centred on the rectangle, which may paint
// beyond a small node.
class DoubleQuotesOrnamentModel : public OrnamentModel {
public:
  OptionalPath leftPath(const QRectF& rect) const override;
  OptionalPath rightPath(const QRectF& rect) const override;
  EdgeInsets paddingInsets(const QSizeF& contentSize) const override;
  EdgeInsets paintOverflow(const QRectF& rect) const override;
};

class CornerMarksOrnamentModel : public OrnamentModel {
public:
  OptionalPath leftPath(const QRectF&) const override { return std::nullopt; }
  OptionalPath rightPath(const QRectF&) const override { return std::nullopt; }
  PathPair wholeRectPaths(const QRectF& rect) const override;
};

namespace Ornaments {

// The ornament model of an ornament type; null for every other type.
const OrnamentModel* model(ShapeType type);
OptionalPath leftPath(ShapeType type, const QRectF& rect);
OptionalPath rightPath(ShapeType type, const QRectF& rect);
PathPair wholeRectPaths(ShapeType type, const QRectF& rect);
// Corner marks framing a group, whatever its shape.
PathPair groupCornerMarksPaths(const QRectF& rect);
std::optional<EdgeInsets> paddingInsets(ShapeType type, const QSizeF& contentSize);

} // namespace Ornaments

class OrnamentalShapeModel : public BasicShapeModel<OrnamentalShapeModel> {
public:
  explicit OrnamentalShapeModel(ShapeType type) : BasicShapeModel(type) {}
  // No outline: the marks are drawn through Ornaments.
  OptionalPath createPath(const QRectF&, const ShapeDrawingOptions&) const override {
    return std::nullopt;
  }
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
};

} // namespace zentact::shapes
