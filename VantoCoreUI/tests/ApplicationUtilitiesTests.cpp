#include "VantoCoreUI/Utilities/ApplicationUtilities.h"

#include "ui/testing/Scene.h"
#include "ui/text/FieldEditor.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using zentact::ApplicationUtilities::doesFieldHaveFocus;

namespace {

// A text control that edits through the window's field editor.
class Field : public ui::View, public ui::TextViewDelegate {
public:
  using View::View;
  bool acceptsFirstResponder() const override { return true; }
  bool becomeFirstResponder() override { return true; }
  void edit() { ui::beginFieldEditing(*this, this, basis::AttributedString(QStringLiteral("x"))); }
};

} // namespace

TEST(ApplicationUtilities, FieldHasFocusWhileItOrItsEditorIsFirstResponder) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto first = std::make_shared<Field>(QRectF(10, 150, 200, 22));
  auto second = std::make_shared<Field>(QRectF(10, 100, 200, 22));
  auto loose = std::make_shared<Field>(QRectF(0, 0, 50, 22)); // in no window
  window.contentView()->addSubview(first);
  window.contentView()->addSubview(second);
  window.makeKeyAndOrderFront();

  // Nothing edits yet, and asking makes no field editor.
  EXPECT_FALSE(doesFieldHaveFocus(*first));
  EXPECT_EQ(window.fieldEditor(false, first.get()), nullptr);
  EXPECT_FALSE(doesFieldHaveFocus(*loose));

  // The editor working for the first field is first responder.
  first->edit();
  EXPECT_TRUE(doesFieldHaveFocus(*first));
  EXPECT_FALSE(doesFieldHaveFocus(*second));

  // The shared editor moves on: only the second field has focus now.
  second->edit();
  EXPECT_TRUE(doesFieldHaveFocus(*second));
  EXPECT_FALSE(doesFieldHaveFocus(*first));

  // Editing ends with the control itself first responder.
  ui::endFieldEditing(*second);
  EXPECT_EQ(window.firstResponder(), second.get());
  EXPECT_TRUE(doesFieldHaveFocus(*second));
  EXPECT_FALSE(doesFieldHaveFocus(*first));
}
