#include "CorvaneAppKit/Base/CQFadedContainerView.h"

#include "Fundex/CALayer/SpecialLayers.h"
#include "Fundex/CATransaction/Transaction.h"
#include "ui/window/Screen.h"

#include <algorithm>
#include <array>

namespace zentact {
namespace {

bool isVertical(FadedEdge edge) {
  return edge == FadedEdge::top || edge == FadedEdge::bottom || edge == FadedEdge::topAndBottom;
}

bool isSingleEdge(FadedEdge edge) {
  return edge == FadedEdge::top || edge == FadedEdge::bottom || edge == FadedEdge::leading ||
         edge == FadedEdge::trailing;
}

bool isTwoEdges(FadedEdge edge) {
  return edge == FadedEdge::topAndBottom || edge == FadedEdge::leadingAndTrailing;
}

} // namespace

CQFadedContainerView::CQFadedContainerView(const QRectF& frame) : ui::View(frame) {
  setWantsLayer(true);
}

CQFadedContainerView::CQFadedContainerView(const QRectF& frame, double fadeLength,
                                           FadedEdge fadedEdge, const ui::EdgeInsets& fadeInsets)
    : ui::View(frame),
      origFadeLength_(fadeLength),
      fadeLengthFirstSide_(fadeLength),
      fadeLengthSecondSide_(fadeLength),
      fadeInsets_(fadeInsets),
      fadedEdge_(fadedEdge) {
  setWantsLayer(true);
}

void CQFadedContainerView::setFadeInsets(const ui::EdgeInsets& insets) {
  fadeInsets_ = insets;
  updateMask(false);
}

bool CQFadedContainerView::isSemanticsRTL() const {
  if (semanticsRTLOverride_) return *semanticsRTLOverride_;
  return userInterfaceLayoutDirection() == UserInterfaceLayoutDirection::rightToLeft;
}

void CQFadedContainerView::setSemanticsRTL(bool rightToLeft) {
  semanticsRTLOverride_ = rightToLeft;
  requiresRecreatingMaskLayer_ = true;
  updateMask(false);
}

void CQFadedContainerView::setFadedTextLine(std::optional<FadedTextLine> line) {
  const bool changed = line != fadedTextLine_;
  fadedTextLine_ = line;
  if (changed) updateMask(false);
}

void CQFadedContainerView::setFadedEdge(FadedEdge edge) {
  if (edge == fadedEdge_) return;
  fadedEdge_ = edge;
  requiresRecreatingMaskLayer_ = true;
  updateMask(true);
}

void CQFadedContainerView::setFadeLength(double length, bool overrideOriginal, bool animated) {
  if (overrideOriginal) origFadeLength_ = length;
  if (fadeLengthFirstSide_ == length && fadeLengthSecondSide_ == length) return;
  fadeLengthFirstSide_ = length;
  fadeLengthSecondSide_ = length;
  updateMask(animated);
}

void CQFadedContainerView::setFadeLengthForSides(double firstSide, double secondSide,
                                                 bool animated) {
  if (fadeLengthFirstSide_ == firstSide && fadeLengthSecondSide_ == secondSide) return;
  fadeLengthFirstSide_ = firstSide;
  fadeLengthSecondSide_ = secondSide;
  updateMask(animated);
}

QRectF CQFadedContainerView::maskFrame() const {
  if (isTwoEdges(fadedEdge_)) return bounds();
  const ui::EdgeInsets& in = fadeInsets_;
  return QRectF(in.left, in.bottom, std::max(0.0, bounds().width() - in.left - in.right),
                std::max(0.0, bounds().height() - in.top - in.bottom));
}

GradientLayer* CQFadedContainerView::currentGradientMask() const {
  return layer() ? dynamic_cast<GradientLayer*>(layer()->mask()) : nullptr;
}

void CQFadedContainerView::updateMask(bool animated) {
  Layer* own = layer();
  if (!own) return;
  if (GradientLayer* mask = currentGradientMask()) mask->removeAllAnimations();
  const QRectF m = maskFrame();
  const double a = fadeLengthFirstSide_, b = fadeLengthSecondSide_;
  if (bounds() == QRectF() || m.width() == 0 || m.height() == 0 || (a < 0 && b < 0)) {
    own->setMask(nullptr);
    return;
  }

  bool trailingRightToLeft = isSemanticsRTL();
  if (fadedTextLine_ && fadedTextLine_->width > m.width() - b)
    trailingRightToLeft = fadedTextLine_->runsRightToLeft;
  if (fadedEdge_ == FadedEdge::trailing &&
      maskTrailingFadeRunsRightToLeft_ != trailingRightToLeft) {
    maskTrailingFadeRunsRightToLeft_ = trailingRightToLeft;
    requiresRecreatingMaskLayer_ = true;
  }

  Transaction::begin();
  Transaction::setDisableActions(!animated);
  std::shared_ptr<GradientLayer> gradient;
  if (GradientLayer* existing = currentGradientMask(); existing && !requiresRecreatingMaskLayer_) {
    gradient = std::static_pointer_cast<GradientLayer>(existing->shared_from_this());
  } else {
    requiresRecreatingMaskLayer_ = false;
    gradient = std::make_shared<GradientLayer>();
    gradient->setShouldRasterize(true);
    const auto screen = ui::Screen::mainScreen();
    gradient->setContentsScale(screen ? screen->backingScaleFactor() : 1.0);
    const FadedEdge e = fadedEdge_;
    std::optional<std::pair<QPointF, QPointF>> points;
    if (e == FadedEdge::top || e == FadedEdge::topAndBottom)
      points = {{0.5, 1.0}, {0.5, 0.0}};
    else if (e == FadedEdge::bottom)
      points = {{0.5, 0.0}, {0.5, 1.0}};
    else if (e == FadedEdge::leading)
      points = isSemanticsRTL() ? std::pair<QPointF, QPointF>{{0.0, 0.5}, {1.0, 0.5}}
                                : std::pair<QPointF, QPointF>{{1.0, 0.5}, {0.0, 0.5}};
    else if (e == FadedEdge::trailing)
      points = trailingRightToLeft ? std::pair<QPointF, QPointF>{{1.0, 0.5}, {0.0, 0.5}}
                                   : std::pair<QPointF, QPointF>{{0.0, 0.5}, {1.0, 0.5}};
    else if (e == FadedEdge::leadingAndTrailing)
      points = {{0.0, 0.5}, {1.0, 0.5}};
    if (points) {
      gradient->setStartPoint(points->first);
      gradient->setEndPoint(points->second);
    }
  }
  gradient->setFrame(m);

  const bool shorter = useShorterLengthGradient_;
  std::array<double, 4> raw{};
  if (isSingleEdge(fadedEdge_)) {
    const bool first = fadedEdge_ == FadedEdge::top || fadedEdge_ == FadedEdge::leading;
    const double length = first ? a : b;
    const double extent = isVertical(fadedEdge_) ? m.height() : m.width();
    const double t = 1 - length / extent;
    const double u = std::min(1.4 * t, 1.0);
    raw = {shorter ? 0.6 * t : 0.0, t, u, shorter ? u + 0.4 * (1 - u) : 1.0};
  } else if (isTwoEdges(fadedEdge_)) {
    const bool vertical = isVertical(fadedEdge_);
    const double d = std::max(1.0, vertical ? m.height() : m.width());
    const double inset1 = vertical ? fadeInsets_.top : fadeInsets_.left;
    const double inset2 = vertical ? fadeInsets_.bottom : fadeInsets_.right;
    double p, q, r, s;
    if (inset1 > 0) {
      p = std::min(inset1, d);
      q = std::max(0.0, p - a);
    } else {
      p = std::min(a, d);
      q = shorter ? 0.6 * p : 0;
    }
    if (inset2 > 0) {
      r = std::max(0.0, d - inset2);
      s = std::min(r + b, d);
    } else {
      r = std::max(0.0, d - b);
      s = shorter ? r + 0.4 * (d - r) : d;
    }
    raw = {q / d, p / d, r / d, s / d};
  } else {
    raw = {0, 0, 0, shorter ? 0.4 : 1.0};
  }
  std::vector<double> locations(4);
  double floor = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    floor = std::max(floor, std::min(raw[i], 1.0));
    locations[i] = static_cast<float>(floor);
  }
  gradient->setLocations(locations);

