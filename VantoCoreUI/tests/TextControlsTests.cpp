#include "VantoCoreUI/Controls/FormTextFields.h"
#include "VantoCoreUI/Controls/InfoTokenField.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Hexhue/ColorVisibility.h"
#include "basis/url/Url.h"
#include "os/FakeWorkspace.h"
#include "os/Workspace.h"
#include "ui/scroll/ClipView.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace zentact;

constexpr double kGreatest = std::numeric_limits<double>::max();

// --- token field

class ColoringDelegate : public InfoTokenFieldDelegate {
public:
  std::optional<QColor> colorForRepresentedObject(ui::TokenAttachmentCell&,
                                                  const QVariant& object) override {
    if (object.toString() == QLatin1String("plain")) return std::nullopt;
    return color;
  }
  void tokenFieldDidBecomeFirstResponder(InfoTokenField& field) override {
    toldBeforeScrolling = field.enclosingScrollView() &&
                          field.enclosingScrollView()->contentView()->bounds().top() == 0;
    ++told;
  }
  QColor color = QColor(200, 40, 40);
  int told = 0;
  bool toldBeforeScrolling = false;
};

TEST(InfoTokenField, TokenTextStaysReadableOnItsColour) {
  const QColor light = QColor::fromRgbF(0.6, 0.6, 0.6);
  const QColor dark = QColor::fromRgbF(0.49, 0.49, 0.49);
  ASSERT_NEAR(luminanceValue(light), 0.6, 0.01);
  EXPECT_LT(luminanceValue(InfoTokenAttachmentCell::textColorForTokenColor(light)), 0.2);
  EXPECT_GT(luminanceValue(InfoTokenAttachmentCell::textColorForTokenColor(dark)), 0.9);
  EXPECT_EQ(InfoTokenAttachmentCell::textColorForTokenColor(std::nullopt),
            ui::Color::labelColor().cgColor());
}

TEST(InfoTokenField, ColouredRenderingConvertsPlainTokenCellsOnly) {
  ui::testing::Scene scene;
  InfoTokenField field(QRectF(0, 0, 200, 22));
  field.installColoredTokenRendering();
  EXPECT_FALSE(field.rendersColoredTokens()) << "nothing without a delegate";

  ColoringDelegate delegate;
  field.setTokenDelegate(&delegate);
  field.installColoredTokenRendering();
  field.installColoredTokenRendering();
  field.setObjectValues({QStringLiteral("red"), QStringLiteral("plain")});
  const auto cells = field.tokenCells();
  ASSERT_EQ(cells.size(), 2u);
  auto* red = dynamic_cast<InfoTokenAttachmentCell*>(cells[0].get());
  auto* plain = dynamic_cast<InfoTokenAttachmentCell*>(cells[1].get());
  ASSERT_TRUE(red && plain);
  EXPECT_EQ(red->tokenColor(&field), delegate.color);
  EXPECT_EQ(plain->tokenColor(&field), std::nullopt);

  // The geometry: 16 narrower, title 8 wider on each side; the capsule inside.
  ui::TokenAttachmentCell base(*cells[0]);
  EXPECT_EQ(red->cellSizeForBounds({}).width(), base.cellSizeForBounds({}).width() - 16);
  const QRectF frame(0, 0, 60, 20);
  EXPECT_EQ(red->titleRectForBounds(frame), base.titleRectForBounds(frame).adjusted(-8, 0, 8, 0));
  EXPECT_EQ(InfoTokenAttachmentCell::capsuleRectForFrame(frame), QRectF(4.5, 0.5, 53, 19));

  // A cell a delegate made itself is kept.
  struct OwnCell : ui::TokenAttachmentCell {};
  auto own = std::make_shared<OwnCell>();
  EXPECT_EQ(infoTokenAttachmentCellByConvertingObject(own), own);
}

TEST(InfoTokenField, MeasuresItsHeightInsideItsMargins) {
  ui::testing::Scene scene;
  for (auto [alignment, width] :
       {std::pair{ui::TextAlignment::center, 92.0}, std::pair{ui::TextAlignment::left, 96.0}}) {
    InfoTokenField field(QRectF(0, 0, 100, 22));
    field.setStringValue(QStringLiteral("several words that wrap over more than one line here"));
    field.setAlignment(alignment);
    const QSizeF size = field.intrinsicContentSize();
    EXPECT_EQ(size.width(), ui::View::kNoIntrinsicMetric);
    EXPECT_EQ(size.height(),
              field.cell()->cellSizeForBounds(QRectF(0, 0, width, kGreatest)).height());
  }
  InfoTokenField field(QRectF(0, 0, 100, 22));
  field.setFrame(QRectF(0, 0, 140, 22));
  EXPECT_EQ(field.preferredMaxLayoutWidth(), 140);
}

TEST(InfoTokenField, TakingFocusTellsTheDelegateThenScrollsIntoView) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 300, 200));
  auto document = std::make_shared<ui::View>(QRectF(0, 0, 300, 1000));
  scroll->setDocumentView(document);
  window.contentView()->addSubview(scroll);
  auto field = std::make_shared<InfoTokenField>(QRectF(10, 600, 200, 22));
  document->addSubview(field);
  ColoringDelegate delegate;
  field->setTokenDelegate(&delegate);
  ASSERT_TRUE(window.makeFirstResponder(field.get()));
  EXPECT_EQ(delegate.told, 1);
  const QRectF shown = scroll->contentView()->bounds();
  const QRectF area =
      field->convertRectTo(field->bounds().adjusted(-5, -5, 5, 5), scroll->contentView());
  EXPECT_TRUE(shown.contains(area)) << "the field with a 5-point margin is in view";
}

