// How the kit's text fields look and measure: the placeholder that survives empty
// writes, automatic writing directions and taking them away, the border, the cells of the
// field and of the vertically centred field, the self-sizing field, the placeholder and
// intercepting text views. Screenshots of a resting, an editing and a right-to-left
// clipped field are saved for a person to look at.

#include "CorvaneAppKit/Labels/CQMultilineLabel.h"
#include "CorvaneAppKit/TextFields/CQInterceptingTextView.h"
#include "CorvaneAppKit/TextFields/CQPlaceholderTextView.h"
#include "CorvaneAppKit/TextFields/CQSelfSizingTextField.h"
#include "CorvaneAppKit/TextFields/CQTextField.h"
#include "CorvaneAppKit/TextFields/CQVerticallyCenteredTextField.h"
#include "CorvaneAppKit/TextFields/ParagraphWritingStyle.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/CALayer/SpecialLayers.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zentact::CQTextField;
using zentact::ParagraphWritingStyle;
namespace attributed = zentact::attributed;

const QString kHebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");

TEST(CQTextFieldLook, KeepsThePlaceholderAgainstEmptyWritesUntilItIsCleared) {
  ui::testing::Scene scene;
  CQTextField field;
  field.setPlaceholderString(QStringLiteral("Phone"));
  field.setPlaceholderString(QString());
  EXPECT_EQ(field.placeholderString(), QStringLiteral("Phone"));
  field.setPlaceholderAttributedString(std::nullopt);
  EXPECT_EQ(field.effectivePlaceholderText(), QStringLiteral("Phone"));
  field.applyEffectivePlaceholderString(std::nullopt);
  EXPECT_EQ(field.effectivePlaceholderText(), std::nullopt);
  EXPECT_TRUE(field.placeholderString().isEmpty());

  const basis::AttributedString styled(QStringLiteral("Email"));
  field.applyEffectivePlaceholderAttributedString(styled);
  field.setPlaceholderString(QString());
  EXPECT_EQ(field.effectivePlaceholderText(), QStringLiteral("Email"));
  ASSERT_TRUE(field.placeholderAttributedString());
}

TEST(CQTextFieldLook, AFontChangeGivesThePlaceholderRunsThatDifferTheNewFont) {
  ui::testing::Scene scene;
  CQTextField field;
  QFont small = field.font();
  small.setPointSizeF(9);
  QFont target = field.font();
  target.setPointSizeF(15);
  QFont nearlyTarget = target;
  nearlyTarget.setPointSizeF(15.0005);
  basis::AttributedString placeholder(QStringLiteral("ab"),
                                      {{attributed::kFontAttribute, attributed::fontValue(small)}});
  placeholder.addAttribute(attributed::kFontAttribute, attributed::fontValue(nearlyTarget),
                           basis::TextRange{1, 1});
  field.applyEffectivePlaceholderAttributedString(placeholder);
  field.setFont(target);
  const auto now = field.effectivePlaceholderAttributedString();
  ASSERT_TRUE(now);
  EXPECT_EQ(attributed::fontFromValue(now->attribute(attributed::kFontAttribute, 0))->pointSizeF(),
            15);
  EXPECT_EQ(now->attribute(attributed::kFontAttribute, 1), attributed::fontValue(nearlyTarget))
      << "within 0.001 points it keeps its own font";
}

