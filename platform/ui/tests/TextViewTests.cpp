#include "ui/menus/Menu.h"
#include "ui/testing/Scene.h"
#include "ui/text/FieldEditor.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextStorage.h"
#include "ui/text/TextView.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/undo/UndoManager.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include <gtest/gtest.h>

using basis::AttributedString;
using basis::TextRange;

namespace {

// A text control as the kits write one: it lends the field editor while it edits and
// hears how editing ended.
class Field : public ui::View, public ui::TextViewDelegate {
public:
  using View::View;
  bool acceptsFirstResponder() const override { return true; }
  bool becomeFirstResponder() override { return true; }
  void edit() { ui::beginFieldEditing(*this, this, AttributedString(text)); }
  void textDidChange(ui::TextView& editor) override { text = editor.string(); }
  void textDidEndEditing(ui::TextView& editor, int movement) override {
    text = editor.string();
    movements.push_back(movement);
  }
  QString text;
  std::vector<int> movements;
};

struct WindowScene {
  WindowScene() {
    window = std::make_unique<ui::Window>(QRectF(100, 100, 300, 200), ui::Window::kTitled);
    first = std::make_shared<Field>(QRectF(10, 150, 200, 22));
    second = std::make_shared<Field>(QRectF(10, 100, 200, 22));
    window->contentView()->addSubview(first);
    window->contentView()->addSubview(second);
    window->makeKeyAndOrderFront();
  }
  ui::testing::Scene scene;
  std::unique_ptr<ui::Window> window;
  std::shared_ptr<Field> first;
  std::shared_ptr<Field> second;
};

ui::Event key(int code, const QString& characters = {}, unsigned modifiers = 0) {
  ui::Event event;
  event.type = ui::Event::Type::keyDown;
  event.keyCode = code;
  event.characters = characters;
  event.modifierFlags = modifiers;
  return event;
}

// Whether the view is being edited through a field editor: the key window's first
// responder is a text object whose delegate is the view, or the view itself.
bool isShowingFieldEditor(const ui::View& view) {
  ui::Window* key = ui::Window::keyWindow();
  if (!key || !key->firstResponder()) return false;
  auto* text = dynamic_cast<ui::TextView*>(key->firstResponder());
  if (text && text->delegateView() == &view) return true;
  if (key->firstResponder() == &view) return true;
  ui::TextView* editor = ui::currentEditor(view);
  return editor && editor == key->firstResponder();
}

} // namespace

TEST(FieldEditor, AFieldEditedInTheKeyWindowShowsTheSharedEditor) {
  WindowScene s;
  EXPECT_EQ(s.window->fieldEditor(false, s.first.get()), nullptr);
  s.first->text = QStringLiteral("Ada");
  s.first->edit();
  ui::TextView* editor = ui::currentEditor(*s.first);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isFieldEditor());
  EXPECT_EQ(s.window->firstResponder(), editor);
  EXPECT_EQ(editor->delegateView(), s.first.get());
  EXPECT_EQ(editor->string(), QStringLiteral("Ada"));
  EXPECT_EQ(editor->selectedRange(), (TextRange{0, 3}));
  EXPECT_TRUE(isShowingFieldEditor(*s.first));
  EXPECT_FALSE(isShowingFieldEditor(*s.second));

  // The same editor moves to the second field; the first has none any more.
  s.second->edit();
  EXPECT_EQ(ui::currentEditor(*s.second), editor);
  EXPECT_EQ(ui::currentEditor(*s.first), nullptr);
  EXPECT_TRUE(isShowingFieldEditor(*s.second));
  EXPECT_FALSE(isShowingFieldEditor(*s.first));
}

