#include "CorvaneAppKit/Tooltips/CQAnchoredTooltipPlacement.h"

#include "CorvaneAppKit/Labels/CQLabel.h"

#include <cmath>

namespace zentact {

namespace {

constexpr double kTitledMaximumWidth = 260;
constexpr double kHostMargin = 5;

bool finite(double v) {
  return std::isfinite(v);
}
bool finitePoint(const QPointF& p) {
  return finite(p.x()) && finite(p.y());
}
bool finiteRect(const QRectF& r) {
  return finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height());
}

using Side = CQTooltipResolvedPlacement;

// How far the candidate leaves the host's bounds along the side's axis.
double overflow(const QRectF& bubble, const QRectF& host, bool horizontal) {
  const double minB = horizontal ? host.left() : host.top();
  const double maxB = horizontal ? host.right() : host.bottom();
  const double minT = horizontal ? bubble.left() : bubble.top();
  const double maxT = horizontal ? bubble.right() : bubble.bottom();
  return std::max(minB + kHostMargin - minT, 0.0) + std::max(maxT - (maxB - kHostMargin), 0.0);
}

} // namespace

QSizeF estimatedMessageTooltipSize(const QString& text) {
  CQLabel label;
  label.setFont(tooltipStandardFont());
  const bool oneLine = !text.contains(QLatin1Char('\n'));
  label.setUsesSingleLineMode(oneLine);
  label.setMaximumNumberOfLines(oneLine ? 1 : 0);
  label.setLineBreakMode(oneLine ? ui::LineBreakMode::clipping : ui::LineBreakMode::wordWrapping);
  label.setAlignment(attributed::TextAlignment::center);
  label.setStringValue(text);
  const QSizeF size = label.intrinsicContentSize();
  return {std::max(std::ceil(size.width() + 8), 10.0),
          std::max(std::ceil(size.height() + 8), 10.0)};
}

QSizeF estimatedTooltipSize(const CQTooltipContent& content) {
  if (content.kind == CQTooltipContent::Kind::titled)
    return CQTitledTooltipStyle::fittingSize(content.title, content.detail, kTitledMaximumWidth);
  return estimatedMessageTooltipSize(content.message);
}

std::optional<CQAnchoredTooltipResolution> resolveAnchoredPlacement(
    const CQTooltipPlacement& placement, const CQTooltipContent& content, const ui::View& anchor,
    const ui::View& host) {
  if (placement.kind == CQTooltipPlacement::Kind::cursor) return std::nullopt;
  const double g = placement.gap;
  const QRectF r = anchor.convertRectTo(anchor.bounds(), &host);
  const QRectF b = host.bounds();
  if (!finite(g) || !finiteRect(r) || r.width() < 0 || r.height() < 0) return std::nullopt;
  if (!finiteRect(b) || b.width() <= 0 || b.height() <= 0) return std::nullopt;

  const QSizeF size = estimatedTooltipSize(content);
  const double w = size.width();
  const double h = size.height();
  const bool rtl =
      anchor.userInterfaceLayoutDirection() == ui::View::UserInterfaceLayoutDirection::rightToLeft;
  const bool flipped = host.isFlipped();

  // The origin of the bubble on a side, and whether that side is the screen left (for
  // the horizontal sides) or the screen top (for the vertical ones).
  const auto originFor = [&](Side side) -> QPointF {
    switch (side) {
      case Side::leading:
      case Side::trailing: {
        const bool left = (side == Side::leading) != rtl;
        return {left ? r.left() - w - g : r.right() + g, r.center().y() - h / 2};
      }
      case Side::above:
        return {r.center().x() - w / 2, flipped ? r.top() - h - g : r.bottom() + g};
      case Side::below:
        return {r.center().x() - w / 2, flipped ? r.bottom() + g : r.top() - h - g};
      case Side::cursor:
        break;
    }
    return {};
  };
  Side preferred = Side::cursor;
  Side opposite = Side::cursor;
  switch (placement.kind) {
    case CQTooltipPlacement::Kind::leading:
      preferred = Side::leading, opposite = Side::trailing;
      break;
    case CQTooltipPlacement::Kind::trailing:
      preferred = Side::trailing, opposite = Side::leading;
      break;
    case CQTooltipPlacement::Kind::above:
      preferred = Side::above, opposite = Side::below;
      break;
    case CQTooltipPlacement::Kind::below:
      preferred = Side::below, opposite = Side::above;
      break;
    case CQTooltipPlacement::Kind::cursor:
      return std::nullopt;
  }
  const bool horizontal = preferred == Side::leading || preferred == Side::trailing;
  const QPointF preferredOrigin = originFor(preferred);
  const QPointF oppositeOrigin = originFor(opposite);
  const double preferredOverflow = overflow(QRectF(preferredOrigin, size), b, horizontal);
  const double oppositeOverflow = overflow(QRectF(oppositeOrigin, size), b, horizontal);
  const bool useOpposite = preferredOverflow > 0 && oppositeOverflow < preferredOverflow;
  const Side side = useOpposite ? opposite : preferred;
  const QPointF origin = useOpposite ? oppositeOrigin : preferredOrigin;

  QPointF point;
  switch (side) {
    case Side::leading:
    case Side::trailing: {
      const bool left = (side == Side::leading) != rtl;
      point = {left ? r.left() : r.right(), r.center().y()};
      break;
    }
    case Side::above:
      point = {r.center().x(), flipped ? r.top() : r.bottom()};
      break;
    case Side::below:
      point = {r.center().x(), flipped ? r.bottom() : r.top()};
      break;
    case Side::cursor:
      break;
  }
  const double ex = std::min(b.width() / 4, 0.001);
  const double ey = std::min(b.height() / 4, 0.001);
  point.setX(std::min(std::max(point.x(), b.left() + ex), b.right() - ex));
  point.setY(std::min(std::max(point.y(), b.top() + ey), b.bottom() - ey));

  const QPointF windowPoint = host.convertPointTo(point, nullptr);
  const QPointF offset = origin - point;
  if (!finitePoint(origin) || !finitePoint(offset) || !finitePoint(point) ||
      !finitePoint(windowPoint))
    return std::nullopt;
  return CQAnchoredTooltipResolution{side, offset, false, windowPoint};
}

} // namespace zentact
