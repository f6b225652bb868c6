#include "CorvaneAppKit/FastScroll/CQFastScrollIndexView.h"

#include "CorvaneAppKit/FastScroll/IndexHashing.h"
#include "CorvaneAppKit/FastScroll/Silhouette.h"

#include "ui/image/Image.h"
#include "ui/view/ViewHost.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentact {

namespace {

constexpr double kDisabledAlpha = 0.35;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return color;
}

QRectF integralRect(const QRectF& r) {
  const double left = std::floor(r.left()), top = std::floor(r.top());
  return {left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top};
}

// A bitmap of the view's bounds at the scale, cleared; none when it cannot be made.
std::optional<QImage> makeBitmap(const QRectF& bounds, double scale) {
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const double w = std::ceil(bounds.width() * scale), h = std::ceil(bounds.height() * scale);
  if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > 1e5 || h > 1e5)
    return std::nullopt;
  QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  return image;
}

} // namespace

// --- visual state

double CQFastScrollIndexView::styleActiveScaleBoost() const {
  return viewModel_->style == CQFastScrollIndexStyle::heatBars ? 1.34 : 1.25;
}

double CQFastScrollIndexView::styleCurrentScaleBoost() const {
  return viewModel_->style == CQFastScrollIndexStyle::heatBars ? 1.12 : 1.25;
}

bool CQFastScrollIndexView::isItemVisuallyActiveAt(int index) const {
  return (selectedIndex_ == index && (isTrackingSelection_ || keepsSelection_)) ||
         currentIndex_ == index;
}

std::optional<QColor> CQFastScrollIndexView::blend(const QColor& from, const QColor& to,
                                                   double fraction) const {
  if (!from.isValid() || !to.isValid()) return std::nullopt;
  const double f = std::clamp(fraction, 0.0, 1.0);
  const auto mixed = [f](double a, double b) { return a + (b - a) * f; };
  return QColor::fromRgbF(
      float(mixed(from.redF(), to.redF())), float(mixed(from.greenF(), to.greenF())),
      float(mixed(from.blueF(), to.blueF())), float(mixed(from.alphaF(), to.alphaF())));
}

QColor CQFastScrollIndexView::resolvedForegroundColorFor(int index) const {
  const ui::Appearance appearance = effectiveAppearance();
  const QColor inactive = viewModel_->inactiveForegroundColor.resolved(appearance);
  const QColor current = viewModel_->currentForegroundColor.resolved(appearance);
  const QColor selected = viewModel_->selectedForegroundColor.resolved(appearance);
  const double p = currentIndexTransitionProgress_;
  if (selectedIndex_ == index && (isTrackingSelection_ || keepsSelection_)) return selected;
  if (currentIndex_ == index)
    return p < 1 ? blend(inactive, current, p).value_or(current) : current;
  if (previousCurrentIndex_ == index && p < 1)
    return blend(current, inactive, p).value_or(inactive);
  if (hoverIndex_ == index && !isTrackingSelection_)
    return blend(inactive, current, 0.5).value_or(current);
  return inactive;
}

ui::Color CQFastScrollIndexView::foregroundColorFor(int index) const {
  return ui::Color(resolvedForegroundColorFor(index));
}

double CQFastScrollIndexView::scaleMultiplierFor(int index) const {
  if (!viewModel_->animatesActiveItemScale) return 1;
  const double activeBoost = std::max(styleActiveScaleBoost(), 1.0);
  const double currentBoost = std::max(styleCurrentScaleBoost(), 1.0);
  if (activeBoost <= 1 && currentBoost <= 1) return 1;
  const double a = activeBoost - 1, c = currentBoost - 1;
  const auto running = [](double progress) { return std::isfinite(progress) && progress < 1; };
  const double s = std::max(selectedIndexTransitionProgress_, 0.0);
  const double u = std::max(currentIndexTransitionProgress_, 0.0);
  double m = 1;
  bool claimed = false;
  if (running(selectedIndexTransitionProgress_)) {
    if (selectedIndex_ == index) m = std::max(m, 1 + a * s), claimed = true;
    if (previousSelectedIndex_ == index) m = std::max(m, 1 + a * (1 - s)), claimed = true;
  }
  if (running(currentIndexTransitionProgress_)) {
    if (currentIndex_ == index) m = std::max(m, 1 + c * u), claimed = true;
    if (previousCurrentIndex_ == index) m = std::max(m, 1 + c * (1 - u)), claimed = true;
  }
  if (isItemVisuallyActiveAt(index) && !claimed)
    m = std::max(m, currentIndex_ == index && selectedIndex_ != index ? currentBoost : activeBoost);
  return std::max(m, 1.0);
}