TEST(ParagraphWritingStyleTest, MarksEachParagraphAndTakesTheMarksAwayAgain) {
  ui::testing::Scene scene;
  const basis::Value ownStyle = attributed::paragraphStyleValue(
      attributed::ParagraphStyle{attributed::TextAlignment::center});
  basis::AttributedString text(QStringLiteral("Hello\n") + kHebrew,
                               {{attributed::kParagraphStyleAttribute, ownStyle}});
  const basis::AttributedString original = text;
  ParagraphWritingStyle::applyAutomaticParagraphDirections(text, false);
  const auto direction = [&](qsizetype index) {
    return text.attribute(attributed::kParagraphStyleAttribute, index)["baseWritingDirection"]
        .toInt64()
        .value_or(99);
  };
  EXPECT_EQ(direction(0), 0);
  EXPECT_EQ(direction(7), 1);
  EXPECT_EQ(text.attribute(zentact::kSourceParagraphStyleAttribute, 0), ownStyle);
  EXPECT_EQ(ParagraphWritingStyle::removingAutomaticDirection(text), original);
  EXPECT_EQ(ParagraphWritingStyle::removingAutomaticDirection(original), original)
      << "unmarked text passes unchanged";

  basis::AttributedString plain(QStringLiteral("abc"),
                                {{zentact::kSourceParagraphStyleAttribute, basis::Value()}});
  ParagraphWritingStyle::applyAutomaticParagraphDirections(plain, true);
  EXPECT_TRUE(
      ParagraphWritingStyle::attributesRemovingAutomaticDirection(plain.attributes(0)).isEmpty())
      << "a plain-text source leaves no typing attributes";
}

TEST(CQTextFieldLook, AutomaticAlignmentMarksTheValueAndTheEditor) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 320, 120), ui::Window::kTitled);
  auto field = std::make_shared<CQTextField>(QRectF(10, 50, 200, 22));
  window.contentView()->addSubview(field);
  window.makeKeyAndOrderFront();
  field->setAutomaticallyAlignsTextToWritingDirection(true);
  field->setStringValue(kHebrew);
  const basis::AttributedString value = field->cell()->attributedStringValue();
  EXPECT_EQ(
      value.attribute(attributed::kParagraphStyleAttribute, 0)["baseWritingDirection"].toInt64(),
      1);
  field->beginEditing(false, false, true);
  ASSERT_NE(field->currentEditor(), nullptr);
  EXPECT_EQ(field->currentEditor()
                ->attributedString()
                .attribute(attributed::kParagraphStyleAttribute, 0)["baseWritingDirection"]
                .toInt64(),
            1);
  field->setAutomaticallyAlignsTextToWritingDirection(false);
  EXPECT_FALSE(field->currentEditor()->attributedString().attributes(0).contains(
      zentact::kSourceParagraphStyleAttribute));
}

TEST(CQTextFieldLook, ShowsTheBorderWhileEditingOrAlwaysAndNeverWithoutTheCustomRing) {
  ui::testing::Scene scene;
  CQTextField field(QRectF(0, 0, 100, 22));
  EXPECT_EQ(field.borderLayer()->frame(), QRectF(-1, -1, 102, 24));
  field.setUseCustomFocusRing(false);
  field.setAlwaysShowBorder(true);
  EXPECT_EQ(field.borderLayer()->opacity(), 0);
  field.setUseCustomFocusRing(true);
  EXPECT_EQ(field.borderLayer()->opacity(), 1);
  field.setAlwaysShowBorder(false);
  field.setInEditMode(true, false);
  EXPECT_EQ(field.borderLayer()->opacity(), 1);
}

TEST(CQTextFieldLook, TheZeroPaddingCellNeverMeasuresWiderThanItsRectangle) {
  ui::testing::Scene scene;
  CQTextField field(QRectF(0, 0, 100, 22));
  field.setAlignsTextWithZeroPaddingFieldEditor(true);
  field.cell()->setWraps(true);
  field.setStringValue(QStringLiteral("a long text that will wrap in the field"));
  const QSizeF size = field.cell()->cellSizeForBounds(QRectF(0, 0, 60, 1000));
  EXPECT_LE(size.width(), 60);
}

