#include "CorvaneAppKit/FastScroll/CQFastScrollIndexView.h"

#include "CorvaneAppKit/FastScroll/Silhouette.h"
#include "CorvaneAppKit/Labels/CQLabel.h"
#include "CorvaneAppKit/Tooltips/CQTooltipManager.h"
#include "CorvaneAppKit/Tooltips/KeyWindowObservation.h"
#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Graphemes.h"
#include "basis/time/Locale.h"
#include "ui/controls/ValueControls.h"
#include "ui/image/Image.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/scroll/ScrollView.h"
#include "ui/window/Window.h"

#include <cmath>

namespace zentact {

namespace {

bool finitePoint(const QPointF& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

struct TooltipContent {
  enum class Kind { label, image, symbol, text };
  Kind kind = Kind::text;
  QString text;
  QImage image;
  QString signature;
};

QString upperForLocale(const QString& text) {
  return basis::toUpper(text, basis::Locale::current().identifier());
}

QString number(double value) {
  return QString::number(value, 'g', 17);
}

} // namespace

double CQFastScrollIndexView::defaultSelectionTooltipHoverDelay() {
  return CQTooltipManager::systemInitialTooltipDelay() * 0.5;
}

bool CQFastScrollIndexView::hasPendingHoverSelectionTooltip() const {
  return hoverTooltipTimer_ && hoverTooltipTimer_->isValid();
}

void CQFastScrollIndexView::updateDragSelectionTooltip(const ui::Event& event) {
  if (showsDragTooltip_ && isTrackingSelection_ && selectedIndex_) {
    if (auto item = selectedItemForIndex(*selectedIndex_)) {
      isShowingHoverTooltip_ = false;
      presentSelectionTooltip(*item, event.locationInWindow);
      return;
    }
  }
  hideDragSelectionTooltip(false);
}

void CQFastScrollIndexView::scheduleHoverSelectionTooltipIfNeeded(const ui::Event& event) {
  if (!showsHoverTooltip_ || isTrackingSelection_ || !isHoverTooltipHostWindowActive_ ||
      viewModel_->items.empty()) {
    cancelHoverSelectionTooltipTimer();
    return;
  }
  const double y = convertPointFrom(event.locationInWindow, nullptr).y();
  if (!std::isfinite(y)) {
    cancelHoverSelectionTooltipTimer();
    return;
  }
  const auto index = hoverIndex_ ? hoverIndex_ : nearestEnabledSlotIndex(y);
  if (!index || !selectedItemForIndex(*index)) {
    cancelHoverSelectionTooltipTimer();
    return;
  }
  if (hoverIndex_ != index) {
    hoverIndex_ = index;
    invalidateContentLayerCache();
    setNeedsDisplay(true);
  }
  if (isShowingHoverTooltip_) {
    updateHoverSelectionTooltipIfVisible(event);
    return;
  }
  if (pendingHoverIndex_ == index && hoverTooltipTimer_) {
    pendingHoverWindowPoint_ = event.locationInWindow;
    return;
  }
  cancelHoverSelectionTooltipTimer();
  pendingHoverIndex_ = index;
  pendingHoverWindowPoint_ = event.locationInWindow;
  if (hoverDelay_ <= 0) {
    showPendingHoverSelectionTooltipAtWindowPoint(event.locationInWindow);
    return;
  }
  const long long generation = ++hoverTooltipGeneration_;
  const int target = *index;
  std::weak_ptr<ui::View> weak = weak_from_this();
  hoverTooltipTimer_ = KitTimer::scheduled(hoverDelay_, false, [weak, generation, target] {
    if (auto self = std::static_pointer_cast<CQFastScrollIndexView>(weak.lock()))
      self->showPendingHoverSelectionTooltipFromPendingState(generation, target);
  });
}

void CQFastScrollIndexView::updateHoverSelectionTooltipIfVisible(const ui::Event& event) {
  if (!isShowingHoverTooltip_) {
    scheduleHoverSelectionTooltipIfNeeded(event);
    return;
  }
  if (showsHoverTooltip_ && !isTrackingSelection_ && hoverIndex_) {
    if (auto item = selectedItemForIndex(*hoverIndex_)) {
      presentSelectionTooltip(*item, event.locationInWindow);
      isShowingHoverTooltip_ = isShowingDragTooltip_;
      return;
    }
  }
  isShowingHoverTooltip_ = false;
  hideDragSelectionTooltip(false);
}

void CQFastScrollIndexView::cancelHoverSelectionTooltipTimer() {
  ++hoverTooltipGeneration_;
  if (hoverTooltipTimer_) hoverTooltipTimer_->invalidate();
  hoverTooltipTimer_.reset();
  pendingHoverIndex_.reset();
  pendingHoverWindowPoint_.reset();
}

void CQFastScrollIndexView::clearHoverSelectionTooltipState(bool animated) {
  cancelHoverSelectionTooltipTimer();
  if (hoverIndex_) {
    hoverIndex_.reset();
    invalidateContentLayerCache();
    setNeedsDisplay(true);
  }
  if (isShowingHoverTooltip_) hideDragSelectionTooltip(animated);
}

void CQFastScrollIndexView::showPendingHoverSelectionTooltipFromPendingState(long long generation,
                                                                             int targetIndex) {
  if (generation != hoverTooltipGeneration_) return;
  if (pendingHoverIndex_ == targetIndex && pendingHoverWindowPoint_)
    showPendingHoverSelectionTooltipAtWindowPoint(*pendingHoverWindowPoint_);
  else
    cancelHoverSelectionTooltipTimer();
}

void CQFastScrollIndexView::showPendingHoverSelectionTooltipAtWindowPoint(const QPointF& point) {
  const bool ready = showsHoverTooltip_ && !isTrackingSelection_ &&
                     isHoverTooltipHostWindowActive_ && pendingHoverIndex_ && hoverIndex_ &&
                     pendingHoverIndex_ == hoverIndex_ && isPointerInsideBounds(point);
  const auto item = ready ? selectedItemForIndex(*hoverIndex_) : nullptr;
  cancelHoverSelectionTooltipTimer();
  if (!item) return;
  presentSelectionTooltip(*item, point);
  isShowingHoverTooltip_ = isShowingDragTooltip_;
}

void CQFastScrollIndexView::installHoverSelectionTooltipWindowObserver() {
  removeHoverSelectionTooltipWindowObserver();
  if (!window()) return;
  windowObservation_ = observeKeyWindow<CQFastScrollIndexView>(
      *this, *window(),
      [](CQFastScrollIndexView& view) {
        view.isHoverTooltipHostWindowActive_ = false;
        view.clearHoverSelectionTooltipState(false);
        view.clearTrackingSelectionStateForWindowTransition();
        view.hideDragSelectionTooltip(false);
        view.clearTransientAnimationStateForWindowTransition();
      },
      [](CQFastScrollIndexView& view) { view.isHoverTooltipHostWindowActive_ = true; });
}

void CQFastScrollIndexView::removeHoverSelectionTooltipWindowObserver() {
  windowObservation_ = {};
}

void CQFastScrollIndexView::presentSelectionTooltip(const CQFastScrollIndexItem& item,
                                                    const QPointF& p) {
  ui::View* host = nullptr;
  if (window()) host = window()->contentView();
  if (!host) host = superview();
  if (!host) host = synchronizedScrollView();
  if (!host) {
    hideDragSelectionTooltip(false);
    return;
  }
  CQTooltipManager& manager = CQTooltipManager::shared();
  if (dragTooltipHostView_.lock().get() != host || !manager.isConfigured(*host)) {
    manager.setup(*host);
    dragTooltipHostView_ = host->weak_from_this();
    isShowingDragTooltip_ = false;
    isShowingHoverTooltip_ = false;
    clearSelectionTooltipDisplayCache();
  }
  const QFont font = fonts::systemFont(std::max(layoutSizeMetrics_.textFont.pointSizeF() + 1, 10.0),
                                       fonts::SystemFontWeight::semibold);

  // The content: the first rule that fits.
  TooltipContent content;
  const QString tooltipText = item.tooltipText.value_or(QString()).trimmed();
  const QString title = item.sectionTitle.trimmed();
  std::shared_ptr<ui::Image> symbol;
  if (!tooltipText.isEmpty()) {
    content = {
        TooltipContent::Kind::label, tooltipText, {}, QStringLiteral("label:") + tooltipText};
  } else if (viewModel_->style == CQFastScrollIndexStyle::heatBars && !title.isEmpty()) {
    content = {TooltipContent::Kind::label, title, {}, QStringLiteral("label:") + title};
  } else if (item.image && !item.image->isNull()) {
    content.kind = TooltipContent::Kind::image;
    content.image = *item.image;
    content.signature = QStringLiteral("image:") + item.sectionIdentifier() + QLatin1Char(':') +
                        QString::number(item.image->cacheKey()) + QLatin1Char(':') +
                        QString::number(item.image->width()) + QLatin1Char('x') +
                        QString::number(item.image->height());
  } else if (const QString name = item.symbolName.value_or(QString()).trimmed();
             !name.isEmpty() && (symbol = ui::Image::systemSymbol(name))) {
    const double side = std::max(font.pointSizeF() + 2, 12.0);
    auto sized = symbol->copy();
    sized->setSize(QSizeF(side, side));
    content.kind = TooltipContent::Kind::symbol;
    content.image = sized->bitmap(2);
    content.text = name;
    content.signature = QStringLiteral("symbol:") + name;
  } else {
    QString text = upperForLocale(item.indexText.value_or(QString()).trimmed());
    if (text.isEmpty() && !title.isEmpty()) {
      const auto first = basis::graphemeRangeAt(title, 0);
      text = upperForLocale(first ? title.mid(qsizetype(first->location), qsizetype(first->length))
                                  : title.left(1));
    }
    if (text.isEmpty()) text = QStringLiteral("#");
    content = {TooltipContent::Kind::text, text, {}, QStringLiteral("text:") + text};
  }
  const bool isImage =
      content.kind == TooltipContent::Kind::image || content.kind == TooltipContent::Kind::symbol;

  // The estimated size, measured once per content and font size.
  QSizeF size;
  if (lastDragTooltipContentSignature_ == content.signature &&
      estimatedFontPointSize_ == font.pointSizeF() && estimatedSizeCache_) {
    size = *estimatedSizeCache_;
  } else {
    if (isImage) {
      size = QSizeF(26, 26);
    } else {
      const QSizeF text = attributed::measuredSize(content.text, font);
      size = QSizeF(text.width() + 8, text.height() + 8);
    }
    size =
        QSizeF(std::max(std::ceil(size.width()), 10.0), std::max(std::ceil(size.height()), 10.0));
  }
  estimatedSizeCache_ = size;
  estimatedFontPointSize_ = font.pointSizeF();

  // Right of the pointer, or left of it near the window's right edge.
  const double w = size.width(), h = size.height();
  bool left = false;
  if (finitePoint(p) && std::isfinite(w) && w > 0) {
    ui::Window* win = host->window() ? host->window() : window();
    if (win && win->contentView()) {
      const double x = win->contentView()->convertPointFrom(p, nullptr).x();
      left = x + 16 + w > win->contentView()->bounds().right() - 5;
    }
  }
  const double dx = left ? -(std::max(w, 26.0) + 16) : 16;
  double dy = h < 26 || std::isnan(h) ? 19 : 0.5 * h + 6;
  if (!host->isFlipped()) dy = -dy;
  const QString display = content.signature + QStringLiteral("|placement:") +
                          (left ? QStringLiteral("left") : QStringLiteral("right")) +
                          QStringLiteral("|font:") + number(font.pointSizeF()) +
                          QStringLiteral("|size:") + number(w) + QLatin1Char('x') + number(h) +
                          QStringLiteral("|offset:") + number(dx) + QLatin1Char(',') + number(dy);

  const bool showing = manager.isShowing(this);
  if (dragTooltipMessage_ == display && showing) {
    manager.updateTooltipPositionAtWindowPoint(this, p, 0);
    return;
  }
  std::shared_ptr<ui::View> view;
  if (isImage) {
    view = std::make_shared<ui::View>(QRectF(0, 0, 18, 18));
    auto imageView = std::make_shared<ui::ImageView>(QRectF(0, 0, 15, 15));
    imageView->setImage(fastscroll::silhouette(content.image, Qt::white));
    view->addSubview(imageView);
    ui::ConstraintBuilder::size(view.get(), QSizeF(18, 18));
    ui::ConstraintBuilder::size(imageView.get(), QSizeF(15, 15));
    ui::ConstraintBuilder::center(imageView.get());
  } else {
    auto label = std::make_shared<CQLabel>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setTextColor(Qt::white);
    label->setFont(font);
    label->setStringValue(content.text);
    label->setAlignment(attributed::TextAlignment::center);
    label->setMaximumNumberOfLines(1);
    label->setLineBreakMode(ui::LineBreakMode::clipping);
    view = label;
  }
  auto style = std::make_shared<CQCustomViewTooltipStyle>(view, false, QPointF(dx, dy));
  if (manager.show(style, this, showing ? 0.08 : 0.12, false)) {
    manager.updateTooltipPositionAtWindowPoint(this, p, 0);
    isShowingDragTooltip_ = true;
    dragTooltipMessage_ = display;
    lastDragTooltipContentSignature_ = content.signature;
  }
}

void CQFastScrollIndexView::hideDragSelectionTooltip(bool animated) {
  const bool wasShowing = isShowingDragTooltip_;
  isShowingDragTooltip_ = false;
  isShowingHoverTooltip_ = false;
  clearSelectionTooltipDisplayCache();
  if (wasShowing) CQTooltipManager::shared().hide(this, animated ? 0.12 : 0);
}

void CQFastScrollIndexView::clearSelectionTooltipDisplayCache() {
  dragTooltipMessage_.reset();
  lastDragTooltipContentSignature_.reset();
  estimatedSizeCache_.reset();
  estimatedFontPointSize_.reset();
}

} // namespace zentact
