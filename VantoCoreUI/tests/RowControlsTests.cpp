#include "VantoCoreUI/Controls/RowControls.h"
#include "VantoCoreUI/Text/SearchFieldEditor.h"

#include "basis/defaults/UserDefaults.h"
#include "ui/events/EventMonitor.h"
#include "ui/image/Image.h"
#include "ui/menus/Menu.h"
#include "ui/scroll/ClipView.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;

TEST(TriStateCheckbox, CyclesThroughItsStatesWithAndWithoutCommand) {
  struct Row {
    int state;
    bool command;
    int next;
  };
  const Row rows[] = {{0, false, 1},  {0, true, -1}, {1, false, 0}, {1, true, -1},
                      {-1, false, 1}, {-1, true, 0}, {7, false, 0}, {7, true, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(TriStateCheckboxCell::nextState(r.state, r.command), r.next) << r.state;
}

TEST(TriStateCheckbox, DrawsInTheSelectionColourOnlyInASelectedRow) {
  ui::testing::Scene scene;
  auto row = std::make_shared<ui::TableRowView>(QRectF(0, 0, 200, 20));
  auto cellView = std::make_shared<ui::View>(QRectF(0, 0, 200, 20));
  auto box = std::make_shared<TriStateCheckbox>(QRectF(2, 2, 16, 16));
  row->addSubview(cellView);
  cellView->addSubview(box);
  TriStateCheckboxCell& cell = box->checkboxCell();
  cell.setBackgroundColor(QColor(10, 20, 30));
  EXPECT_EQ(cell.drawingColor(), QColor(10, 20, 30));
  row->setSelected(true);
  EXPECT_EQ(cell.drawingColor(), selectedMenuItemTextColor());
  cell.setIgnoreSelection(true);
  EXPECT_EQ(cell.drawingColor(), QColor(10, 20, 30));

  StyledTextFieldCell loose;
  loose.setStringValue(QStringLiteral("Ann"));
  EXPECT_FALSE(loose.isSelected());
  loose.setHighlighted(true);
  EXPECT_TRUE(loose.isSelected()) << "outside a row: its own highlighted state";
  EXPECT_EQ(loose.displayedAttributedString().string(), QStringLiteral("Ann"));
}

TEST(TriStateCheckbox, VisibleBoundsFollowTheScrollView) {
  ui::testing::Scene scene;
  auto scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 100, 100));
  auto document = std::make_shared<ui::View>(QRectF(0, 0, 100, 1000));
  scroll->setDocumentView(document);
  auto box = std::make_shared<TriStateCheckbox>(QRectF(10, 500, 16, 16));
  document->addSubview(box);
  EXPECT_TRUE(box->visibleBounds().isEmpty()) << "scrolled fully out of view";
  auto shown = std::make_shared<TriStateCheckbox>(QRectF(10, 10, 16, 16));
  document->addSubview(shown);
  ASSERT_FALSE(document->isFlipped());
  EXPECT_FALSE(box->visibleBounds().isEmpty() && shown->visibleBounds().isEmpty());
}

TEST(TriStateCheckbox, ShowsTheCheckMarkCursorOnlyWhereItCanBeClicked) {
  ui::testing::Scene scene;
  const ui::Cursor checkmark = TriStateCheckbox::checkmarkCursor();
  EXPECT_EQ(checkmark, TriStateCheckbox::checkmarkCursor()) << "made once";
  EXPECT_EQ(checkmark.name(), QStringLiteral("checkmark_cursor"));

  auto rectsOf = [](TriStateCheckbox& box) {
    box.discardCursorRects();
    box.resetCursorRects();
    return box.cursorRects();
  };
  TriStateCheckbox box(QRectF(0, 0, 16, 16));
  auto rects = rectsOf(box);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].first, box.bounds());
  EXPECT_EQ(rects[0].second, checkmark);
  box.setEnabled(false);
  EXPECT_TRUE(rectsOf(box).empty()) << "disabled";
  box.setEnabled(true);
  box.setHidden(true);
  EXPECT_TRUE(rectsOf(box).empty()) << "hidden";

  auto scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 100, 100));
  auto document = std::make_shared<ui::View>(QRectF(0, 0, 100, 1000));
  scroll->setDocumentView(document);
  for (double y : {10.0, 500.0, 980.0}) {
    auto inScroll = std::make_shared<TriStateCheckbox>(QRectF(10, y, 16, 16));
    document->addSubview(inScroll);
    const QRectF visible = inScroll->visibleBounds();
    rects = rectsOf(*inScroll);
    ASSERT_EQ(rects.size(), visible.isEmpty() ? 0u : 1u) << y;
    if (!visible.isEmpty()) EXPECT_EQ(rects[0].first, visible) << y;
  }
}

