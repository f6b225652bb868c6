// CQFlowLayoutView: measuring arranged subviews (wrapped text fields through their cell,
// views wrapping such a field as the field plus their chrome), keeping the fields'
// preferred widths in step, and pixel alignment.

#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"
#include "CorvaneAppKit/TextFields/CQTextField.h"

#include "ui/window/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentact {

namespace {

constexpr double kGreatest = std::numeric_limits<double>::max();

QString num(double value) {
  return QString::number(value);
}

bool isPositiveFinite(double value) {
  return std::isfinite(value) && value > 0;
}

enum class Rounding { up, nearest };

double alignValue(double value, double step, Rounding rounding) {
  if (!std::isfinite(value)) return 0;
  const double units = value / step;
  return step * (rounding == Rounding::up ? std::ceil(units) : std::round(units));
}

} // namespace

bool CQFlowLayoutView::isValidIntrinsicDimension(double value) {
  return std::isfinite(value) && value != kNoIntrinsicMetric;
}

QSizeF CQFlowLayoutView::measuredSizeFor(ui::View& view) {
  const QSizeF intrinsic = view.intrinsicContentSize();
  const bool widthValid = isValidIntrinsicDimension(intrinsic.width());
  const bool heightValid = isValidIntrinsicDimension(intrinsic.height());
  QSizeF fitting(std::numeric_limits<double>::quiet_NaN(),
                 std::numeric_limits<double>::quiet_NaN());
  if (!widthValid || !heightValid) fitting = view.fittingSize();
  auto resolve = [](bool valid, double intrinsicValue, double fittingValue, double frameValue) {
    double value = 0;
    if (valid)
      value = intrinsicValue;
    else if (std::isfinite(fittingValue))
      value = fittingValue;
    else if (std::isfinite(frameValue))
      value = frameValue;
    return value < 0 ? 0 : value;
  };
  return {resolve(widthValid, intrinsic.width(), fitting.width(), view.frame().width()),
          resolve(heightValid, intrinsic.height(), fitting.height(), view.frame().height())};
}

QSizeF CQFlowLayoutView::measuredSizeFor(ui::View& view, double maximumWidth) {
  if (isPositiveFinite(maximumWidth)) {
    auto* field = dynamic_cast<ui::TextField*>(&view);
    if (field && shouldUseWrappedTextFieldMeasurement(*field))
      return measuredConstrainedWrappedTextFieldSizeFor(*field, maximumWidth);
    if (auto wrapper = measuredWrapperSize(view, maximumWidth)) return *wrapper;
  }
  return measuredSizeFor(view);
}

QSizeF CQFlowLayoutView::measuredConstrainedWrappedTextFieldSizeFor(ui::TextField& field,
                                                                    double maximumWidth) {
  // The natural size is a fallback (and a debug detail) only, and asking a field for it
  // can lay out its field editor: measured once, when needed, on every keystroke of a row.
  std::optional<QSizeF> naturalSize;
  auto baseline = [&] {
    if (!naturalSize) naturalSize = measuredSizeFor(field);
    return *naturalSize;
  };
  ui::TextFieldCell* cell = field.cell();
  const QSizeF atMax =
      cell ? cell->cellSizeForBounds(QRectF(0, 0, maximumWidth, kGreatest)) : baseline();
  double width =
      isPositiveFinite(atMax.width()) ? std::min(atMax.width(), maximumWidth) : maximumWidth;
  if (auto* measured = dynamic_cast<CQTextField*>(&field)) {
    const double minimum = measured->preferredMinLayoutWidth;
    if (minimum > 0) width = std::min(std::max(width, minimum), maximumWidth);
    // An edited field that holds text keeps at least its current width, so the row does
    // not shrink it under the caret while the user types.
    if (measured->isEditing() && measured->containsText()) {
      const double frameWidth = std::max(field.frame().width(), 0.0);
      if (frameWidth > 0) width = std::min(std::max(width, frameWidth), maximumWidth);
    }
  }
  const double h =
      cell ? cell->cellSizeForBounds(QRectF(0, 0, width, kGreatest)).height() : atMax.height();
  const double height = isPositiveFinite(h) ? h : std::max(baseline().height(), 0.0);
  const QSizeF result = pixelAlignedSize(QSizeF(std::max(width, 0.0), height));
  emitLayoutDebugLog([&] {
    return QStringLiteral("measure view=%1 baseline=%2 constrained=%3 maxWidth=%4 frame=%5")
        .arg(resolvedLayoutDebugNameFor(field), debugText(baseline()), debugText(result),
             num(maximumWidth), debugText(field.frame()));
  });
  return result;
}

