// The kit's editable field: its defaults and value notices, its edit mode with the
// window's field editor (entering, the three commit movements, refusing focus), what it
// does to the field editor while it edits (drops, text checking, completion), and the
// shared text-checking suppression behind that.

#include "CorvaneAppKit/TextFields/CQTextField.h"
#include "CorvaneAppKit/TextFields/FieldEditorTextCheckingSuppression.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/CALayer/SpecialLayers.h"
#include "basis/undo/UndoManager.h"
#include "ui/dragdrop/DragDrop.h"
#include "ui/testing/Scene.h"
#include "ui/text/TextStorage.h"
#include "ui/text/TextView.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using zentact::CQTextField;
using zentact::FieldEditorTextCheckingSuppression;
using Type = ui::Event::Type;

ui::Event key(int code, const QString& characters = {}, unsigned modifiers = 0) {
  ui::Event event;
  event.type = Type::keyDown;
  event.keyCode = code;
  event.characters = event.charactersIgnoringModifiers = characters;
  event.modifierFlags = modifiers;
  return event;
}

struct FieldScene {
  ui::testing::Scene scene;
  std::unique_ptr<ui::Window> window =
      std::make_unique<ui::Window>(QRectF(100, 100, 320, 200), ui::Window::kTitled);
  std::shared_ptr<CQTextField> field = std::make_shared<CQTextField>(QRectF(10, 150, 200, 22));
  std::shared_ptr<ui::TextField> other = std::make_shared<ui::TextField>(QRectF(10, 100, 200, 22));
  std::vector<std::string> log;

  FieldScene() {
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(other);
    window->makeKeyAndOrderFront();
    field->setIsEditingChanged([this](bool on) { log.push_back(on ? "editing" : "resting"); });
    field->setTextDidBeginEditing([this] { log.push_back("begin"); });
    field->setTextDidEndEditing([this] { log.push_back("end"); });
    field->setFirstResponderStatusChanged(
        [this](bool first) { log.push_back(first ? "first" : "not first"); });
  }
  ui::TextView* editor() const { return field->currentEditor(); }
  void send(const ui::Event& event) { window->sendEvent(event); }
};

TEST(CQTextField, StartsWithTheDocumentedDefaults) {
  ui::testing::Scene scene;
  CQTextField field;
  EXPECT_TRUE(field.useCustomFocusRing());
  EXPECT_TRUE(field.clearsUndoActionsWhenEnteringEditMode);
  EXPECT_TRUE(field.postFirstResponderStatusOnMouseDown);
  EXPECT_TRUE(field.resetSelectionWhenEndingEditing);
  EXPECT_TRUE(field.preservesEditingSessionOnReturnCommit);
  EXPECT_TRUE(field.acceptsTextDrops());
  EXPECT_TRUE(field.suppressesAutomaticTextCompletionDuringEditActivation);
  EXPECT_TRUE(field.allowsUserInteraction);
  EXPECT_FALSE(field.isEditing() || field.alwaysShowBorder() || field.selectAllOnClick ||
               field.disablesAutomaticTextChecking() || field.zeroHeightWhenEmptyOrHidden ||
               field.preservesEditingSessionOnConsumedTabCommit || field.acceptsFirstMouseSetting);
  ASSERT_NE(field.borderLayer(), nullptr);
  EXPECT_EQ(field.borderLayer()->opacity(), 0);
  EXPECT_NE(dynamic_cast<zentact::CQTextFieldCell*>(field.cell()), nullptr);
  EXPECT_EQ(field.stringValue(), QString());
  EXPECT_FALSE(field.isMonitoringEvents()) << "nobody listens, so no monitor";
}

TEST(CQTextField, TellsOfProgrammaticValueChangesOnlyWhenTheValueChanges) {
  ui::testing::Scene scene;
  CQTextField field;
  int notices = 0;
  field.onProgrammaticValueDidChange = [&] { ++notices; };
  field.setStringValue(QStringLiteral("Ada"));
  field.setStringValue(QStringLiteral("Ada"));
  EXPECT_EQ(notices, 1) << "the same text again is no change";
  field.setObjectValue(QStringLiteral("Grace"));
  EXPECT_EQ(notices, 2);

  namespace attributed = zentact::attributed;
  QFont bold;
  bold.setBold(true);
  const basis::AttributedString plain(
      QStringLiteral("Grace"), {{attributed::kFontAttribute, attributed::fontValue(QFont())}});
  field.setAttributedStringValue(plain);
  const int afterPlain = notices;
  field.setAttributedStringValue(plain);
  EXPECT_EQ(notices, afterPlain) << "equal attributes";
  field.setAttributedStringValue(basis::AttributedString(
      QStringLiteral("Grace"), {{attributed::kFontAttribute, attributed::fontValue(bold)}}));
  EXPECT_EQ(notices, afterPlain + 1) << "same text, another font";
}

