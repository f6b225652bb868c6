#include "CorvaneAppKit/FastScroll/CQFastScrollIndexView.h"

#include "CorvaneAppKit/FastScroll/IndexHashing.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Graphemes.h"
#include "basis/time/Locale.h"

#include <cmath>

namespace zentact {

double CQFastScrollIndexView::finiteValue(double value, double fallback) {
  return std::isfinite(value) ? value : fallback;
}

QRectF CQFastScrollIndexView::adjustedRectFor(const ui::EdgeInsets& insets) const {
  const double top = finiteValue(insets.top, 0), left = finiteValue(insets.left, 0),
               bottom = finiteValue(insets.bottom, 0), right = finiteValue(insets.right, 0);
  const QRectF b = bounds();
  return {b.x() + left, b.y() + top, std::max(b.width() - left - right, 0.0),
          std::max(b.height() - top - bottom, 0.0)};
}

QRectF CQFastScrollIndexView::insetRect(const QRectF& rect, const ui::EdgeInsets& insets) {
  return {rect.x() + insets.left, rect.y() + insets.bottom,
          std::max(rect.width() - insets.left - insets.right, 0.0),
          std::max(rect.height() - insets.top - insets.bottom, 0.0)};
}

double CQFastScrollIndexView::normalizedAdditionalBottomSpacingFor(
    const CQFastScrollIndexItem& item) const {
  if (viewModel_->style == CQFastScrollIndexStyle::heatBars) return 0;
  return std::max(finiteValue(item.additionalBottomSpacing(), 0), 0.0);
}

double CQFastScrollIndexView::slotWeightFor(const CQFastScrollIndexItem& item,
                                            double spacingWeightUnit) const {
  const double u = std::max(finiteValue(spacingWeightUnit, 1), 1.0);
  return std::max(1 + normalizedAdditionalBottomSpacingFor(item) / u, 0.2);
}

CQFastScrollIndexView::SizeMetrics CQFastScrollIndexView::currentSizeMetrics() const {
  const CQFastScrollIndexViewModel& model = *viewModel_;
  SizeMetrics m;
  m.contentInsets = model.contentInsets;
  if (model.horizontalContentInsetOverride() >= 0)
    m.contentInsets.left = m.contentInsets.right = model.horizontalContentInsetOverride();
  m.itemHorizontalInset = model.itemHorizontalInset;
  m.itemContentInsets = model.itemContentInsets;
  if (model.itemHorizontalInsetOverride() >= 0) {
    m.itemHorizontalInset = model.itemHorizontalInsetOverride();
    m.itemContentInsets.left = m.itemContentInsets.right = model.itemHorizontalInsetOverride();
  }
  m.minimumSlotHeight = model.minimumSlotHeight;
  m.spacingWeightUnit = model.spacingWeightUnit;
  m.visualItemHeight = model.visualItemHeight;
  m.visualItemSpacing = model.visualItemSpacing;
  m.textFont = model.textFont;
  m.activeSlotCornerRadius = model.activeSlotCornerRadius;
  m.interactionRevealHeight = model.interactionRevealHeight;
  m.activeSlotVerticalInset = model.activeSlotVerticalInset;
  m.activeSlotHorizontalInset = model.activeSlotHorizontalInset;
  return m;
}

CQFastScrollIndexView::SizeMetrics CQFastScrollIndexView::sanitizedSizeMetrics(SizeMetrics m) {
  const double pointSize = m.textFont.pointSizeF();
  if (!std::isfinite(pointSize) || pointSize <= 0) m.textFont = indexSystemFont(10);
  for (double* v : {&m.contentInsets.top, &m.contentInsets.left, &m.contentInsets.bottom,
                    &m.contentInsets.right, &m.itemHorizontalInset, &m.itemContentInsets.top,
                    &m.itemContentInsets.left, &m.itemContentInsets.bottom,
                    &m.itemContentInsets.right, &m.visualItemSpacing, &m.activeSlotCornerRadius,
                    &m.activeSlotVerticalInset, &m.activeSlotHorizontalInset})
    *v = finiteValue(*v, 0);
  m.minimumSlotHeight = finiteValue(m.minimumSlotHeight, 1);
  m.spacingWeightUnit = finiteValue(m.spacingWeightUnit, 12);
  m.visualItemHeight = finiteValue(m.visualItemHeight, 1);
  m.interactionRevealHeight = finiteValue(m.interactionRevealHeight, 1);
  return m;
}

double CQFastScrollIndexView::requiredContentHeight(const SizeMetrics& m) const {
  const double h = std::max(finiteValue(m.visualItemHeight, 1), 1.0);
  const double s = std::max(finiteValue(m.visualItemSpacing, 0), 0.0);
  const auto& items = viewModel_->items;
  double total = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    total += h;
    if (i + 1 < items.size()) total += normalizedAdditionalBottomSpacingFor(*items[i]) + s;
  }
  return total;
}