double CQFastScrollIndexView::heatBarCountProgressForCount(int count) const {
  if (count < 2) return 0;
  int saturation = viewModel_->heatBarSaturationCount();
  if (saturation < 3) saturation = 2;
  return std::min(double(count - 1) / double(saturation - 1), 1.0);
}

double CQFastScrollIndexView::heatBarRestingOpacityForCount(int count) const {
  const double lo = viewModel_->heatBarMinimumOpacity();
  const double hi = std::max(viewModel_->heatBarMaximumOpacity(), lo);
  return lo + heatBarCountProgressForCount(count) * (hi - lo);
}

bool CQFastScrollIndexView::isHeatBarRestingItemAt(int index) const {
  if (isItemVisuallyActiveAt(index)) return false;
  if (hoverIndex_ == index && !isTrackingSelection_) return false;
  if (previousCurrentIndex_ == index && currentIndexTransitionProgress_ < 1) return false;
  if (previousSelectedIndex_ == index && selectedIndexTransitionProgress_ < 1) return false;
  return true;
}

ui::Color CQFastScrollIndexView::defaultItemRangeBackgroundColor() {
  static const ui::Color color = ui::Color::dynamic([](const ui::Appearance& appearance) {
    const bool dark = appearance.bestMatch({QLatin1String(ui::Appearance::kAqua),
                                            QLatin1String(ui::Appearance::kDarkAqua)}) ==
                      QLatin1String(ui::Appearance::kDarkAqua);
    return dark ? QColor::fromRgbF(1, 1, 1, 0.05f) : QColor::fromRgbF(0, 0, 0, 0.025f);
  });
  return color;
}

// --- renderers

double CQFastScrollIndexView::resolvedGlyphSide(const QRectF& rect, double scaleMultiplier) {
  const double w = rect.width(), h = rect.height();
  const double s = std::max(scaleMultiplier, 1.0);
  return std::min(std::max(std::min(h - 1, w), 1.0), s * std::max(std::min(h - 2, w), 1.0));
}

