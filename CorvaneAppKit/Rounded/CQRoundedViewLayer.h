#pragma once
// The kit's one mechanism for rounded corners. CQRoundedViewLayer keeps the radius and
// the corners it was asked for and writes them into the layer's own corner settings,
// always clipping to the rounded shape. Views whose backing layer is one adopt
// CQRoundedViewProtocol and set their corners through it: the protocol's members read
// and write the layer, so every adopter behaves alike.
//
// Main thread only.

#include "Fundex/CALayer/Layer.h"

namespace ui {
class View;
}

namespace zentact {

class CQRoundedViewLayer : public Layer {
public:
  CQRoundedViewLayer() = default;
  QString className() const override { return QStringLiteral("CQRoundedViewLayer"); }

  double continuousCornerRadius() const { return continuousCornerRadius_; }
  // Radius and continuous curve, clipping on.
  void setContinuousCornerRadius(double radius);
  double normalCornerRadius() const { return normalCornerRadius_; }
  // Radius only (the curve stays), clipping on.
  void setNormalCornerRadius(double radius);
  unsigned roundedCorners() const { return roundedCorners_; }
  void setRoundedCorners(unsigned corners);

private:
  double continuousCornerRadius_ = 0;
  double normalCornerRadius_ = 0;
  unsigned roundedCorners_ = kAllCorners;
};

// Implemented by views backed by a CQRoundedViewLayer.
class CQRoundedViewProtocol {
public:
  virtual ~CQRoundedViewProtocol() = default;
  virtual ui::View& roundedView() = 0;
  virtual const ui::View& roundedView() const = 0;

  // The backing layer; a view without one of this class stops the program.
  CQRoundedViewLayer& roundedLayer() const;
  virtual bool clipsToBounds() const { return true; }

  double cornerRadius() const { return roundedLayer().continuousCornerRadius(); }
  void setCornerRadius(double radius) { roundedLayer().setContinuousCornerRadius(radius); }
  double normalCornerRadius() const { return roundedLayer().normalCornerRadius(); }
  void setNormalCornerRadius(double radius) { roundedLayer().setNormalCornerRadius(radius); }
  unsigned roundedCorners() const { return roundedLayer().roundedCorners(); }
  void setRoundedCorners(unsigned corners) { roundedLayer().setRoundedCorners(corners); }

  // The flag is for callers' symmetry: every change applies at once.
  void setAllCornersRounded(bool animated);
  void setTopCornersRounded(bool animated);
  void setBottomCornersRounded(bool animated);
  void removeTopCornersRounded(bool animated);
  void removeBottomCornersRounded(bool animated);
};

} // namespace zentact
