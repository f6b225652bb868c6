// Text fields: the defaults of the makers, editing through the window's field editor
// (begin, change, the three ways editing ends and where the focus goes), values set
// while editing, and the sizes a field asks for.
#include "ui/controls/TextField.h"
#include "ui/testing/Scene.h"
#include "ui/text/FieldEditor.h"
#include "ui/window/Window.h"

#include "basis/notify/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

Event key(int code, const QString& characters = {}, unsigned modifiers = 0) {
  Event event;
  event.type = Event::Type::keyDown;
  event.keyCode = code;
  event.characters = characters;
  event.modifierFlags = modifiers;
  return event;
}

void type(TextView& editor, const QString& text) {
  for (QChar c : text) editor.keyDown(key(0, QString(c)));
}

// Records what a field tells its delegate and which actions reach the target.
struct Recorder : View, TextFieldDelegate {
  std::vector<QString> calls;
  void controlTextDidBeginEditing(TextField&) override { calls.push_back("begin"); }
  void controlTextDidChange(TextField& field) override {
    calls.push_back("change " + field.stringValue());
  }
  void controlTextDidEndEditing(TextField& field, int movement) override {
    calls.push_back("end " + QString::number(movement) + " " + field.stringValue());
  }
  void commit(const ActionSender&) { calls.push_back("action"); }
  const ActionTable& actionTable() const override {
    static const ActionTable table(&View::actionTable(),
                                   {{QStringLiteral("commit:"), ui::action(&Recorder::commit)}});
    return table;
  }
};

struct FieldScene {
  FieldScene() {
    window = std::make_unique<Window>(QRectF(100, 100, 300, 200), Window::kTitled);
    first = std::make_shared<TextField>(QRectF(10, 150, 200, 22));
    second = std::make_shared<TextField>(QRectF(10, 100, 200, 22));
    window->contentView()->addSubview(first);
    window->contentView()->addSubview(second);
    window->contentView()->addSubview(recorder);
    first->setDelegate(recorder.get());
    first->setTarget(recorder.get());
    first->setAction(QStringLiteral("commit:"));
    window->makeKeyAndOrderFront();
  }
  ui::testing::Scene scene;
  std::unique_ptr<Window> window;
  std::shared_ptr<TextField> first;
  std::shared_ptr<TextField> second;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST(TextField, MakersSetTheOriginalDefaults) {
  ui::testing::Scene scene;
  struct Case {
    const char* name;
    std::shared_ptr<TextField> field;
    bool editable, selectable, bezeled, background, wraps;
  };
  const Case cases[] = {
      {"plain", std::make_shared<TextField>(), true, true, true, true, true},
      {"label", TextField::labelWithString("Name"), false, false, false, false, false},
      {"wrapping label", TextField::wrappingLabelWithString("Name"), false, true, false, false,
       true},
      {"field", TextField::textFieldWithString("Name"), true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.field->isEditable(), c.editable);
    EXPECT_EQ(c.field->isSelectable(), c.selectable);
    EXPECT_EQ(c.field->acceptsFirstResponder(), c.selectable);
    EXPECT_EQ(c.field->isBezeled(), c.bezeled);
    EXPECT_FALSE(c.field->isBordered());
    EXPECT_EQ(c.field->drawsBackground(), c.background);
    EXPECT_EQ(c.field->cell()->wraps() && !c.field->usesSingleLineMode(), c.wraps);
    EXPECT_EQ(c.field->cell()->controlView(), c.field.get());
  }
  // A border and a bezel exclude each other; turning one off leaves the other alone.
  auto field = std::make_shared<TextField>();
  field->setBordered(true);
  EXPECT_FALSE(field->isBezeled());
  field->setBezeled(true);
  EXPECT_FALSE(field->isBordered());
  field->setBordered(false);
  EXPECT_TRUE(field->isBezeled());
  // No value reads as the empty string; styled text keeps its runs.
  EXPECT_EQ(std::make_shared<TextField>()->stringValue(), QString());
  const basis::AttributedString bold(QStringLiteral("Ada"),
                                     {{QStringLiteral("NSFont"), QStringLiteral("b/15")}});
  field->setAttributedStringValue(bold);
  EXPECT_EQ(field->attributedStringValue(), bold);
  EXPECT_EQ(field->stringValue(), QStringLiteral("Ada"));
}

TEST(TextField, BecomingFirstResponderLendsTheFieldEditorOverTheField) {
  FieldScene s;
  s.first->setStringValue(QStringLiteral("Ada"));
  ASSERT_TRUE(s.window->makeFirstResponder(s.first.get()));
  TextView* editor = s.first->currentEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(s.window->firstResponder(), editor);
  EXPECT_EQ(editor->superview(), s.first.get());
  EXPECT_EQ(editor->string(), QStringLiteral("Ada"));
  EXPECT_EQ(editor->selectedRange(), (basis::TextRange{0, 3}));
  EXPECT_TRUE(editor->frame().width() < s.first->bounds().width());

  // Typing replaces the selection; the value reads from the editor while it edits.
  type(*editor, QStringLiteral("Bo"));
  EXPECT_EQ(s.first->stringValue(), QStringLiteral("Bo"));
  const std::vector<QString> typed = {"begin", "change B", "change Bo"};
  EXPECT_EQ(s.recorder->calls, typed);

  // A non-selectable label refuses the focus.
  auto label = TextField::labelWithString(QStringLiteral("Name"));
  s.window->contentView()->addSubview(label);
  EXPECT_FALSE(s.window->makeFirstResponder(label.get()));
}

TEST(TextField, EditingEndsByReturnTabOrFocusChange) {
  FieldScene s;
  std::vector<int> posted;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(kControlTextDidEndEditingNotification), s.first.get(),
      [&](const basis::Notification& n) {
        posted.push_back(n.userInfo[kTextMovementUserInfoKey].toInt().value_or(-1));
      });

