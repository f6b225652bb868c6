#include "GuiTestSupport.h"

#include "Fundex/AttributedStrings/AttributedStringQueries.h"
#include "Fundex/AttributedStrings/StyledText.h"
#include "Fundex/Font/FontStringForm.h"

#include <QClipboard>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact::attributed;
using basis::AttributedString;
using basis::TextRange;
using zentact::fonts::systemFont;
using zentact::fonts::SystemFontWeight;

namespace {

class AttributedText : public ::testing::Test {
protected:
  void SetUp() override { ensureGuiApplication(); }
};

} // namespace

TEST_F(AttributedText, StyledTextSetsOneAttributeOverTheWholeText) {
  const AttributedString boldText = bold(QStringLiteral("Hi"));
  EXPECT_TRUE(isTextBold(boldText));
  EXPECT_EQ(getFontSize(boldText), zentact::fonts::systemFontSize());
  EXPECT_TRUE(isTextUnderline(underline(QStringLiteral("Hi"))));
  EXPECT_TRUE(isTextStrikethrough(strikethrough(QStringLiteral("Hi"))));
  EXPECT_FALSE(isTextUnderline(strikethrough(QStringLiteral("Hi"))));
  EXPECT_EQ(getTextColor(colored(QStringLiteral("Hi"), QColor(255, 0, 0))), QColor(255, 0, 0));
  EXPECT_EQ(getTextAlignment(centered(QStringLiteral("Hi"))), TextAlignment::center);
  EXPECT_EQ(getTextAlignment(AttributedString(QStringLiteral("Hi"))), std::nullopt);
}

TEST_F(AttributedText, BulletedList) {
  const QFont font = systemFont(13);
  const AttributedString list = toBulletedAttributedString(
      {"red", "green"}, QStringLiteral("• "), QStringLiteral("\n"), font, QColor(Qt::blue), 4.0);
  EXPECT_EQ(list.string(), QStringLiteral("• red\n• green"));
  const auto style = paragraphStyleFromValue(list.attribute(kParagraphStyleAttribute, 0));
  ASSERT_TRUE(style);
  EXPECT_DOUBLE_EQ(style->headIndent, widthOfString(QStringLiteral("• "), font));
  EXPECT_GT(style->headIndent, 0);
  EXPECT_EQ(style->lineSpacing, 4.0);
  EXPECT_EQ(getTextColor(list), QColor(Qt::blue));
  EXPECT_EQ(getFontSize(list, TextRange{7, 3}), 13);
  EXPECT_EQ(
      toBulletedAttributedString({}, QStringLiteral("• "), QStringLiteral("\n"), font).length(), 0);
  // Without a colour the palette's text colour is used.
  EXPECT_TRUE(getTextColor(
      toBulletedAttributedString({"x"}, QStringLiteral("- "), QStringLiteral("\n"), font)));
}

TEST_F(AttributedText, MeasurementProperties) {
  const QFont font = systemFont(13);
  EXPECT_EQ(widthOfString(QString(), font), 0);
  EXPECT_EQ(heightOfString(QString(), font, 100), 0);
  EXPECT_EQ(sizeOfString(QString(), font, 100), QSizeF(0, 0));
  const double word = widthOfString(QStringLiteral("word"), font);
  EXPECT_GT(word, 0);
  EXPECT_GT(widthOfString(QStringLiteral("word word"), font), word);
  const double one = heightOfString(QStringLiteral("word"), font, 1000);
  const double two =
      heightOfString(QStringLiteral("word word word"), font, word * 1.5); // wraps to lines
  EXPECT_EQ(one, std::ceil(one));
  EXPECT_GE(two, 1.8 * one);
  EXPECT_LE(two, 3.2 * one);
  EXPECT_EQ(heightOfString(QStringLiteral("a\nb"), font, 1000),
            heightOfString(QStringLiteral("a b"), font, 1));

  AttributedString styled(QStringLiteral("big small"));
  styled.addAttribute(kFontAttribute, fontValue(systemFont(40)), TextRange{0, 3});
  styled.addAttribute(kFontAttribute, fontValue(systemFont(10)), TextRange{3, 6});
  EXPECT_GT(getSize(styled).height(), QFontMetricsF(systemFont(10)).height() * 2);
  EXPECT_EQ(height(styled, 10000), std::ceil(getSize(styled).height()));
  EXPECT_EQ(width(styled, 10), std::ceil(getSize(styled).width()));
}

