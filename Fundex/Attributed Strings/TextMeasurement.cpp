#include "Fundex/Attributed Strings/TextMeasurement.h"

#include "Fundex/Attributed Strings/TextAttributes.h"
#include "Fundex/Font/FontStringForm.h"

#include <QTextLayout>

#include <algorithm>

namespace zentact::attributed {
namespace {

constexpr double kWidestLine = 1.0e7;

QSizeF layoutSize(QString text, const QFont& font, const QList<QTextLayout::FormatRange>& formats, double maxWidth) {
  if (text.isEmpty()) return QSizeF(0, 0);
  // QTextLayout lays out one paragraph; a line separator keeps the UTF-16 positions.
  text.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(text, font);
  layout.setFormats(formats);
  layout.beginLayout();
  double height = 0;
  double width = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(true);
    // Qt keeps line widths in 26.6 fixed point: "unlimited" is the widest it can hold.
    line.setLineWidth(std::min(maxWidth, kWidestLine));
    line.setPosition(QPointF(0, height));
    height += line.height();
    width = std::max(width, line.naturalTextWidth());
  }
  layout.endLayout();
  return QSizeF(width, height);
}

} // namespace

QSizeF measuredSize(const QString& text, const QFont& font, double maxWidth) {
  return layoutSize(text, font, {}, maxWidth);
}

QSizeF measuredSize(const basis::AttributedString& text, double maxWidth) {
  QList<QTextLayout::FormatRange> formats;
  text.enumerateAttribute(kFontAttribute, text.fullRange(), [&](const basis::Value& value, basis::TextRange range, bool&) {
    if (const auto font = fontFromValue(value)) {
      QTextCharFormat format;
      format.setFont(*font);
      formats.append({static_cast<int>(range.location), static_cast<int>(range.length), format});
    }
  });
  return layoutSize(text.string(), fonts::systemFont(fonts::defaultFontSize()), formats, maxWidth);
}

} // namespace zentact::attributed