  // Return: the text is taken, the action goes out, and the field edits on with its text
  // selected.
  s.window->makeFirstResponder(s.first.get());
  type(*s.first->currentEditor(), QStringLiteral("Cy"));
  s.recorder->calls.clear();
  s.first->currentEditor()->keyDown(key(Event::kKeyReturn, QStringLiteral("\r")));
  EXPECT_EQ(s.recorder->calls, (std::vector<QString>{"end 16 Cy", "action"}));
  EXPECT_EQ(s.first->cell()->stringValue(), QStringLiteral("Cy"));
  ASSERT_NE(s.first->currentEditor(), nullptr);
  EXPECT_EQ(s.window->firstResponder(), s.first->currentEditor());
  EXPECT_EQ(s.first->currentEditor()->selectedRange(), (basis::TextRange{0, 2}));

  // Tab: the next field of the key-view loop edits; no action.
  s.recorder->calls.clear();
  s.first->currentEditor()->keyDown(key(Event::kKeyTab, QStringLiteral("\t")));
  EXPECT_EQ(s.recorder->calls, (std::vector<QString>{"end 17 Cy"}));
  EXPECT_EQ(s.first->currentEditor(), nullptr);
  ASSERT_NE(s.second->currentEditor(), nullptr);
  EXPECT_EQ(s.window->firstResponder(), s.second->currentEditor());

  // A focus change elsewhere: the field lets go and the focus stays where it went; with
  // sendsActionOnEndEditing the action goes out too.
  s.window->makeFirstResponder(s.first.get());
  s.first->cell()->setSendsActionOnEndEditing(true);
  s.recorder->calls.clear();
  EXPECT_TRUE(s.window->makeFirstResponder(nullptr));
  EXPECT_EQ(s.recorder->calls, (std::vector<QString>{"end 0 Cy", "action"}));
  EXPECT_EQ(s.first->currentEditor(), nullptr);
  EXPECT_EQ(s.window->firstResponder(), s.window.get());
  EXPECT_EQ(posted, (std::vector<int>{16, 17, 0}));
}