TEST(CQTextFieldLook, KeepsTheStartOfClippedRightToLeftTextInView) {
  ui::testing::Scene scene;
  CQTextField field(QRectF(0, 0, 60, 22));
  field.cell()->setWraps(false);
  field.setKeepsRightToLeftStartVisibleWhenClipped(true);
  field.setStringValue(kHebrew + kHebrew);
  auto* cell = dynamic_cast<zentact::CQTextFieldCell*>(field.cell());
  const QRectF frame(2, 3, 56, 16);
  const auto start = cell->rightToLeftStartFrame(&field, frame);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->right(), frame.right());
  EXPECT_GT(start->width(), frame.width());
  field.setLineBreakMode(ui::LineBreakMode::truncatingTail);
  EXPECT_FALSE(cell->rightToLeftStartFrame(&field, frame)) << "truncated text draws as usual";
  field.setLineBreakMode(ui::LineBreakMode::clipping);
  field.setStringValue(QStringLiteral("left to right and long enough"));
  EXPECT_FALSE(cell->rightToLeftStartFrame(&field, frame));
}

TEST(CQTextFieldLook, SavesScreenshotsOfRestingEditingAndRightToLeftFields) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 320, 140), ui::Window::kTitled);
  auto rightToLeft = std::make_shared<CQTextField>(QRectF(110, 20, 200, 22));
  auto resting = std::make_shared<CQTextField>(QRectF(10, 100, 220, 22));
  auto editing = std::make_shared<CQTextField>(QRectF(10, 60, 220, 22));
  auto clipped = std::make_shared<CQTextField>(QRectF(10, 20, 90, 22));
  resting->setStringValue(QStringLiteral("Ada Lovelace"));
  editing->setStringValue(QStringLiteral("ada@example.org"));
  clipped->cell()->setWraps(false);
  clipped->setKeepsRightToLeftStartVisibleWhenClipped(true);
  clipped->setStringValue(kHebrew + QStringLiteral(" ") + kHebrew);
  rightToLeft->cell()->setWraps(false);
  rightToLeft->setStringValue(kHebrew);
  for (const auto& f : {resting, editing, clipped, rightToLeft})
    window.contentView()->addSubview(f);
  window.makeKeyAndOrderFront();
  editing->beginEditing(false, false, true);
  ASSERT_TRUE(editing->isEditing());
  EXPECT_FALSE(ui::testing::Scene::saveScreenshot(*resting, QStringLiteral("cqtextfield-resting"))
                   .isEmpty());
  EXPECT_FALSE(
      ui::testing::Scene::saveScreenshot(window, QStringLiteral("cqtextfield-editing")).isEmpty());
  EXPECT_FALSE(
      ui::testing::Scene::saveScreenshot(*clipped, QStringLiteral("cqtextfield-rtl-clipped"))
          .isEmpty());
  EXPECT_FALSE(ui::testing::Scene::saveScreenshot(*rightToLeft, QStringLiteral("cqtextfield-rtl"))
                   .isEmpty());
}

TEST(CQVerticallyCenteredTextField, CentresTheLineInTheFieldsHeight) {
  ui::testing::Scene scene;
  zentact::CQVerticallyCenteredTextField field(QRectF(0, 0, 120, 40));
  field.setStringValue(QStringLiteral("Centred"));
  const double lineHeight =
      attributed::measuredSize(field.cell()->attributedStringValue()).height();
  const QRectF title = field.cell()->titleRectForBounds(field.bounds());
  EXPECT_EQ(title.top(), std::floor((40 - lineHeight) * 0.5));
  EXPECT_NE(dynamic_cast<zentact::CQVerticallyCenteredTextFieldCell*>(field.cell()), nullptr);
}

TEST(CQSelfSizingTextField, FollowsItsTextBetweenTheBounds) {
  ui::testing::Scene scene;
  zentact::CQSelfSizingTextField field;
  field.setStringValue(QStringLiteral("Hi"));
  const double extra =
      std::ceil(field.cell()->cellSize().width()) -
      std::ceil(attributed::measuredSize(QStringLiteral("Hi"), field.font()).width());
  const double natural = field.intrinsicContentSize().width();
  EXPECT_EQ(
      natural,
      std::ceil(std::ceil(attributed::measuredSize(QStringLiteral("Hi"), field.font()).width()) +
                std::max(0.0, extra)));
  field.setMinimumIntrinsicWidth(natural + 40.2);
  EXPECT_EQ(field.intrinsicContentSize().width(), std::ceil(natural + 40.2));
  field.setMaximumIntrinsicWidth(10.5);
  EXPECT_EQ(field.intrinsicContentSize().width(), 11) << "the maximum is applied last";
  EXPECT_TRUE(field.usesSingleLineMode());
  EXPECT_FALSE(field.cell()->wraps());
}

