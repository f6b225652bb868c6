#include "CorvaneAppKit/Base/CQGradientView.h"

#include "ui/layout/ConstraintBuilder.h"
#include "ui/view/ViewHost.h"

namespace zentact {

std::shared_ptr<Layer> GradientNSImageView::makeBackingLayer() {
  auto layer = std::make_shared<GradientLayer>();
  layer->setNeedsDisplayOnBoundsChange(true);
  return layer;
}

void GradientNSImageView::setImage(std::shared_ptr<ui::Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void GradientNSImageView::draw(const QRectF&) {
  QPainter* painter = ui::currentPainter();
  if (!image_ || !painter) return;
  const QSizeF size = image_->size();
  if (size.isEmpty() || bounds().isEmpty()) return;
  const double scale = std::min(bounds().width() / size.width(), bounds().height() / size.height());
  const QSizeF fitted = size * scale;
  const QRectF target(bounds().center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
  image_->draw(*painter, target);
}

CQGradientView::CQGradientView(const QRectF& frame) : ui::View(frame) {
  setWantsLayer(true);
  backgroundImageView_ = std::make_shared<GradientNSImageView>();
  backgroundImageView_->setWantsLayer(true);
  addSubview(backgroundImageView_, Ordering::below, nullptr);
  ui::ConstraintBuilder::pinEdges(backgroundImageView_.get(), this);
  disableImplicitAnimations();
}

CQGradientView::CQGradientView(const QRectF& frame, const ui::Color& startColor,
                               const ui::Color& endColor)
    : CQGradientView(frame) {
  setGradientColors(std::vector<QColor>{startColor.cgColor(), endColor.cgColor()});
}

GradientLayer& CQGradientView::gradientLayer() const {
  return static_cast<GradientLayer&>(*backgroundImageView_->layer());
}

std::optional<std::vector<QColor>> CQGradientView::gradientColors() const {
  return gradientLayer().colors();
}

void CQGradientView::setGradientColors(std::optional<std::vector<QColor>> colors) {
  gradientLayer().setColors(std::move(colors));
}

std::optional<std::vector<double>> CQGradientView::gradientStops() const {
  return gradientLayer().locations();
}

void CQGradientView::setGradientStops(std::optional<std::vector<double>> stops) {
  gradientLayer().setLocations(std::move(stops));
}

std::shared_ptr<ui::Image> CQGradientView::backgroundImage() const {
  return backgroundImageView_->image();
}

void CQGradientView::setBackgroundImage(std::shared_ptr<ui::Image> image) {
  backgroundImageView_->setImage(std::move(image));
}

void CQGradientView::disableImplicitAnimations() {
  Layer::Actions actions;
  for (const char* key : {"onOrderIn", "onOrderOut", "sublayers", "contents", "bounds"})
    actions[QLatin1String(key)] = nullptr;
  gradientLayer().setActions(std::move(actions));
}

void CQGradientView::copyFrom(const CQGradientView& other) {
  setGradientColors(other.gradientColors());
  setBackgroundImage(other.backgroundImage());
}

ui::View* CQGradientView::hitTest(const QPointF& pointInSuperview) {
  if (passThroughView_ || isHidden()) return nullptr;
  return ui::View::hitTest(pointInSuperview);
}

CQGradientView* parentGradientView(const ui::View& view) {
  for (ui::View* v = view.superview(); v; v = v->superview()) {
    if (auto* gradient = dynamic_cast<CQGradientView*>(v)) return gradient;
  }
  return nullptr;
}

} // namespace zentact
