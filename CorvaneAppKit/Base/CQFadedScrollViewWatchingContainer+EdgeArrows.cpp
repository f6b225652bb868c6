#include "CorvaneAppKit/Base/CQFadedScrollViewWatchingContainer.h"

#include "CorvaneAppKit/Buttons/CQImageButton.h"

#include "Kitwork/NSImage+Tint.h"
#include "Kitwork/NSScrollView+Stop.h"
#include "Kitwork/NSView+Hierarchy.h"
#include "ui/animation/AnimationContext.h"
#include "ui/animation/ViewAnimator.h"
#include "ui/menus/Menu.h"
#include "ui/scroll/ClipView.h"
#include "ui/scroll/ScrollView.h"
#include "ui/window/Window.h"

namespace zentact {

namespace {

constexpr double kArrowWidth = 18;
constexpr double kArrowHeight = 16;
constexpr double kArrowImageSize = 12;

QString chevronName(FadedEdge edge) {
  if (edge == FadedEdge::top) return QStringLiteral("chevron.up");
  if (edge == FadedEdge::bottom) return QStringLiteral("chevron.down");
  if (edge == FadedEdge::trailing) return QStringLiteral("chevron.right");
  return QStringLiteral("chevron.left");
}

std::shared_ptr<ui::Image> tintedSymbol(const QString& name, const ui::Color& tint) {
  auto symbol = ui::Image::systemSymbol(name);
  if (!symbol) return nullptr;
  symbol->setSize(
      symbol->size().scaled(QSizeF(kArrowImageSize, kArrowImageSize), Qt::KeepAspectRatio));
  return tintedImage(*symbol, tint, QPainter::CompositionMode_SourceIn);
}

} // namespace

void CQFadedScrollViewWatchingContainer::setClickableArrows(bool clickable) {
  clickableArrows_ = clickable;
  if (!showArrows_) return;
  for (FadedEdge edge :
       {FadedEdge::top, FadedEdge::bottom, FadedEdge::leading, FadedEdge::trailing})
    arrowButton(edge);
}

void CQFadedScrollViewWatchingContainer::setOverlayTint(const std::optional<ui::Color>& tint) {
  overlayTint_ = tint;
  const ui::Color color = tint.value_or(ui::Color::secondaryLabelColor());
  for (const auto& [edge, button] : arrowImgs_) {
    (void)edge;
    // The providers' images keep the tint they were made with; what shows now is redone.
    if (const auto& shown = button->shownImage()) {
      auto retinted = tintedImage(*shown, color, QPainter::CompositionMode_SourceAtop);
      button->imageView().setImage(retinted ? retinted->bitmap(backingScaleFactor()) : QImage());
    }
  }
}

CQImageButton& CQFadedScrollViewWatchingContainer::arrowButton(FadedEdge edge) {
  if (auto found = arrowImgs_.find(edge.rawValue); found != arrowImgs_.end()) {
    found->second->setUserInteractionEnabled(clickableArrows_);
    return *found->second;
  }
  const ui::Color tint = overlayTint_.value_or(ui::Color::secondaryLabelColor());
  const auto chevron = tintedSymbol(chevronName(edge), tint);
  const auto ellipsis = tintedSymbol(QStringLiteral("ellipsis"), tint);
  auto* container = this;
  auto hasOverflowMenu = [container, edge] {
    if (!container->overflowMenuRequestedCallback) return false;
    auto menu = container->overflowMenuRequestedCallback(edge);
    return menu && menu->numberOfItems() > 0;
  };
  auto provider = std::make_shared<CQImageButton::ImageProvider>(
      true,
      [chevron, ellipsis, hasOverflowMenu](CQImageButton& button) -> CQImageButton::Image {
        if (button.displayedOptionKeyIsPressed() && hasOverflowMenu()) return ellipsis;
        return chevron;
      },
      [](CQImageButton& button) { return button.imageProvider()->defaultImageForButton(button); });
  auto button = std::make_shared<CQImageButton>(std::nullopt, provider, kArrowImageSize, nullptr);
  // The button lives inside the container and goes with it, so it refers to it plainly.
  button->mouseClickedCallback = [container, edge, hasOverflowMenu](CQTrackingView& view) {
    ui::ScrollView* scroll = embeddedScrollView(*container);
    if (!scroll) return;
    if (view.optionKeyIsPressed() && hasOverflowMenu()) {
      view.showContextMenu();
      return;
    }
    const QRectF b = container->bounds();
    const QSizeF content = cqContentSize(*scroll);
    const QPointF offset = cqContentOffset(*scroll);
    const QRectF clip = scroll->contentView()->bounds();
    const ui::EdgeInsets insets = container->internalFadedContainer().fadeInsets();
    QPointF target = offset;
    if (edge == FadedEdge::top) {
      target = QPointF(clip.x(), clip.y() + b.height() / 3);
      if (target.y() + b.height() >= content.height()) target.setY(content.height() - b.height());
    } else if (edge == FadedEdge::bottom) {
      target = QPointF(clip.x(), clip.y() - b.height() / 3);
      if (target.y() <= -insets.bottom) target.setY(-insets.bottom);
    } else if (edge == FadedEdge::leading) {
      target.setX(offset.x() - b.width() / 3);
      if (target.x() <= -insets.left) target.setX(-insets.left);
    } else if (edge == FadedEdge::trailing) {
      target.setX(offset.x() + b.width() / 3);
      if (target.x() + b.width() >= content.width()) target.setX(content.width() - b.width());
    }
    ui::ClipView* clipView = scroll->contentView();
    ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
      context.setDuration(0.25);
      context.setAllowsImplicitAnimation(true);
      clipView->animator().setBoundsOrigin(target);
    });
  };
  button->setStyle(CQTrackingView::Style::highlightButton);
  button->animateBetweenStates = true;
  button->setOptionKeyCanRefreshView(true);
  button->setUserInteractionEnabled(clickableArrows_ && showArrows_);
  button->alwaysTrackMouseEvenWhenDisabled = false;
  if (!showArrows_) button->setAlphaValue(0);
  button->contextMenuRequestedCallback = [container, edge](
                                             CQTrackingView&, bool atPress,
                                             bool) -> std::optional<CQTrackingView::ContextMenu> {
    if (edge == FadedEdge::top || atPress || !container->overflowMenuRequestedCallback)
      return std::nullopt;
    auto menu = container->overflowMenuRequestedCallback(edge);
    if (!menu) return std::nullopt;
    return CQTrackingView::ContextMenu{menu, QPointF(0, -8), nullptr};
  };
  button->setEffectiveImage(true);
  if (button->superview()) button->invalidateIntrinsicContentSize();
  arrowImgs_[edge.rawValue] = button;
  return *button;
}

