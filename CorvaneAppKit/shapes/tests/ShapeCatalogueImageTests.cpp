// Draws every shape into one image for a person to look at
// (shape-catalogue.png in the test's working folder): the outline, its fill, the
// decoration and accent paths and the text flow path, with the interior core.
#include "CorvaneAppKit/shapes/Ornaments.h"
#include "CorvaneAppKit/shapes/ShapeRepresentation.h"

#include "PathTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zentact::shapes;

TEST(ShapeCatalogueImage, DrawsEveryShape) {
  constexpr int kCell = 160;
  constexpr int kColumns = 7;
  QImage image(kCell * kColumns, kCell * 7, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  int drawn = 0;
  for (ShapeType type : allShapeTypes()) {
    const ShapeRepresentation shape(type);
    const int index = shapeTypeIndex(type);
    const QRectF rect((index % kColumns) * kCell + 20, (index / kColumns) * kCell + 24, 120, 96);
    const QString id = rawValue(type);
    if (auto fill = shape.createFillPath(rect, shapetest::drawingFor(id))) {
      painter.fillPath(fill->toPainterPath(), QColor(230, 236, 250));
    }
    if (auto accent = shape.accentPath(rect, id)) {
      painter.fillPath(accent->toPainterPath(), QColor(240, 200, 120, 160));
    }
    painter.setPen(QPen(Qt::black, 1.5));
    if (auto outline = shape.createPath(rect, shapetest::drawingFor(id))) {
      painter.drawPath(outline->toPainterPath());
    }
    if (auto decoration = shape.decorationPath(rect, id)) {
      painter.drawPath(decoration->toPainterPath());
    }
    const ShapeTextInteriorRegion region = shape.model().textInteriorRegion(rect, id, 1);
    painter.setPen(QPen(QColor(200, 60, 60), 1, Qt::DashLine));
    if (region.interiorPath) {
      painter.drawPath(region.interiorPath->toPainterPath());
    }
    painter.setPen(QPen(QColor(40, 150, 60), 1));
    painter.drawRect(region.guaranteedInnerCore);
    if (const OrnamentModel* ornament = Ornaments::model(type)) {
      painter.setPen(QPen(Qt::black, 1.5));
      for (const auto& marks : {ornament->leftPath(rect.adjusted(0, 0, -100, 0)),
                                ornament->rightPath(rect.adjusted(100, 0, 0, 0))}) {
        if (marks) {
          painter.drawPath(marks->toPainterPath());
        }
      }
      if (auto corners = ornament->wholeRectPaths(rect)) {
        painter.drawPath(corners->first.toPainterPath());
        painter.drawPath(corners->second.toPainterPath());
      }
    }
    ++drawn;
  }
  painter.end();
  EXPECT_EQ(drawn, 49);
  EXPECT_TRUE(image.save(QStringLiteral("shape-catalogue.png")));
}