TEST(FieldEditor, ReturnTabAndBacktabEndEditingWithTheirMovementCodes) {
  WindowScene s;
  std::vector<int> posted;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      ui::kTextDidEndEditingNotification, nullptr, [&](const basis::Notification& n) {
        posted.push_back(n.userInfo[ui::kTextMovementUserInfoKey].toInt().value_or(-1));
      });
  s.first->edit();
  ui::TextView* editor = ui::currentEditor(*s.first);
  editor->keyDown(key(0, QStringLiteral("h")));
  editor->keyDown(key(0, QStringLiteral("i")));
  EXPECT_EQ(s.first->text, QStringLiteral("hi"));
  editor->keyDown(key(ui::Event::kKeyReturn, QStringLiteral("\r")));
  editor->keyDown(key(ui::Event::kKeyTab, QStringLiteral("\t")));
  editor->keyDown(key(ui::Event::kKeyTab, QStringLiteral("\t"), ui::Event::kShift));
  // Nothing was typed by those keys.
  EXPECT_EQ(editor->string(), QStringLiteral("hi"));
  // Resigning ends it too, with the Other movement.
  s.window->makeFirstResponder(s.second.get());
  const std::vector<int> expected = {ui::kTextMovementReturn, ui::kTextMovementTab,
                                     ui::kTextMovementBacktab, ui::kTextMovementOther};
  EXPECT_EQ(s.first->movements, expected);
  EXPECT_EQ(posted, expected);
  EXPECT_EQ(ui::kTextMovementReturn, 16);
  EXPECT_EQ(ui::kTextMovementTab, 17);
  EXPECT_EQ(ui::kTextMovementOther, 0);
}

// Two fields that switch text checking off in the shared editor: the editor gets its
// own settings back only when the second lets go.
TEST(FieldEditor, TextCheckingSuppressedByTwoFieldsComesBackWhenTheSecondEnds) {
  WindowScene s;
  s.first->edit();
  ui::TextView& editor = *ui::currentEditor(*s.first);
  editor.setAutomaticQuoteSubstitutionEnabled(true);
  editor.setContinuousSpellCheckingEnabled(true);
  editor.setAutomaticTextCompletionEnabled(true);
  editor.setEnabledTextCheckingTypes(0x2c);

  // The suppression a field keeps for the editor: the settings before the first holder,
  // and the number of holders.
  struct Snapshot {
    bool quotes, spelling, completion;
    std::uint64_t types;
  };
  std::optional<Snapshot> saved;
  int holders = 0;
  const auto suppress = [&] {
    if (!saved)
      saved = Snapshot{
          editor.isAutomaticQuoteSubstitutionEnabled(), editor.isContinuousSpellCheckingEnabled(),
          editor.isAutomaticTextCompletionEnabled(), editor.enabledTextCheckingTypes()};
    ++holders;
    editor.setAllowsUndo(true);
    editor.setAutomaticQuoteSubstitutionEnabled(false);
    editor.setContinuousSpellCheckingEnabled(false);
    editor.setAutomaticTextCompletionEnabled(false);
    editor.setEnabledTextCheckingTypes(0);
  };
  const auto end = [&] {
    if (--holders > 0) return;
    editor.setAutomaticQuoteSubstitutionEnabled(saved->quotes);
    editor.setContinuousSpellCheckingEnabled(saved->spelling);
    editor.setAutomaticTextCompletionEnabled(saved->completion);
    editor.setEnabledTextCheckingTypes(saved->types);
    saved.reset();
  };
  suppress();
  s.second->edit();
  EXPECT_EQ(ui::currentEditor(*s.second), &editor);
  suppress();
  end();
  EXPECT_FALSE(editor.isAutomaticQuoteSubstitutionEnabled());
  EXPECT_FALSE(editor.isContinuousSpellCheckingEnabled());
  EXPECT_EQ(editor.enabledTextCheckingTypes(), 0u);
  end();
  EXPECT_TRUE(editor.isAutomaticQuoteSubstitutionEnabled());
  EXPECT_TRUE(editor.isContinuousSpellCheckingEnabled());
  EXPECT_TRUE(editor.isAutomaticTextCompletionEnabled());
  EXPECT_EQ(editor.enabledTextCheckingTypes(), 0x2cu);
  EXPECT_TRUE(editor.allowsUndo());
}

