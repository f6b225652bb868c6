#include "ui/testing/Scene.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextContainer.h"
#include "ui/text/TextStorage.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"

#include <QFontMetricsF>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

using basis::AttributedString;
using basis::TextRange;
namespace attributed = zentact::attributed;

namespace {

// A storage, one layout manager and one container, as a text field's mirror holds them.
struct TextSystem {
  explicit TextSystem(const AttributedString& text, QSizeF size, double padding) {
    storage = std::make_shared<ui::TextStorage>(text);
    manager = std::make_shared<ui::LayoutManager>();
    container = std::make_shared<ui::TextContainer>(size);
    container->setLineFragmentPadding(padding);
    storage->addLayoutManager(manager);
    manager->addTextContainer(container);
  }
  std::shared_ptr<ui::TextStorage> storage;
  std::shared_ptr<ui::LayoutManager> manager;
  std::shared_ptr<ui::TextContainer> container;
};

QFont mono() {
  return zentact::fonts::installedFont(QStringLiteral("DejaVu Sans Mono"), 13).value();
}

AttributedString inMono(const QString& text) {
  return AttributedString(text, {{attributed::kFontAttribute, attributed::fontValue(mono())}});
}

} // namespace

TEST(LayoutManager, WrappedTextIsAsTallAsTheMeasurementSays) {
  ui::testing::Scene scene;
  const QFontMetricsF metrics(mono());
  const double line =
      std::ceil(metrics.ascent() + metrics.descent()) + std::max(0.0, metrics.leading());
  // Two words that fit 90 points (100 less the padding) one at a time, not together.
  const AttributedString text = inMono(QStringLiteral("abcdefghi abcdefghi"));
  TextSystem system(text, {100, ui::kGreatestFiniteMagnitude}, 5);
  system.manager->ensureLayoutForTextContainer(system.container.get());
  const QRectF used = system.manager->usedRectForTextContainer(system.container.get());
  EXPECT_DOUBLE_EQ(used.height(), 2 * line);
  EXPECT_EQ(system.manager->numberOfLines(), 2);
  const QSizeF measured = attributed::measuredSize(text, 90);
  EXPECT_DOUBLE_EQ(used.height(), measured.height());
  EXPECT_DOUBLE_EQ(used.width(), measured.width() + 10);
  // A container that shows one line counts one.
  system.container->setMaximumNumberOfLines(1);
  EXPECT_DOUBLE_EQ(system.manager->usedRectForTextContainer(system.container.get()).height(), line);
  EXPECT_EQ(
      system.manager->rectArrayForGlyphRange({0, 19}, {basis::kNotFound, 0}, system.container.get())
          .size(),
      1u);
}

TEST(LayoutManager, PointOnALinkFindsItAndAPointPastTheLastGlyphFindsNone) {
  ui::testing::Scene scene;
  AttributedString text = inMono(QStringLiteral("see example now"));
  text.addAttribute(attributed::kLinkAttribute, QStringLiteral("https://example.com"),
                    TextRange{4, 7});
  TextSystem system(text, {ui::kGreatestFiniteMagnitude, 40}, 0);
  const QFontMetricsF metrics(mono());
  const double advance = metrics.horizontalAdvance(u'a');
  ui::LayoutManager& lm = *system.manager;

  // The hit test of a field's resting link: the glyph at the point, its character, the
  // link there with its range, and whether one of the range's rectangles holds the point.
  const auto linkAt = [&](QPointF point) -> std::optional<std::pair<QString, qsizetype>> {
    const qsizetype glyph = lm.glyphIndexForPoint(point, system.container.get());
    if (glyph >= lm.numberOfGlyphs()) return std::nullopt;
    const qsizetype index = lm.characterIndexForGlyphAtIndex(glyph);
    TextRange range;
    const basis::Value link = system.storage->attributedString().attribute(
        attributed::kLinkAttribute, index, &range, TextRange{index, lm.numberOfGlyphs() - index});
    if (link.isNull()) return std::nullopt;
    for (const QRectF& rect : lm.rectArrayForGlyphRange(
             lm.glyphRangeForCharacterRange(range), {basis::kNotFound, 0}, system.container.get()))
      if (rect.contains(point)) return std::make_pair(*link.toString(), index);
    return std::nullopt;
  };

  const auto onLink = linkAt({5.5 * advance, 5});
  ASSERT_TRUE(onLink);
  EXPECT_EQ(onLink->first, QStringLiteral("https://example.com"));
  EXPECT_EQ(onLink->second, 5);
  EXPECT_FALSE(linkAt({1.5 * advance, 5}));
  // Past the last glyph the nearest glyph is the last one, whose rectangle does not
  // hold the point.
  EXPECT_EQ(lm.glyphIndexForPoint({40 * advance, 5}, system.container.get()), 14);
  EXPECT_FALSE(linkAt({40 * advance, 5}));

  // A link that ends the text: past its last glyph there is still none.
  AttributedString ending = inMono(QStringLiteral("go here"));
  ending.addAttribute(attributed::kLinkAttribute, QStringLiteral("x"), TextRange{3, 4});
  system.storage->setAttributedString(ending);
  EXPECT_TRUE(linkAt({4.5 * advance, 5}));
  EXPECT_FALSE(linkAt({9 * advance, 5}));
}

