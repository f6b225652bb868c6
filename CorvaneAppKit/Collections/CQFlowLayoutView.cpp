#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"

#include "ui/window/Window.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zentact {

std::optional<CQFlowLayoutView::HorizontalAlignment>
CQFlowLayoutView::horizontalAlignmentFromRawValue(std::int64_t raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<HorizontalAlignment>(raw);
}

std::optional<CQFlowLayoutView::VerticalAlignment> CQFlowLayoutView::verticalAlignmentFromRawValue(
    std::int64_t raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<VerticalAlignment>(raw);
}

std::optional<CQFlowLayoutView::OversizedItemPolicy>
CQFlowLayoutView::oversizedItemPolicyFromRawValue(std::int64_t raw) {
  if (raw < 0 || raw > 1) return std::nullopt;
  return static_cast<OversizedItemPolicy>(raw);
}

CQFlowLayoutView::CQFlowLayoutView(const QRectF& frame)
    : View(frame), logwell_(Logwell([](const QString&, Logwell::LogType) {})) {
  configureFlowView();
}

CQFlowLayoutView::CQFlowLayoutView(basis::KeyedUnarchiver& coder)
    : View(coder), logwell_(Logwell([](const QString&, Logwell::LogType) {})) {
  configureFlowView();
}

CQFlowLayoutView::~CQFlowLayoutView() {
  stopAllObservations();
}

void CQFlowLayoutView::stopAllObservations() {
  for (const auto& view : arrangedSubviews_)
    if (view->arrangingView() == this) view->setArrangingView(nullptr);
  arrangedSubviewObservations_.clear();
}

