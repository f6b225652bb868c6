// CQFlowLayoutView: line computation, the one-entry layout cache and its validation,
// settled heights, frame application, invalidation and the observation of arranged
// subviews.

#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"

#include "basis/notify/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zentact {

namespace {

QString num(double value) {
  return QString::number(value);
}

struct PlacedLineItem {
  ui::View* view = nullptr;
  QSizeF size;
};

struct LayoutLine {
  std::vector<PlacedLineItem> items;
  double usedWidth = 0;
  double maxHeight = 0;
};

} // namespace

// --- observation

void CQFlowLayoutView::startObservingArrangedSubview(ui::View* view) {
  if (!view || arrangedSubviewObservations_.count(view)) return;
  view->setPostsFrameChangedNotifications(true);
  ArrangedSubviewObservation observation;
  // The token is this view's own, so the handler never outlives it.
  observation.frameObserver = basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(ui::kViewFrameDidChangeNotification), view,
      [this](const basis::Notification&) { arrangedSubviewDidChangeLayout(); });
  // Hidden changes reach the arranging view (see arrangedSubviewDidChangeHidden).
  view->setArrangingView(this);
  arrangedSubviewObservations_.emplace(view, std::move(observation));
}

void CQFlowLayoutView::stopObservingArrangedSubview(ui::View* view) {
  auto found = arrangedSubviewObservations_.find(view);
  if (found == arrangedSubviewObservations_.end()) return;
  arrangedSubviewObservations_.erase(found);
  if (view->arrangingView() == this) view->setArrangingView(nullptr);
}

