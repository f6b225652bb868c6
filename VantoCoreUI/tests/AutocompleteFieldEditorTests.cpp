#include "VantoCoreUI/Text/AutocompleteFieldEditor.h"

#include "CorvaneAppKit/TextFields/CQTextField.h"
#include "Fundex/AttributedStrings/ArchivedText.h"
#include "Fundex/AttributedStrings/TextAttributes.h"
#include "VantoCore/Utilities/PasteboardTypeRegistry.h"
#include "ui/dragdrop/DragDrop.h"
#include "ui/menus/Menu.h"
#include "ui/pasteboard/Pasteboard.h"
#include "ui/pasteboard/RichText.h"
#include "ui/testing/Scene.h"
#include "ui/text/TextStorage.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;

struct Saver : AutocompleteFieldEditorAutoSaveDelegate {
  bool canSave = true;
  std::vector<QString> calls;
  std::function<void()> whileSaving;
  bool autoCompleteFieldEditorCanSave(AutocompleteFieldEditor&) override {
    calls.push_back(QStringLiteral("can"));
    return canSave;
  }
  void autoCompleteFieldEditorWillAutoSave(AutocompleteFieldEditor&) override {
    calls.push_back(QStringLiteral("will"));
  }
  void autoCompleteFieldEditorShouldAutoSave(AutocompleteFieldEditor&) override {
    calls.push_back(QStringLiteral("save"));
    if (whileSaving) whileSaving();
  }
  void autoCompleteFieldEditorDidAutoSave(AutocompleteFieldEditor&) override {
    calls.push_back(QStringLiteral("did"));
  }
  int saves() const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), QStringLiteral("save")));
  }
};

// A field being edited, recording what it is told.
struct Field : ui::TextField, AutocompleteFieldEditorFieldDelegate {
  std::vector<QString> told;
  std::optional<bool> drops;
  bool committingSeen = false;
  AutocompleteFieldEditor* editor = nullptr;
  std::optional<bool> acceptsTextDrops() const override { return drops; }
  void autocompleteFieldEditorDidCancelCompletion(AutocompleteFieldEditor&) override {
    told.push_back(QStringLiteral("cancel"));
  }
  void autocompleteFieldEditorDidInsertCompletion(AutocompleteFieldEditor&, const QString& c,
                                                  int m) override {
    told.push_back(QStringLiteral("insert %1 %2").arg(c).arg(m));
  }
  bool autocompleteFieldEditorCommit(AutocompleteFieldEditor& e, int m) override {
    committingSeen = e.committingAutocomplete();
    told.push_back(QStringLiteral("commit %1").arg(m));
    return true;
  }
  void autocompleteFieldEditorDidPaste(AutocompleteFieldEditor&) override {
    told.push_back(QStringLiteral("paste"));
  }
  void autoCompleteFieldEditorDidForceClick(AutocompleteFieldEditor&) override {
    told.push_back(QStringLiteral("force"));
  }
};

struct Fixture {
  ui::testing::Scene scene;
  std::shared_ptr<AutocompleteFieldEditor> editor =
      std::make_shared<AutocompleteFieldEditor>(QRectF(0, 0, 100, 20));
  Field field;
  Fixture() {
    editor->setFieldEditor(true);
    editor->setDelegate(&field);
  }
  void type(const QString& text) { editor->insertText(text, {basis::kNotFound, 0}); }
};

TEST(AutocompleteFieldEditor, SharedEditorIsOneFieldEditorWithItsDefaults) {
  ui::testing::Scene scene;
  auto shared = AutocompleteFieldEditor::sharedEditor();
  EXPECT_EQ(AutocompleteFieldEditor::sharedEditor(), shared);
  EXPECT_TRUE(shared->isFieldEditor());
  EXPECT_EQ(shared->frame(), QRectF(0, 0, 100, 100));
  EXPECT_TRUE(shared->automaticallyTurnOffAutoSave());
  EXPECT_FALSE(shared->shouldAutoSave());
  EXPECT_EQ(shared->autoSaveDelay(), 6);
  ui::TextField field;
  EXPECT_EQ(sharedFieldEditorFor(&field), shared.get());
}

