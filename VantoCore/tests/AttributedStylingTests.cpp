#include "VantoCore/Text/AttributedStyling.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
basis::AttributedString colored(const QString& color) {
  return basis::AttributedString(u"text"_qs, {{kForegroundColorAttribute, color}});
}
const basis::Value kDefaultColor = u"#FF101010"_qs;
const basis::Value kDefaultFont = u"Sans/13"_qs;
} // namespace

TEST(AttributedStyling, DefaultColourSwapsGreysByAppearance) {
  struct Row {
    QString color;
    std::optional<bool> dark;
    bool swapped;
    const char* proves;
  } rows[] = {
      {u"#FF1E1E1E"_qs, true, true, "a dark grey is unreadable in dark mode"},
      {u"#FF1E1E3C"_qs, true, false, "a spread of 30 is a colour, not a grey"},
      {u"#FF1E1E1E"_qs, std::nullopt, false, "without dark-mode value greys stay"},
      {u"#FFC8C8C8"_qs, false, true, "a light grey is unreadable in light mode"},
      {u"#FFC8C8C8"_qs, true, false, "and readable in dark mode"},
  };
  for (const auto& row : rows) {
    auto text = colored(row.color);
    addDefaultFont(text, std::nullopt, kDefaultColor, row.dark, false);
    EXPECT_EQ(text.attribute(kForegroundColorAttribute, 0) == kDefaultColor, row.swapped) << row.proves;
  }
  basis::AttributedString plain(u"ab"_qs);
  addDefaultFont(plain, kDefaultFont, kDefaultColor, std::nullopt, false);
  EXPECT_EQ(plain.attribute(kForegroundColorAttribute, 0), kDefaultColor);
  EXPECT_EQ(plain.attribute(kFontAttribute, 1), kDefaultFont);
}

TEST(AttributedStyling, FontsReplacedAndRemoved) {
  basis::AttributedString text(u"ab"_qs, {{kFontAttribute, u"TimesNewRomanPSMT/12"_qs}});
  text.addAttribute(kFontAttribute, u"Sans-Bold/13"_qs, {1, 1});
  addDefaultFont(text, kDefaultFont, std::nullopt, std::nullopt, false);
  EXPECT_EQ(text.attribute(kFontAttribute, 0), kDefaultFont);
  EXPECT_EQ(text.attribute(kFontAttribute, 1), basis::Value(u"Sans-Bold/13"_qs)) << "the user's bold stays";

  basis::AttributedString stored(u"ab😀c "_qs, {{kFontAttribute, u"Sans/13.005"_qs}});
  stored.addAttribute(kFontAttribute, u"Apple Color Emoji/12"_qs, {2, 2});
  stored.addAttribute(kFontAttribute, u"Monaco/12"_qs, {4, 1});
  stored.addAttribute(kFontAttribute, u".AppleColorEmojiUI/12"_qs, {5, 1});
  stored.addAttribute(kOriginalFontAttribute, u"x"_qs, {0, 1});
  stored.addAttribute(kParagraphStyleAttribute, defaultParagraphStyle(), {0, 2});
  removeDefaultFonts(stored, QList<basis::Value>{kDefaultFont}, false, std::nullopt, false, false);
  EXPECT_TRUE(stored.attribute(kFontAttribute, 0).isNull()) << "0.005 points off is still the default font";
  EXPECT_TRUE(stored.attribute(kFontAttribute, 4).isNull()) << "Monaco after an emoji was substituted";
  EXPECT_TRUE(stored.attribute(kFontAttribute, 5).isNull()) << "emoji font on white space";
  EXPECT_TRUE(stored.attribute(kOriginalFontAttribute, 0).isNull());
  EXPECT_TRUE(stored.attribute(kParagraphStyleAttribute, 0).isNull());
}

TEST(AttributedStyling, RemovingDefaultColours) {
  struct Row {
    QString color;
    bool removed;
  } rows[] = {{u"#FF000000"_qs, true}, {u"#FFFFFFFF"_qs, true}, {u"#FF808080"_qs, false}, {u"#FFC80000"_qs, false}};
  for (const auto& row : rows) {
    auto text = colored(row.color);
    removeDefaultFonts(text, std::nullopt, true, std::nullopt, false, false);
    EXPECT_EQ(text.attribute(kForegroundColorAttribute, 0).isNull(), row.removed) << row.color.toStdString();
  }
  auto specific = colored(u"#FFC80001"_qs);
  removeDefaultFonts(specific, std::nullopt, false, QList<basis::Value>{u"#FFC80000"_qs}, false, false);
  EXPECT_TRUE(specific.attribute(kForegroundColorAttribute, 0).isNull()) << "loosely equal specific colour";
}

