#include "CorvaneAppKit/Controls/TextField.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

namespace {

TEST(ClickThroughTextField, InvisibleToTheMouseWhileNeitherEditableNorSelectable) {
  ui::testing::Scene scene;
  ui::View behind(QRectF(0, 0, 200, 100));
  auto field = std::make_shared<zentact::TextField>(QRectF(10, 10, 100, 22));
  behind.addSubview(field);
  field->setEditable(false);
  field->setSelectable(false);
  EXPECT_EQ(behind.hitTest(QPointF(50, 20)), &behind);
  field->setSelectable(true);
  EXPECT_EQ(behind.hitTest(QPointF(50, 20)), field.get());
  field->setSelectable(false);
  field->setEditable(true);
  EXPECT_EQ(behind.hitTest(QPointF(50, 20)), field.get());
}

} // namespace