namespace {

// A search field's editor: spelling, grammar and correction stay off, whatever the
// spelling actions ask.
class SearchEditor : public ui::TextView {
public:
  using TextView::TextView;
  void applyPolicy() {
    setContinuousSpellCheckingEnabled(false);
    setGrammarCheckingEnabled(false);
    setAutomaticSpellingCorrectionEnabled(false);
  }
  static const QStringList& spellingActions() {
    static const QStringList actions = {QStringLiteral("toggleContinuousSpellChecking:"),
                                        QStringLiteral("toggleGrammarChecking:"),
                                        QStringLiteral("toggleAutomaticSpellingCorrection:"),
                                        QStringLiteral("checkSpelling:"),
                                        QStringLiteral("showGuessPanel:"),
                                        QStringLiteral("ignoreSpelling:"),
                                        QStringLiteral("changeSpelling:")};
    return actions;
  }
  void toggleContinuousSpellChecking(const ui::ActionSender&) override { applyPolicy(); }
  void toggleGrammarChecking(const ui::ActionSender&) override { applyPolicy(); }
  void toggleAutomaticSpellingCorrection(const ui::ActionSender&) override { applyPolicy(); }
  void checkSpelling(const ui::ActionSender&) override { applyPolicy(); }
  void showGuessPanel(const ui::ActionSender&) override { applyPolicy(); }
  void ignoreSpelling(const ui::ActionSender&) override { applyPolicy(); }
  void changeSpelling(const ui::ActionSender&) override { applyPolicy(); }
  bool validateMenuItem(const ui::MenuItem& item) const override {
    if (!spellingActions().contains(item.action())) return TextView::validateMenuItem(item);
    const_cast<ui::MenuItem&>(item).setState(ui::MenuItem::State::off);
    return false;
  }
};

class SearchWindowDelegate : public ui::WindowDelegate {
public:
  ui::TextView* windowWillReturnFieldEditor(ui::Window&, const ui::Responder* client) override {
    return client == search ? editor.get() : nullptr;
  }
  const ui::Responder* search = nullptr;
  std::shared_ptr<SearchEditor> editor = std::make_shared<SearchEditor>();
};

} // namespace

TEST(FieldEditor, SpellingActionsOnASearchFieldEditorLeaveCheckingOffAndTheirItemsDisabled) {
  WindowScene s;
  SearchWindowDelegate delegate;
  delegate.search = s.first.get();
  delegate.editor->setFieldEditor(true);
  s.window->setDelegate(&delegate);
  s.first->edit();
  ASSERT_EQ(ui::currentEditor(*s.first), delegate.editor.get());
  ASSERT_EQ(s.window->firstResponder(), delegate.editor.get());

  ui::Menu menu(QStringLiteral("Edit"));
  for (const QString& action : SearchEditor::spellingActions()) {
    ui::MenuItem* item = menu.addItem(action, action, QString());
    item->setState(ui::MenuItem::State::on);
    EXPECT_TRUE(ui::ApplicationResponder::shared().sendAction(action, nullptr, item))
        << action.toStdString();
  }
  EXPECT_FALSE(delegate.editor->isContinuousSpellCheckingEnabled());
  EXPECT_FALSE(delegate.editor->isGrammarCheckingEnabled());
  EXPECT_FALSE(delegate.editor->isAutomaticSpellingCorrectionEnabled());
  menu.update();
  for (const auto& item : menu.items()) {
    EXPECT_FALSE(item->isEnabled()) << item->action().toStdString();
    EXPECT_EQ(item->state(), ui::MenuItem::State::off) << item->action().toStdString();
  }
  // An ordinary text view toggles and shows the state.
  ui::MenuItem grammar(QStringLiteral("Grammar"), QStringLiteral("toggleGrammarChecking:"));
  ui::TextView plain;
  plain.tryToPerform(QStringLiteral("toggleGrammarChecking:"));
  EXPECT_TRUE(plain.isGrammarCheckingEnabled());
  EXPECT_TRUE(plain.validateMenuItem(grammar));
  EXPECT_EQ(grammar.state(), ui::MenuItem::State::on);
  ui::endFieldEditing(*s.first);
  s.window->setDelegate(nullptr);
}