std::optional<CQFastScrollIndexView::EffectiveLayoutMetrics>
CQFastScrollIndexView::effectiveLayoutMetrics() const {
  const auto usable = [](const QRectF& r) { return r.width() > 0 && r.height() > 0; };
  if (!autoControlSize_) {
    const SizeMetrics m = sanitizedSizeMetrics(currentSizeMetrics());
    const QRectF a = adjustedRectFor(m.contentInsets);
    if (!usable(a)) return std::nullopt;
    return EffectiveLayoutMetrics{viewModel_->controlSize(), m, a};
  }
  for (int c = int(viewModel_->controlSize()); c >= 0; --c) {
    const auto size = CQFastScrollIndexControlSize(c);
    const SizeMetrics m = sanitizedSizeMetrics(viewModel_->sizeMetrics(size));
    const QRectF a = adjustedRectFor(m.contentInsets);
    if (usable(a) && a.height() >= requiredContentHeight(m))
      return EffectiveLayoutMetrics{size, m, a};
  }
  // Nothing fits: the small metrics anyway; the items shrink to fit later.
  SizeMetrics m = viewModel_->sizeMetrics(CQFastScrollIndexControlSize::small);
  m = sanitizedSizeMetrics(m);
  const QRectF a = adjustedRectFor(m.contentInsets);
  if (!usable(a)) return std::nullopt;
  return EffectiveLayoutMetrics{CQFastScrollIndexControlSize::small, m, a};
}

CQFastScrollIndexView::RenderableContent CQFastScrollIndexView::renderableContent(
    const CQFastScrollIndexItem& item) const {
  RenderableContent content;
  if (viewModel_->style == CQFastScrollIndexStyle::heatBars) {
    content.kind = RenderableContent::Kind::heatBar;
    content.count = std::max(item.itemCount(), 0);
    return content;
  }
  if (item.image && !item.image->isNull()) {
    content.kind = RenderableContent::Kind::image;
    content.image = *item.image;
    return content;
  }
  if (item.symbolName && !item.symbolName->isEmpty()) {
    content.kind = RenderableContent::Kind::symbol;
    content.text = *item.symbolName;
    return content;
  }
  content.kind = RenderableContent::Kind::text;
  if (item.indexText && !item.indexText->trimmed().isEmpty()) {
    content.text = item.indexText->trimmed();
  } else if (!item.sectionTitle.isEmpty()) {
    const auto first = basis::graphemeRangeAt(item.sectionTitle, 0);
    const QString character =
        first ? item.sectionTitle.mid(qsizetype(first->location), qsizetype(first->length))
              : item.sectionTitle.left(1);
    content.text = basis::toUpper(character, basis::Locale::current().identifier());
  } else {
    content.text = QStringLiteral("#");
  }
  return content;
}

void CQFastScrollIndexView::clearSlotLayoutResults() {
  slotLayouts_.clear();
  enabledSlotIndexes_.clear();
  enabledSlotCenterYs_.clear();
  enabledCenterYRange_.reset();
  cachedVisualLaneRect_.reset();
  glyphMaskFingerprint_ = 0;
}

