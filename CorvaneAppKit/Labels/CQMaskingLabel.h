#pragma once
// CQMaskingLabel: a one-line read-only label that, instead of an ellipsis, fades out the
// end of text that does not fit (and on request its leading end too) with a horizontal
// gradient installed as the mask of its layer. setExtraFadeLength moves the mask right
// and widens the trailing fade, for callers that slide content in over the label.
// Every layout pass re-evaluates the mask; a signature of the inputs keeps repeated
// passes from touching the layer. Main thread only.

#include "CorvaneAppKit/Controls/TextField.h"
#include "Fundex/CALayer/SpecialLayers.h"

#include <optional>

namespace zentact {

class CQMaskingLabel : public TextField {
public:
  explicit CQMaskingLabel(const QRectF& frame = QRectF());
  explicit CQMaskingLabel(basis::KeyedUnarchiver& coder);
  // The alignment is taken as the callers pass it but not applied: the label keeps the
  // natural alignment.
  CQMaskingLabel(const QRectF& frame, double fadeLength, ui::TextAlignment alignment);
  QString className() const override { return QStringLiteral("CorvaneAppKit.CQMaskingLabel"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || TextField::isKindOfClassNamed(name);
  }

  double fadeLength() const { return fadeLength_; }
  void setFadeLength(double length);
  bool fadeLeadingEdge() const { return fadeLeadingEdge_; }
  void setFadeLeadingEdge(bool fades);
  double extraFadeLength() const { return extraFadeLength_; }
  void setExtraFadeLength(double length, bool animated);

  void setStringValue(const QString& text) override;
  void setAttributedStringValue(const basis::AttributedString& text) override;
  void setFont(const QFont& font) override;
  void setAlignment(ui::TextAlignment alignment);
  QSizeF intrinsicContentSize() const override;
  void layout() override;
  void viewWillMoveToWindow(ui::Window* newWindow) override;
  void viewDidMoveToWindow() override;
  void viewDidChangeBackingProperties() override;

  // The mask now installed, if it is a gradient.
  GradientLayer* gradientMask() const;

private:
  struct MaskSignature {
    QPointF boundsOrigin;
    QSizeF boundsSize;
    double backingScale = 1;
    double fadeLength = 0;
    double extraFadeLength = 0;
    bool fadeLeadingEdge = false;
    ui::TextAlignment alignment = ui::TextAlignment::left;
    bool shouldFadeTrailingEdge = false;
    bool fadesTextEndOnLeft = false;
    bool operator==(const MaskSignature&) const = default;
  };

  void setUp();
  void invalidateCachedIntrinsicSize();
  void removeGradientMask();
  bool textEndIsOnLeft(bool textOverflows);
  void updateGradientMask(bool animated);
  double expectedTextWidth();
  ui::TextAlignment effectiveAlignment() const;

  mutable QSizeF cachedIntrinsicSize_;
  mutable bool cachedIntrinsicSizeValid_ = false;
  double fadeLength_ = 25;
  double extraFadeLength_ = 0;
  bool fadeLeadingEdge_ = false;
  std::optional<ui::WritingDirection> cachedTextDirection_;
  std::optional<MaskSignature> maskSignature_;
  std::optional<double> cachedExpectedTextWidth_;
  std::shared_ptr<GradientLayer> cachedGradientMaskLayer_;
};

} // namespace zentact
