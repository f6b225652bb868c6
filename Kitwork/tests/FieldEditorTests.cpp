#include "Kitwork/NSView+FieldEditor.h"

#include "ui/testing/Scene.h"
#include "ui/text/FieldEditor.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// A control that edits its text through the window's field editor.
class Field : public ui::View, public ui::TextViewDelegate {
public:
  using ui::View::View;
  bool acceptsFirstResponder() const override { return true; }
};

class FieldEditorQueries : public ::testing::Test {
protected:
  FieldEditorQueries() {
    window.contentView()->addSubview(field);
    window.contentView()->addSubview(other);
    window.makeKeyAndOrderFront();
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  std::shared_ptr<Field> field = std::make_shared<Field>(QRectF(10, 10, 100, 22));
  std::shared_ptr<Field> other = std::make_shared<Field>(QRectF(10, 50, 100, 22));
};

TEST_F(FieldEditorQueries, AFieldBeingEditedInTheKeyWindow) {
  EXPECT_FALSE(isShowingFieldEditor(*field));
  EXPECT_EQ(getFieldEditor(*field), nullptr);
  ui::TextView* editor =
      ui::beginFieldEditing(*field, field.get(), basis::AttributedString(QStringLiteral("Ann")));
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(isShowingFieldEditor(*field));
  EXPECT_FALSE(isShowingFieldEditor(*other));
  EXPECT_EQ(getFieldEditor(*field), editor);
  EXPECT_EQ(getFieldEditor(*other), nullptr);

  // With another window key, the field's own window still reports its editor.
  ui::Window front(QRectF(500, 100, 200, 200), ui::Window::kTitled);
  front.makeKeyAndOrderFront();
  ASSERT_EQ(ui::Window::keyWindow(), &front);
  EXPECT_TRUE(isShowingFieldEditor(*field));
  EXPECT_FALSE(isShowingFieldEditor(*other));
  EXPECT_EQ(getFieldEditor(*field), editor);
  ui::endFieldEditing(*field);
  EXPECT_EQ(getFieldEditor(*field), nullptr);
}

TEST_F(FieldEditorQueries, AFirstResponderThatIsNoField) {
  window.makeFirstResponder(other.get());
  EXPECT_TRUE(isShowingFieldEditor(*other));
  EXPECT_FALSE(isShowingFieldEditor(*field));
}

TEST_F(FieldEditorQueries, VisibilityAndWindowState) {
  auto container = std::make_shared<ui::View>(QRectF(0, 0, 100, 100));
  auto inner = std::make_shared<ui::View>(QRectF(0, 0, 10, 10));
  container->addSubview(inner);
  EXPECT_FALSE(isHiddenOrAncestorInvisible(*inner));
  container->setAlphaValue(0.01);
  EXPECT_FALSE(isHiddenOrAncestorInvisible(*inner));
  container->setAlphaValue(0);
  EXPECT_TRUE(isHiddenOrAncestorInvisible(*inner));
  container->setAlphaValue(1);
  container->setHidden(true);
  EXPECT_TRUE(isHiddenOrAncestorInvisible(*inner));

  EXPECT_FALSE(windowIsMain(*inner));
  EXPECT_FALSE(windowIsKey(*inner));
  EXPECT_FALSE(windowIsOnActiveSpace(*inner));
  EXPECT_TRUE(windowIsKey(*field));
  EXPECT_TRUE(windowIsMain(*field));
  EXPECT_TRUE(windowIsOnActiveSpace(*field));
}

} // namespace