void CQFlowLayoutView::arrangedSubviewDidChangeLayout() {
  if (isApplyingLayoutFrames_ || isPerformingLayoutPass_) {
    emitLayoutDebugLog([] {
      return QStringLiteral("arrangedSubviewDidChangeLayout ignored: currently applying frames");
    });
    return;
  }
  emitLayoutDebugLog(
      [] { return QStringLiteral("arrangedSubviewDidChangeLayout invalidating layout metrics"); });
  invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::invalidateFlowLayoutMetrics() {
  if (isApplyingLayoutFrames_ || isPerformingLayoutPass_) {
    emitLayoutDebugLog([] {
      return QStringLiteral("invalidateFlowLayoutMetrics ignored while applying owned frames");
    });
    return;
  }
  const std::uint64_t old = layoutGeneration_;
  ++layoutGeneration_; // unsigned: wraps at 2^64
  cachedLayoutKey_.reset();
  cachedLayoutResult_.reset();
  settledArrangedSubviewHeights_.clear();
  emitLayoutDebugLog([&] {
    return QStringLiteral(
               "invalidateFlowLayoutMetrics generation=%1->%2 bounds=%3 arrangedSubviews=%4")
        .arg(old)
        .arg(layoutGeneration_)
        .arg(debugText(bounds()))
        .arg(arrangedSubviews_.size());
  });
  invalidateIntrinsicContentSize();
  setNeedsUpdateConstraints(true);
  if (ui::View* parent = superview()) parent->setNeedsUpdateConstraints(true);
  setNeedsLayout(true);
}

// --- small rules

std::vector<ui::View*> CQFlowLayoutView::resolvedVisibleArrangedSubviews() const {
  std::vector<ui::View*> visible;
  visible.reserve(arrangedSubviews_.size());
  for (const auto& view : arrangedSubviews_)
    if (!(detachesHiddenViews_ && view->isHidden())) visible.push_back(view.get());
  return visible;
}

double CQFlowLayoutView::normalizeMeasurementWidth(double width) {
  return std::isfinite(width) && width >= 0 ? width : 0;
}

bool CQFlowLayoutView::areDimensionsEqual(double a, double b) {
  return std::abs(a - b) < 0.001;
}

bool CQFlowLayoutView::areInsetsEqual(const ui::EdgeInsets& a, const ui::EdgeInsets& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool CQFlowLayoutView::isLayoutDirectionRightToLeft() const {
  return userInterfaceLayoutDirection() == UserInterfaceLayoutDirection::rightToLeft;
}

double CQFlowLayoutView::resolvedArrangedSubviewWidth(double measuredWidth,
                                                      double availableContentWidth,
                                                      bool isSingleVisibleItem) const {
  if (isSingleVisibleItem && stretchesSingle_) return availableContentWidth;
  if (oversizedItemPolicy_ == OversizedItemPolicy::clampToAvailableWidth)
    return std::min(availableContentWidth, measuredWidth);
  return measuredWidth;
}

double CQFlowLayoutView::lineOriginOffsetForExtraSpace(double extra) const {
  const bool rtl = isLayoutDirectionRightToLeft();
  switch (horizontalAlignment_) {
    case HorizontalAlignment::leading:
      return rtl ? extra : 0;
    case HorizontalAlignment::center:
      return extra * 0.5;
    case HorizontalAlignment::trailing:
      return rtl ? 0 : extra;
  }
  return 0;
}

double CQFlowLayoutView::verticalOffsetForItemHeight(double itemHeight, double lineHeight) const {
  switch (verticalAlignment_) {
    case VerticalAlignment::top:
      return 0;
    case VerticalAlignment::center:
      return (lineHeight - itemHeight) * 0.5;
    case VerticalAlignment::bottom:
      return lineHeight - itemHeight;
  }
  return 0;
}

bool CQFlowLayoutView::seedZeroFrameIfNeeded(ui::View& view, const QSizeF& measuredSize) {
  const QRectF frame = view.frame();
  const bool empty = !(frame.width() > 0) || !(frame.height() > 0);
  if (!empty || !(measuredSize.width() > 0) || !(measuredSize.height() > 0)) return false;
  const bool wasApplying = std::exchange(isApplyingLayoutFrames_, true);
  view.setFrameSize(measuredSize);
  isApplyingLayoutFrames_ = wasApplying;
  return true;
}

void CQFlowLayoutView::recordSettledHeightFor(const ui::View* view, double width,
                                              double unsettledHeight, double height) {
  if (!(width > 0) || !std::isfinite(unsettledHeight) || !std::isfinite(height) || height < 0)
    return;
  settledArrangedSubviewHeights_[view] = {width, unsettledHeight, height};
}

double CQFlowLayoutView::settledHeightFor(const ui::View* view, double width,
                                          double measuredHeight) const {
  auto found = settledArrangedSubviewHeights_.find(view);
  if (found == settledArrangedSubviewHeights_.end()) return measuredHeight;
  const SettledArrangedSubviewHeight& entry = found->second;
  if (!areDimensionsEqual(entry.width, width)) return measuredHeight;
  if (areDimensionsEqual(entry.unsettledHeight, measuredHeight)) return entry.height;
  if (entry.height == measuredHeight) return entry.height;
  emitLayoutDebugLog([&] {
    return QStringLiteral("settled height rejected view=%1 recordedFrom=%2 settled=%3 measured=%4")
        .arg(resolvedLayoutDebugNameFor(*view), num(entry.unsettledHeight), num(entry.height),
             num(measuredHeight));
  });
  return measuredHeight;
}

double CQFlowLayoutView::resolvedMeasurementWidthForIntrinsicContentSize() {
  if (preferredMaxLayoutWidth_ > 0) {
    emitLayoutDebugLog([&] {
      return QStringLiteral("resolved measurement width from preferredMaxLayoutWidth=") +
             num(preferredMaxLayoutWidth_);
    });
    return preferredMaxLayoutWidth_;
  }
  if (bounds().width() > 0) {
    emitLayoutDebugLog([&] {
      return QStringLiteral("resolved measurement width from bounds.width=") +
             num(bounds().width());
    });
    return bounds().width();
  }
  if (lastMeasuredWidth_ > 0) {
    emitLayoutDebugLog([&] {
      return QStringLiteral("resolved measurement width from lastMeasuredWidth=") +
             num(lastMeasuredWidth_);
    });
    return lastMeasuredWidth_;
  }
  const double natural = naturalSingleLineWidth();
  emitLayoutDebugLog([&] {
    return QStringLiteral("resolved measurement width from naturalSingleLineWidth=") + num(natural);
  });
  return natural;
}

double CQFlowLayoutView::naturalSingleLineWidth() {
  const auto visible = resolvedVisibleArrangedSubviews();
  const double insets = contentInsets_.left + contentInsets_.right;
  if (visible.empty()) return std::max(insets, 0.0);
  double sum = 0;
  for (ui::View* view : visible) sum += measuredSizeFor(*view).width();
  const double total = sum + insets + static_cast<double>(visible.size() - 1) * itemSpacing_;
  return total < 0 ? 0 : total;
}

// --- the cache

CQFlowLayoutView::LayoutResult CQFlowLayoutView::layoutResultForMeasurementWidth(double requested) {
  const double width = normalizeMeasurementWidth(requested);
  const std::uint64_t generation = layoutGeneration_;
  if (cachedLayoutKey_ && cachedLayoutKey_->measurementWidth == width &&
      cachedLayoutKey_->generation == generation && cachedLayoutResult_) {
    if (isCachedLayoutResultValid(*cachedLayoutResult_, width)) {
      emitLayoutDebugLog([&] {
        return QStringLiteral("layoutResult cache hit width=%1 generation=%2 frames=%3 height=%4")
            .arg(num(width))
            .arg(generation)
            .arg(cachedLayoutResult_->frames.size())
            .arg(num(cachedLayoutResult_->contentHeight));
      });
      return *cachedLayoutResult_;
    }
    emitLayoutDebugLog([&] {
      return QStringLiteral("layoutResult cache stale width=%1 generation=%2")
          .arg(num(width))
          .arg(generation);
    });
  } else {
    emitLayoutDebugLog([&] {
      return QStringLiteral("layoutResult cache miss width=%1 generation=%2")
          .arg(num(width))
          .arg(generation);
    });
  }
  LayoutResult result = computeLayoutResult(width);
  cachedLayoutKey_ = LayoutCacheKey{width, generation};
  cachedLayoutResult_ = result;
  lastMeasuredWidth_ = width;
  emitLayoutDebugLog([&] {
    return QStringLiteral("layoutResult computed width=%1 generation=%2 frames=%3 height=%4")
        .arg(num(width))
        .arg(generation)
        .arg(result.frames.size())
        .arg(num(result.contentHeight));
  });
  return result;
}

bool CQFlowLayoutView::isCachedLayoutResultValid(const LayoutResult& result,
                                                 double requestedWidth) {
  if (!areDimensionsEqual(result.measurementWidth, requestedWidth)) {
    emitLayoutDebugLog([&] {
      return QStringLiteral("cached layout invalid: resultWidth=%1 requestedWidth=%2")
          .arg(num(result.measurementWidth), num(requestedWidth));
    });
    return false;
  }
  const auto visible = resolvedVisibleArrangedSubviews();
  if (visible.size() != result.frames.size()) {
    emitLayoutDebugLog([&] {
      return QStringLiteral("cached layout invalid: visibleCount=%1 cachedFrameCount=%2")
          .arg(visible.size())
          .arg(result.frames.size());
    });
    return false;
  }
  const double available =
      std::max(requestedWidth - contentInsets_.left - contentInsets_.right, 0.0);
  const bool single = visible.size() == 1;
  for (ui::View* view : visible) {
    auto found = result.frames.find(view);
    if (found == result.frames.end()) {
      emitLayoutDebugLog([&] {
        return QStringLiteral("cached layout invalid: missing frame for view=") +
               resolvedLayoutDebugNameFor(*view);
      });
      return false;
    }
    const QRectF frame = found->second;
    const QSizeF measured = measuredSizeFor(*view, available);
    const double expectedWidth = resolvedArrangedSubviewWidth(measured.width(), available, single);
    if (!areDimensionsEqual(frame.width(), expectedWidth)) {
      emitLayoutDebugLog([&] {
        return QStringLiteral("cached layout invalid: width mismatch view=%1 cached=%2 measured=%3")
            .arg(resolvedLayoutDebugNameFor(*view), num(frame.width()), num(measured.width()));
      });
      return false;
    }
    const double expectedHeight = settledHeightFor(view, expectedWidth, measured.height());
    if (!areDimensionsEqual(frame.height(), expectedHeight)) {
      emitLayoutDebugLog([&] {
        return QStringLiteral(
                   "cached layout invalid: height mismatch view=%1 cached=%2 expected=%3")
            .arg(resolvedLayoutDebugNameFor(*view), num(frame.height()), num(expectedHeight));
      });
      return false;
    }
  }
  return true;
}

// --- computation

CQFlowLayoutView::LayoutResult CQFlowLayoutView::computeLayoutResult(double width) {
  const auto visible = resolvedVisibleArrangedSubviews();
  const ui::EdgeInsets& insets = contentInsets_;
  if (visible.empty()) {
    const double contentHeight = std::max(insets.top + insets.bottom, 0.0);
    emitLayoutDebugLog([&] {
      return QStringLiteral("computeLayoutResult empty layout width=%1 baseHeight=%2")
          .arg(num(width), num(contentHeight));
    });
    return {width, {}, contentHeight};
  }
  double available = width - insets.left - insets.right;
  if (std::isnan(available) || available < 0) available = 0;
  const bool single = visible.size() == 1;

  std::vector<LayoutLine> lines;
  LayoutLine line;
  for (ui::View* view : visible) {
    QSizeF measured = measuredSizeFor(*view, available);
    if (settlesSeededArrangedSubviews() && seedZeroFrameIfNeeded(*view, measured)) {
      view->layoutSubtreeIfNeeded();
      measured = measuredSizeFor(*view, available);
    }
    const double itemWidth = resolvedArrangedSubviewWidth(measured.width(), available, single);
    const double itemHeight = settledHeightFor(view, itemWidth, measured.height());
    if (line.items.empty()) {
      line.usedWidth = itemWidth;
    } else if ((itemSpacing_ + line.usedWidth) + itemWidth > available) {
      lines.push_back(std::move(line));
      line = LayoutLine{};
      line.usedWidth = itemWidth;
    } else {
      line.usedWidth = itemSpacing_ + itemWidth + line.usedWidth;
    }
    line.maxHeight = std::max(line.maxHeight, itemHeight);
    line.items.push_back({view, {itemWidth, itemHeight}});
  }
  lines.push_back(std::move(line));

  LayoutResult result{width, {}, 0};
  const bool rtl = isLayoutDirectionRightToLeft();
  double y = insets.top;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LayoutLine& current = lines[i];
    const double x0 = lineOriginOffsetForExtraSpace(available - current.usedWidth) + insets.left;
    double x = rtl ? x0 + current.usedWidth : x0;
    for (const PlacedLineItem& item : current.items) {
      const double w = item.size.width();
      const double h = item.size.height();
      const double dy = verticalOffsetForItemHeight(h, current.maxHeight);
      if (rtl) {
        result.frames[item.view] = pixelAlignedFrame(QRectF(x - w, y + dy, w, h));
        x -= w + itemSpacing_;
      } else {
        result.frames[item.view] = pixelAlignedFrame(QRectF(x, y + dy, w, h));
        x += w + itemSpacing_;
      }
    }
    y += current.maxHeight;
    if (i + 1 < lines.size()) y += lineSpacing_;
  }
  result.contentHeight = std::max(y + insets.bottom, 0.0);
  emitLayoutDebugLog([&] {
    return QStringLiteral(
               "computeLayoutResult width=%1 availableContentWidth=%2 lines=%3 frames=%4 "
               "contentHeight=%5")
        .arg(num(width), num(available))
        .arg(lines.size())
        .arg(result.frames.size())
        .arg(num(result.contentHeight));
  });
  return result;
}

// --- applying frames

CQFlowLayoutView::LayoutResult CQFlowLayoutView::applyLayoutForCurrentBounds() {
  const bool fromBounds = bounds().width() > 0;
  const double width =
      fromBounds ? bounds().width() : resolvedMeasurementWidthForIntrinsicContentSize();
  emitLayoutDebugLog([&] {
    return QStringLiteral("applyLayoutForCurrentBounds measurementWidth=%1 source=%2 bounds=%3")
        .arg(num(width),
             fromBounds ? QStringLiteral("bounds") : QStringLiteral("intrinsicFallback"),
             debugText(bounds()));
  });
  LayoutResult result = layoutResultForMeasurementWidth(width);
  const double cap = std::max(width - contentInsets_.left - contentInsets_.right, 0.0);
  const auto visible = resolvedVisibleArrangedSubviews();
  const std::unordered_set<const ui::View*> distinct(visible.begin(), visible.end());
  const ui::View* single = distinct.size() == 1 ? *distinct.begin() : nullptr;

  isApplyingLayoutFrames_ = true;
  int applied = 0;
  applyLayoutResult(result, cap, single, applied);
  // Applying frames can change what subviews measure (a wrapped field gets its width),
  // so re-check a few times; the last application is taken as it is.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (isCachedLayoutResultValid(result, width)) break;
    result = layoutResultForMeasurementWidth(width);
    applyLayoutResult(result, cap, single, applied);
  }
  emitLayoutDebugLog([&] {
    return QStringLiteral(
               "applyLayoutForCurrentBounds appliedFrames=%1 totalManagedSubviews=%2 "
               "laidOutFrames=%3")
        .arg(applied)
        .arg(arrangedSubviews_.size())
        .arg(result.frames.size());
  });
  isApplyingLayoutFrames_ = false;
  return result;
}

