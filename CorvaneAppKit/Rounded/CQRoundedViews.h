#pragma once
// The rounded family: ordinary views made layer-backed by a CQRoundedViewLayer, with
// their corners set through CQRoundedViewProtocol, and the pie progress view backed by
// a CircularProgressPieLayer. Only the label and the gradient view can be decoded from
// an archive; the others are made in code.
//
// Main thread only.

#include "CorvaneAppKit/Base/CQBaseCustomView.h"
#include "CorvaneAppKit/Base/CQGradientView.h"
#include "CorvaneAppKit/Labels/CQLabel.h"
#include "CorvaneAppKit/Progress/CircularProgressPieLayer.h"
#include "CorvaneAppKit/Rounded/CQRoundedViewLayer.h"

#include "ui/containers/VisualEffectView.h"
#include "ui/controls/Control.h"
#include "ui/controls/ValueControls.h"

namespace zentact {

// A view of class Base backed by a CQRoundedViewLayer. The layer is installed after the
// base is built (a base constructor cannot reach this class's makeBackingLayer), and
// replaces a plain backing layer the base may have made already.
template <typename Base>
class CQRounded : public Base, public CQRoundedViewProtocol {
public:
  template <typename... Args>
  explicit CQRounded(Args&&... args) : Base(std::forward<Args>(args)...) {
    installRoundedLayer();
  }

  ui::View& roundedView() override { return *this; }
  const ui::View& roundedView() const override { return *this; }
  bool clipsToBounds() const override { return true; }

  std::shared_ptr<Layer> makeBackingLayer() override {
    auto layer = std::make_shared<CQRoundedViewLayer>();
    layer->setNeedsDisplayOnBoundsChange(true);
    return layer;
  }

private:
  void installRoundedLayer() {
    if (this->wantsLayer())
      this->setLayer(makeBackingLayer());
    else
      this->setWantsLayer(true);
  }
};

class CQRoundedView : public CQRounded<CQBaseCustomView> {
public:
  explicit CQRoundedView(const QRectF& frame = QRectF()) : CQRounded(frame) {}
  QString className() const override { return QStringLiteral("CQRoundedView"); }
};

class CQRoundedButton : public CQRounded<ui::Button> {
public:
  explicit CQRoundedButton(const QRectF& frame = QRectF()) : CQRounded(frame) {}
  QString className() const override { return QStringLiteral("CQRoundedButton"); }
};

class CQRoundedLabel : public CQRounded<CQLabel> {
public:
  explicit CQRoundedLabel(const QRectF& frame = QRectF()) : CQRounded(frame) {}
  explicit CQRoundedLabel(basis::KeyedUnarchiver& coder) : CQRounded(coder) {}
  QString className() const override { return QStringLiteral("CQRoundedLabel"); }
};

class CQRoundedImageView : public CQRounded<ui::ImageView> {
public:
  explicit CQRoundedImageView(const QRectF& frame = QRectF()) : CQRounded(frame) {}
  QString className() const override { return QStringLiteral("CQRoundedImageView"); }
};

class CQRoundedGradientView : public CQRounded<CQGradientView> {
public:
  explicit CQRoundedGradientView(const QRectF& frame = QRectF()) : CQRounded(frame) {}
  CQRoundedGradientView(const QRectF& frame, const ui::Color& start, const ui::Color& end)
      : CQRounded(frame, start, end) {}
  QString className() const override { return QStringLiteral("CQRoundedGradientView"); }
};

class CQRoundedVisualEffectView : public CQRounded<ui::VisualEffectView> {
public:
  explicit CQRoundedVisualEffectView(const QRectF& frame = QRectF()) : CQRounded(frame) {}
  QString className() const override { return QStringLiteral("CQRoundedVisualEffectView"); }
};

// A small pie of progress (percent) in a ring, through its backing layer.
class CQRoundedPieProgressView : public ui::View {
public:
  explicit CQRoundedPieProgressView(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQRoundedPieProgressView"); }

  // The backing layer; a view without one of this class stops the program.
  CircularProgressPieLayer& progressPieLayer() const;
  double progress() const { return progressPieLayer().progress(); }
  void setProgress(double percent, bool animated) {
    progressPieLayer().setProgress(percent, animated);
  }
  QColor progressColor() const { return progressPieLayer().progressColor(); }
  void setProgressColor(const QColor& color) { progressPieLayer().setProgressColor(color); }
  double inset() const { return progressPieLayer().inset(); }
  void setInset(double inset) { progressPieLayer().setInset(inset); }

  std::shared_ptr<Layer> makeBackingLayer() override;
  void setFrame(const QRectF& frame) override;
};

} // namespace zentact
