#include "Kitwork/NSTextField+Label.h"

#include "ui/appearance/Appearance.h"
#include "ui/controls/TextField.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(MakeLabel, AnEditableFieldBecomesAClippedStaticLabel) {
  ui::testing::Scene scene;
  auto field = ui::TextField::textFieldWithString(QStringLiteral("Name"));
  field->setControlSize(ui::ControlSize::small);
  makeLabel(*field);
  EXPECT_FALSE(field->isEditable());
  EXPECT_FALSE(field->isSelectable());
  EXPECT_FALSE(field->drawsBackground());
  EXPECT_FALSE(field->isBezeled());
  EXPECT_EQ(field->textColor(), ui::Color::labelColor().cgColor());
  EXPECT_EQ(field->alignment(), ui::TextAlignment::natural);
  EXPECT_EQ(field->font().pointSizeF(), field->Control::font().pointSizeF());
  EXPECT_EQ(field->lineBreakMode(), ui::LineBreakMode::clipping);
  EXPECT_TRUE(field->cell()->isScrollable());
  EXPECT_FALSE(field->cell()->wraps());
  EXPECT_FALSE(field->acceptsFirstResponder());
}

} // namespace
