#pragma once
// An image as a silhouette: its alpha, in one colour (what a template image draws as).

#include <QColor>
#include <QImage>
#include <QPainter>

namespace zentact::fastscroll {

inline QImage silhouette(const QImage& image, const QColor& color) {
  QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter tint(&result);
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(result.rect(), color);
  tint.end();
  return result;
}

} // namespace zentact::fastscroll