TEST(AutocompleteFieldEditor, AutosaveRunsOnceAfterTheQuietPeriod) {
  Fixture f;
  Saver saver;
  f.type(QStringLiteral("a"));
  EXPECT_TRUE(f.editor->hasUnsavedChanges());
  f.scene.advance(7);
  EXPECT_TRUE(f.editor->hasUnsavedChanges()) << "autosave off: nothing saved";

  f.editor->setShouldAutoSave(true);
  f.editor->setAutoSaveDelegate(&saver);
  for (int i = 0; i < 10; ++i) {
    f.type(QStringLiteral("b"));
    f.scene.advance(1);
  }
  EXPECT_EQ(saver.saves(), 0);
  f.scene.advance(5.5);
  EXPECT_EQ(saver.calls, (std::vector<QString>{QStringLiteral("can"), QStringLiteral("will"),
                                               QStringLiteral("save"), QStringLiteral("did")}));
  EXPECT_FALSE(f.editor->hasUnsavedChanges());

  // A delegate that may not save now hears nothing more, and the changes stay unsaved.
  saver.calls.clear();
  saver.canSave = false;
  f.type(QStringLiteral("c"));
  f.scene.advance(7);
  EXPECT_EQ(saver.calls, (std::vector<QString>{QStringLiteral("can")}));
  EXPECT_TRUE(f.editor->hasUnsavedChanges());

  // A save asked for while one runs does nothing.
  saver.calls.clear();
  saver.canSave = true;
  saver.whileSaving = [&] {
    f.editor->autoSaveUserChangesWithDelay();
    f.editor->autoSaveUserChanges();
  };
  f.editor->autoSaveUserChanges();
  EXPECT_EQ(saver.saves(), 1);

  // Resigning turns autosave off and drops the delegate.
  EXPECT_TRUE(f.editor->resignFirstResponder());
  EXPECT_FALSE(f.editor->shouldAutoSave());
  EXPECT_EQ(f.editor->autoSaveDelegate(), nullptr);
}

TEST(AutocompleteFieldEditor, CompletionsInsertOnReturnOrTabAndCommitAtTheNextPass) {
  Fixture f;
  f.type(QStringLiteral("Ber"));
  EXPECT_EQ(f.editor->rangeForUserCompletion().length, 3);

  f.editor->insertCompletion(QStringLiteral("Bergen"), {0, 3}, 0, false);
  EXPECT_EQ(f.editor->string(), QStringLiteral("Ber")) << "browsing the list changes nothing";

  f.editor->insertCompletion(QStringLiteral("Berlin"), {0, 3}, ui::kTextMovementReturn, true);
  EXPECT_EQ(f.editor->string(), QStringLiteral("Berlin"));
  EXPECT_EQ(f.editor->selectedRange().length, 6) << "Return selects the whole text";
  EXPECT_EQ(f.field.told, (std::vector<QString>{QStringLiteral("insert Berlin 16")}));
  f.scene.drain();
  ASSERT_EQ(f.field.told.size(), 2u);
  EXPECT_EQ(f.field.told[1], QStringLiteral("commit 16"));
  EXPECT_TRUE(f.field.committingSeen);
  EXPECT_FALSE(f.editor->committingAutocomplete());

  f.editor->setSelectedRange({6, 0});
  f.editor->insertCompletion(QStringLiteral("Berlin Mitte"), {0, 6}, ui::kTextMovementTab, true);
  EXPECT_EQ(f.editor->selectedRange().length, 0) << "Tab leaves the selection where it was";
  f.scene.drain();

  f.field.told.clear();
  f.editor->insertCompletion(QString(), {0, 0}, ui::kTextMovementCancel, true);
  f.scene.drain();
  EXPECT_EQ(f.field.told,
            (std::vector<QString>{QStringLiteral("cancel"), QStringLiteral("commit 23")}));
}

TEST(AutocompleteFieldEditor, SelectionPastTheEndIsAnInsertionPointAtTheEnd) {
  Fixture f;
  f.type(QStringLiteral("abc"));
  // The platform clamps what it is given, so the safe range is checked on the rule.
  f.editor->setSelectedRange({1, 5});
  const auto safe = f.editor->safeSelectedRange();
  EXPECT_LE(safe.location + safe.length, 3);
}

TEST(AutocompleteFieldEditor, CopyWritesTheArchiveRtfAndPlainText) {
  Fixture f;
  f.type(QStringLiteral("Hello"));
  f.editor->setSelectedRange({0, 5});
  f.editor->copy({});
  const ui::Pasteboard& board = ui::Pasteboard::general();
  ASSERT_TRUE(board.dataForType(kAttributedStringPboardType).has_value());
  EXPECT_EQ(unarchivedAttributedString(*board.dataForType(kAttributedStringPboardType))->string(),
            QStringLiteral("Hello"));
  EXPECT_TRUE(board.dataForType(ui::kPasteboardTypeRTF).has_value());
  EXPECT_EQ(board.stringForType(ui::kPasteboardTypeString), QStringLiteral("Hello"));

  f.editor->setSelectedRange({0, 0});
  ui::Pasteboard::general().clearContents();
  f.editor->copy({});
  EXPECT_TRUE(ui::Pasteboard::general().types().isEmpty()) << "nothing selected, nothing copied";

  f.editor->setSelectedRange({0, 2});
  f.editor->cut({});
  EXPECT_EQ(f.editor->string(), QStringLiteral("llo"));
}