TEST(CQTextField, BeginEditingEntersEditModeOnceAndTakesTheFieldEditor) {
  FieldScene s;
  s.field->setStringValue(QStringLiteral("hello"));
  s.field->undoManager()->registerUndo(s.field.get(), [] {});
  ASSERT_TRUE(s.field->undoManager()->canUndo());
  int nested = 0;
  s.field->setTextDidBeginEditing([&] {
    s.log.push_back("begin");
    ++nested;
    s.field->beginEditing(false, false, true); // ignored while the first runs
  });
  s.field->beginEditing(true, true, true);
  EXPECT_TRUE(s.field->isEditing());
  EXPECT_EQ(nested, 1);
  ASSERT_NE(s.editor(), nullptr);
  EXPECT_TRUE(s.field->ownsActiveFieldEditor());
  EXPECT_EQ(s.editor()->selectedRange().length, 5) << "select all wins over the cursor";
  EXPECT_FALSE(s.field->undoManager()->canUndo()) << "entering edit mode clears undo";
  EXPECT_EQ(s.log, (std::vector<std::string>{"editing", "begin", "first"}));
  EXPECT_FALSE(s.field->setInEditMode(true, true));
}

TEST(CQTextField, RefreshesAfterAnUndoOrRedoThatMayHaveChangedItsText) {
  FieldScene s;
  std::vector<QString> refreshes;
  s.field->enableLayoutDebugLogging = true;
  s.field->logwell = zentact::Logwell([&](const QString& line, zentact::Logwell::LogType) {
    if (line.contains(QStringLiteral("undo manager change"))) refreshes.push_back(line);
  });
  s.field->cell()->setWraps(true);
  basis::UndoManager& own = *s.field->undoManager();
  basis::UndoManager elsewhere;
  // A change that registers its own reversal, so what is undone can be redone.
  struct Change {
    static void make(basis::UndoManager& manager) {
      manager.registerUndo(&manager, [&manager] { make(manager); });
    }
  };
  auto step = [&](basis::UndoManager& manager) {
    Change::make(manager);
    s.scene.drain();
  };
  auto undo = [&](basis::UndoManager& manager) {
    manager.undo();
    s.scene.drain();
  };

  step(own);
  undo(own);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0],
            QStringLiteral("CQTextField LayoutDebug: undo manager change: requesting wrapped "
                           "layout update"));
  own.redo();
  s.scene.drain();
  EXPECT_EQ(refreshes.size(), 2u) << "a redo refreshes too";

  step(elsewhere);
  undo(elsewhere);
  EXPECT_EQ(refreshes.size(), 2u) << "another manager's undo while resting";
  s.field->cell()->setWraps(false);
  step(own);
  undo(own);
  EXPECT_EQ(refreshes.size(), 2u) << "a field that does not wrap has nothing to resize";
  s.field->cell()->setWraps(true);
  s.field->setHidden(true);
  step(own);
  undo(own);
  EXPECT_EQ(refreshes.size(), 2u) << "nor has a hidden one";
  s.field->setHidden(false);

  // While it edits, any manager's undo may have gone through its editor.
  s.field->beginEditing(false, false, true);
  ASSERT_NE(s.editor(), nullptr);
  step(elsewhere);
  undo(elsewhere);
  EXPECT_EQ(refreshes.size(), 3u);

  // An undo of the editor's own text gets the writing direction redone.
  ASSERT_EQ(s.editor()->undoManager(), &own);
  s.field->setAutomaticallyAlignsTextToWritingDirection(true);
  const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
  own.registerUndo(&own, [&] {
    s.editor()->textStorage()->setAttributedString(basis::AttributedString(hebrew, {}));
  });
  s.scene.drain();
  undo(own);
  ASSERT_EQ(s.editor()->string(), hebrew);
  EXPECT_EQ(s.editor()
                ->attributedString()
                .attribute(zentact::attributed::kParagraphStyleAttribute, 0)["baseWritingDirection"]
                .toInt64(),
            1);
  EXPECT_EQ(refreshes.size(), 4u);
}