TEST_F(AttributedText, AttachmentsTakeTheRoomOfTheirImage) {
  const QFont font = zentact::fonts::installedFont(QStringLiteral("DejaVu Sans"), 13).value();
  const auto withImage = [&](int width, int height) {
    AttributedString text(QStringLiteral("ab") + QChar(kAttachmentCharacter) + QStringLiteral("cd"),
                          {{kFontAttribute, fontValue(font)}});
    text.addAttribute(kAttachmentAttribute,
                      attachmentValue(QImage(width, height, QImage::Format_RGB32)),
                      TextRange{2, 1});
    return text;
  };
  const QSizeF small = measuredSize(withImage(20, 2));
  const QSizeF large = measuredSize(withImage(80, 60));
  EXPECT_NEAR(large.width() - small.width(), 60, 0.5);
  EXPECT_NEAR(large.height(), small.height() + 60 - QFontMetricsF(font).ascent(), 1)
      << "the image on the baseline";
  EXPECT_GT(measuredSize(withImage(80, 60), 90).height(), large.height())
      << "a line breaks after the image";
  AttributedString bounded = withImage(80, 60);
  bounded.addAttribute(kParagraphStyleAttribute,
                       basis::Value::Dictionary{{QStringLiteral("maximumLineHeight"), 12.0}},
                       bounded.fullRange());
  EXPECT_EQ(measuredSize(bounded).height(), 12)
      << "a maximum line height bounds the image's line too";
  EXPECT_EQ(attachmentImageSize(basis::Value(QByteArray("not an image"))), std::nullopt);
}