void CQFadedScrollViewWatchingContainer::setArrow(FadedEdge edge, bool visible, bool animated) {
  CQImageButton& button = arrowButton(edge);
  if (!button.superview()) {
    addSubview(button.shared_from_this());
    button.setTranslatesAutoresizingMaskIntoConstraints(false);
    const ui::EdgeInsets insets = internalFadedContainer().fadeInsets();
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints;
    if (edge == FadedEdge::top) {
      constraints = {button.topAnchor().constraintEqualTo(topAnchor(), insets.top),
                     button.centerXAnchor().constraintEqualTo(centerXAnchor())};
    } else if (edge == FadedEdge::bottom) {
      constraints = {button.bottomAnchor().constraintEqualTo(bottomAnchor(), -insets.bottom),
                     button.centerXAnchor().constraintEqualTo(centerXAnchor())};
    } else if (edge == FadedEdge::leading) {
      constraints = {button.leadingAnchor().constraintEqualTo(leadingAnchor(), insets.left),
                     button.centerYAnchor().constraintEqualTo(centerYAnchor())};
    } else if (edge == FadedEdge::trailing) {
      constraints = {button.trailingAnchor().constraintEqualTo(trailingAnchor(), -insets.right),
                     button.centerYAnchor().constraintEqualTo(centerYAnchor())};
    }
    if (!constraints.empty()) {
      constraints.push_back(button.widthAnchor().constraintEqualToConstant(kArrowWidth));
      constraints.push_back(button.heightAnchor().constraintEqualToConstant(kArrowHeight));
      ui::LayoutConstraint::activate(constraints);
    }
    button.setAlphaValue(0);
  }
  ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
    context.setDuration(animated ? 0.2 : 0);
    button.animator().setAlphaValue(visible ? 1 : 0);
  });
}

ui::View* CQFadedScrollViewWatchingContainer::hitTest(const QPointF& pointInSuperview) {
  ui::View* hit = CQBaseCustomView::hitTest(pointInSuperview);
  if (!hit || !showArrows_) return hit;
  QPointF inWindow;
  if (window())
    inWindow = window()
                   ->convertRectFromScreen(QRectF(ui::Event::mouseLocation(), QSizeF(10, 10)))
                   .topLeft();
  const QPointF p = convertPointFrom(inWindow, nullptr);
  const QRectF b = bounds();
  const double z = internalFadedContainer().origFadeLength() - 12;
  const std::pair<FadedEdge, QRectF> zones[] = {
      {FadedEdge::trailing, QRectF(b.right() - z, b.top(), z, b.height())},
      {FadedEdge::leading, QRectF(b.left(), b.top(), z, b.height())},
      {FadedEdge::top, QRectF(b.left(), b.top(), b.width(), z)},
      {FadedEdge::bottom, QRectF(b.left(), b.bottom() - z, b.width(), z)},
  };
  for (const auto& [edge, zone] : zones) {
    if (!zone.contains(p)) continue;
    auto found = arrowImgs_.find(edge.rawValue);
    if (found != arrowImgs_.end() && found->second->alphaValue() != 0) return found->second.get();
  }
  return hit;
}

} // namespace zentact