double CQFlowLayoutView::wrapperHorizontalChrome(ui::View& wrapper, ui::TextField& field,
                                                 const QSizeF& wrapperSize, const QSizeF& fieldSize,
                                                 double maximumWidth) {
  double natural = 0;
  if (std::isfinite(wrapperSize.width()) && std::isfinite(fieldSize.width()) &&
      wrapperSize.width() - fieldSize.width() >= 0)
    natural = wrapperSize.width() - fieldSize.width();
  const double cold = resolvedColdWrapperHorizontalChromeWidth(field, wrapperSize, maximumWidth);
  const double boundsWidth = wrapper.bounds().width();
  const double fieldFrameWidth = field.frame().width();
  if (std::isfinite(boundsWidth) && std::isfinite(fieldFrameWidth) &&
      boundsWidth - fieldFrameWidth > 0) {
    double chrome = boundsWidth - fieldFrameWidth;
    if (natural > 0) chrome = std::min(chrome, natural);
    if (cold > 0) chrome = std::min(chrome, cold);
    return chrome;
  }
  return cold;
}

std::optional<QSizeF> CQFlowLayoutView::measuredWrapperSize(ui::View& view, double maximumWidth) {
  if (dynamic_cast<ui::TextField*>(&view) || view.subviews().empty()) return std::nullopt;
  ui::TextField* field = firstWrappedTextFieldDescendantIn(view);
  if (!field) return std::nullopt;
  const QSizeF natural = measuredSizeFor(view);
  if (natural.width() <= maximumWidth) return natural;
  const QSizeF fieldNatural = measuredSizeFor(*field);
  const double chrome = wrapperHorizontalChrome(view, *field, natural, fieldNatural, maximumWidth);
  const double fieldMax = std::max(maximumWidth - chrome, 0.0);
  QSizeF constrained;
  if (fieldMax > 0)
    constrained = measuredConstrainedWrappedTextFieldSizeFor(*field, fieldMax);
  else
    constrained =
        QSizeF(0, measuredConstrainedWrappedTextFieldSizeFor(*field, maximumWidth).height());
  const double vertical = resolvedWrapperVerticalChromeHeight(natural, fieldNatural);
  const double width = std::min(std::max(constrained.width() + chrome, 0.0), maximumWidth);
  const double height = std::max(natural.height(), constrained.height() + vertical);
  const QSizeF result = pixelAlignedSize(QSizeF(std::max(width, 0.0), std::max(height, 0.0)));
  emitLayoutDebugLog([&] {
    return QStringLiteral(
               "measure wrapper view=%1 wrappedField=%2 constrained=%3 maxWidth=%4 chrome=%5x%6")
        .arg(resolvedLayoutDebugNameFor(view), resolvedLayoutDebugNameFor(*field),
             debugText(result), num(maximumWidth), num(chrome), num(vertical));
  });
  return result;
}

bool CQFlowLayoutView::shouldUseWrappedTextFieldMeasurement(const ui::TextField& field) {
  const ui::TextFieldCell* cell = field.cell();
  if (!cell || !cell->wraps() || field.usesSingleLineMode() || field.maximumNumberOfLines() == 1 ||
      cell->usesSingleLineMode())
    return false;
  return true;
}

ui::TextField* CQFlowLayoutView::firstWrappedTextFieldDescendantIn(const ui::View& view) {
  for (const auto& subview : view.subviews()) {
    if (subview->isHidden()) continue;
    if (auto* field = dynamic_cast<ui::TextField*>(subview.get());
        field && shouldUseWrappedTextFieldMeasurement(*field))
      return field;
    if (ui::TextField* found = firstWrappedTextFieldDescendantIn(*subview)) return found;
  }
  return nullptr;
}