// --- form fields

TEST(AutoExpandingTextField, HeightFollowsTheTextAtItsWidth) {
  ui::testing::Scene scene;
  AutoExpandingTextField field(QRectF(0, 0, 216, 20));
  EXPECT_EQ(field.preferredMaxLayoutWidth(), 0);
  field.setFrameSize(QSizeF(216, 20));
  field.setStringValue(
      QStringLiteral("A few words of text that wrap at two hundred points of width, or so"));
  EXPECT_EQ(field.preferredMaxLayoutWidth(), 216);
  EXPECT_EQ(field.intrinsicContentSize().height(),
            field.cell()->cellSizeForBounds(QRectF(0, 0, 200, kGreatest)).height());

  field.setZeroHeightWhenEmptyOrHidden(true);
  EXPECT_GT(field.intrinsicContentSize().height(), 0);
  field.setHidden(true);
  EXPECT_EQ(field.intrinsicContentSize().height(), 0);
  field.setHidden(false);
  field.setStringValue(QString());
  EXPECT_EQ(field.intrinsicContentSize().height(), 0);
  field.setZeroHeightWhenEmptyOrHidden(false);
  EXPECT_GT(field.intrinsicContentSize().height(), 0)
      << "without the flag: the cell's height for empty text";
  EXPECT_EQ(field.firstBaselineOffsetFromTop(),
            field.ui::TextField::firstBaselineOffsetFromTop() + 2);
}

TEST(AutoExpandingTextView, SizeIsTheLaidOutTextPlusInsets) {
  ui::testing::Scene scene;
  AutoExpandingTextView view(QRectF(0, 0, 200, 50));
  view.setTextContainerInset(QSizeF(3, 4));
  const QSizeF empty = view.intrinsicContentSize();
  view.setString(QStringLiteral("one\ntwo\nthree"));
  const QSizeF full = view.intrinsicContentSize();
  EXPECT_GT(full.height(), empty.height());
  EXPECT_GE(empty.height(), 8);
}

TEST(ClickableTextField, ClickSendsTheActionAndNeverEdits) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto field = std::make_shared<ClickableTextField>(QRectF(10, 10, 100, 20));
  field->setEditable(true);
  window.contentView()->addSubview(field);
  struct Target : ui::Responder {
    int clicks = 0;
    const ui::ActionTable& actionTable() const override {
      static const ui::ActionTable table(
          &Responder::actionTable(),
          {{QStringLiteral("clicked:"), [](ui::Responder& self, const ui::ActionSender&) {
              ++static_cast<Target&>(self).clicks;
            }}});
      return table;
    }
  } target;
  field->setTarget(&target);
  field->setAction(QStringLiteral("clicked:"));
  field->mouseDown(ui::Event{});
  EXPECT_EQ(target.clicks, 1);
  EXPECT_EQ(field->currentEditor(), nullptr);
}

TEST(FlowingHyperTextField, OpensALinkPressedAndReleasedOnIt) {
  ui::testing::Scene scene;
  auto workspace = std::make_shared<os::FakeWorkspace>();
  os::installWorkspace(workspace);
  ui::Window window(QRectF(100, 100, 400, 200), ui::Window::kTitled);
  auto field = std::make_shared<FlowingHyperTextField>(QRectF(10, 10, 380, 40));
  field->setEditable(false);
  window.contentView()->addSubview(field);
  basis::AttributedString text(QStringLiteral("see first and second links"));
  text.addAttribute(attributed::kLinkAttribute, QStringLiteral("https://example.org/one"), {4, 5});
  text.addAttribute(attributed::kLinkAttribute, QStringLiteral("https://example.org/two"), {14, 6});
  field->setAttributedStringValue(text);
  field->resetCursorRects(); // builds the private text system
  ASSERT_FALSE(field->cursorRects().empty());

  // Points on each link: the centres of their cursor rectangles.
  std::vector<QPointF> centres;
  for (const auto& [rect, cursor] : field->cursorRects())
    if (cursor == ui::Cursor::pointingHand()) centres.push_back(rect.center());
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_EQ(field->urlAtPoint(centres[0]), QStringLiteral("https://example.org/one"));
  EXPECT_EQ(field->urlAtPoint(QPointF(1, 1)), std::nullopt);

  auto event = [&](QPointF point) {
    ui::Event e;
    e.locationInWindow = field->convertPointTo(point, nullptr);
    return e;
  };
  field->mouseDown(event(centres[0]));
  field->mouseUp(event(centres[1]));
  EXPECT_TRUE(workspace->openRequests().isEmpty()) << "released over another link";
  field->mouseDown(event(centres[1]));
  field->mouseUp(event(centres[1]));
  ASSERT_EQ(workspace->openRequests().size(), 1);
  EXPECT_EQ(workspace->openRequests().front().urls.front().absoluteString(),
            QStringLiteral("https://example.org/two"));

  struct Opener : FlowingHyperTextFieldDelegate {
    bool openURL(FlowingHyperTextField&, const QString&) override { return ++opened, true; }
    int opened = 0;
  } opener;
  field->setDelegate(&opener);
  field->mouseDown(event(centres[0]));
  field->mouseUp(event(centres[0]));
  EXPECT_EQ(opener.opened, 1);
  EXPECT_EQ(workspace->openRequests().size(), 1) << "the delegate opened it";
  os::installWorkspace(nullptr);
}

} // namespace
