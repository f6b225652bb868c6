#pragma once
// A view that paints a linear gradient, optionally with an image over it, and by default
// lets every click pass through to the views behind. The gradient is the backing layer
// of an image-carrying subview that fills the view; every gradient property reads and
// writes that layer (direction and type stay the layer's defaults until a caller
// changes them through gradientLayer()). Made in code only; main thread only.

#include "ui/appearance/Appearance.h"
#include "ui/image/Image.h"
#include "ui/view/View.h"

#include "Fundex/CALayer/SpecialLayers.h"

#include <optional>
#include <vector>

namespace zentact {

// The subview under the gradient view's content: a gradient backing layer, and an image
// scaled proportionally up or down to fit.
class GradientNSImageView : public ui::View {
public:
  using ui::View::View;
  QString className() const override { return QStringLiteral("GradientNSImageView"); }
  std::shared_ptr<Layer> makeBackingLayer() override;
  std::shared_ptr<ui::Image> image() const { return image_; }
  void setImage(std::shared_ptr<ui::Image> image);
  void draw(const QRectF& dirtyRect) override;

private:
  std::shared_ptr<ui::Image> image_;
};

class CQGradientView : public ui::View {
public:
  explicit CQGradientView(const QRectF& frame = QRectF());
  CQGradientView(const QRectF& frame, const ui::Color& startColor, const ui::Color& endColor);
  QString className() const override { return QStringLiteral("CQGradientView"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == QLatin1String("CQGradientView") || ui::View::isKindOfClassNamed(name);
  }

  GradientNSImageView& backgroundImageView() const { return *backgroundImageView_; }
  GradientLayer& gradientLayer() const;
  std::optional<std::vector<QColor>> gradientColors() const;
  void setGradientColors(std::optional<std::vector<QColor>> colors);
  std::optional<std::vector<double>> gradientStops() const;
  void setGradientStops(std::optional<std::vector<double>> stops);
  std::shared_ptr<ui::Image> backgroundImage() const;
  void setBackgroundImage(std::shared_ptr<ui::Image> image);

  // While on (the default) hit testing never answers this view or anything inside it.
  bool passThroughView() const { return passThroughView_; }
  void setPassThroughView(bool passThrough) { passThroughView_ = passThrough; }

  // Inserting, resizing and re-imaging the gradient never animates implicitly.
  void disableImplicitAnimations();
  // The other view's colours and image (not its stops, pass-through or geometry).
  void copyFrom(const CQGradientView& other);

  ui::View* hitTest(const QPointF& pointInSuperview) override;

private:
  std::shared_ptr<GradientNSImageView> backgroundImageView_;
  bool passThroughView_ = true;
};

// The nearest gradient view above the view (never the view itself); none without one.
CQGradientView* parentGradientView(const ui::View& view);

} // namespace zentact