TEST(TextField, ValuesSetWhileEditingShowInTheEditorAndAbortKeepsTheOldValue) {
  FieldScene s;
  s.first->setStringValue(QStringLiteral("old"));
  s.window->makeFirstResponder(s.first.get());
  TextView* editor = s.first->currentEditor();
  type(*editor, QStringLiteral("new"));
  // A value set while editing (as a delegate filtering keystrokes does) shows in the
  // editor, and editing goes on.
  s.first->setStringValue(QStringLiteral("NEW"));
  EXPECT_EQ(editor->string(), QStringLiteral("NEW"));
  EXPECT_EQ(s.first->currentEditor(), editor);
  type(*editor, QStringLiteral("!"));
  EXPECT_EQ(s.first->stringValue(), QStringLiteral("NEW!"));

  s.first->cell()->setStringValue(QStringLiteral("old"));
  EXPECT_TRUE(s.first->abortEditing());
  EXPECT_FALSE(s.first->abortEditing());
  EXPECT_EQ(s.first->currentEditor(), nullptr);
  EXPECT_EQ(s.first->stringValue(), QStringLiteral("old"));
  EXPECT_EQ(s.window->firstResponder(), s.first.get());
}

TEST(TextField, IntrinsicSizesFollowTextWrappingAndLineLimits) {
  ui::testing::Scene scene;
  auto shortLabel = TextField::labelWithString(QStringLiteral("Ann"));
  auto longLabel = TextField::labelWithString(QStringLiteral("Annabelle Lee"));
  EXPECT_LT(shortLabel->intrinsicContentSize().width(), longLabel->intrinsicContentSize().width());
  EXPECT_EQ(shortLabel->intrinsicContentSize().height(),
            longLabel->intrinsicContentSize().height());
  // The bezel adds to the label's size.
  auto field = TextField::textFieldWithString(QStringLiteral("Ann"));
  EXPECT_GT(field->intrinsicContentSize().height(), shortLabel->intrinsicContentSize().height());
  EXPECT_GT(field->intrinsicContentSize().width(), shortLabel->intrinsicContentSize().width());
  // An empty field is as wide as its placeholder.
  auto empty = TextField::textFieldWithString(QString());
  const double bare = empty->intrinsicContentSize().width();
  empty->setPlaceholderString(QStringLiteral("First name"));
  EXPECT_GT(empty->intrinsicContentSize().width(), bare + 20);

  const QString words = QStringLiteral("one two three four five six seven eight nine ten");
  auto wrapping = TextField::wrappingLabelWithString(words);
  const double oneLine = shortLabel->intrinsicContentSize().height();
  wrapping->setPreferredMaxLayoutWidth(80);
  const QSizeF narrow = wrapping->intrinsicContentSize();
  EXPECT_LE(narrow.width(), 80);
  EXPECT_GT(narrow.height(), 2 * oneLine);
  wrapping->setMaximumNumberOfLines(2);
  EXPECT_LT(wrapping->intrinsicContentSize().height(), narrow.height());
  EXPECT_GT(wrapping->intrinsicContentSize().height(), oneLine);
  // Without a preferred width a wrapping field measures at its own width and leaves the
  // width to layout.
  wrapping->setMaximumNumberOfLines(0);
  wrapping->setPreferredMaxLayoutWidth(0);
  wrapping->setFrameSize(QSizeF(80, 20));
  EXPECT_EQ(wrapping->intrinsicContentSize().width(), View::kNoIntrinsicMetric);
  EXPECT_EQ(wrapping->intrinsicContentSize().height(), narrow.height());
  // Single-line mode keeps it to one line.
  wrapping->setUsesSingleLineMode(true);
  EXPECT_EQ(wrapping->intrinsicContentSize().height(), oneLine);
}