TEST(AttributedStyling, StyleWithOptions) {
  basis::AttributedString text(u"cell"_qs);
  styleWithOptions(text, StyleHeadIndent, 0, kDefaultFont, kDefaultColor, std::nullopt, 7, std::nullopt);
  const auto style = *text.attribute(kParagraphStyleAttribute, 0).toDictionary();
  EXPECT_EQ(style.value(u"lineBreakMode"_qs), basis::Value(u"truncatingTail"_qs)) << "head indent alone still truncates";
  EXPECT_EQ(style.value(u"headIndent"_qs), basis::Value(7.0));

  basis::AttributedString selected(u"ab"_qs, {{kFontAttribute, u"Serif/9"_qs}});
  styleWithOptions(selected, StyleReplaceWithDefaults | StyleSelected | StyleStrikethrough | StyleAlignRight, 1,
                   kDefaultFont, kDefaultColor, basis::Value(u"#80000000"_qs), 0, true);
  EXPECT_EQ(selected.attribute(kFontAttribute, 0), basis::Value(u"Serif/9"_qs)) << "before the start index";
  EXPECT_EQ(selected.attribute(kFontAttribute, 1), kDefaultFont);
  EXPECT_EQ(selected.attribute(kForegroundColorAttribute, 1), basis::Value(u"#FFFFFFFF"_qs))
      << "half-transparent black over dark is dark";
  EXPECT_EQ(selected.attribute(kStrikethroughStyleAttribute, 1), basis::Value(1));
  EXPECT_EQ(selected.attribute(kParagraphStyleAttribute, 0).toDictionary()->value(u"alignment"_qs),
            basis::Value(u"right"_qs));
}

TEST(AttributedStyling, QueriesAndAppending) {
  EXPECT_EQ(selectionForegroundColor(u"#FFB3B3B3"_qs, false), basis::Value(u"#FFFFFFFF"_qs));
  EXPECT_EQ(selectionForegroundColor(u"#FFB3B3B3"_qs, true), basis::Value(u"#FF000000"_qs));
  EXPECT_TRUE(isTelephoneLinkString(u"TEL:+1"_qs));

  basis::AttributedString text;
  appendString(text, u"Go "_qs);
  appendLink(text, u"https://example.com"_qs, u"here"_qs, {});
  appendString(text, u" or "_qs);
  appendLink(text, u"tel:123"_qs, u"call"_qs, {{kUnderlineStyleAttribute, 1}});
  EXPECT_EQ(text.string(), u"Go here or call"_qs);
  EXPECT_EQ(countOfAttributes(text), 2);
  EXPECT_TRUE(doesHaveAttributes(text, true)) << "the underlined link counts";
  EXPECT_FALSE(doesHaveAttributes(basis::AttributedString(u"x"_qs, {{kLinkAttribute, u"y"_qs}}), true));
  EXPECT_EQ(plainTextWithRetainedLinks(text), u"Go https://example.com or call"_qs);
  EXPECT_EQ(urlString(text), u"Go here or call"_qs);
  EXPECT_TRUE(doesContainHTML(basis::AttributedString(u"<b>x</b>"_qs)));

  basis::AttributedString search(u"Café cafe CAFÉ"_qs);
  colorizeSearchWords(search, {u"cafe"_qs}, false);
  EXPECT_EQ(countOfAttributes(search), 3) << "case and diacritics are ignored";
}

TEST(AttributedStyling, UniformEmojiLineHeight) {
  const auto heights = [](const basis::Value& font) { return font == basis::Value(u"Big/20"_qs) ? 23.2 : 15.4; };
  const basis::AttributedString plain(u"no emoji"_qs, {{kFontAttribute, u"Big/20"_qs}});
  EXPECT_EQ(normalizedForUniformEmojiLineHeight(plain, kDefaultFont, heights), plain);

  basis::AttributedString text(u"😀 hi\nyo"_qs, {{kFontAttribute, u"Apple Color Emoji/13"_qs}});
  text.addAttribute(kFontAttribute, u"Big/20"_qs, {3, 2});
  text.removeAttribute(kFontAttribute, {5, 3});
  text.addAttribute(kParagraphStyleAttribute, defaultParagraphStyle(), {6, 2});
  const auto result = normalizedForUniformEmojiLineHeight(text, kDefaultFont, heights);
  EXPECT_EQ(result.string(), text.string());
  EXPECT_EQ(result.attribute(kFontAttribute, 0), kDefaultFont) << "the emoji run takes the given font";
  EXPECT_EQ(result.attribute(kFontAttribute, 3), basis::Value(u"Big/20"_qs));
  for (qsizetype i : {0, 7}) {
    const auto style = *result.attribute(kParagraphStyleAttribute, i).toDictionary();
    EXPECT_EQ(style.value(u"minimumLineHeight"_qs), basis::Value(24.0)) << "the tallest font, rounded up";
    EXPECT_EQ(style.value(u"maximumLineHeight"_qs), basis::Value(24.0));
  }
}