TEST(CQTextField, BeginEditingWithoutFocusEntersEditModeButLeavesTheEditorAlone) {
  FieldScene s;
  s.field->setStringValue(QStringLiteral("hello"));
  s.field->beginEditing(true, false, false);
  EXPECT_TRUE(s.field->isEditing());
  EXPECT_EQ(s.editor(), nullptr) << "no field editor was taken";
  EXPECT_EQ(s.log, (std::vector<std::string>{"editing", "begin"}));
  s.field->setEditable(false);
  s.field->setInEditMode(false, false);
  s.log.clear();
  s.field->beginEditing(false, false, true);
  EXPECT_TRUE(s.log.empty()) << "a read-only field ignores the request";
}

TEST(CQTextField, AReturnCommitEndsAndRestoresEditModeWhileTheEditorStays) {
  struct Case {
    int keyCode;
    QString characters;
    unsigned modifiers;
    bool restored;
  };
  const Case cases[] = {
      {36, QStringLiteral("\r"), 0, true},                  // Return
      {48, QStringLiteral("\t"), 0, false},                 // Tab: off by default
      {48, QStringLiteral("\t"), ui::Event::kShift, false}, // Backtab
  };
  for (const Case& c : cases) {
    FieldScene s;
    s.field->setStringValue(QStringLiteral("hello"));
    s.field->beginEditing(false, false, true);
    ASSERT_NE(s.editor(), nullptr);
    s.editor()->setSelectedRange({2, 1});
    s.log.clear();
    s.send(key(c.keyCode, c.characters, c.modifiers));
    EXPECT_FALSE(s.field->isEditing()) << c.keyCode;
    EXPECT_EQ(s.log.front(), "resting");
    s.scene.drain();
    EXPECT_EQ(s.field->isEditing(), c.restored) << c.keyCode << " " << c.modifiers;
    if (c.restored) {
      EXPECT_EQ(s.log, (std::vector<std::string>{"resting", "not first", "end", "editing", "begin",
                                                 "first"}));
      EXPECT_EQ(s.editor()->selectedRange(), (basis::TextRange{2, 1}))
          << "the selection from before the commit";
    }
  }
}

TEST(CQTextField, AFieldWithoutUserInteractionTakesFocusOnlyWhenEditingIsAskedFor) {
  FieldScene s;
  s.field->allowsUserInteraction = false;
  EXPECT_FALSE(s.field->acceptsFirstResponder());
  EXPECT_FALSE(s.window->makeFirstResponder(s.field.get()));
  EXPECT_EQ(s.field->hitTest(QPointF(20, 160)), nullptr) << "clicks fall through";
  s.field->beginEditing(false, false, true);
  EXPECT_TRUE(s.field->isEditing());
  EXPECT_TRUE(s.field->ownsActiveFieldEditor());
  s.window->makeFirstResponder(s.other.get());
  EXPECT_FALSE(s.field->isEditing());
  EXPECT_FALSE(s.field->acceptsFirstResponder()) << "refuses again once editing ended";
}

TEST(CQTextField, TakesTheDraggedTypesFromTheEditorWhileItEditsAndGivesThemBack) {
  FieldScene s;
  s.field->setAcceptsTextDrops(false);
  s.field->beginEditing(false, false, true);
  ui::TextView* editor = s.editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(ui::registeredDraggedTypes(*editor).isEmpty());
  s.field->setAcceptsTextDrops(true);
  const QStringList before = ui::registeredDraggedTypes(*editor);
  EXPECT_FALSE(before.isEmpty()) << "given back at once";
  s.field->setAcceptsTextDrops(false);
  s.field->setAcceptsTextDrops(false);
  EXPECT_TRUE(ui::registeredDraggedTypes(*editor).isEmpty());
  s.window->makeFirstResponder(s.other.get());
  EXPECT_EQ(ui::registeredDraggedTypes(*editor), before);
}