  const QColor black(0, 0, 0), clear(0, 0, 0, 0);
  gradient->setColors(isTwoEdges(fadedEdge_) ? std::vector<QColor>{clear, black, black, clear}
                                             : std::vector<QColor>{black, black, clear, clear});
  const bool flip = fadedEdge_ == FadedEdge::top || fadedEdge_ == FadedEdge::bottom;
  gradient->setTransform(flip ? geometry::Transform3D::makeScale(1, -1, 1)
                              : geometry::Transform3D::identity());
  if (own->mask() != gradient.get()) own->setMask(gradient);
  Transaction::commit();
}

void CQFadedContainerView::layout() {
  ui::View::layout();
  updateMask(false);
}

void CQFadedContainerView::setFrame(const QRectF& frame) {
  ui::View::setFrame(frame);
  updateMask(false);
}

void CQFadedContainerView::viewWillMoveToWindow(ui::Window* newWindow) {
  if (!newWindow && layer()) layer()->setMask(nullptr);
  ui::View::viewWillMoveToWindow(newWindow);
}

void CQFadedContainerView::viewDidMoveToWindow() {
  ui::View::viewDidMoveToWindow();
  if (window())
    updateMask(false);
  else if (layer())
    layer()->setMask(nullptr);
}

} // namespace zentact