TEST(TextField, DrawsValuePlaceholderAndTruncation) {
  ui::testing::Scene scene;
  auto window = std::make_unique<Window>(QRectF(100, 100, 260, 120), Window::kTitled);
  auto stack = window->contentView();
  auto plain = TextField::textFieldWithString(QStringLiteral("A plain field"));
  plain->setFrame(QRectF(10, 85, 240, 22));
  auto placeholder = TextField::textFieldWithString(QString());
  placeholder->setPlaceholderString(QStringLiteral("Placeholder"));
  placeholder->setFrame(QRectF(10, 55, 240, 22));
  auto truncating = TextField::labelWithString(QStringLiteral("A label far too long to fit in"));
  truncating->setLineBreakMode(LineBreakMode::truncatingTail);
  truncating->setFrame(QRectF(10, 30, 120, 18));
  auto wrapping = TextField::wrappingLabelWithString(QStringLiteral("wraps over two lines here"));
  wrapping->setFrame(QRectF(140, 0, 110, 50));
  for (const auto& f : {plain, placeholder, truncating, wrapping}) stack->addSubview(f);
  const QImage image = ui::testing::Scene::render(*window);
  EXPECT_FALSE(image.isNull());
  ui::testing::Scene::saveScreenshot(*window, QStringLiteral("text-fields"));
}

// The first and last columns of the picture that hold dark pixels (the glyphs).
std::pair<int, int> inkColumns(const QImage& image) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) > 128 && qGray(pixel) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

TEST(TextField, OneLineTextStandsWhereItsAlignmentAndDirectionPutIt) {
  ui::testing::Scene scene;
  const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");
  // Wider than the field: only one of its two letters can be in view.
  const QString wide = QStringLiteral("M") + QString(150, u' ') + QStringLiteral("M");
  enum class Side { left, right, center, overhangingLeft };
  struct Case {
    const char* name;
    QString text;
    TextAlignment alignment;
    WritingDirection direction;
    Side side;
  };
  const Case cases[] = {
      {"natural latin", QStringLiteral("Hello"), TextAlignment::natural, WritingDirection::natural,
       Side::left},
      {"right", QStringLiteral("Hello"), TextAlignment::right, WritingDirection::natural,
       Side::right},
      {"center", QStringLiteral("Hello"), TextAlignment::center, WritingDirection::natural,
       Side::center},
      {"natural hebrew", hebrew, TextAlignment::natural, WritingDirection::natural, Side::right},
      {"left hebrew", hebrew, TextAlignment::left, WritingDirection::natural, Side::left},
      {"natural, right to left", QStringLiteral("Hello"), TextAlignment::natural,
       WritingDirection::rightToLeft, Side::right},
      {"hebrew, left to right", hebrew, TextAlignment::natural, WritingDirection::leftToRight,
       Side::left},
      {"right, too wide", wide, TextAlignment::right, WritingDirection::natural,
       Side::overhangingLeft},
  };
  constexpr int kWidth = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto field = TextField::labelWithString(c.text);
    field->setFrame(QRectF(0, 0, kWidth, 22));
    field->setAlignment(c.alignment);
    field->setBaseWritingDirection(c.direction);
    const auto [first, last] = inkColumns(ui::testing::Scene::render(*field));
    ASSERT_GE(first, 0) << "nothing drawn";
    switch (c.side) {
      case Side::left:
        EXPECT_LT(first, 6);
        EXPECT_LT(last, kWidth - 40);
        break;
      case Side::right:
        EXPECT_GT(last, kWidth - 6);
        EXPECT_GT(first, 40);
        break;
      case Side::center:
        EXPECT_NEAR((first + last) / 2.0, kWidth / 2.0, 4);
        break;
      case Side::overhangingLeft:
        EXPECT_GT(first, kWidth - 30) << "its end is in view, its start cut off";
        EXPECT_GT(last, kWidth - 6);
        break;
    }
  }
}

} // namespace

