#include "CorvaneAppKit/shapes/FlowchartShapes.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentact::shapes;

using shapetest::endPoints;

TEST(FlowchartShapes, UndrawableRectangles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const DatabaseShapeModel database;
  const PredefinedProcessShapeModel process;
  const DocumentShapeModel document;
  const ManualInputShapeModel manualInput;
  const PreparationShapeModel preparation;
  const FolderShapeModel folder;
  const ShapeModel* models[] = {&database,    &process,     &document,
                                &manualInput, &preparation, &folder};
  for (const QRectF& r : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, nan)}) {
    for (const ShapeModel* model : models) {
      EXPECT_TRUE(model->createPath(r, {})->isEmpty());
      EXPECT_EQ(model->paintOverflow(r, 5), EdgeInsets{});
    }
    EXPECT_FALSE(database.decorationPath(r, {}));
    EXPECT_FALSE(database.textFlowPath(r));
    EXPECT_FALSE(process.decorationPath(r, {}));
    EXPECT_FALSE(process.textFlowPath(r));
  }
}

TEST(FlowchartShapes, DatabaseCapsAndFlowBand) {
  const DatabaseShapeModel database;
  // Cap depth 12 from a height of 80: the band runs from 2·12 + 4 to the bottom cap.
  EXPECT_EQ(database.textFlowPath({0, 0, 100, 100}), BezierPath::rect({0, 28, 100, 60}));
  EXPECT_EQ(database.textFlowPath({0, 0, 100, 40}), BezierPath::rect({0, 16, 100, 18}));
  EXPECT_FALSE(database.textFlowPath({0, 0, 100, 7}));
  const OptionalPath rim = database.decorationPath({0, 0, 100, 100}, {});
  EXPECT_EQ(rim->elements().back().point, QPointF(100, 12));
  EXPECT_EQ(rim->elements()[1].point, QPointF(50, 24));
}

TEST(FlowchartShapes, ProcessBars) {
  const PredefinedProcessShapeModel process;
  EXPECT_FALSE(process.decorationPath({0, 0, 20, 50}, {}));
  EXPECT_EQ(process.textFlowPath({0, 0, 20, 50}), BezierPath::rect({0, 0, 20, 50}));
  EXPECT_EQ(process.textPaddingInsets({20, 50}), (EdgeInsets{0, 10, 0, 10}));
  EXPECT_EQ(process.textPaddingInsets({200, 50}), (EdgeInsets{0, 18, 0, 18}));
  EXPECT_EQ(process.textFlowPath({0, 0, 200, 50}), BezierPath::rect({18, 0, 164, 50}));
  EXPECT_EQ(process.decorationPath({0, 0, 200, 50}, {})->elements().size(), 4u);
}

TEST(FlowchartShapes, OutlinePoints) {
  EXPECT_EQ(endPoints(FolderShapeModel().createPath({0, 0, 200, 100}, {})),
            (std::vector<QPointF>{{10, 4}, {35, 4}, {47, 22}, {190, 22}, {190, 96}, {10, 96}}));
  ShapeDrawingOptions preview;
  preview.isPreview = true;
  const auto small = endPoints(FolderShapeModel().createPath({0, 0, 100, 50}, preview));
  EXPECT_EQ(small[1], QPointF(49.5, 24));
  EXPECT_EQ(small[2], QPointF(50.25, 24.8));
  // A body narrower than 20 gets no tab.
  EXPECT_EQ(FolderShapeModel().createPath({0, 0, 20, 50}, {}), BezierPath::rect({1, 2, 18, 46}));
  EXPECT_EQ(endPoints(ManualInputShapeModel().createPath({0, 0, 100, 100}, {})),
            (std::vector<QPointF>{{0, 18}, {100, 0}, {100, 100}, {0, 100}}));
  EXPECT_EQ(endPoints(PreparationShapeModel().createPath({0, 0, 200, 20}, {}))[0], QPointF(17, 0));
  EXPECT_EQ(endPoints(PreparationShapeModel().createPath({0, 0, 50, 200}, {}))[0], QPointF(10, 0));
  const OptionalPath document = DocumentShapeModel().createPath({0, 0, 120, 200}, {});
  EXPECT_EQ(document->elements()[2].point, QPointF(120, 186));
  EXPECT_EQ(document->elements()[3].control1, QPointF(100, 200));
  EXPECT_EQ(document->elements()[4].control2, QPointF(20, 172));
}

TEST(FlowchartShapes, FolderPaddingAndFit) {
  const FolderShapeModel folder;
  EXPECT_EQ(folder.textPaddingInsets({200, 100}), (EdgeInsets{24, 22, 8, 10}));
  EXPECT_EQ(folder.textPaddingInsets({40, 100}), (EdgeInsets{24, 14.5, 8, 10}));
  EXPECT_EQ(folder.sizingPolicy(), ShapeSizingPolicy::aspectLocked(1.6, {88, 48}));
  // Its padded core lies inside the body below the tab, so the fit search keeps it.
  EXPECT_EQ(folder.textInteriorRegion({0, 0, 160, 100}, {}, 1).guaranteedInnerCore,
            QRectF(22, 24, 128, 68));
}
