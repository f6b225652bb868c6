#include "ui/scroll/ScrollView.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/events/Event.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kFlashSeconds = 1.0;

} // namespace

ScrollView* View::enclosingScrollView() const {
  for (View* view = superview(); view; view = view->superview())
    if (auto* scroll = dynamic_cast<ScrollView*>(view)) return scroll;
  return nullptr;
}

ScrollView::ScrollView(const QRectF& frame) : View(frame) {
  setContentView(std::make_shared<ClipView>());
}

ScrollView::~ScrollView() {
  *alive_ = false;
}

void ScrollView::setContentView(std::shared_ptr<ClipView> clip) {
  if (!clip || clip == clip_) return;
  std::shared_ptr<View> document;
  if (clip_) {
    document = clip_->documentView() ? clip_->documentView()->shared_from_this() : nullptr;
    clip_->removeFromSuperview();
  }
  clip_ = std::move(clip);
  addSubview(clip_, Ordering::below, nullptr);
  if (document && !clip_->documentView()) clip_->setDocumentView(document);
  tile();
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
  clip_->setDocumentView(std::move(view));
  tile();
}

void ScrollView::installScroller(std::shared_ptr<Scroller>& slot,
                                 std::shared_ptr<Scroller> scroller, bool shown) {
  if (slot) slot->removeFromSuperview();
  slot = std::move(scroller);
  if (!slot) return;
  slot->setScrollerStyle(style_);
  if (shown) addSubview(slot);
}

void ScrollView::setHasVerticalScroller(bool has) {
  hasVertical_ = has;
  if (has && !vertical_) {
    installScroller(vertical_, std::make_shared<Scroller>(QRectF(0, 0, 15, 100)), true);
  } else if (vertical_) {
    if (has && !vertical_->superview()) addSubview(vertical_);
    if (!has) vertical_->removeFromSuperview();
  }
  tile();
}

void ScrollView::setHasHorizontalScroller(bool has) {
  hasHorizontal_ = has;
  if (has && !horizontal_) {
    installScroller(horizontal_, std::make_shared<Scroller>(QRectF(0, 0, 100, 15)), true);
  } else if (horizontal_) {
    if (has && !horizontal_->superview()) addSubview(horizontal_);
    if (!has) horizontal_->removeFromSuperview();
  }
  tile();
}

void ScrollView::setVerticalScroller(std::shared_ptr<Scroller> scroller) {
  installScroller(vertical_, std::move(scroller), hasVertical_);
  tile();
}

void ScrollView::setHorizontalScroller(std::shared_ptr<Scroller> scroller) {
  installScroller(horizontal_, std::move(scroller), hasHorizontal_);
  tile();
}

void ScrollView::setAutohidesScrollers(bool autohides) {
  autohides_ = autohides;
  tile();
}

void ScrollView::setScrollerStyle(ScrollerStyle style) {
  style_ = style;
  for (Scroller* scroller : {vertical_.get(), horizontal_.get()})
    if (scroller) scroller->setScrollerStyle(style);
  tile();
}

void ScrollView::setContentInsets(const EdgeInsets& insets) {
  clip_->setContentInsets(insets);
  clip_->scrollToPoint(clip_->bounds().topLeft());
  reflectScrolledClipView(clip_.get());
}

void ScrollView::flashScrollers() {
  ++flashCount_;
  if (style_ != ScrollerStyle::overlay || !autohides_) return;
  for (Scroller* scroller : {vertical_.get(), horizontal_.get()})
    if (scroller) scroller->setAlphaValue(1);
  basis::DispatchQueue::main().asyncAfter(kFlashSeconds, [this, alive = alive_] {
    if (!*alive || liveScrolling_) return;
    for (Scroller* scroller : {vertical_.get(), horizontal_.get()})
      if (scroller) scroller->setAlphaValue(0);
  });
}

void ScrollView::setMagnification(double magnification) {
  const QRectF visible = clip_->bounds();
  setMagnification(magnification, visible.center());
}

void ScrollView::setMagnification(double magnification, const QPointF& center) {
  magnification = std::clamp(magnification, minMagnification_, maxMagnification_);
  if (magnification <= 0) return;
  const QRectF old = clip_->bounds();
  const double ratio = magnification_ / magnification;
  magnification_ = magnification;
  const QSizeF size = clip_->frame().size() / magnification;
  // The centre stays where it is in the clip view's frame.
  const QPointF origin = center - (center - old.topLeft()) * ratio;
  clip_->setBounds(QRectF(origin, size));
  clip_->scrollToPoint(origin);
  reflectScrolledClipView(clip_.get());
}

void ScrollView::reflectScrolledClipView(ClipView* clip) {
  if (header_) header_->setNeedsDisplay();
  View* document = clip->documentView();
  const QRectF visible = clip->documentVisibleRect();
  const QRectF whole = document ? document->bounds() : visible;
  auto update = [](Scroller* scroller, double visibleLength, double wholeLength, double offset) {
    if (!scroller) return;
    const double range = wholeLength - visibleLength;
    scroller->setKnobProportion(wholeLength > 0 ? visibleLength / wholeLength : 1);
    scroller->setDoubleValue(range > 0 ? offset / range : 0);
  };
  // The value runs from the top: for an unflipped document that is its highest y.
  const double fromTop = document && document->isFlipped() ? visible.top() - whole.top()
                                                           : whole.bottom() - visible.bottom();
  update(vertical_.get(), visible.height(), whole.height(), fromTop);
  update(horizontal_.get(), visible.width(), whole.width(), visible.left() - whole.left());
  // Auto-hidden overlay scrollers show only while scrolling or flashed.
  const double alpha = style_ == ScrollerStyle::overlay && autohides_ && !liveScrolling_ ? 0 : 1;
  for (Scroller* scroller : {vertical_.get(), horizontal_.get()}) {
    if (!scroller) continue;
    if (style_ == ScrollerStyle::overlay) scroller->setHidden(false);
    scroller->setAlphaValue(alpha);
  }
}