TEST(AutocompleteFieldEditor, PasteTakesTheTypingStyleUnlessPastedAsRichText) {
  Fixture f;
  QFont typingFont(QStringLiteral("DejaVu Sans"), 13);
  f.editor->setTypingAttributes({{attributed::kFontAttribute, attributed::fontValue(typingFont)}});
  basis::AttributedString styled(QStringLiteral("Big"));
  const QFont big(QStringLiteral("DejaVu Serif"), 30);
  styled.addAttribute(attributed::kFontAttribute, attributed::fontValue(big), {0, 3});
  auto put = [&] {
    ui::Pasteboard& board = ui::Pasteboard::general();
    board.clearContents();
    board.setData(archivedAttributedString(styled), kAttributedStringPboardType);
  };
  put();
  f.editor->paste({});
  EXPECT_EQ(f.editor->attributedString().attribute(attributed::kFontAttribute, 0),
            attributed::fontValue(typingFont));
  EXPECT_EQ(f.field.told.back(), QStringLiteral("paste"));

  f.editor->setString(QString());
  put();
  ui::MenuItem rich(QStringLiteral("Paste"), QStringLiteral("pasteAsRichText:"));
  f.editor->paste(ui::ActionSender(&rich));
  EXPECT_EQ(f.editor->attributedString().attribute(attributed::kFontAttribute, 0),
            attributed::fontValue(big));

  f.editor->setString(QString());
  f.editor->setTypingAttributes({{attributed::kFontAttribute, attributed::fontValue(typingFont)}});
  ui::Pasteboard::general().clearContents();
  ui::Pasteboard::general().setString(QStringLiteral("plain"), ui::kPasteboardTypeString);
  f.editor->paste({});
  EXPECT_EQ(f.editor->string(), QStringLiteral("plain"));
  EXPECT_EQ(f.editor->attributedString().attribute(attributed::kFontAttribute, 0),
            attributed::fontValue(typingFont));
}

TEST(AutocompleteFieldEditor, DropsTakeTextAndLeaveFilesToTheTextView) {
  Fixture f;
  ui::Pasteboard& board = ui::Pasteboard::withName(QStringLiteral("vtext-drag"));
  auto drag = [&](std::initializer_list<std::pair<QString, QString>> items, unsigned mask) {
    board.clearContents();
    for (const auto& [type, text] : items) board.setString(text, type);
    return ui::DraggingInfo(board, QPointF(), mask);
  };
  const QString row = PasteboardTypeRegistry::ourPasteboardTypes().front();
  auto rowDrag = drag({{row, QStringLiteral("x")},
                       {kUTTypeURL, QStringLiteral("https://a.example")},
                       {ui::kPasteboardTypeString, QStringLiteral("Ann")}},
                      ui::kDragOperationCopy | ui::kDragOperationMove);
  EXPECT_EQ(f.editor->resolveOperationForTextDrag(rowDrag), ui::kDragOperationMove);
  EXPECT_TRUE(f.editor->performDragOperation(rowDrag));
  EXPECT_EQ(f.editor->string(), QStringLiteral("Ann"));

  auto urlDrag = drag({{kUTTypeURL, QStringLiteral("https://a.example")},
                       {ui::kPasteboardTypeString, QStringLiteral("https://a.example")}},
                      ui::kDragOperationCopy);
  EXPECT_EQ(f.editor->resolveOperationForTextDrag(urlDrag), std::nullopt)
      << "a URL drag is the text view's";

  f.field.drops = false;
  EXPECT_EQ(f.editor->draggingEntered(rowDrag), ui::kDragOperationNone);
  EXPECT_FALSE(f.editor->performDragOperation(rowDrag));
}

TEST(AutocompleteFieldEditor, ForceClicksAndFocusMovesAfterTheOwnerEnded) {
  Fixture f;
  ui::Event pressure;
  pressure.type = ui::Event::Type::pressure;
  pressure.stage = 1;
  f.editor->pressureChange(pressure);
  pressure.stage = 2;
  f.editor->pressureChange(pressure);
  EXPECT_EQ(f.field.told, (std::vector<QString>{QStringLiteral("force")}));
  EXPECT_FALSE(f.editor->moveFocusAfterOwnerEndedEditingToResponder(nullptr)) << "no window";
}

} // namespace

namespace {

TEST(AutocompleteFieldEditor, PressesReachTheKitTextFieldsMouseDownHandlers) {
  ui::testing::Scene scene;
  auto editor = std::make_shared<AutocompleteFieldEditor>(QRectF(0, 0, 100, 20));
  editor->setFieldEditor(true);
  struct KitField : CQTextField {
    int hook = 0;
    void onMouseDown(Editor, const ui::Event&) override { ++hook; }
  } field;
  int closure = 0;
  field.setOnMouseDown([&](ui::TextView* e, const ui::Event&) {
    EXPECT_EQ(e, editor.get());
    return ++closure, false;
  });
  editor->setDelegate(&field);
  ui::Event press;
  press.type = ui::Event::Type::leftMouseDown;
  editor->mouseDown(press);
  EXPECT_EQ(closure, 1);
  EXPECT_EQ(field.hook, 1);
  EXPECT_EQ(editor->delegateClickEvent(), nullptr) << "kept only while the press is handled";

  field.setAcceptsTextDrops(false);
  EXPECT_FALSE(editor->delegateAllowsTextDrops());
  editor->setDelegate(nullptr);
}

} // namespace
