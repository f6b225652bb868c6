#include "CorvaneAppKit/Scrolling/CQScrollers.h"

#include "ui/events/EventMonitor.h"
#include "ui/scroll/ClipView.h"

#include <QGuiApplication>

#include <cmath>

namespace zentact {

namespace {
std::optional<unsigned>& testButtons() {
  static std::optional<unsigned> buttons;
  return buttons;
}
} // namespace

CQEdgeRevealingScrollView::CQEdgeRevealingScrollView(const QRectF& frame) : ui::ScrollView(frame) {}

void CQEdgeRevealingScrollView::setPressedMouseButtonsForTesting(std::optional<unsigned> buttons) {
  testButtons() = buttons;
}

unsigned CQEdgeRevealingScrollView::pressedMouseButtons() {
  if (testButtons()) return *testButtons();
  return unsigned(QGuiApplication::mouseButtons());
}

void CQEdgeRevealingScrollView::setScrollerStyle(ui::ScrollerStyle style) {
  ui::ScrollView::setScrollerStyle(style);
  updateTrackingAreas();
}

std::optional<QRectF> CQEdgeRevealingScrollView::convertedFrame(
    const ui::Scroller* scroller) const {
  if (!scroller || !scroller->superview() || scroller->frame().isEmpty()) return std::nullopt;
  const QRectF converted = convertRectFrom(scroller->frame(), scroller->superview());
  if (converted.isEmpty()) return std::nullopt;
  return converted;
}

QRectF CQEdgeRevealingScrollView::verticalScrollerEdgeBand() const {
  const ui::Scroller* scroller = verticalScroller();
  const auto frame = convertedFrame(scroller);
  const QRectF b = bounds();
  double scrollerWidth = 0;
  if (frame)
    scrollerWidth = frame->width();
  else if (scroller)
    scrollerWidth = scroller->scrollerWidth(scroller->controlSize(), ui::ScrollerStyle::overlay);
  else
    scrollerWidth =
        ui::Scroller().scrollerWidth(ui::ControlSize::regular, ui::ScrollerStyle::overlay);
  const double width = std::min(b.width(), scrollerWidth);
  if (!(width > 0)) return {};
  double x = 0;
  if (frame) {
    const double left = std::abs(frame->left() - b.left());
    const double right = std::abs(b.right() - frame->right());
    x = right < left ? b.right() - width : b.left();
  } else {
    x = userInterfaceLayoutDirection() == UserInterfaceLayoutDirection::rightToLeft
            ? b.left()
            : b.right() - width;
  }
  return {x, b.top(), width, b.height()};
}

void CQEdgeRevealingScrollView::updateTrackingAreas() {
  if (edgeArea_) removeTrackingArea(edgeArea_.get());
  edgeArea_.reset();
  ui::ScrollView::updateTrackingAreas();
  if (scrollerStyle() != ui::ScrollerStyle::overlay || !autohidesScrollers() ||
      !hasVerticalScroller())
    return;
  const QRectF band = verticalScrollerEdgeBand();
  if (band.isEmpty()) return;
  edgeArea_ = std::make_shared<ui::TrackingArea>(band, ui::TrackingArea::kMouseEnteredAndExited |
                                                           ui::TrackingArea::kMouseMoved |
                                                           ui::TrackingArea::kActiveInActiveApp);
  std::weak_ptr<ui::View> weak = weak_from_this();
  const auto self = [weak] {
    return std::static_pointer_cast<CQEdgeRevealingScrollView>(weak.lock());
  };
  edgeArea_->mouseEntered = [self](const ui::Event& e) {
    if (auto view = self()) view->mouseEntered(e);
  };
  edgeArea_->mouseMoved = [self](const ui::Event& e) {
    if (auto view = self()) view->mouseMoved(e);
  };
  addTrackingArea(edgeArea_);
}

void CQEdgeRevealingScrollView::mouseEntered(const ui::Event& event) {
  if (!edgeArea_ || event.trackingArea != edgeArea_.get() || pressedMouseButtons() != 0) return;
  flashScrollers();
  lastFlash_ = event.timestamp;
}

void CQEdgeRevealingScrollView::mouseMoved(const ui::Event& event) {
  ui::ScrollView::mouseMoved(event);
  if (!edgeArea_) return;
  const QPointF p = convertPointFrom(event.locationInWindow, nullptr);
  if (!edgeArea_->rect().contains(p) || pressedMouseButtons() != 0) return;
  if (lastFlash_ && event.timestamp < *lastFlash_ + 1.0) return;
  flashScrollers();
  lastFlash_ = event.timestamp;
}

CQHiddenScroller::CQHiddenScroller(const QRectF& frame) : ui::Scroller(frame) {
  setAlphaValue(0);
}

void CQKnobOnlyLegacyScroller::drawKnobSlot(const QRectF& slotRect, bool highlight) {
  if (scrollerStyle() == ui::ScrollerStyle::overlay)
    ui::Scroller::drawKnobSlot(slotRect, highlight);
}

CQTransparentTrackScroller::CQTransparentTrackScroller(const QRectF& frame) : ui::Scroller(frame) {
  setScrollerStyle(ui::ScrollerStyle::overlay);
}

void CQNoBounceScrollView::scrollWheel(const ui::Event& event) {
  if (!disableBounce) {
    ui::ScrollView::scrollWheel(event);
    return;
  }
  ui::ClipView* clip = contentView();
  const double current = clip->bounds().top();
  const ui::View* document = documentView();
  const double largest =
      std::max(document ? document->frame().height() - clip->bounds().height() : 0.0, 0.0);
  const double next = std::clamp(current - event.scrollingDeltaY, 0.0, largest);
  // The event is consumed either way: nothing beyond the content, no elastic overshoot.
  if (next == current) return;
  clip->setBoundsOrigin(QPointF(0, next));
  reflectScrolledClipView(clip);
}

} // namespace zentact