namespace {

void sendInputMethod(ui::Window& window, const QString& preedit, const QString& commit,
                     std::optional<int> cursor = {}) {
  QList<QInputMethodEvent::Attribute> attributes;
  if (cursor) attributes.append({QInputMethodEvent::Cursor, *cursor, 1, QVariant()});
  QInputMethodEvent event(preedit, attributes);
  if (!commit.isNull()) event.setCommitString(commit);
  QCoreApplication::sendEvent(window.widget(), &event);
}

} // namespace

TEST(TextInput, InputMethodCompositionIsMarkedTextUntilCommitted) {
  WindowScene s;
  s.first->text = QStringLiteral("ab");
  s.first->edit();
  ui::TextView& editor = *ui::currentEditor(*s.first);
  editor.setSelectedRange({2, 0});

  sendInputMethod(*s.window, QStringLiteral("ni"), QString(), 2);
  EXPECT_TRUE(editor.hasMarkedText());
  EXPECT_EQ(editor.markedRange(), (TextRange{2, 2}));
  EXPECT_EQ(editor.string(), QStringLiteral("abni"));
  EXPECT_EQ(editor.selectedRange(), (TextRange{4, 0}));
  EXPECT_EQ(editor.attributedString().attribute(zentact::attributed::kUnderlineStyleAttribute, 2),
            basis::Value(1));
  // The input method asks where the composition is: beside the field, inside the window.
  const QRect caret = s.window->widget()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(s.window->widget()->rect().contains(caret.center()));
  EXPECT_GT(caret.height(), 0);
  EXPECT_EQ(s.window->widget()->inputMethodQuery(Qt::ImSurroundingText).toString(),
            QStringLiteral("abni"));

  // Composition goes on, then commits.
  sendInputMethod(*s.window, QStringLiteral("nih"), QString(), 3);
  EXPECT_EQ(editor.string(), QStringLiteral("abnih"));
  sendInputMethod(*s.window, QString(), QStringLiteral("你"));
  EXPECT_FALSE(editor.hasMarkedText());
  EXPECT_EQ(editor.string(), QStringLiteral("ab你"));
  EXPECT_EQ(s.first->text, QStringLiteral("ab你"));
  EXPECT_TRUE(editor.attributedString()
                  .attribute(zentact::attributed::kUnderlineStyleAttribute, 2)
                  .isNull());

  // A composition given up leaves nothing behind.
  sendInputMethod(*s.window, QStringLiteral("x"), QString(), 1);
  EXPECT_TRUE(editor.hasMarkedText());
  sendInputMethod(*s.window, QString(), QString());
  EXPECT_FALSE(editor.hasMarkedText());
  EXPECT_EQ(editor.string(), QStringLiteral("ab你"));
}

// A field that aligns its text to the writing direction leaves the editor alone while an
// input method composes in it.
TEST(TextInput, WritingDirectionIsNotTouchedWhileTextIsMarked) {
  WindowScene s;
  s.first->text = QStringLiteral("abc");
  s.first->edit();
  ui::TextView& editor = *ui::currentEditor(*s.first);
  const auto updateAutomaticWritingDirection = [&] {
    if (editor.hasMarkedText()) return;
    editor.textStorage()->addAttribute(
        zentact::attributed::kParagraphStyleAttribute,
        basis::Value::Dictionary{{QStringLiteral("baseWritingDirection"), 0}},
        editor.attributedString().fullRange());
  };
  editor.setSelectedRange({3, 0});
  sendInputMethod(*s.window, QStringLiteral("מ"), QString(), 1);
  const AttributedString before = editor.attributedString();
  updateAutomaticWritingDirection();
  EXPECT_EQ(editor.attributedString(), before);
  sendInputMethod(*s.window, QString(), QStringLiteral("מ"));
  updateAutomaticWritingDirection();
  EXPECT_NE(editor.attributedString(), before);
}