void CQFastScrollIndexView::rebuildSlotLayouts() {
  clearSlotLayoutResults();
  invalidateGlyphMaskCache();
  layoutVisualScale_ = 1;
  layoutControlSize_ = viewModel_->controlSize();
  layoutSizeMetrics_ = viewModel_->sizeMetrics(layoutControlSize_);
  const auto& items = viewModel_->items;
  if (items.empty()) return;
  const auto effective = effectiveLayoutMetrics();
  if (!effective) return;
  layoutControlSize_ = effective->controlSize;
  layoutSizeMetrics_ = effective->metrics;
  const QRectF a = effective->adjustedRect;
  const SizeMetrics& m = effective->metrics;

  std::vector<double> weights;
  weights.reserve(items.size());
  double sum = 0;
  for (const auto& item : items) {
    weights.push_back(slotWeightFor(*item, m.spacingWeightUnit));
    sum += weights.back();
  }
  const double w = std::max(sum, 0.0001);
  std::vector<QRectF> slotRects;
  slotRects.reserve(items.size());
  double y = a.top();
  for (double weight : weights) {
    const double height = a.height() * weight / w;
    slotRects.emplace_back(a.left(), y, a.width(), height);
    y += height;
  }

  // Centred content rectangles, when the model wants the column centred.
  std::optional<std::vector<QRectF>> centered;
  if (viewModel_->centersContentVertically && slotRects.size() == items.size()) {
    const std::size_t n = items.size();
    const double h = std::max(finiteValue(m.visualItemHeight, 1), 1.0);
    const double s = std::max(finiteValue(m.visualItemSpacing, 0), 0.0);
    std::vector<double> gaps(n, 0);
    double g = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      gaps[i] = normalizedAdditionalBottomSpacingFor(*items[i]) + s;
      g += gaps[i];
    }
    const double d = double(n) * h;
    if (d + g > 0) {
      const QRectF inset = insetRect(a, m.itemContentInsets);
      const double p = inset.height();
      const double q = p / (d + g);
      double r = std::min(q, 1.0);
      double f = r;
      if (autoControlSize_ && layoutControlSize_ == CQFastScrollIndexControlSize::small && q < 1) {
        r = std::max(r, kMinimumMiniVisualScale);
        f = (d * r >= p || g <= 0) ? 0 : std::clamp((p - d * r) / g, 0.0, 1.0);
      }
      double packed = double(n) * h * r;
      for (double gap : gaps) packed += gap * f;
      double top = inset.top() + std::max((p - packed) * 0.5, 0.0);
      std::vector<QRectF> rects;
      rects.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        const QRectF rect(inset.left(), top, std::max(inset.width(), 0.0),
                          std::min(slotRects[i].height(), h * r));
        rects.push_back(rect);
        top += rect.height();
        if (i + 1 < n) top += gaps[i] * f;
      }
      centered = std::move(rects);
      layoutVisualScale_ = r;
    }
  }

  slotLayouts_.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    QRectF content;
    if (centered) {
      content = (*centered)[i];
    } else {
      const QRectF r = insetRect(slotRects[i], m.itemContentInsets);
      const double h = std::min(r.height(), std::max(m.visualItemHeight, 1.0));
      content = QRectF(r.left(), r.center().y() - h / 2, r.width(), h);
    }
    slotLayouts_.push_back({int(i), items[i], slotRects[i], content, renderableContent(*items[i])});
  }
  rebuildInteractionLookupCaches();
  rebuildVisualLaneRectCache();
  rebuildGlyphMaskSlotGeometryFingerprint();
  invalidateGlyphMaskCache();
}

void CQFastScrollIndexView::rebuildInteractionLookupCaches() {
  enabledSlotIndexes_.clear();
  enabledSlotCenterYs_.clear();
  enabledSlotIndexes_.reserve(slotLayouts_.size());
  enabledSlotCenterYs_.reserve(slotLayouts_.size());
  for (const SlotLayout& slot : slotLayouts_) {
    const double center = slot.contentRect.center().y();
    if (!slot.item->isEnabled || !std::isfinite(center)) continue;
    enabledSlotIndexes_.push_back(slot.index);
    enabledSlotCenterYs_.push_back(center);
  }
  if (enabledSlotCenterYs_.empty())
    enabledCenterYRange_.reset();
  else
    enabledCenterYRange_ = CenterYRange{enabledSlotCenterYs_.front(), enabledSlotCenterYs_.back()};
}

void CQFastScrollIndexView::rebuildVisualLaneRectCache() {
  if (slotLayouts_.empty()) {
    cachedVisualLaneRect_.reset();
    return;
  }
  QRectF lane = slotLayouts_.front().slotRect;
  for (const SlotLayout& slot : slotLayouts_) lane = lane.united(slot.slotRect);
  cachedVisualLaneRect_ = lane;
}

void CQFastScrollIndexView::rebuildGlyphMaskSlotGeometryFingerprint() {
  fastscroll::SignatureHasher h;
  h.add((long long)slotLayouts_.size())
      .add(int(viewModel_->style))
      .add(int(viewModel_->heatBarAlignment))
      .addRounded(viewModel_->heatBarThickness() * 100)
      .add(viewModel_->heatBarSaturationCount());
  for (const SlotLayout& slot : slotLayouts_)
    h.add(slot.index)
        .add(slot.item->isEnabled)
        .add(slot.item->itemCount())
        .addRounded(slot.contentRect.top())
        .addRounded(slot.contentRect.height());
  glyphMaskFingerprint_ = h.value();
}

} // namespace zentact