#include "ui/controls/ComboBox.h"
#include "ui/controls/SearchField.h"
#include "ui/menus/Menu.h"

namespace {

using namespace ui;

// Counts the actions a field sends and what its search delegate hears.
struct SearchLog : View, SearchFieldDelegate {
  int actions = 0;
  std::vector<QString> searching;
  void searchFieldDidStartSearching(SearchField&) override { searching.push_back("start"); }
  void searchFieldDidEndSearching(SearchField&) override { searching.push_back("end"); }
  void search(const ActionSender&) { ++actions; }
  const ActionTable& actionTable() const override {
    static const ActionTable table(&View::actionTable(),
                                   {{QStringLiteral("search:"), ui::action(&SearchLog::search)}});
    return table;
  }
};

struct SearchScene {
  SearchScene() {
    window = std::make_unique<Window>(QRectF(100, 100, 300, 200), Window::kTitled);
    field = std::make_shared<SearchField>(QRectF(10, 150, 200, 22));
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(log);
    field->setTarget(log.get());
    field->setAction(QStringLiteral("search:"));
    field->setSearchDelegate(log.get());
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(field.get());
  }
  TextView& editor() { return *field->currentEditor(); }
  ui::testing::Scene scene;
  std::unique_ptr<Window> window;
  std::shared_ptr<SearchField> field;
  std::shared_ptr<SearchLog> log = std::make_shared<SearchLog>();
};

TEST(SearchField, TheActionFollowsTypingAfterAPauseImmediatelyOrOnReturn) {
  {
    SearchScene s;
    EXPECT_EQ(s.field->placeholderString(), QStringLiteral("Search"));
    type(s.editor(), QStringLiteral("ad"));
    s.scene.advance(SearchField::kSearchDelay / 2);
    type(s.editor(), QStringLiteral("a"));
    s.scene.advance(SearchField::kSearchDelay / 2);
    EXPECT_EQ(s.log->actions, 0);
    s.scene.advance(SearchField::kSearchDelay);
    EXPECT_EQ(s.log->actions, 1);
    // Return sends at once and drops the pending send.
    type(s.editor(), QStringLiteral("m"));
    s.editor().keyDown(key(Event::kKeyReturn, QStringLiteral("\r")));
    s.scene.advance(1);
    EXPECT_EQ(s.log->actions, 2);
  }
  {
    SearchScene s;
    s.field->setSendsSearchStringImmediately(true);
    type(s.editor(), QStringLiteral("ada"));
    EXPECT_EQ(s.log->actions, 3);
  }
  {
    SearchScene s;
    s.field->setSendsWholeSearchString(true);
    type(s.editor(), QStringLiteral("ada"));
    s.scene.advance(1);
    EXPECT_EQ(s.log->actions, 0);
    s.editor().keyDown(key(Event::kKeyReturn, QStringLiteral("\r")));
    EXPECT_EQ(s.log->actions, 1);
  }
}

TEST(SearchField, CancelAndEscapeClearTheSearch) {
  SearchScene s;
  s.field->setSendsWholeSearchString(true);
  type(s.editor(), QStringLiteral("ada"));
  EXPECT_EQ(s.log->searching, (std::vector<QString>{"start"}));
  // Escape in the field editor reaches the field up the responder chain.
  s.editor().keyDown(key(Event::kKeyEscape, QString(QChar(0x1b))));
  EXPECT_EQ(s.field->stringValue(), QString());
  EXPECT_EQ(s.log->actions, 1);
  EXPECT_EQ(s.log->searching, (std::vector<QString>{"start", "end"}));
  // A click on the cancel button (at the field's trailing end) does the same.
  type(s.editor(), QStringLiteral("bo"));
  const QRectF cancel = s.field->searchCell()->cancelButtonRectForBounds(s.field->bounds());
  Event click;
  click.locationInWindow = s.field->convertPointTo(cancel.center(), nullptr);
  s.field->mouseDown(click);
  EXPECT_EQ(s.field->stringValue(), QString());
  EXPECT_EQ(s.log->actions, 2);
  EXPECT_EQ(s.log->searching.size(), 4u);
  // The text keeps clear of the buttons.
  const QRectF text = s.field->cell()->titleRectForBounds(s.field->bounds());
  EXPECT_LE(text.right(), cancel.left());
  EXPECT_GE(text.left(),
            s.field->searchCell()->searchButtonRectForBounds(s.field->bounds()).right());
}

struct ComboLog : View, ComboBoxDelegate {
  std::vector<QString> calls;
  void comboBoxWillPopUp(ComboBox&) override { calls.push_back("popUp"); }
  void comboBoxWillDismiss(ComboBox&) override { calls.push_back("dismiss"); }
  void comboBoxSelectionDidChange(ComboBox& box) override {
    calls.push_back("selection " + QString::number(box.indexOfSelectedItem()));
  }
  void chose(const ActionSender&) { calls.push_back("action"); }
  const ActionTable& actionTable() const override {
    static const ActionTable table(&View::actionTable(),
                                   {{QStringLiteral("chose:"), ui::action(&ComboLog::chose)}});
    return table;
  }
};

TEST(ComboBox, TheListPopsUpAsAMenuAndAChoiceBecomesTheValue) {
  ui::testing::Scene scene;
  auto window = std::make_unique<Window>(QRectF(100, 100, 300, 200), Window::kTitled);
  auto box = std::make_shared<ComboBox>(QRectF(10, 150, 200, 22));
  auto log = std::make_shared<ComboLog>();
  window->contentView()->addSubview(box);
  window->contentView()->addSubview(log);
  box->setComboDelegate(log.get());
  box->setTarget(log.get());
  box->setAction(QStringLiteral("chose:"));
  box->addItemsWithObjectValues({"home", "work", "other"});
  std::vector<QString> shown;
  Menu::setTestPicker([&](Menu&, const std::vector<MenuItem*>& items) -> MenuItem* {
    for (MenuItem* item : items) shown.push_back(item->title());
    return items[1];
  });
  EXPECT_TRUE(box->popUpList());
  Menu::setTestPicker(nullptr);
  EXPECT_EQ(shown, (std::vector<QString>{"home", "work", "other"}));
  EXPECT_EQ(box->indexOfSelectedItem(), 1);
  EXPECT_EQ(box->stringValue(), QStringLiteral("work"));
  EXPECT_EQ(log->calls, (std::vector<QString>{"popUp", "selection 1", "action", "dismiss"}));

  // Removing items before the selection moves it; removing it clears it.
  box->insertItemWithObjectValue("mobile", 0);
  EXPECT_EQ(box->indexOfSelectedItem(), 2);
  box->removeItemAtIndex(2);
  EXPECT_EQ(box->indexOfSelectedItem(), -1);
  EXPECT_FALSE(box->itemObjectValueAtIndex(7).isValid());
}

TEST(ComboBox, TypingCompletesFromTheItemsOrTheDataSource) {
  ui::testing::Scene scene;
  auto window = std::make_unique<Window>(QRectF(100, 100, 300, 200), Window::kTitled);
  auto box = std::make_shared<ComboBox>(QRectF(10, 150, 200, 22));
  window->contentView()->addSubview(box);
  window->makeKeyAndOrderFront();
  box->addItemsWithObjectValues({"Ada Lovelace", "Alan Turing"});
  box->setCompletes(true);
  window->makeFirstResponder(box.get());
  TextView& editor = *box->currentEditor();
  type(editor, QStringLiteral("al"));
  EXPECT_EQ(editor.string(), QStringLiteral("alan Turing"));
  EXPECT_EQ(editor.selectedRange(), (basis::TextRange{2, 9}));
  // Deleting the completion does not bring it back.
  editor.keyDown(key(Event::kKeyDelete));
  EXPECT_EQ(editor.string(), QStringLiteral("al"));
  // Typing on past every item leaves the text alone; an exact item is selected at the end.
  type(editor, QStringLiteral("x"));
  EXPECT_EQ(editor.string(), QStringLiteral("alx"));
  box->setStringValue(QStringLiteral("Ada Lovelace"));
  window->makeFirstResponder(nullptr);
  EXPECT_EQ(box->indexOfSelectedItem(), 0);

  struct Source : ComboBoxDataSource {
    qsizetype numberOfItemsInComboBox(ComboBox&) override { return 2; }
    QVariant objectValueForItemAtIndex(ComboBox&, qsizetype index) override {
      return index == 0 ? "Zeta" : "Zed";
    }
  } source;
  box->setUsesDataSource(true);
  box->setDataSource(&source);
  EXPECT_EQ(box->numberOfItems(), 2);
  window->makeFirstResponder(box.get());
  box->setStringValue(QString());
  type(*box->currentEditor(), QStringLiteral("ze"));
  EXPECT_EQ(box->currentEditor()->string(), QStringLiteral("zeta"));
}

} // namespace

