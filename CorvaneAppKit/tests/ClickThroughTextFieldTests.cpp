#include "CorvaneAppKit/Controls/TextField.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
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

TEST(ClickThroughTextField, ComesBackFromAnArchiveStillPassingClicksThrough) {
  ui::testing::Scene scene;
  zentact::TextField original(QRectF(10, 10, 100, 22));
  original.setStringValue(QStringLiteral("Ann"));
  original.setPlaceholderString(QStringLiteral("Name"));
  original.setEditable(false);
  original.setSelectable(false);
  original.setTag(4);
  basis::KeyedArchiver archiver;
  original.encode(archiver);
  basis::KeyedUnarchiver unarchiver(archiver.encodedData(), {});
  auto decoded = std::make_shared<zentact::TextField>(unarchiver);
  EXPECT_EQ(decoded->frame(), original.frame());
  EXPECT_EQ(decoded->stringValue(), QStringLiteral("Ann"));
  EXPECT_EQ(decoded->placeholderString(), QStringLiteral("Name"));
  EXPECT_EQ(decoded->tag(), 4);
  EXPECT_FALSE(decoded->isEditable());
  EXPECT_FALSE(decoded->isSelectable());
  EXPECT_TRUE(decoded->isBezeled()); // as the frame constructor made it
  ui::View behind(QRectF(0, 0, 200, 100));
  behind.addSubview(decoded);
  EXPECT_EQ(behind.hitTest(QPointF(50, 20)), &behind);
}

} // namespace