TEST(LayoutManager, RectanglesFollowWrappedLinesAndTheInsertionPoint) {
  ui::testing::Scene scene;
  const QFontMetricsF metrics(mono());
  const double advance = metrics.horizontalAdvance(u'a');
  TextSystem system(inMono(QStringLiteral("abcdefghi abcdefghi")), {100, 1000}, 5);
  ui::LayoutManager& lm = *system.manager;
  // A range across the wrap gets one rectangle per line.
  const auto rects =
      lm.rectArrayForGlyphRange({7, 5}, {basis::kNotFound, 0}, system.container.get());
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].left(), 5 + 7 * advance, 0.01);
  EXPECT_LT(rects[0].top(), rects[1].top());
  EXPECT_NEAR(rects[1].left(), 5, 0.01);
  EXPECT_NEAR(rects[1].width(), 2 * advance, 0.01);
  // The insertion point at a click, and the caret rectangle of that index.
  const qsizetype index =
      lm.characterIndexForInsertionAtPoint({5 + 3.4 * advance, rects[1].center().y()});
  EXPECT_EQ(index, 13);
  EXPECT_NEAR(lm.insertionPointRect(13).left(), 5 + 3 * advance, 0.01);
  QRectF lineRect = lm.lineFragmentRectForGlyphAtIndex(13);
  EXPECT_DOUBLE_EQ(lineRect.width(), 100);
}

// Editing lays out only what changed, and what it keeps must be what a fresh layout of
// the edited text gives: random edits (line breaks among them) against a new manager.
TEST(LayoutManager, IncrementalLayoutAfterEditsMatchesAFreshLayout) {
  ui::testing::Scene scene;
  std::mt19937 random(7);
  const QStringList pieces = {
      QStringLiteral("word "), QStringLiteral("\n"), QStringLiteral("longer words here "),
      QStringLiteral("\r"),    QStringLiteral("x"),  QStringLiteral("\r\n")};
  TextSystem edited(inMono(QStringLiteral("first line\nsecond\n")),
                    {120, ui::kGreatestFiniteMagnitude}, 5);
  for (int step = 0; step < 200; ++step) {
    const qsizetype length = edited.storage->length();
    const qsizetype at = std::uniform_int_distribution<qsizetype>(0, length)(random);
    const qsizetype removed =
        std::min<qsizetype>(length - at, std::uniform_int_distribution<qsizetype>(0, 3)(random));
    const QString inserted = step % 3 == 0 ? QString() : pieces[random() % pieces.size()];
    edited.storage->replaceCharacters({at, removed}, inserted);
    // Lay out some of it only, as a view showing the top does.
    edited.manager->ensureLayoutForBoundingRect({0, 0, 120, 30}, edited.container.get());
    if (step % 20 != 19) continue;
    TextSystem fresh(edited.storage->attributedString(), {120, ui::kGreatestFiniteMagnitude}, 5);
    ASSERT_EQ(edited.manager->usedRectForTextContainer(edited.container.get()),
              fresh.manager->usedRectForTextContainer(fresh.container.get()))
        << "after step " << step;
    ASSERT_EQ(edited.manager->numberOfLines(), fresh.manager->numberOfLines());
    for (qsizetype i = 0; i <= edited.storage->length(); ++i)
      ASSERT_EQ(edited.manager->insertionPointRect(i), fresh.manager->insertionPointRect(i))
          << "index " << i << " after step " << step << " in "
          << QString(edited.storage->string())
                 .replace(u'\r', QStringLiteral("<CR>"))
                 .replace(u'\n', QStringLiteral("<LF>"))
                 .toStdString();
  }
}

// A container of another shape lays each paragraph in the fragment it answers.
TEST(LayoutManager, ShapedContainerSetsTheFragmentOfEachParagraph) {
  ui::testing::Scene scene;
  struct Indented : ui::TextContainer {
    using TextContainer::TextContainer;
    bool isSimpleRectangularTextContainer() const override { return false; }
    QRectF lineFragmentRect(const QRectF& proposed, qsizetype) const override {
      return proposed.adjusted(20, 0, 0, 0);
    }
  };
  TextSystem system(inMono(QStringLiteral("abc")), {200, 100}, 0);
  auto shaped = std::make_shared<Indented>(QSizeF(200, 100));
  shaped->setLineFragmentPadding(0);
  system.manager->removeTextContainer(system.container.get());
  system.manager->addTextContainer(shaped);
  EXPECT_NEAR(system.manager->insertionPointRect(0).left(), 20, 0.01);
}

// Alignment places short lines within the fragment; the measured size stays the text's.
TEST(LayoutManager, AlignedLinesStandWhereTheirParagraphStyleSays) {
  ui::testing::Scene scene;
  const double advance = QFontMetricsF(mono()).horizontalAdvance(u'a');
  const struct {
    attributed::TextAlignment alignment;
    double left; // of the first character, in a fragment 100 wide without padding
  } rows[] = {
      {attributed::TextAlignment::natural, 0},
      {attributed::TextAlignment::right, 100 - 4 * advance},
      {attributed::TextAlignment::center, (100 - 4 * advance) / 2},
  };
  for (const auto& row : rows) {
    AttributedString text = inMono(QStringLiteral("abcd"));
    attributed::ParagraphStyle style;
    style.alignment = row.alignment;
    text.addAttribute(attributed::kParagraphStyleAttribute, attributed::paragraphStyleValue(style),
                      text.fullRange());
    TextSystem system(text, {100, 100}, 0);
    EXPECT_NEAR(system.manager->insertionPointRect(0).left(), row.left, 0.5) << int(row.alignment);
    EXPECT_EQ(
        system.manager->glyphIndexForPoint({row.left + 1.5 * advance, 5}, system.container.get()),
        1);
    EXPECT_DOUBLE_EQ(system.manager->usedRectForTextContainer(system.container.get()).height(),
                     attributed::measuredSize(text, 100).height());
  }
}