void ScrollView::scrollToScrollerValue(Scroller* scroller) {
  View* document = clip_->documentView();
  if (!document) return;
  const QRectF visible = clip_->bounds();
  const QRectF whole = document->frame();
  QPointF origin = visible.topLeft();
  if (scroller == vertical_.get()) {
    const double offset =
        scroller->doubleValue() * std::max(0.0, whole.height() - visible.height());
    // The value runs from the top: for an unflipped document that is its highest y.
    origin.setY(document->isFlipped() ? whole.top() + offset
                                      : whole.bottom() - visible.height() - offset);
  } else if (scroller == horizontal_.get()) {
    origin.setX(whole.left() +
                scroller->doubleValue() * std::max(0.0, whole.width() - visible.width()));
  }
  clip_->scrollToPoint(origin);
  reflectScrolledClipView(clip_.get());
}

void ScrollView::tile() {
  const QRectF b = bounds();
  const bool legacy = style_ == ScrollerStyle::legacy;
  if (legacy && autohides_) {
    // Legacy scrollers hide while the document fits.
    const QSizeF document = documentView() ? documentView()->frame().size() : QSizeF();
    const QSizeF shown = b.size() / magnification_;
    if (vertical_) vertical_->setHidden(document.height() <= shown.height());
    if (horizontal_) horizontal_->setHidden(document.width() <= shown.width());
  }
  auto room = [&](Scroller* scroller, bool has) {
    if (!scroller || !has || !legacy || scroller->isHidden()) return 0.0;
    return scroller->scrollerWidth(scroller->controlSize(), style_);
  };
  const double right = room(vertical_.get(), hasVertical_);
  const double bottom = room(horizontal_.get(), hasHorizontal_);
  std::shared_ptr<View> header =
      documentView() ? documentView()->headerViewForEnclosingScrollView() : nullptr;
  if (header != header_) {
    if (header_ && header_->superview() == this) header_->removeFromSuperview();
    header_ = header;
    if (header_) addSubview(header_);
  }
  const double top = header_ ? std::min(b.height() - bottom, header_->frame().height()) : 0;
  const QSizeF clipSize(std::max(0.0, b.width() - right), std::max(0.0, b.height() - bottom - top));
  if (header_) header_->setFrame(QRectF(0, bottom + clipSize.height(), clipSize.width(), top));
  const QPointF origin = clip_->bounds().topLeft();
  clip_->setFrame(QRectF(QPointF(0, bottom), clipSize));
  clip_->setBounds(QRectF(origin, clipSize / magnification_));
  clip_->scrollToPoint(origin);
  if (vertical_ && hasVertical_) {
    const double w = vertical_->scrollerWidth(vertical_->controlSize(), style_);
    vertical_->setFrame(QRectF(b.width() - w, bottom, w, clipSize.height()));
  }
  if (horizontal_ && hasHorizontal_) {
    const double h = horizontal_->scrollerWidth(horizontal_->controlSize(), style_);
    horizontal_->setFrame(QRectF(0, 0, clipSize.width(), h));
  }
  reflectScrolledClipView(clip_.get());
}

void ScrollView::layout() {
  View::layout();
  tile();
}

void ScrollView::setFrame(const QRectF& frame) {
  View::setFrame(frame);
  tile();
}

void ScrollView::post(const char* name) {
  basis::NotificationCenter::defaultCenter().post(QLatin1String(name), this);
}

void ScrollView::scrollWheel(const Event& event) {
  const bool began = event.phase & (Event::kPhaseBegan | Event::kPhaseMayBegin);
  const bool ended = (event.phase & (Event::kPhaseEnded | Event::kPhaseCancelled)) ||
                     (event.momentumPhase & (Event::kPhaseEnded | Event::kPhaseCancelled));
  if (began && !liveScrolling_) {
    liveScrolling_ = true;
    post(kScrollViewWillStartLiveScrollNotification);
  }
  if (event.momentumPhase & Event::kPhaseBegan) liveScrolling_ = true;
  if (View* document = clip_->documentView()) {
    // Positive deltas move the content towards its top and left edges.
    const QPointF origin = clip_->bounds().topLeft();
    const double dy = document->isFlipped() ? -event.scrollingDeltaY : event.scrollingDeltaY;
    clip_->scrollToPoint(QPointF(origin.x() - event.scrollingDeltaX, origin.y() + dy));
    reflectScrolledClipView(clip_.get());
    if (liveScrolling_ && clip_->bounds().topLeft() != origin)
      post(kScrollViewDidLiveScrollNotification);
  }
  if (ended && liveScrolling_) {
    liveScrolling_ = false;
    post(kScrollViewDidEndLiveScrollNotification);
  }
}

} // namespace ui