TEST(TextView, TypingEditsTheStorageInTheTypingAttributesAndAsksTheDelegate) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 300), ui::Window::kTitled);
  auto view = std::make_shared<ui::TextView>(QRectF(0, 0, 200, 20));
  window.contentView()->addSubview(view);
  window.makeKeyAndOrderFront();
  ASSERT_TRUE(window.makeFirstResponder(view.get()));
  view->setTextColor(Qt::red);

  struct Refusing : ui::TextViewDelegate {
    bool shouldChangeTextInRange(ui::TextView&, TextRange,
                                 const std::optional<QString>& text) override {
      return text != QStringLiteral("!");
    }
    void textDidBeginEditing(ui::TextView&) override { ++began; }
    int began = 0;
  } delegate;
  view->setDelegate(&delegate);
  const double oneLine = view->frame().height();
  for (const QString& c : {QStringLiteral("a"), QStringLiteral("!"), QStringLiteral("😀")})
    view->keyDown(key(0, c));
  EXPECT_EQ(view->string(), QStringLiteral("a😀"));
  EXPECT_EQ(delegate.began, 1);
  EXPECT_EQ(zentact::attributed::colorFromValue(view->attributedString().attribute(
                zentact::attributed::kForegroundColorAttribute, 1)),
            QColor(Qt::red));
  // Backspace takes the whole emoji; Return breaks the line, and the view grows.
  view->keyDown(key(ui::Event::kKeyDelete));
  EXPECT_EQ(view->string(), QStringLiteral("a"));
  view->keyDown(key(ui::Event::kKeyReturn, QStringLiteral("\r")));
  view->keyDown(key(0, QStringLiteral("b")));
  EXPECT_EQ(view->string(), QStringLiteral("a\nb"));
  EXPECT_GT(view->frame().height(), oneLine);

  // A click before the "b" puts the insertion point there.
  const QRectF b =
      view->layoutManager()->insertionPointRect(2).translated(view->textContainerOrigin());
  ui::Event click;
  click.type = ui::Event::Type::leftMouseDown;
  click.locationInWindow = view->convertPointTo(QPointF(b.left() + 1, b.center().y()), nullptr);
  view->mouseDown(click);
  EXPECT_EQ(view->selectedRange(), (TextRange{2, 0}));
  // Up goes to the line above; a drag back to the start selects what it crossed.
  view->keyDown(key(ui::Event::kKeyUpArrow));
  EXPECT_EQ(view->selectedRange(), (TextRange{0, 0}));
  view->keyDown(key(ui::Event::kKeyDownArrow));
  EXPECT_EQ(view->selectedRange(), (TextRange{2, 0}));
  view->mouseDown(click);
  ui::Event drag = click;
  drag.type = ui::Event::Type::leftMouseDragged;
  drag.locationInWindow = view->convertPointTo(view->textContainerOrigin(), nullptr);
  view->mouseDragged(drag);
  EXPECT_EQ(view->selectedRange(), (TextRange{0, 2}));
  view->mouseDown(click);
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("text-view"));
  view->setDelegate(nullptr);
}

// The designated form: a view on the caller's container shares its text system.
TEST(TextView, AViewOnACallersContainerUsesItsLayoutManagerAndStorage) {
  ui::testing::Scene scene;
  auto storage = std::make_shared<ui::TextStorage>(AttributedString(QStringLiteral("shared")));
  auto manager = std::make_shared<ui::LayoutManager>();
  auto container = std::make_shared<ui::TextContainer>(QSizeF(100, 100));
  storage->addLayoutManager(manager);
  manager->addTextContainer(container);
  ui::TextView view(QRectF(), container);
  EXPECT_EQ(view.textStorage(), storage.get());
  EXPECT_EQ(view.layoutManager(), manager.get());
  EXPECT_EQ(view.textContainer(), container.get());
  EXPECT_EQ(view.string(), QStringLiteral("shared"));
  EXPECT_EQ(container->textView(), &view);
}