TEST(CQTextField, DisablingTextCheckingHoldsTheEditorOffUntilEditingEnds) {
  FieldScene s;
  s.field->setAllowsEditingTextAttributes(true);
  s.field->setAutomaticTextCompletionEnabled(true);
  s.field->setDisablesAutomaticTextChecking(true);
  EXPECT_FALSE(s.field->allowsEditingTextAttributes());
  s.window->makeFirstResponder(s.other.get());
  ui::TextView* editor = s.other->currentEditor();
  ASSERT_NE(editor, nullptr);
  editor->setAutomaticQuoteSubstitutionEnabled(true);
  editor->setGrammarCheckingEnabled(false);
  s.field->beginEditing(false, false, true);
  ASSERT_EQ(s.editor(), editor) << "one field editor per window";
  EXPECT_FALSE(editor->isAutomaticQuoteSubstitutionEnabled());
  s.window->makeFirstResponder(s.other.get());
  EXPECT_TRUE(editor->isAutomaticQuoteSubstitutionEnabled());
  EXPECT_FALSE(editor->isGrammarCheckingEnabled());
  s.field->setDisablesAutomaticTextChecking(false);
  EXPECT_TRUE(s.field->allowsEditingTextAttributes());
  EXPECT_TRUE(s.field->isAutomaticTextCompletionEnabled());
}

TEST(CQTextField, HoldsCompletionOffFromActivationUntilTheLateRestore) {
  FieldScene s;
  s.field->setAutomaticTextCompletionEnabled(true);
  s.field->beginEditing(false, false, true);
  ASSERT_NE(s.editor(), nullptr);
  EXPECT_FALSE(s.field->isAutomaticTextCompletionEnabled());
  EXPECT_FALSE(s.editor()->isAutomaticTextCompletionEnabled());
  s.scene.drain();
  EXPECT_FALSE(s.field->isAutomaticTextCompletionEnabled()) << "still held on the next turn";
  s.scene.advance(0.11);
  EXPECT_TRUE(s.field->isAutomaticTextCompletionEnabled());
}

// --- the shared suppression

TEST(FieldEditorTextCheckingSuppression, GivesTheEditorBackWhenTheLastHolderEnds) {
  ui::testing::Scene scene;
  auto editor = std::make_shared<ui::TextView>(QRectF(0, 0, 100, 20));
  editor->setAutomaticQuoteSubstitutionEnabled(true);
  editor->setGrammarCheckingEnabled(false);
  editor->setAutomaticTextCompletionEnabled(true);
  editor->setAllowsUndo(false);
  using S = FieldEditorTextCheckingSuppression;
  const auto recorded = S::suppressTextChecking(*editor);
  EXPECT_TRUE(recorded.automaticTextCompletionEnabled) << "recorded before it was switched off";
  S::suppressTextChecking(*editor);
  EXPECT_TRUE(editor->allowsUndo());
  EXPECT_TRUE(S::endTextCheckingSuppression(*editor));
  EXPECT_FALSE(editor->isAutomaticQuoteSubstitutionEnabled()) << "one holder remains";
  EXPECT_TRUE(S::endTextCheckingSuppression(*editor));
  EXPECT_TRUE(editor->isAutomaticQuoteSubstitutionEnabled());
  EXPECT_FALSE(editor->isGrammarCheckingEnabled());
  EXPECT_TRUE(editor->isAutomaticTextCompletionEnabled());
  EXPECT_TRUE(editor->allowsUndo()) << "undo stays on";
  EXPECT_FALSE(S::endTextCheckingSuppression(*editor)) << "a second end finds nothing";
}

TEST(FieldEditorTextCheckingSuppression, ACompletionOnlyHolderKeepsCompletionOff) {
  ui::testing::Scene scene;
  auto editor = std::make_shared<ui::TextView>(QRectF(0, 0, 100, 20));
  editor->setAutomaticTextCompletionEnabled(true);
  editor->setAutomaticDashSubstitutionEnabled(true);
  using S = FieldEditorTextCheckingSuppression;
  EXPECT_TRUE(S::suppressAutomaticTextCompletion(*editor));
  S::suppressTextChecking(*editor);
  S::endTextCheckingSuppression(*editor);
  EXPECT_TRUE(editor->isAutomaticDashSubstitutionEnabled());
  EXPECT_FALSE(editor->isAutomaticTextCompletionEnabled());
  EXPECT_EQ(S::endAutomaticTextCompletionSuppression(*editor), S::CompletionOutcome::restored);
  EXPECT_TRUE(editor->isAutomaticTextCompletionEnabled());
  EXPECT_EQ(S::endAutomaticTextCompletionSuppression(*editor), S::CompletionOutcome::noneRecorded);
}

} // namespace