TEST(CQPlaceholderTextView, ShowsThePlaceholderExactlyWhileEmpty) {
  ui::testing::Scene scene;
  zentact::CQPlaceholderTextView view(QRectF(0, 0, 200, 80));
  view.setPlaceholder(QStringLiteral("Notes"));
  EXPECT_FALSE(view.placeholderLabel().isHidden());
  view.insertText(QStringLiteral("x"));
  EXPECT_TRUE(view.placeholderLabel().isHidden());
  view.setString(QString());
  EXPECT_FALSE(view.placeholderLabel().isHidden());
  view.setPlaceholder(QString());
  EXPECT_EQ(view.placeholder(), std::nullopt);
  QFont big = view.font();
  big.setPointSizeF(20);
  view.setPlaceholderFont(big);
  EXPECT_EQ(view.placeholderFont(), big);
  view.setFont(view.font());
  EXPECT_EQ(view.placeholderFont(), view.font()) << "the view's font replaces the placeholder's";
  view.setPlaceholderFont(big);
  view.setPlaceholderFont(std::nullopt);
  EXPECT_EQ(view.placeholderFont(), view.font());
}

TEST(CQPlaceholderTextView, PlacesThePlaceholderInsideTheInsetAndPadding) {
  ui::testing::Scene scene;
  auto view = std::make_shared<zentact::CQPlaceholderTextView>(QRectF(0, 0, 200, 80));
  view->setPlaceholder(QStringLiteral("Notes"));
  view->setTextContainerInset(QSizeF(5, 3));
  view->setPlaceholderPadding(12);
  view->layoutSubtreeIfNeeded();
  EXPECT_EQ(view->placeholderLabel().frame().topLeft(), QPointF(17, 15));
}

TEST(CQInterceptingTextView, ADelegateMaySwallowKeysAndHearsClicksAfterTheView) {
  ui::testing::Scene scene;
  struct Delegate : zentact::CQInterceptingTextViewDelegate {
    std::vector<std::string> log;
    bool shouldInterceptKeyEventInFieldEditor(ui::TextView*, const ui::Event& e) override {
      log.push_back("key");
      return e.keyCode == ui::Event::kKeyReturn;
    }
    bool respondsToMouseDownInFieldEditor() const override { return true; }
    void mouseDownInFieldEditor(ui::TextView* view, const ui::Event&) override {
      log.push_back("down at " + std::to_string(view->selectedRange().location));
    }
  };
  auto view = std::make_shared<zentact::CQInterceptingTextView>(QRectF(0, 0, 200, 40));
  auto delegate = std::make_shared<Delegate>();
  view->setInterceptingDelegate(delegate);
  ui::Event e;
  e.type = ui::Event::Type::keyDown;
  e.keyCode = ui::Event::kKeyReturn;
  e.characters = QStringLiteral("\r");
  view->keyDown(e);
  e.keyCode = 0;
  e.characters = QStringLiteral("a");
  view->keyDown(e);
  EXPECT_EQ(view->string(), QStringLiteral("a"));
  e.type = ui::Event::Type::leftMouseUp;
  view->mouseUp(e);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"key", "key"}))
      << "no mouse-up message for a delegate without it";
  delegate.reset();
  e.type = ui::Event::Type::keyDown;
  view->keyDown(e);
  EXPECT_EQ(view->string(), QStringLiteral("aa")) << "a gone delegate leaves a plain view";
}

} // namespace
