#include "CorvaneAppKit/shapes/ShapeRepresentation.h"

#include "CorvaneAppKit/shapes/BasicShapes.h"
#include "CorvaneAppKit/shapes/BubbleShapes.h"
#include "CorvaneAppKit/shapes/CloudShapes.h"
#include "CorvaneAppKit/shapes/EdgePatternShapes.h"
#include "CorvaneAppKit/shapes/EmblemShapes.h"
#include "CorvaneAppKit/shapes/FlowchartShapes.h"
#include "CorvaneAppKit/shapes/HandDrawnShapes.h"
#include "CorvaneAppKit/shapes/NoteShapes.h"
#include "CorvaneAppKit/shapes/Ornaments.h"
#include "CorvaneAppKit/shapes/Polygons.h"

#include "basis/core/Error.h"

#include <cmath>
#include <limits>

namespace zentact::shapes {

namespace {

// Drift of a division that should give whole points is snapped away.
double snapped(double x) {
  const double n = std::round(x);
  const double tolerance = std::max(x, 1.0) * 16 * std::numeric_limits<double>::epsilon();
  return std::abs(x - n) <= tolerance ? n : x;
}

} // namespace

std::unique_ptr<ShapeModel> makeShapeModel(ShapeType type) {
  switch (type) {
    case ShapeType::line:
      return std::make_unique<LineShapeModel>();
    case ShapeType::doubleLine:
      return std::make_unique<DoubleLineShapeModel>();
    case ShapeType::rectangle:
      return std::make_unique<RectangleShapeModel>();
    case ShapeType::rounded:
      return std::make_unique<RoundedShapeModel>();
    case ShapeType::pill:
      return std::make_unique<PillShapeModel>();
    case ShapeType::ellipse:
    case ShapeType::circle:
      return std::make_unique<EllipseShapeModel>(type);
    case ShapeType::sticky:
      return std::make_unique<StickyShapeModel>();
    case ShapeType::lozenge:
      return std::make_unique<LozengeShapeModel>();
    case ShapeType::triangle:
      return std::make_unique<TriangleShapeModel>();
    case ShapeType::diamond:
      return std::make_unique<DiamondShapeModel>();
    case ShapeType::star:
      return std::make_unique<StarShapeModel>();
    case ShapeType::hexagon:
      return std::make_unique<HexagonShapeModel>();
    case ShapeType::octagon:
      return std::make_unique<OctagonShapeModel>();
    case ShapeType::heart:
      return std::make_unique<HeartShapeModel>();
    case ShapeType::shield:
      return std::make_unique<ShieldShapeModel>();
    case ShapeType::parentheses:
    case ShapeType::brackets:
    case ShapeType::braces:
    case ShapeType::angleQuotes:
    case ShapeType::doubleQuotes:
    case ShapeType::cornerMarks:
      return std::make_unique<OrnamentalShapeModel>(type);
    case ShapeType::arrowLeft:
      return std::make_unique<ArrowLeftShapeModel>();
    case ShapeType::arrowRight:
      return std::make_unique<ArrowRightShapeModel>();
    case ShapeType::parallelogram:
      return std::make_unique<ParallelogramShapeModel>();
    case ShapeType::speechBubble:
      return std::make_unique<SpeechBubbleShapeModel>();
    case ShapeType::trapezoid:
      return std::make_unique<TrapezoidShapeModel>(0.18);
    case ShapeType::folder:
      return std::make_unique<FolderShapeModel>();
    case ShapeType::hexagonStraight:
      return std::make_unique<HexagonStraightShapeModel>();
    case ShapeType::octagonStraight:
      return std::make_unique<OctagonStraightShapeModel>();
    case ShapeType::document:
      return std::make_unique<DocumentShapeModel>();
    case ShapeType::database:
      return std::make_unique<DatabaseShapeModel>();
    case ShapeType::predefinedProcess:
      return std::make_unique<PredefinedProcessShapeModel>();
    case ShapeType::manualInput:
      return std::make_unique<ManualInputShapeModel>();
    case ShapeType::preparation:
      return std::make_unique<PreparationShapeModel>();
    case ShapeType::comicBubble:
      return std::make_unique<ComicBubbleShapeModel>();
    case ShapeType::arch:
      return std::make_unique<ArchShapeModel>();
    case ShapeType::quatrefoil:
      return std::make_unique<QuatrefoilShapeModel>();
    case ShapeType::tapedNote:
      return std::make_unique<TapedNoteShapeModel>();
    case ShapeType::tapedNoteCorners:
      return std::make_unique<TapedNoteCornersShapeModel>();
    case ShapeType::cloud:
      return std::make_unique<CloudShapeModel>();
    case ShapeType::bubblyCloud:
      return std::make_unique<BubblyCloudShapeModel>();
    case ShapeType::scribbled:
      return std::make_unique<ScribbledShapeModel>();
    case ShapeType::tornPaper:
      return std::make_unique<TornPaperShapeModel>();
    case ShapeType::scalloped:
      return std::make_unique<ScallopedShapeModel>();
    case ShapeType::zigzag:
      return std::make_unique<ZigzagShapeModel>();
    case ShapeType::curly:
      return std::make_unique<CurlyShapeModel>();
    case ShapeType::ecg:
      return std::make_unique<ECGShapeModel>();
    case ShapeType::oceanWaves:
      return std::make_unique<OceanWavesShapeModel>();
  }
  throw basis::Exception(
      QStringLiteral("No shape model for the shape type %1").arg(rawValue(type)));
}

ShapeRepresentation::ShapeRepresentation(ShapeType type)
    : ShapeRepresentation(type, std::nullopt) {}

ShapeRepresentation::ShapeRepresentation(ShapeType type, std::optional<double> roundedCornerRadius)
    : type_(type) {
  if (roundedCornerRadius && type == ShapeType::rounded) {
    radius_ = roundedCornerRadius;
    model_ = std::make_unique<AuthoredRoundedShapeModel>(*roundedCornerRadius);
  } else {
    model_ = makeShapeModel(type);
  }
}

ShapeRepresentation::ShapeRepresentation(const ShapeRepresentation& other)
    : type_(other.type_), radius_(other.radius_), model_(other.model_->clone()) {}

ShapeRepresentation& ShapeRepresentation::operator=(const ShapeRepresentation& other) {
  if (this != &other) {
    type_ = other.type_;
    radius_ = other.radius_;
    model_ = other.model_->clone();
  }
  return *this;
}

OptionalPath ShapeRepresentation::createPath(const QRectF& rect,
                                             const ShapeDrawingOptions& options) const {
  return model_->createPath(rect, options);
}

OptionalPath ShapeRepresentation::createFillPath(const QRectF& rect,
                                                 const ShapeDrawingOptions& options) const {
  return model_->createFillPath(rect, options);
}

OptionalPath ShapeRepresentation::decorationPath(const QRectF& rect,
                                                 const QString& nodeIdentifier) const {
  return model_->decorationPath(rect, nodeIdentifier);
}

OptionalPath ShapeRepresentation::accentPath(const QRectF& rect,
                                             const QString& nodeIdentifier) const {
  return model_->accentPath(rect, nodeIdentifier);
}

ShapeAccentPaint ShapeRepresentation::accentPaint() const {
  return model_->accentPaint();
}

EdgeInsets ShapeRepresentation::paintOverflow(const QRectF& rect, double strokeWidth) const {
  return model_->paintOverflow(rect, strokeWidth);
}

ShapeSizingPolicy ShapeRepresentation::sizingPolicy() const {
  return model_->sizingPolicy();
}

EdgeInsets ShapeRepresentation::paddingInsets(const QSizeF& size, double strokeWidth) const {
  if (const OrnamentModel* ornament = Ornaments::model(type_)) {
    return ornament->paddingInsets(size);
  }
  return model_->textPaddingInsetsForStroke(size, strokeWidth);
}

EdgeInsets ShapeRepresentation::enclosingPaddingInsets(const QSizeF& size, double basePadding,
                                                       std::optional<double> minimumOuterWidth,
                                                       double strokeWidth) const {
  if (!radius_) {
    return paddingInsets(size, strokeWidth);
  }
  const double k = roundedCornerInsetFraction();
  const double d = 1 - k;
  const double w = size.width() + 2 * basePadding;
  const double h = size.height() + 2 * basePadding;
  const double outerWidth = std::ceil(std::max(minimumOuterWidth.value_or(0), w / d));
  const double outerHeight = h / d >= 0 ? std::ceil(h / d) : 0;
  const double radius = std::min(0.5 * std::min(outerWidth, outerHeight), *radius_);
  const double inset = k * radius;
  return {inset, inset, inset, inset};
}

QSizeF ShapeRepresentation::constrainedNodeSize(const QSizeF& proposed,
                                                const WidthIntent& widthIntent) const {
  const ShapeSizingPolicy policy = model_->sizingPolicy();
  const double minW = policy.minimumSize().width();
  const double minH = policy.minimumSize().height();
  const double w = proposed.width();
  const double h = proposed.height();
  if ((!policy.isAspectLocked() && minW == 0 && minH == 0) || !std::isfinite(w) ||
      !std::isfinite(h) || w < 0 || h < 0) {
    return proposed;
  }
  double width = w;
  if (minW >= 0) {
    width = std::max(width, minW);
  }
  if (widthIntent.kind != WidthIntent::Kind::automatic && widthIntent.width >= 0) {
    width = std::max(width, widthIntent.width);
  }
  double height = std::max(h, minH > 0 ? minH : 0);
  const std::optional<double> ratio = policy.aspectRatio();
  if (ratio && *ratio > 0 && width > 0 && height > 0) {
    const double q = width / height;
    if (q > *ratio) {
      const double fitted = snapped(width / *ratio);
      if (std::isfinite(fitted)) {
        height = std::max(height, fitted);
      }
    } else if (q < *ratio) {
      const double fitted = snapped(*ratio * height);
      if (std::isfinite(fitted)) {
        width = std::max(width, fitted);
      }
    }
  }
  return {width, height};
}

std::optional<UnderlineShapeGeometry> ShapeRepresentation::underlineGeometry(
    const QRectF& rect, double strokeWidth) const {
  if (type_ == ShapeType::line) {
    return UnderlineShapeGeometry(rect, UnderlineShapeGeometry::Style::single, strokeWidth);
  }
  if (type_ == ShapeType::doubleLine) {
    return UnderlineShapeGeometry(rect, UnderlineShapeGeometry::Style::doubleRule, strokeWidth);
  }
  return std::nullopt;
}

OptionalPath ShapeRepresentation::createTaillessCommunicationBubbleBodyPath(
    const QRectF& rect) const {
  const auto* bubble = dynamic_cast<const TaillessCommunicationBubbleBodyModel*>(model_.get());
  return bubble ? bubble->taillessBodyPath(rect) : std::nullopt;
}

std::optional<ShapeTextInteriorRegion>
ShapeRepresentation::taillessCommunicationBubbleTextInteriorRegion(const QRectF& rect) const {
  const auto* bubble = dynamic_cast<const TaillessCommunicationBubbleBodyModel*>(model_.get());
  return bubble ? std::optional(bubble->taillessBodyTextInteriorRegion(rect)) : std::nullopt;
}

std::optional<EdgeInsets> ShapeRepresentation::taillessCommunicationBubbleTextPaddingInsets(
    const QSizeF& size) const {
  const auto* bubble = dynamic_cast<const TaillessCommunicationBubbleBodyModel*>(model_.get());
  return bubble ? std::optional(bubble->taillessBodyTextPaddingInsets(size)) : std::nullopt;
}

} // namespace zentact::shapes