TEST_F(AttributedText, FontSpansFollowTheFontsShowingTheText) {
  // DejaVu Serif has no Hebrew letters; the system shows them in DejaVu Sans.
  const QFont serif = zentact::fonts::installedFont(QStringLiteral("DejaVu Serif"), 13).value();
  const QList<FontSpan> spans = fontSpans(QStringLiteral("a\n\u05E9\u05DC\U0001F0A1b"), serif);
  ASSERT_EQ(spans.size(), 3);
  using Span = std::pair<qsizetype, qsizetype>;
  EXPECT_EQ(Span(spans[0].location, spans[0].length), Span(0, 2))
      << "the line feed stays with the letter before it";
  EXPECT_FALSE(spans[0].substituted);
  EXPECT_EQ(spans[0].font, serif);
  EXPECT_EQ(Span(spans[1].location, spans[1].length), Span(2, 4))
      << "Hebrew and a symbol outside the basic plane (two UTF-16 units) in one substitute";
  EXPECT_TRUE(spans[1].substituted);
  EXPECT_EQ(spans[1].font.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(spans[1].font.pointSizeF(), 13);
  EXPECT_FALSE(spans[2].substituted);
  EXPECT_TRUE(fontSpans(QString(), serif).isEmpty());
}

TEST_F(AttributedText, SafeRangesAndRangeChecks) {
  const AttributedString ten(QStringLiteral("0123456789"));
  struct Row {
    TextRange in;
    TextRange out;
    const char* proves;
  } rows[] = {
      {{5, 0}, {5, 1}, "caret: the character at it"},
      {{10, 0}, {9, 1}, "caret at the end: the last character"},
      {{8, 5}, {8, 2}, "selection past the end is clipped"},
      {{2, 3}, {2, 3}, "selection inside stays"},
      {{12, 3}, {10, 0}, "selection beyond the end: empty at the end"},
  };
  for (const Row& row : rows) EXPECT_EQ(selectionSafeRange(ten, row.in), row.out) << row.proves;
  EXPECT_EQ(selectionSafeRange(AttributedString(), {3, 2}), (TextRange{0, 0}));
  EXPECT_EQ(textRange(AttributedString()), (TextRange{0, 0}));

  AttributedString sized(QStringLiteral("0123456789"));
  sized.addAttribute(kFontAttribute, fontValue(systemFont(14)), sized.fullRange());
  EXPECT_EQ(getFontSize(sized, TextRange{0, 20}), std::nullopt);
  EXPECT_EQ(getFontSize(sized, TextRange{10, 0}), std::nullopt);
  EXPECT_EQ(getFontSize(sized), 14);
  EXPECT_EQ(getFontName(sized, TextRange{10, 1}), std::nullopt);
  EXPECT_FALSE(isTextBold(sized, TextRange{10, 1}));
}

TEST_F(AttributedText, TraitsAndStylesLookAtEveryRun) {
  AttributedString text(QStringLiteral("plain bold"));
  text.addAttribute(kFontAttribute, fontValue(systemFont(12)), TextRange{0, 6});
  text.addAttribute(kFontAttribute, fontValue(systemFont(12, SystemFontWeight::bold)),
                    TextRange{6, 4});
  EXPECT_TRUE(isTextBold(text)); // only the second run is bold
  EXPECT_FALSE(isTextBold(text, TextRange{0, 5}));
  EXPECT_FALSE(isTextItalic(text));
  EXPECT_EQ(getFontName(text), zentact::fonts::fontName(systemFont(12)));
  EXPECT_FALSE(getFontTraits(text).isEmpty());

  AttributedString noFonts(QStringLiteral("abc"));
  EXPECT_EQ(getFontTraits(noFonts), defaultRegularFontTrait());
  EXPECT_FALSE(defaultRegularFontTrait().isEmpty());

  AttributedString underlined(QStringLiteral("abc"));
  underlined.addAttribute(kUnderlineStyleAttribute, 0, underlined.fullRange());
  EXPECT_FALSE(isTextUnderline(underlined));
  underlined.addAttribute(kUnderlineStyleAttribute, kSingleLineStyle, TextRange{2, 1});
  EXPECT_TRUE(isTextUnderline(underlined));
}

TEST_F(AttributedText, EncodableUnlessAValueIsNull) {
  EXPECT_TRUE(isFullyEncodable(AttributedString()));
  AttributedString text(QStringLiteral("abc"));
  text.addAttribute(kForegroundColorAttribute, colorValue(Qt::red), text.fullRange());
  EXPECT_TRUE(isFullyEncodable(text));
  text.addAttribute(QStringLiteral("custom"), basis::Value::Array{basis::Value()}, TextRange{1, 1});
  EXPECT_FALSE(isFullyEncodable(text));
}

TEST_F(AttributedText, AttributeValuesRoundTrip) {
  EXPECT_EQ(colorFromValue(colorValue(QColor(1, 2, 3, 4))), QColor(1, 2, 3, 4));
  EXPECT_EQ(colorFromValue(basis::Value(QStringLiteral("not a colour"))), std::nullopt);
  EXPECT_EQ(fontFromValue(fontValue(systemFont(15, SystemFontWeight::bold))),
            systemFont(15, SystemFontWeight::bold));
  EXPECT_EQ(fontFromValue(basis::Value(3)), std::nullopt);
  ParagraphStyle style{TextAlignment::right, 3, 2, 1.5};
  EXPECT_EQ(paragraphStyleFromValue(paragraphStyleValue(style)), style);
}

TEST_F(AttributedText, Pasteboard) {
  copyToPasteboard(QStringLiteral("copied"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
}