#include "ui/controls/TokenField.h"

namespace {

using namespace ui;

// Tokens of e-mail names: shown in capitals, "x" refused, a wider cell for "wide".
struct Names : View, TokenFieldDelegate {
  struct WideCell : TokenAttachmentCell {
    QSizeF cellSizeForBounds(const QRectF& bounds) const override {
      return TokenAttachmentCell::cellSizeForBounds(bounds) + QSizeF(40, 0);
    }
  };
  std::vector<qsizetype> addedAt;
  QString displayStringForRepresentedObject(TokenField&, const QVariant& object) override {
    return object.toString().toUpper();
  }
  QVariant representedObjectForEditingString(TokenField&, const QString& text) override {
    return text.toLower();
  }
  QVariantList shouldAddObjects(TokenField&, const QVariantList& objects,
                                qsizetype index) override {
    addedAt.push_back(index);
    QVariantList kept;
    for (const QVariant& object : objects)
      if (object.toString() != QLatin1String("x")) kept.append(object);
    return kept;
  }
  std::shared_ptr<TokenAttachmentCell> setUpTokenAttachmentCell(
      TokenField&, std::shared_ptr<TokenAttachmentCell> cell, const QVariant& object) override {
    if (object.toString() != QLatin1String("wide")) return cell;
    auto wide = std::make_shared<WideCell>();
    wide->setRepresentedObject(object);
    wide->setStringValue(cell->stringValue());
    return wide;
  }
};

struct TokenScene {
  TokenScene() {
    window = std::make_unique<Window>(QRectF(100, 100, 300, 200), Window::kTitled);
    field = std::make_shared<TokenField>(QRectF(10, 100, 200, 60));
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(names);
    field->setTokenDelegate(names.get());
    window->makeKeyAndOrderFront();
  }
  std::vector<QString> titles() const {
    std::vector<QString> out;
    for (const auto& cell : field->tokenCells()) out.push_back(cell->stringValue());
    return out;
  }
  ui::testing::Scene scene;
  std::unique_ptr<Window> window;
  std::shared_ptr<TokenField> field;
  std::shared_ptr<Names> names = std::make_shared<Names>();
};

TEST(TokenField, ObjectsBecomeOneCharacterTokensDrawnByTheirCells) {
  TokenScene s;
  s.field->setObjectValues({"ada", "bo"});
  EXPECT_EQ(s.field->objectValues(), (QVariantList{"ada", "bo"}));
  EXPECT_EQ(s.field->stringValue().size(), 2);
  EXPECT_EQ(s.titles(), (std::vector<QString>{"ADA", "BO"}));
  // The delegate's own cell draws its token, at its own size.
  s.field->setObjectValues({"wide", "cy"});
  ASSERT_EQ(s.field->tokenCells().size(), 2u);
  EXPECT_NE(dynamic_cast<Names::WideCell*>(s.field->tokenCells()[0].get()), nullptr);
  const basis::AttributedString text = s.field->attributedStringValue();
  const auto size = [&](qsizetype i) {
    return zentact::attributed::attachmentImageSize(
               text.attribute(zentact::attributed::kAttachmentAttribute, i))
        ->width();
  };
  EXPECT_GT(size(0), size(1) + 40);
}

TEST(TokenField, TypingASeparatorOrEndingTurnsTextIntoTokens) {
  TokenScene s;
  s.field->setObjectValues({"ada"});
  s.window->makeFirstResponder(s.field.get());
  TextView& editor = *s.field->currentEditor();
  editor.setSelectedRange({1, 0});
  type(editor, QStringLiteral("Bo,x,"));
  EXPECT_EQ(s.titles(), (std::vector<QString>{"ADA", "BO"}));
  EXPECT_EQ(s.names->addedAt, (std::vector<qsizetype>{1, 2}));
  EXPECT_EQ(editor.selectedRange(), (basis::TextRange{2, 0}));
  // Loose text reads as a string until editing ends, which makes it a token too.
  type(editor, QStringLiteral(" Cy "));
  EXPECT_EQ(s.field->objectValues(), (QVariantList{"ada", "bo", "Cy"}));
  s.window->makeFirstResponder(nullptr);
  EXPECT_EQ(s.field->objectValues(), (QVariantList{"ada", "bo", "cy"}));
  // Deleting a token deletes its one character.
  s.window->makeFirstResponder(s.field.get());
  s.field->currentEditor()->setSelectedRange({2, 0});
  s.field->currentEditor()->keyDown(key(Event::kKeyDelete));
  s.window->makeFirstResponder(nullptr);
  EXPECT_EQ(s.field->objectValues(), (QVariantList{"ada", "cy"}));
}

TEST(TokenField, ManyTokensWrapIntoATallerField) {
  TokenScene s;
  QVariantList many;
  for (int i = 0; i < 12; ++i) many.append(QStringLiteral("name%1").arg(i));
  s.field->setObjectValues(many.mid(0, 1));
  const double one = s.field->cellSizeForBounds(QRectF(0, 0, 200, 0)).height();
  s.field->setObjectValues(many);
  EXPECT_GT(s.field->cellSizeForBounds(QRectF(0, 0, 200, 0)).height(), 2 * one);
  ui::testing::Scene::saveScreenshot(*s.window, QStringLiteral("token-field"));
}

} // namespace