void CQFastScrollIndexView::drawTextContent(QPainter& painter, const QString& text,
                                            const QRectF& rect, const QColor& color,
                                            double scaleMultiplier, bool isActive) {
  if (text.isEmpty()) return;
  const QFont& base = layoutSizeMetrics_.textFont;
  const double s = std::max(scaleMultiplier, 1.0);
  QFont f1 = isActive ? indexSystemFont(base.pointSizeF(), true) : base;
  f1.setPointSizeF(std::max(base.pointSizeF() * s, 1.0));
  const QFontMetricsF metrics(f1);
  const double lineHeight = std::max(metrics.ascent() + metrics.descent() + metrics.leading(), 1.0);
  double fit = (rect.height() - 1) / lineHeight;
  fit = fit >= 0.1 ? std::min(fit, 1.0) : 0.1;
  QFont f2 = f1;
  f2.setPointSizeF(std::max(f1.pointSizeF() * fit, 1.0));
  const QFontMetricsF fitted(f2);
  const double height = std::max(fitted.height(), 1.0);
  const QRectF target =
      integralRect(QRectF(rect.left(), rect.center().y() - height / 2, rect.width(), height));
  painter.save();
  painter.setFont(f2);
  painter.setPen(color);
  painter.drawText(target, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

std::optional<QImage> CQFastScrollIndexView::cachedSymbolImage(const QString& name,
                                                               double pointSize, bool isActive) {
  const double rounded = std::nearbyint(pointSize);
  if (!std::isfinite(rounded) || rounded > 9.2e18 || rounded < -9.2e18) return std::nullopt;
  const long long size = std::max<long long>((long long)rounded, 1);
  const int scale = symbolScaleFor(layoutControlSize_);
  const QString key = name + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                      (isActive ? QStringLiteral("true") : QStringLiteral("false")) +
                      QLatin1Char('|') + symbolScaleCacheKey(scale);
  if (auto hit = cachedSymbolImages_.find(key); hit != cachedSymbolImages_.end())
    return hit->second;
  auto symbol = ui::Image::systemSymbol(name);
  if (!symbol) return std::nullopt;
  auto sized = symbol->copy();
  sized->setSize(QSizeF(double(size), double(size)));
  // Two pixels per point keep the glyph sharp on high-density screens.
  QImage bitmap = sized->bitmap(2);
  if (bitmap.isNull()) return std::nullopt;
  if (int(cachedSymbolImages_.size()) > kMaximumCachedSymbolImageEntries - 1)
    cachedSymbolImages_.clear();
  cachedSymbolImages_[key] = bitmap;
  return bitmap;
}

QString CQFastScrollIndexView::symbolScaleCacheKey(int scale) {
  switch (scale) {
    case 1:
      return QStringLiteral("s");
    case 2:
      return QStringLiteral("m");
    case 3:
      return QStringLiteral("l");
    default:
      return QStringLiteral("u");
  }
}

void CQFastScrollIndexView::drawSymbolContent(QPainter& painter, const QString& name,
                                              const QRectF& rect, const QColor& color,
                                              double scaleMultiplier, bool isActive) {
  const auto image = cachedSymbolImage(name, resolvedGlyphSide(rect, scaleMultiplier), isActive);
  if (image)
    drawImageContent(painter, *image, rect, color, scaleMultiplier);
  else
    drawTextContent(painter, QStringLiteral("\u2022"), rect, color, scaleMultiplier, isActive);
}

void CQFastScrollIndexView::drawImageContent(QPainter& painter, const QImage& image,
                                             const QRectF& rect, const std::optional<QColor>& color,
                                             double scaleMultiplier) {
  const double side = resolvedGlyphSide(rect, scaleMultiplier);
  const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  if (!color) {
    painter.drawImage(square, image);
    return;
  }
  painter.drawImage(square, fastscroll::silhouette(image, *color));
}

void CQFastScrollIndexView::drawHeatBarContent(QPainter& painter, const QRectF& r, int count,
                                               const QColor& color, double scaleMultiplier) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const double boost = std::max(styleActiveScaleBoost(), 1.01);
  const double w = r.width();
  const double base = w / boost;
  const double quarter = 0.25 * w;
  const double minLength = quarter >= 3 ? std::min(quarter, base) : std::min(3.0, base);
  double length = minLength + (base - minLength) * heatBarCountProgressForCount(count);
  double extra = 0;
  if (scaleMultiplier >= 1) {
    length = std::min(length * scaleMultiplier, w);
    extra = scaleMultiplier - 1;
  } else {
    length = std::min(length, w);
  }
  const double thickness =
      std::min(viewModel_->heatBarThickness() + 2 * std::min(extra / (boost - 1), 1.0), r.height());
  double x = r.right() - length;
  if (viewModel_->heatBarAlignment == CQFastScrollIndexHeatBarAlignment::center)
    x = r.center().x() - length / 2;
  else if (userInterfaceLayoutDirection() == UserInterfaceLayoutDirection::rightToLeft)
    x = r.left();
  const QRectF bar(x, r.center().y() - thickness / 2, length, thickness);
  if (bar.width() <= 0 || bar.height() <= 0) return;
  QPainterPath path;
  path.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, color);
  painter.restore();
}

// --- passes

void CQFastScrollIndexView::drawSlotContents(QPainter& painter, bool mask) {
  const bool heatBars = viewModel_->style == CQFastScrollIndexStyle::heatBars;
  for (const SlotLayout& slot : slotLayouts_) {
    if (mask && !slot.item->isEnabled) continue;
    QColor color = Qt::white;
    if (!mask) {
      color = resolvedForegroundColorFor(slot.index);
      if (!slot.item->isEnabled)
        color = withAlpha(color, kDisabledAlpha);
      else if (heatBars && isHeatBarRestingItemAt(slot.index))
        color = withAlpha(color,
                          color.alphaF() * heatBarRestingOpacityForCount(slot.item->itemCount()));
    }
    const bool active = isItemVisuallyActiveAt(slot.index);
    const double m = scaleMultiplierFor(slot.index);
    const RenderableContent& content = slot.renderableContent;
    switch (content.kind) {
      case RenderableContent::Kind::text:
        drawTextContent(painter, content.text, slot.contentRect, color, m, active);
        break;
      case RenderableContent::Kind::symbol:
        drawSymbolContent(painter, content.text, slot.contentRect, color, m, active);
        break;
      case RenderableContent::Kind::image:
        drawImageContent(painter, content.image, slot.contentRect,
                         mask ? std::optional<QColor>() : std::optional<QColor>(color), m);
        break;
      case RenderableContent::Kind::heatBar:
        drawHeatBarContent(painter, slot.contentRect, content.count, color, m);
        break;
    }
  }
}