double CQFlowLayoutView::naturalSingleLineTextWidthOf(const ui::TextField& field) {
  const ui::TextFieldCell* cell = field.cell();
  if (!cell) return 0;
  const double width = cell->cellSizeForBounds(QRectF(0, 0, kGreatest, kGreatest)).width();
  return isPositiveFinite(width) ? width : 0;
}

double CQFlowLayoutView::resolvedColdWrapperHorizontalChromeWidth(const ui::TextField& field,
                                                                  const QSizeF& baselineWrapperSize,
                                                                  double availableWidth) {
  if (!std::isfinite(baselineWrapperSize.width()) || !isPositiveFinite(availableWidth)) return 0;
  const double natural = naturalSingleLineTextWidthOf(field);
  const double chrome = baselineWrapperSize.width() - natural;
  if (natural > 0 && chrome > 0 && chrome < availableWidth) return chrome;
  return 0;
}

double CQFlowLayoutView::resolvedWrapperVerticalChromeHeight(
    const QSizeF& baselineWrapperSize, const QSizeF& baselineWrappedFieldSize) {
  if (!std::isfinite(baselineWrapperSize.height())) return 0;
  const double difference = baselineWrapperSize.height() - baselineWrappedFieldSize.height();
  if (std::isfinite(baselineWrappedFieldSize.height()) && difference >= 0) return difference;
  return 0;
}

bool CQFlowLayoutView::syncPreferredMaxLayoutWidthIfNeededOn(ui::TextField& field,
                                                             double preferredMaxLayoutWidth) {
  if (!std::isfinite(preferredMaxLayoutWidth)) return false;
  const double width = std::max(preferredMaxLayoutWidth, 0.0);
  // Only a real move: settled passes must not invalidate the field again.
  if (std::abs(field.preferredMaxLayoutWidth() - width) < 0.5) return false;
  field.setPreferredMaxLayoutWidth(width);
  return true;
}

bool CQFlowLayoutView::syncPreferredMaxLayoutWidthForArrangedSubviewIfNeeded(
    ui::View& view, double preferredMaxLayoutWidthCap, bool isSingleVisibleItem) {
  (void)isSingleVisibleItem;
  if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
    if (!shouldUseWrappedTextFieldMeasurement(*field)) return false;
    return syncPreferredMaxLayoutWidthIfNeededOn(*field, preferredMaxLayoutWidthCap);
  }
  ui::TextField* field = firstWrappedTextFieldDescendantIn(view);
  if (!field) return false;
  const QSizeF wrapperSize = measuredSizeFor(view);
  const QSizeF fieldSize = measuredSizeFor(*field);
  const double chrome =
      wrapperHorizontalChrome(view, *field, wrapperSize, fieldSize, preferredMaxLayoutWidthCap);
  double target = std::max(preferredMaxLayoutWidthCap - chrome, 0.0);
  if (target == 0) target = preferredMaxLayoutWidthCap;
  return syncPreferredMaxLayoutWidthIfNeededOn(*field, target);
}

double CQFlowLayoutView::backingPixelStep() const {
  if (ui::Window* w = window()) {
    const double scale = w->backingScaleFactor();
    if (scale >= 1) return 1 / scale;
  }
  return 1;
}

QSizeF CQFlowLayoutView::pixelAlignedSize(const QSizeF& size) const {
  const double step = backingPixelStep();
  return {alignValue(size.width(), step, Rounding::up),
          alignValue(size.height(), step, Rounding::up)};
}

QRectF CQFlowLayoutView::pixelAlignedFrame(const QRectF& frame) const {
  const double step = backingPixelStep();
  return {alignValue(frame.x(), step, Rounding::nearest),
          alignValue(frame.y(), step, Rounding::nearest),
          alignValue(frame.width(), step, Rounding::up),
          alignValue(frame.height(), step, Rounding::up)};
}

} // namespace zentact