TEST(TriStateCheckbox, MultiresolutionImagesKeepTheSizeAndEachScalesPixels) {
  ui::testing::Scene scene;
  const auto source = ui::Image::fromSvg(
      QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'>"
                        "<rect x='0' y='0' width='5' height='6' fill='red'/></svg>"));
  ASSERT_TRUE(source);
  const auto made = TriStateCheckbox::multiresolutionImageFromPDF(*source);
  EXPECT_EQ(made->size(), source->size());
  for (double scale : {1.0, 2.0, 3.0}) {
    const QImage expected = source->bitmap(scale);
    const QImage drawn = made->bitmap(scale);
    ASSERT_EQ(drawn.size(), expected.size()) << scale;
    EXPECT_EQ(drawn.pixelColor(1, 1), expected.pixelColor(1, 1)) << scale;
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 2, 1), expected.pixelColor(drawn.width() - 2, 1))
        << scale;
  }
}

TEST(InboxTableView, AsksItsDelegateOnlyInAVisibleWindow) {
  ui::testing::Scene scene;
  struct Delegate : InboxTableViewDelegate {
    bool handleKey(InboxTableView&, QChar key, unsigned) override {
      keys.push_back(key);
      return true;
    }
    std::vector<QChar> keys;
  } delegate;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto table = std::make_shared<InboxTableView>(QRectF(0, 0, 300, 200));
  table->setDelegate(&delegate);
  window.contentView()->addSubview(table);
  ui::Event key;
  key.type = ui::Event::Type::keyDown;
  key.charactersIgnoringModifiers = QStringLiteral("A");
  table->keyDown(key);
  EXPECT_TRUE(delegate.keys.empty()) << "the window is not visible";
  window.orderFront();
  table->keyDown(key);
  ASSERT_EQ(delegate.keys.size(), 1u);
  EXPECT_EQ(delegate.keys.front(), QChar(u'a'));
  EXPECT_EQ(InboxTableView::firstCharacterOfEvent(ui::Event{}), QChar(0));
}

TEST(InputInterceptingTextField, ADelegateThatHandlesTheInsertRejectsIt) {
  ui::testing::Scene scene;
  struct Delegate : InputInterceptingTextFieldDelegate {
    bool handleInsert(InputInterceptingTextField&, const QString& text) override {
      return text == QLatin1String("x");
    }
  } delegate;
  ui::TextView editor;
  InputInterceptingTextField field;
  EXPECT_TRUE(field.shouldChangeTextInRange(editor, {0, 0}, QStringLiteral("x")));
  field.setDelegate(&delegate);
  EXPECT_FALSE(field.shouldChangeTextInRange(editor, {0, 0}, QStringLiteral("x")));
  EXPECT_TRUE(field.shouldChangeTextInRange(editor, {0, 0}, QStringLiteral("y")));
}

TEST(RolloverButton, ShowsTheAlternateImageWhileThePointerIsOver) {
  ui::testing::Scene scene;
  RolloverButton button(QRectF(0, 0, 20, 20));
  ASSERT_EQ(button.trackingAreas().size(), 1u);
  button.trackingAreas().front()->mouseEntered(ui::Event{});
  EXPECT_TRUE(button.isMouseOver());
  button.setHidden(true);
  button.setHidden(false);
  EXPECT_FALSE(button.isMouseOver()) << "shown again: the normal image";
}

TEST(SearchFieldEditor, KeepsSpellingOffAndTheOtherChoicesAsTheyWere) {
  ui::testing::Scene scene;
  auto defaults = basis::UserDefaults::standard();
  defaults->set(kContinuousSpellCheckingKey, true);
  defaults->set(kAutomaticQuoteSubstitutionKey, true);
  SearchFieldEditor editor;
  editor.setFieldEditor(true);
  EXPECT_FALSE(editor.isContinuousSpellCheckingEnabled());
  EXPECT_FALSE(editor.isGrammarCheckingEnabled());
  EXPECT_FALSE(editor.isAutomaticSpellingCorrectionEnabled());
  EXPECT_TRUE(editor.isAutomaticQuoteSubstitutionEnabled());

  for (const char* action : {"toggleContinuousSpellChecking:", "toggleGrammarChecking:",
                             "toggleAutomaticSpellingCorrection:", "checkSpelling:"}) {
    SCOPED_TRACE(action);
    ASSERT_TRUE(SearchFieldEditor::isSpellingCheckingMenuAction(QString::fromUtf8(action)));
    editor.tryToPerform(QString::fromUtf8(action));
    EXPECT_FALSE(editor.isContinuousSpellCheckingEnabled());
    EXPECT_FALSE(editor.isGrammarCheckingEnabled());
    ui::MenuItem item(QStringLiteral("Spelling"), QString::fromUtf8(action));
    item.setState(ui::MenuItem::State::on);
    EXPECT_FALSE(editor.validateMenuItem(item));
    EXPECT_EQ(item.state(), ui::MenuItem::State::off);
  }
  EXPECT_TRUE(defaults->boolForKey(kContinuousSpellCheckingKey))
      << "nothing stored as the user's choice";
  defaults->removeObject(kContinuousSpellCheckingKey);
  defaults->removeObject(kAutomaticQuoteSubstitutionKey);
}

} // namespace