// A field that takes no text drops takes the editor's dragged types away while it
// edits, and gives the very same types back afterwards.
TEST(FieldEditor, DroppedTextLandsInTheEditorUnlessAFieldTookItsTypesAway) {
  WindowScene s;
  s.first->text = QStringLiteral("ab");
  s.first->edit();
  ui::TextView& editor = *ui::currentEditor(*s.first);
  const QStringList types = ui::registeredDraggedTypes(editor);
  EXPECT_TRUE(types.contains(ui::kPasteboardTypeString));

  ui::Pasteboard& board = ui::Pasteboard::withName(ui::kPasteboardNameDrag);
  board.clearContents();
  board.setString(QStringLiteral("XY"), ui::kPasteboardTypeString);
  const QPointF end = editor.convertPointTo(editor.layoutManager()
                                                    ->insertionPointRect(2)
                                                    .translated(editor.textContainerOrigin())
                                                    .center() +
                                                QPointF(20, 0),
                                            nullptr);
  EXPECT_EQ(ui::destinationForDrag(*s.window, end, board), &editor);

  // Taken away: no drop reaches the editor.
  ui::unregisterDraggedTypes(editor);
  EXPECT_NE(ui::destinationForDrag(*s.window, end, board), &editor);
  // Given back: the drop inserts its text where it falls, selected.
  ui::registerForDraggedTypes(editor, types);
  EXPECT_EQ(ui::registeredDraggedTypes(editor), types);
  ui::DraggingInfo info(board, end, ui::kDragOperationCopy, nullptr, s.window.get());
  EXPECT_EQ(editor.draggingEntered(info), ui::kDragOperationCopy);
  EXPECT_TRUE(editor.performDragOperation(info));
  EXPECT_EQ(editor.string(), QStringLiteral("abXY"));
  EXPECT_EQ(editor.selectedRange(), (TextRange{2, 2}));
  EXPECT_EQ(s.first->text, QStringLiteral("abXY"));
}

TEST(TextView, CutAndPasteGoThroughTheGeneralPasteboard) {
  ui::testing::Scene scene;
  ui::TextView view(QRectF(0, 0, 200, 20));
  view.setString(QStringLiteral("hello world"));
  view.setSelectedRange({0, 6});
  view.cut();
  EXPECT_EQ(view.string(), QStringLiteral("world"));
  view.setSelectedRange({5, 0});
  view.insertText(QStringLiteral(" "));
  view.paste();
  EXPECT_EQ(view.string(), QStringLiteral("world hello "));
  ui::MenuItem paste(QStringLiteral("Paste"), QStringLiteral("paste:"));
  EXPECT_TRUE(view.validateMenuItem(paste));
  view.setEditable(false);
  EXPECT_FALSE(view.validateMenuItem(paste));
}

TEST(TextView, UndoRevertsEachTypedChangeAndRedoReplaysIt) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 300), ui::Window::kTitled);
  auto view = std::make_shared<ui::TextView>(QRectF(0, 0, 200, 20));
  window.contentView()->addSubview(view);
  view->setAllowsUndo(true);
  view->insertText(QStringLiteral("ab"));
  scene.drain();
  view->setSelectedRange({0, 1});
  view->deleteBackward();
  scene.drain();
  EXPECT_EQ(view->string(), QStringLiteral("b"));
  basis::UndoManager& undo = *view->undoManager();
  EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
  undo.undo();
  EXPECT_EQ(view->string(), QStringLiteral("ab"));
  EXPECT_EQ(view->selectedRange(), (TextRange{0, 1}));
  undo.undo();
  EXPECT_EQ(view->string(), QString());
  undo.redo();
  undo.redo();
  EXPECT_EQ(view->string(), QStringLiteral("b"));
  // Without allowsUndo nothing is registered.
  view->setAllowsUndo(false);
  undo.removeAllActions();
  view->insertText(QStringLiteral("c"));
  scene.drain();
  EXPECT_FALSE(undo.canUndo());
}
