#include "CorvaneAppKit/Base/CQBaseCustomView.h"

#include "Fundex/CALayer/Layer.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/application/GlobalDefaults.h"
#include "ui/events/Event.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QPainter>

namespace zentact {
namespace {

constexpr const char* kToolbarRole = "AXToolbar";

enum class DoubleClickAction { none, minimize, zoom };

// The user's choice for a double-click on a window's title area (the application's
// defaults first, then the global preferences).
DoubleClickAction doubleClickAction() {
  const QString action = ui::globalString(QStringLiteral("AppleActionOnDoubleClick"));
  if (ui::globalBool(QStringLiteral("AppleMiniaturizeOnDoubleClick")) ||
      action == QLatin1String("Minimize"))
    return DoubleClickAction::minimize;
  if (action == QLatin1String("Maximize")) return DoubleClickAction::zoom;
  return DoubleClickAction::none;
}

} // namespace

CQBaseCustomView::CQBaseCustomView(const QRectF& frame) : ui::View(frame) {
  initialSetup();
}

CQBaseCustomView::CQBaseCustomView(basis::KeyedUnarchiver& coder) : ui::View(coder) {
  initialSetup();
}

CQBaseCustomView::~CQBaseCustomView() = default;

void CQBaseCustomView::initialSetup() {
  if (hasFinishedCreatingView_ || !superview()) return;
  auto& center = basis::NotificationCenter::defaultCenter();
  // The tokens end with the view, so the handlers never see it destroyed.
  boundsObserver_ =
      center.addObserver(QLatin1String(ui::kViewBoundsDidChangeNotification), this,
                         basis::DispatchQueue::main(), [this](auto&) { boundsObserved(); });
  frameObserver_ =
      center.addObserver(QLatin1String(ui::kViewFrameDidChangeNotification), this,
                         basis::DispatchQueue::main(), [this](auto&) { boundsObserved(); });
  constructView();
  hasFinishedCreatingView_ = true;
  if (viewAddedToWindow) viewAddedToWindow();
}

void CQBaseCustomView::boundsObserved() {
  if (superview() && boundsDidChangeCallback) boundsDidChangeCallback(*this);
}

void CQBaseCustomView::backgroundViewDidChangeBounds() {
  if (boundsDidChangeCallback) boundsDidChangeCallback(*this);
}

void CQBaseCustomView::setDisableLayerAnimations(bool disable) {
  disableLayerAnimations_ = disable;
  if (Layer* l = layer()) l->setDelegate(disable ? backingLayerDelegate() : nullptr);
}

void CQBaseCustomView::setToolbarMode(bool on) {
  toolbarMode_ = on;
  if (on) accessibilityRole_ = QLatin1String(kToolbarRole);
}

void CQBaseCustomView::setBackgroundIsOpaque(bool opaque) {
  backgroundIsOpaque_ = opaque;
  setNeedsDisplayInRect(bounds());
}

void CQBaseCustomView::setViewBackgroundColor(std::optional<ui::Color> color) {
  viewBackgroundColor_ = std::move(color);
  setNeedsDisplayInRect(bounds());
}

bool CQBaseCustomView::acceptsFirstMouse(const ui::Event* event) const {
  return allowClickThrough() ? ui::View::acceptsFirstMouse(event) : true;
}

void CQBaseCustomView::viewDidChangeEffectiveAppearance() {
  ui::View::viewDidChangeEffectiveAppearance();
  if (effectiveAppearanceDidChangeCallback) effectiveAppearanceDidChangeCallback(*this);
}

void CQBaseCustomView::viewDidMoveToWindow() {
  ui::View::viewDidMoveToWindow();
  if (window()) initialSetup();
}

void CQBaseCustomView::viewDidMoveToSuperview() {
  ui::View::viewDidMoveToSuperview();
  if (superview()) initialSetup();
}

void CQBaseCustomView::layout() {
  ui::View::layout();
  if (viewDidLayout) viewDidLayout(hasFinishedCreatingView_, initialLayoutCall_);
  initialLayoutCall_ = false;
}

void CQBaseCustomView::setFrame(const QRectF& frame) {
  const QSizeF before = bounds().size();
  ui::View::setFrame(frame);
  if (superview() && window() && frame.size() != before && boundsDidChangeCallback)
    boundsDidChangeCallback(*this);
}

void CQBaseCustomView::mouseDown(const ui::Event& event) {
  if (toolbarMode() && event.clickCount == 1) {
    if (window()) window()->performWindowDrag(event);
    return;
  }
  if (allowClickThrough()) ui::View::mouseDown(event);
}

void CQBaseCustomView::mouseUp(const ui::Event& event) {
  if (event.clickCount >= 2 && toolbarMode()) {
    if (mouseDoubleClickedCallback) mouseDoubleClickedCallback(*this);
    ui::Window* w = window();
    if (toolbarMode() && w && w->contentView() && isDescendantOf(w->contentView())) {
      switch (doubleClickAction()) {
        case DoubleClickAction::minimize:
          w->performMiniaturize();
          break;
        case DoubleClickAction::zoom:
          w->performZoom();
          break;
        case DoubleClickAction::none:
          break;
      }
    }
  }
  ui::View::mouseUp(event);
}

bool CQBaseCustomView::wantsUpdateLayer() const {
  if (viewBackgroundColor() && wantsLayer()) return true;
  return ui::View::wantsUpdateLayer();
}

void CQBaseCustomView::updateLayer() {
  ui::View::updateLayer();
  if (Layer* l = layer()) {
    const auto color = viewBackgroundColor();
    l->setBackgroundColor(color ? color->cgColor() : ui::Color::clearColor().cgColor());
  }
}

void CQBaseCustomView::draw(const QRectF& dirtyRect) {
  if (const auto color = viewBackgroundColor()) {
    if (QPainter* painter = ui::currentPainter()) painter->fillRect(bounds(), color->cgColor());
  }
  ui::View::draw(dirtyRect);
}

ui::View* CQBaseCustomView::hitTest(const QPointF& pointInSuperview) {
  if (passThroughView() || isHidden()) return nullptr;
  return ui::View::hitTest(pointInSuperview);
}

ui::LayerAction CQBaseCustomView::actionForLayer(zentact::Layer*, const QString&) {
  return disableLayerAnimations() ? ui::LayerAction::null : ui::LayerAction::none;
}

} // namespace zentact