// Numbers compare exactly and a NaN on either side counts as a change, which the plain
// != of doubles already gives; insets compare as a whole.
template <typename T>
void CQFlowLayoutView::assignInvalidating(T& stored, const T& value) {
  const T previous = stored;
  stored = value;
  if (!(previous == value)) invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::setItemSpacing(double spacing) {
  assignInvalidating(itemSpacing_, spacing);
}
void CQFlowLayoutView::setLineSpacing(double spacing) {
  assignInvalidating(lineSpacing_, spacing);
}

void CQFlowLayoutView::setContentInsets(const ui::EdgeInsets& insets) {
  const ui::EdgeInsets previous = contentInsets_;
  contentInsets_ = insets;
  if (!areInsetsEqual(previous, insets)) invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::setHorizontalAlignment(HorizontalAlignment alignment) {
  assignInvalidating(horizontalAlignment_, alignment);
}
void CQFlowLayoutView::setVerticalAlignment(VerticalAlignment alignment) {
  assignInvalidating(verticalAlignment_, alignment);
}
void CQFlowLayoutView::setOversizedItemPolicy(OversizedItemPolicy policy) {
  assignInvalidating(oversizedItemPolicy_, policy);
}

void CQFlowLayoutView::setHorizontalAlignmentRawValue(std::int64_t raw) {
  if (auto value = horizontalAlignmentFromRawValue(raw)) setHorizontalAlignment(*value);
}
void CQFlowLayoutView::setVerticalAlignmentRawValue(std::int64_t raw) {
  if (auto value = verticalAlignmentFromRawValue(raw)) setVerticalAlignment(*value);
}
void CQFlowLayoutView::setOversizedItemPolicyRawValue(std::int64_t raw) {
  if (auto value = oversizedItemPolicyFromRawValue(raw)) setOversizedItemPolicy(*value);
}

void CQFlowLayoutView::setDetachesHiddenViews(bool detaches) {
  assignInvalidating(detachesHiddenViews_, detaches);
}
void CQFlowLayoutView::setStretchesSingleVisibleArrangedSubviewToAvailableWidth(bool stretches) {
  assignInvalidating(stretchesSingle_, stretches);
}
void CQFlowLayoutView::setPreferredMaxLayoutWidth(double width) {
  assignInvalidating(preferredMaxLayoutWidth_, width);
}

void CQFlowLayoutView::setClipsContentToBounds(bool clips) {
  const bool previous = clipsContentToBounds_;
  clipsContentToBounds_ = clips;
  if (previous != clips) updateClippingBehavior();
}

// --- arranged subviews

void CQFlowLayoutView::addArrangedSubview(std::shared_ptr<ui::View> view) {
  insertArrangedSubview(std::move(view), static_cast<std::int64_t>(arrangedSubviews_.size()));
}

void CQFlowLayoutView::insertArrangedSubview(std::shared_ptr<ui::View> view, std::int64_t index) {
  if (!view) return;
  auto target = std::max<std::int64_t>(
      std::min<std::int64_t>(index, static_cast<std::int64_t>(arrangedSubviews_.size())), 0);
  view->setTranslatesAutoresizingMaskIntoConstraints(true);
  auto found = std::find(arrangedSubviews_.begin(), arrangedSubviews_.end(), view);
  if (found == arrangedSubviews_.end()) {
    arrangedSubviews_.insert(arrangedSubviews_.begin() + target, view);
    startObservingArrangedSubview(view.get());
  } else {
    const auto i = found - arrangedSubviews_.begin();
    arrangedSubviews_.erase(found);
    if (i < target) --target;
    arrangedSubviews_.insert(arrangedSubviews_.begin() + target, view);
  }
  if (view->superview() != this) addSubview(view);
  invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::removeArrangedSubview(const ui::View* view) {
  auto found = std::find_if(arrangedSubviews_.begin(), arrangedSubviews_.end(),
                            [view](const auto& v) { return v.get() == view; });
  if (found == arrangedSubviews_.end()) return;
  const std::shared_ptr<ui::View> keep = *found;
  arrangedSubviews_.erase(found);
  stopObservingArrangedSubview(keep.get());
  invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::removeAllArrangedSubviews(bool removeFromSuperview) {
  const auto old = std::exchange(arrangedSubviews_, {});
  for (const auto& view : old) {
    stopObservingArrangedSubview(view.get());
    if (removeFromSuperview) view->removeFromSuperview();
  }
  invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::updateArrangedSubviews(const std::vector<std::shared_ptr<ui::View>>& views) {
  std::vector<std::shared_ptr<ui::View>> cleaned;
  std::unordered_set<const ui::View*> newSet;
  for (const auto& view : views)
    if (view && newSet.insert(view.get()).second) cleaned.push_back(view);
  std::unordered_set<const ui::View*> oldSet;
  for (const auto& view : arrangedSubviews_) oldSet.insert(view.get());
  for (const auto& view : arrangedSubviews_)
    if (!newSet.count(view.get())) stopObservingArrangedSubview(view.get());
  for (const auto& view : cleaned)
    if (!oldSet.count(view.get())) startObservingArrangedSubview(view.get());
  arrangedSubviews_ = std::move(cleaned);
  for (const auto& view : arrangedSubviews_)
    if (view->superview() != this) addSubview(view);
  invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::invalidateFlowLayout() {
  invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::put(std::shared_ptr<ui::View> child) {
  if (child) addArrangedSubview(std::move(child));
}

// --- passes

void CQFlowLayoutView::setFrameSize(const QSizeF& size) {
  const double oldWidth = bounds().width();
  View::setFrameSize(size);
  const double newWidth = size.width();
  if (oldWidth == newWidth) return;
  emitLayoutDebugLog([&] {
    return QStringLiteral("setFrameSize width changed old=%1 new=%2 bounds=%3")
        .arg(QString::number(oldWidth), QString::number(newWidth), debugText(bounds()));
  });
  invalidateFlowLayoutMetrics();
}

void CQFlowLayoutView::layout() {
  // Put back on every way out, so a nested pass leaves the outer value in place.
  QScopedValueRollback<bool> performing(isPerformingLayoutPass_, true);

  View::layout();
  emitLayoutDebugLog([&] {
    return QStringLiteral("layout bounds=%1 arrangedSubviews=%2")
        .arg(debugText(bounds()))
        .arg(arrangedSubviews_.size());
  });
  const LayoutResult result = applyLayoutForCurrentBounds();
  // Announce only a change beyond one device pixel, and never the same one twice from
  // nested passes: otherwise the container and the solver keep answering each other.
  if (!(std::abs(bounds().height() - result.contentHeight) > backingPixelStep())) return;
  const IntrinsicHeightPropagation propagation{result.measurementWidth, result.contentHeight};
  if (activeIntrinsicHeightPropagation_ == propagation) return;
  const auto previous = std::exchange(activeIntrinsicHeightPropagation_, propagation);
  invalidateIntrinsicContentSize();
  setNeedsUpdateConstraints(true);
  if (ui::View* parent = superview()) {
    parent->setNeedsUpdateConstraints(true);
    parent->setNeedsLayout(true);
  }
  activeIntrinsicHeightPropagation_ = previous;
}

void CQFlowLayoutView::updateConstraints() {
  const bool wasUpdating = std::exchange(isUpdatingConstraints_, true);
  View::updateConstraints();
  isUpdatingConstraints_ = wasUpdating;
}

// The cache is this view's own bookkeeping, not part of its observable value, so the
// const query may fill it.
QSizeF CQFlowLayoutView::intrinsicContentSize() const {
  auto& self = const_cast<CQFlowLayoutView&>(*this);
  const double width = self.resolvedMeasurementWidthForIntrinsicContentSize();
  const LayoutResult result = self.layoutResultForMeasurementWidth(width);
  emitLayoutDebugLog([&] {
    return QStringLiteral("intrinsicContentSize measurementWidth=%1 contentHeight=%2")
        .arg(QString::number(width), QString::number(result.contentHeight));
  });
  return {kNoIntrinsicMetric, result.contentHeight};
}

double CQFlowLayoutView::firstBaselineOffsetFromTop() const {
  const auto visible = resolvedVisibleArrangedSubviews();
  if (visible.empty()) return View::firstBaselineOffsetFromTop();
  const ui::View* first = visible.front();
  double top = 0;
  std::optional<QRectF> cached;
  if (cachedLayoutResult_) {
    auto found = cachedLayoutResult_->frames.find(first);
    if (found != cachedLayoutResult_->frames.end()) cached = found->second;
  }
  top = cached ? cached->top() : std::max(first->frame().top(), contentInsets_.top);
  return top + first->firstBaselineOffsetFromTop();
}

void CQFlowLayoutView::arrangedSubviewDidChangeHidden(ui::View* view) {
  (void)view;
  arrangedSubviewDidChangeLayout();
}

std::shared_ptr<CQFlowLayoutView> uFlowLayoutView(
    ui::View& parent, const std::function<void(CQFlowLayoutView&)>& configure) {
  return add<CQFlowLayoutView>(parent, configure);
}

} // namespace zentact