void CQFlowLayoutView::applyLayoutResult(const LayoutResult& result, double widthCap,
                                         const ui::View* singleVisibleSubview, int& appliedFrames) {
  // A copy: laying out a subtree may reach back into the list.
  const auto views = arrangedSubviews_;
  for (const auto& view : views) {
    auto found = result.frames.find(view.get());
    if (found == result.frames.end()) continue;
    const QRectF target = found->second;
    if (view->frame() != target) {
      emitLayoutDebugLog([&] {
        return QStringLiteral("apply frame view=%1 old=%2 new=%3")
            .arg(resolvedLayoutDebugNameFor(*view), debugText(view->frame()), debugText(target));
      });
      view->setFrame(target);
      ++appliedFrames;
    }
    syncPreferredMaxLayoutWidthForArrangedSubviewIfNeeded(*view, widthCap,
                                                          view.get() == singleVisibleSubview);
    if (!view->subviews().empty()) {
      const double unsettled = measuredSizeFor(*view, widthCap).height();
      view->layoutSubtreeIfNeeded();
      if (view->frame() != target) view->setFrame(target);
      const double settled = measuredSizeFor(*view, widthCap).height();
      recordSettledHeightFor(view.get(), target.width(), unsettled, settled);
    }
  }
}

} // namespace zentact