void CQFastScrollIndexView::drawItemRangeBackground(QPainter& painter) {
  if (!showsItemRangeBackground_ || itemRangeBackgroundOpacity_ <= 0 || slotLayouts_.empty() ||
      !cachedVisualLaneRect_ || cachedVisualLaneRect_->width() <= 0)
    return;
  const QRectF first = slotLayouts_.front().contentRect;
  const QRectF last = slotLayouts_.back().contentRect;
  const QRectF b = adjustedRectFor(layoutSizeMetrics_.contentInsets);
  if (b.width() <= 0 || b.height() <= 0) return;
  const QRectF b2 = insetRect(b, layoutSizeMetrics_.itemContentInsets);
  const QRectF r = cachedVisualLaneRect_->intersected(b2);
  if (r.isEmpty() || r.width() <= 0 || r.height() <= 0) return;
  const double a = (first.height() + last.height()) * 0.5;
  const double pad = a >= 1 && a * 0.35 >= 2 ? std::min(a * 0.35, 6.0) : 2;
  const double c = r.width() * 0.12;
  const double cap = c >= 2 ? std::min(c, 4.0) : 2;
  double top = first.top() - pad, bottom = last.bottom() + pad;
  if (!(bottom > top)) return;
  top = std::max(r.top(), top);
  bottom = std::min(bottom, r.bottom());
  if (!(bottom > top)) return;
  const double inset = std::min(r.width() * 0.5, cap);
  const QRectF pill(r.left() + inset, top, std::max(r.width() - 2 * inset, 0.0), bottom - top);
  if (pill.width() <= 0) return;
  QPainterPath path;
  path.addRoundedRect(pill, pill.width() / 2, pill.width() / 2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(painter.opacity() * itemRangeBackgroundOpacity_);
  painter.fillPath(path, defaultItemRangeBackgroundColor().resolved(effectiveAppearance()));
  painter.restore();
}

long long CQFastScrollIndexView::contentLayerSignatureValue(double scale) const {
  const auto& model = *viewModel_;
  const ui::Appearance appearance = effectiveAppearance();
  const auto colorHash = [&](const ui::Color& color) {
    return (long long)color.resolved(appearance).rgba64().toArgb32();
  };
  fastscroll::SignatureHasher h;
  h.addRounded(bounds().width())
      .addRounded(bounds().height())
      .addRounded(scale * 100)
      .add(glyphMaskFingerprint_)
      .addRounded(layoutVisualScale_ * 1000)
      .addRounded(layoutSizeMetrics_.textFont.pointSizeF() * 100)
      .add(colorHash(model.inactiveForegroundColor))
      .add(colorHash(model.currentForegroundColor))
      .add(colorHash(model.selectedForegroundColor))
      .add(model.animatesActiveItemScale)
      .add(int(model.style))
      .addRounded(model.heatBarMinimumOpacity() * 1000)
      .addRounded(model.heatBarMaximumOpacity() * 1000)
      .add(selectedIndex_.value_or(-1))
      .add(currentIndex_.value_or(-1))
      .add(isTrackingSelection_)
      .add(keepsSelection_)
      .add(hoverIndex_.value_or(-1))
      .add(previousCurrentIndex_.value_or(-1))
      .addRounded(currentIndexTransitionProgress_ * 1000)
      .add(previousSelectedIndex_.value_or(-1))
      .addRounded(selectedIndexTransitionProgress_ * 1000);
  return h.value();
}

QString CQFastScrollIndexView::glyphMaskSignature(double scale) const {
  fastscroll::SignatureHasher h;
  h.addRounded(bounds().width())
      .addRounded(bounds().height())
      .addRounded(scale * 100)
      .add(glyphMaskFingerprint_)
      .add(viewModel_->animatesActiveItemScale)
      .add(currentIndex_.value_or(-1))
      .add(previousCurrentIndex_.value_or(-1))
      .addRounded(currentIndexTransitionProgress_ * 1000)
      .add(selectedIndex_.value_or(-1))
      .add(previousSelectedIndex_.value_or(-1))
      .addRounded(selectedIndexTransitionProgress_ * 1000);
  for (const SlotLayout& slot : slotLayouts_) h.add(isItemVisuallyActiveAt(slot.index));
  return QString::number(h.value());
}

std::optional<QImage> CQFastScrollIndexView::renderSlotBitmap(double scale, bool mask) {
  auto bitmap = makeBitmap(bounds(), scale);
  if (!bitmap) return std::nullopt;
  QPainter painter(&*bitmap);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.scale(scale, scale);
  painter.translate(-bounds().topLeft());
  drawSlotContents(painter, mask);
  painter.end();
  return bitmap;
}

std::optional<QImage> CQFastScrollIndexView::contentLayerImage() {
  const double scale = backingScaleFactor();
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const long long key = contentLayerSignatureValue(scale);
  if (cachedContentLayerImage_ && cachedContentLayerSignatureValue_ == key)
    return cachedContentLayerImage_;
  auto bitmap = renderSlotBitmap(scale, false);
  if (!bitmap) return std::nullopt;
  cachedContentLayerImage_ = bitmap;
  cachedContentLayerSignatureValue_ = key;
  return bitmap;
}

std::optional<QImage> CQFastScrollIndexView::glyphMaskImage() {
  const double scale = backingScaleFactor();
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const QString key = glyphMaskSignature(scale);
  if (cachedGlyphMaskImage_ && cachedGlyphMaskSignature_ == key) return cachedGlyphMaskImage_;
  auto bitmap = renderSlotBitmap(scale, true);
  if (!bitmap) return std::nullopt;
  cachedGlyphMaskImage_ = bitmap;
  cachedGlyphMaskSignature_ = key;
  return bitmap;
}

void CQFastScrollIndexView::drawCachedContentLayer(QPainter& painter) {
  if (auto image = contentLayerImage())
    painter.drawImage(bounds(), *image);
  else
    drawSlotContents(painter, false);
}

void CQFastScrollIndexView::drawMovingReveal(QPainter& painter, double centerY, double opacity) {
  if (!std::isfinite(opacity) || opacity <= 0 || !cachedVisualLaneRect_) return;
  opacity = std::min(opacity, 1.0);
  const QRectF lane = *cachedVisualLaneRect_;
  const double k = layoutVisualScale_;
  const SizeMetrics& m = layoutSizeMetrics_;
  const double g = std::max(m.visualItemHeight * k, 1.0) + 4;
  double height = std::max(m.interactionRevealHeight * k, g);
  height = std::min(height, lane.height());
  const double y0 =
      std::min(lane.bottom() - height / 2, std::max(centerY, lane.top() + height / 2));
  const QRectF rect(lane.left() + m.activeSlotHorizontalInset,
                    y0 - height / 2 + m.activeSlotVerticalInset,
                    std::max(lane.width() - 2 * m.activeSlotHorizontalInset, 0.0),
                    std::max(height - 2 * m.activeSlotVerticalInset, 0.0));
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const auto mask = glyphMaskImage();
  if (!mask) return;
  QRectF shape = rect;
  double radius = 0;
  if (viewModel_->revealShape == CQFastScrollIndexRevealShape::roundedRectangle) {
    // The path takes no radius beyond half of either side.
    radius = std::min({rect.height() / 2, m.activeSlotCornerRadius, rect.width() / 2});
  } else {
    const double side = std::min(rect.width(), rect.height());
    shape = QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    radius = side / 2;
  }
  const ui::Appearance appearance = effectiveAppearance();
  QColor color = viewModel_->activeSlotFillColor.resolved(appearance);
  if (color.alphaF() <= 0) color = viewModel_->activeRevealColor.resolved(appearance);
  if (opacity < 1) color = withAlpha(color, color.alphaF() * opacity);

  // The shape painted only through the glyphs: filled, then kept where the mask is.
  QImage layer(mask->size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing);
  const double scale = double(mask->width()) / std::max(bounds().width(), 1.0);
  p.scale(scale, scale);
  p.translate(-bounds().topLeft());
  QPainterPath path;
  path.addRoundedRect(shape, radius, radius);
  p.fillPath(path, color);
  p.resetTransform();
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  p.drawImage(0, 0, *mask);
  p.end();
  painter.drawImage(bounds(), layer);
}

void CQFastScrollIndexView::invalidateContentLayerCache() {
  cachedContentLayerImage_.reset();
  cachedContentLayerSignatureValue_.reset();
}

void CQFastScrollIndexView::invalidateGlyphMaskCache() {
  cachedGlyphMaskImage_.reset();
  cachedGlyphMaskSignature_.reset();
}

void CQFastScrollIndexView::draw(const QRectF& dirtyRect) {
  ui::View::draw(dirtyRect);
  QPainter* painter = ui::currentPainter();
  if (!painter || !hasFiniteDrawableBounds() || slotLayouts_.empty()) return;
  drawItemRangeBackground(*painter);
  drawCachedContentLayer(*painter);
  if (interactionRevealCenterY_)
    drawMovingReveal(*painter, *interactionRevealCenterY_, revealFadeOpacity_);
}

} // namespace zentact