namespace {

using namespace ui;

TEST(TextField, TheDelegateMayTakeTheEditorsCommands) {
  FieldScene s;
  struct Commands : TextFieldDelegate {
    std::vector<QString> seen;
    bool controlTextViewDoCommandBySelector(TextField&, TextView&,
                                            const QString& selector) override {
      seen.push_back(selector);
      return selector == QLatin1String("insertNewline:") ||
             selector == QLatin1String("cancelOperation:");
    }
  } commands;
  s.first->setDelegate(&commands);
  s.first->setAutomaticTextCompletionEnabled(true);
  s.window->makeFirstResponder(s.first.get());
  TextView& editor = *s.first->currentEditor();
  EXPECT_TRUE(editor.isAutomaticTextCompletionEnabled());
  type(editor, QStringLiteral("ab"));
  editor.keyDown(key(Event::kKeyReturn, QStringLiteral("\r")));
  editor.keyDown(key(Event::kKeyEscape, QString(QChar(0x1b))));
  // Taken: editing goes on. Not taken: the editor deletes as usual.
  EXPECT_EQ(s.first->currentEditor(), &editor);
  editor.keyDown(key(Event::kKeyDelete));
  EXPECT_EQ(editor.string(), QStringLiteral("a"));
  EXPECT_EQ(commands.seen,
            (std::vector<QString>{"insertNewline:", "cancelOperation:", "deleteBackward:"}));
}

} // namespace
