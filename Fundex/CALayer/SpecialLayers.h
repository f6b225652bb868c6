#pragma once
// The kinds of layer that draw their own content: a gradient, a path (shape), a
// drawing block. They draw between the layer's background and its sublayers, in the
// layer's own coordinates. Main thread only, like every layer.

#include "Fundex/CALayer/Layer.h"

#include <QFont>
#include <QPainterPath>

#include <functional>
#include <optional>
#include <vector>

namespace zentact {

class GradientLayer : public Layer {
public:
  enum class Type { axial, radial };
  QString className() const override { return QStringLiteral("CAGradientLayer"); }

  // None: nothing is drawn.
  const std::optional<std::vector<QColor>>& colors() const { return colors_; }
  void setColors(std::optional<std::vector<QColor>> colors);
  // Stops 0 … 1, one per colour; none spreads the colours evenly.
  const std::optional<std::vector<double>>& locations() const { return locations_; }
  void setLocations(std::optional<std::vector<double>> locations);
  // Unit coordinates of the bounds in the layer's own space; default (0.5, 0) …
  QPointF startPoint() const { return startPoint_; }
  void setStartPoint(const QPointF& point);
  // … to (0.5, 1).
  QPointF endPoint() const { return endPoint_; }
  void setEndPoint(const QPointF& point);
  Type type() const { return type_; }
  void setType(Type type);

  bool drawsContent() const override { return colors_ && !colors_->empty(); }
  void drawInContext(QPainter& painter) override;

private:
  std::optional<std::vector<QColor>> colors_;
  std::optional<std::vector<double>> locations_;
  QPointF startPoint_{0.5, 0};
  QPointF endPoint_{0.5, 1};
  Type type_ = Type::axial;
};

class ShapeLayer : public Layer {
public:
  QString className() const override { return QStringLiteral("CAShapeLayer"); }

  const QPainterPath& path() const { return path_; }
  void setPath(const QPainterPath& path);
  // Default opaque black; none fills nothing.
  std::optional<QColor> fillColor() const { return fillColor_; }
  void setFillColor(std::optional<QColor> color);
  std::optional<QColor> strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<QColor> color);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);
  // Fraction of the path stroked, 0 … 1.
  double strokeStart() const { return strokeStart_; }
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeRange(double start, double end);
  // Dashes and gaps in points, alternating; empty draws a solid line.
  const std::vector<double>& lineDashPattern() const { return dashPattern_; }
  void setLineDashPattern(std::vector<double> pattern);
  // How far into the pattern the stroke starts ("lineDashPhase", animatable).
  double lineDashPhase() const { return dashPhase_; }
  void setLineDashPhase(double phase);

  bool drawsContent() const override { return !path_.isEmpty(); }
  void drawInContext(QPainter& painter) override;

protected:
  // "lineDashPhase", "lineWidth", "strokeStart" and "strokeEnd" animate.
  LayerValue customValue(const QString& key) const override;
  bool setCustomValue(const QString& key, const LayerValue& value) override;

private:
  QPainterPath path_;
  std::optional<QColor> fillColor_{QColor(0, 0, 0)};
  std::optional<QColor> strokeColor_;
  double lineWidth_ = 1;
  double strokeStart_ = 0;
  double strokeEnd_ = 1;
  std::vector<double> dashPattern_;
  double dashPhase_ = 0;
};

// A layer that draws a string in one font and colour, upright whichever way its space
// runs, aligned and wrapped in its bounds or cut short with an ellipsis.
class TextLayer : public Layer {
public:
  enum class Alignment { natural, left, right, center, justified };
  enum class Truncation { none, start, end, middle };
  QString className() const override { return QStringLiteral("CATextLayer"); }

  const QString& string() const { return string_; }
  void setString(const QString& string);
  const QFont& font() const { return font_; }
  void setFont(const QFont& font);
  // In points; 36 unless set.
  double fontSize() const { return fontSize_; }
  void setFontSize(double size);
  QColor foregroundColor() const { return foregroundColor_; }
  void setForegroundColor(const QColor& color);
  Alignment alignmentMode() const { return alignment_; }
  void setAlignmentMode(Alignment alignment);
  bool isWrapped() const { return wrapped_; }
  void setWrapped(bool wrapped);
  Truncation truncationMode() const { return truncation_; }
  void setTruncationMode(Truncation truncation);

  bool drawsContent() const override { return !string_.isEmpty(); }
  void drawInContext(QPainter& painter) override;

private:
  QString string_;
  QFont font_;
  double fontSize_ = 36;
  QColor foregroundColor_{255, 255, 255};
  Alignment alignment_ = Alignment::natural;
  bool wrapped_ = false;
  Truncation truncation_ = Truncation::none;
};

// A layer whose content is a block that draws into the painter.
class DrawingLayer : public Layer {
public:
  using Block = std::function<void(QPainter&, const QRectF& bounds)>;
  explicit DrawingLayer(Block block = {}) : block_(std::move(block)) {}
  void setBlock(Block block);
  bool drawsContent() const override { return bool(block_); }
  void drawInContext(QPainter& painter) override;

private:
  Block block_;
};

} // namespace zentact
