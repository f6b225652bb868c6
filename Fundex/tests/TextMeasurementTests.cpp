#include "GuiTestSupport.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace zentact::attributed;
using basis::AttributedString;
using basis::TextRange;

namespace {

using Style = basis::Value::Dictionary;

// Text set in DejaVu Sans Mono, where every character has the same advance, so that the
// room a line needs follows from the font's metrics alone.
class TextMeasurement : public ::testing::Test {
protected:
  void SetUp() override {
    ensureGuiApplication();
    mono = zentact::fonts::installedFont(QStringLiteral("DejaVu Sans Mono"), 13).value();
    const QFontMetricsF metrics(mono);
    // Lines are laid out a whole number of pixels tall.
    line = std::ceil(metrics.ascent() + metrics.descent()) + std::max(0.0, metrics.leading());
    advance = metrics.horizontalAdvance(u'a');
  }

  // Room for n characters but not for one more.
  double chars(double n) const { return n * advance + advance / 2; }

  AttributedString styled(const QString& text, const Style& style,
                          std::optional<TextRange> styledRange) const {
    AttributedString result(text, {{kFontAttribute, fontValue(mono)}});
    if (!style.isEmpty())
      result.addAttribute(kParagraphStyleAttribute, style,
                          styledRange.value_or(result.fullRange()));
    return result;
  }

  QFont mono;
  double line = 0;    // the natural height of a line, its leading included
  double advance = 0; // the advance of every character
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(TextMeasurement, ParagraphStylesSetTheHeightOfEachLine) {
  const double L = line;
  struct Row {
    QString text;
    Style style;
    double width;
    double height;
    const char* proves;
    std::optional<TextRange> styledRange = std::nullopt;
  } rows[] = {
      {u"ab\nab"_qs, {}, kUnlimited, 2 * L, "a line feed ends a paragraph"},
      {u"ab\u2029ab"_qs, {}, kUnlimited, 2 * L, "so does a paragraph separator"},
      {u"ab\rab\u0085ab"_qs,
       {},
       kUnlimited,
       3 * L,
       "and a lone carriage return or a next-line character"},
      {u"ab\r\nab"_qs, {}, kUnlimited, 2 * L, "CR LF is one break"},
      {u"ab\r\n"_qs, {}, kUnlimited, 2 * L, "a final CR LF leaves one empty line"},
      {u"ab\nab"_qs,
       {{u"lineSpacing"_qs, 5.0}},
       kUnlimited,
       2 * (L + 5),
       "spacing follows every line, the last too"},
      {u"ab\nab"_qs,
       {{u"lineHeightMultiple"_qs, 1.5}},
       kUnlimited,
       2 * 1.5 * L,
       "the multiple scales each line"},
      {u"ab\nab"_qs,
       {{u"minimumLineHeight"_qs, 3 * L}},
       kUnlimited,
       6 * L,
       "a minimum raises lower lines"},
      {u"ab\nab"_qs,
       {{u"maximumLineHeight"_qs, L / 2}},
       kUnlimited,
       L,
       "a maximum lowers taller lines"},
      {u"ab"_qs,
       {{u"minimumLineHeight"_qs, 3 * L}, {u"maximumLineHeight"_qs, 2 * L}},
       kUnlimited,
       2 * L,
       "the maximum wins over a larger minimum"},
      {u"ab"_qs,
       {{u"lineHeightMultiple"_qs, 2.0}, {u"maximumLineHeight"_qs, 1.5 * L}},
       kUnlimited,
       1.5 * L,
       "the multiple scales before the bounds"},
      {u"ab"_qs,
       {{u"maximumLineHeight"_qs, L / 2}, {u"lineSpacing"_qs, 3.0}},
       kUnlimited,
       L / 2 + 3,
       "spacing comes after the bounds"},
      {u"ab ab ab ab"_qs, {}, chars(5), 2 * L, "two words fit a line"},
      {u"ab ab ab ab"_qs,
       {{u"headIndent"_qs, 3 * advance}},
       chars(5),
       3 * L,
       "the head indent narrows the lines after the first"},
      {u"ab ab ab ab"_qs,
       {{u"firstLineHeadIndent"_qs, 3 * advance}},
       chars(5),
       3 * L,
       "the first line's indent narrows the first"},
      {u"ab ab ab ab"_qs,
       {{u"tailIndent"_qs, -3 * advance}},
       chars(5),
       4 * L,
       "a negative tail indent narrows from the end"},
      {u"ab ab ab ab"_qs,
       {{u"tailIndent"_qs, chars(2)}},
       kUnlimited,
       4 * L,
       "a positive one ends even unlimited lines"},
      {u"ab ab ab ab"_qs,
       {{u"tailIndent"_qs, -3 * advance}},
       kUnlimited,
       L,
       "unlimited lines have no end to narrow"},
      {u"abcdefgh"_qs, {}, chars(4), L, "a long word stays whole"},
      {u"abcdefgh"_qs,
       {{u"lineBreakMode"_qs, u"charWrapping"_qs}},
       chars(4),
       2 * L,
       "character wrapping breaks it anywhere"},
      {u"ab ab ab ab"_qs,
       {{u"lineBreakMode"_qs, u"wordWrapping"_qs}},
       chars(5),
       2 * L,
       "word wrapping as without a style"},
      {u"ab ab ab ab\nab ab ab"_qs,
       {{u"lineBreakMode"_qs, u"truncatingTail"_qs}},
       chars(5),
       2 * L,
       "truncation keeps each paragraph on one line"},
      {u"ab ab ab ab"_qs, {{u"lineBreakMode"_qs, u"clipping"_qs}}, chars(5), L, "so does clipping"},
      {u"ab\nab"_qs,
       {{u"lineSpacing"_qs, 5.0}},
       kUnlimited,
       2 * L + 5,
       "a paragraph's style is its first character's",
       TextRange{1, 4}},
      {u"abcdefgh\nabcdefgh\nabcdefgh"_qs,
       {{u"lineBreakMode"_qs, u"charWrapping"_qs}},
       chars(4),
       4 * L,
       "paragraphs wrapping another way lie between the others",
       TextRange{9, 9}},
      {u"ab\n"_qs,
       {},
       kUnlimited,
       2 * L,
       "the final empty line is in the font of the character before it"},
      {u"ab\n"_qs,
       {{u"lineSpacing"_qs, 5.0}},
       kUnlimited,
       2 * (L + 5),
       "the final empty line takes the style of the paragraph before it"},
      {u"ab ab ab ab"_qs,
       {{u"lineSpacing"_qs, -4.0},
        {u"lineHeightMultiple"_qs, u"two"_qs},
        {u"minimumLineHeight"_qs, kNaN},
        {u"headIndent"_qs, kInfinity}},
       chars(5),
       2 * L,
       "what is no length counts as none"},
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(measuredSize(styled(row.text, row.style, row.styledRange), row.width).height(),
                row.height, 1e-6)
        << row.proves;
  }
}

TEST_F(TextMeasurement, ParagraphStylesSetTheWidthTheLinesNeed) {
  const double c = advance;
  struct Row {
    QString text;
    Style style;
    double width;
    double needed;
    const char* proves;
  } rows[] = {
      {u"abab"_qs,
       {{u"firstLineHeadIndent"_qs, 10.0}},
       kUnlimited,
       4 * c + 10,
       "the first line's indent needs room"},
      {u"ab ab"_qs,
       {{u"headIndent"_qs, 10.0}},
       chars(4),
       2 * c + 10,
       "so does the indent of the lines after it"},
      {u"abababab"_qs, {}, chars(4), 8 * c, "a long word sticks out"},
      {u"abababab"_qs,
       {{u"lineBreakMode"_qs, u"charWrapping"_qs}},
       chars(4),
       4 * c,
       "unless broken anywhere"},
      {u"abababab"_qs,
       {{u"lineBreakMode"_qs, u"truncatingMiddle"_qs}},
       chars(4),
       chars(4),
       "a truncated line needs at most the width"},
      {u"abababab"_qs,
       {{u"lineBreakMode"_qs, u"clipping"_qs}, {u"firstLineHeadIndent"_qs, 10.0}},
       chars(4),
       chars(4),
       "a clipped one too, its indent included"},
      {u"abababab"_qs,
       {{u"lineBreakMode"_qs, u"truncatingTail"_qs}},
       kUnlimited,
       8 * c,
       "without a limit nothing is cut"},
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(measuredSize(styled(row.text, row.style, std::nullopt), row.width).width(),
                row.needed, 1e-6)
        << row.proves;
  }
}
