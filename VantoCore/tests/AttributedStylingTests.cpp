#include "GuiTestSupport.h"

#include "VantoCore/Text/AttributedStyling.h"

#include "Fundex/Font/FontStringForm.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
basis::AttributedString colored(const QString& color) {
  return basis::AttributedString(u"text"_qs, {{kForegroundColorAttribute, color}});
}
const basis::Value kDefaultColor = u"#FF101010"_qs;
const basis::Value kDefaultFont = u"Sans/13"_qs;

class AttributedStyling : public ::testing::Test {
protected:
  void SetUp() override { ensureGuiApplication(); }
};
} // namespace

TEST_F(AttributedStyling, DefaultColourSwapsGreysByAppearance) {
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
    EXPECT_EQ(text.attribute(kForegroundColorAttribute, 0) == kDefaultColor, row.swapped)
        << row.proves;
  }
  basis::AttributedString plain(u"ab"_qs);
  addDefaultFont(plain, kDefaultFont, kDefaultColor, std::nullopt, false);
  EXPECT_EQ(plain.attribute(kForegroundColorAttribute, 0), kDefaultColor);
  EXPECT_EQ(plain.attribute(kFontAttribute, 1), kDefaultFont);
}

TEST_F(AttributedStyling, FontsReplacedAndRemoved) {
  basis::AttributedString text(u"ab"_qs, {{kFontAttribute, u"TimesNewRomanPSMT/12"_qs}});
  text.addAttribute(kFontAttribute, u"Sans-Bold/13"_qs, {1, 1});
  addDefaultFont(text, kDefaultFont, std::nullopt, std::nullopt, false);
  EXPECT_EQ(text.attribute(kFontAttribute, 0), kDefaultFont);
  EXPECT_EQ(text.attribute(kFontAttribute, 1), basis::Value(u"Sans-Bold/13"_qs))
      << "the user's bold stays";

  basis::AttributedString stored(u"ab😀c "_qs, {{kFontAttribute, u"Sans/13.005"_qs}});
  stored.addAttribute(kFontAttribute, u"Apple Color Emoji/12"_qs, {2, 2});
  stored.addAttribute(kFontAttribute, u"Monaco/12"_qs, {4, 1});
  stored.addAttribute(kFontAttribute, u".AppleColorEmojiUI/12"_qs, {5, 1});
  stored.addAttribute(kOriginalFontAttribute, u"x"_qs, {0, 1});
  stored.addAttribute(kParagraphStyleAttribute, defaultParagraphStyle(), {0, 2});
  removeDefaultFonts(stored, QList<basis::Value>{kDefaultFont}, false, std::nullopt, false, false);
  EXPECT_TRUE(stored.attribute(kFontAttribute, 0).isNull())
      << "0.005 points off is still the default font";
  EXPECT_TRUE(stored.attribute(kFontAttribute, 4).isNull())
      << "Monaco after an emoji was substituted";
  EXPECT_TRUE(stored.attribute(kFontAttribute, 5).isNull()) << "emoji font on white space";
  EXPECT_TRUE(stored.attribute(kOriginalFontAttribute, 0).isNull());
  EXPECT_TRUE(stored.attribute(kParagraphStyleAttribute, 0).isNull());
}

TEST_F(AttributedStyling, RemovingDefaultColours) {
  struct Row {
    QString color;
    bool removed;
  } rows[] = {{u"#FF000000"_qs, true},
              {u"#FFFFFFFF"_qs, true},
              {u"#FF808080"_qs, false},
              {u"#FFC80000"_qs, false}};
  for (const auto& row : rows) {
    auto text = colored(row.color);
    removeDefaultFonts(text, std::nullopt, true, std::nullopt, false, false);
    EXPECT_EQ(text.attribute(kForegroundColorAttribute, 0).isNull(), row.removed)
        << row.color.toStdString();
  }
  auto specific = colored(u"#FFC80001"_qs);
  removeDefaultFonts(specific, std::nullopt, false, QList<basis::Value>{u"#FFC80000"_qs}, false,
                     false);
  EXPECT_TRUE(specific.attribute(kForegroundColorAttribute, 0).isNull())
      << "loosely equal specific colour";
}

TEST_F(AttributedStyling, StyleWithOptions) {
  basis::AttributedString text(u"cell"_qs);
  styleWithOptions(text, StyleHeadIndent, 0, kDefaultFont, kDefaultColor, std::nullopt, 7,
                   std::nullopt);
  const auto style = *text.attribute(kParagraphStyleAttribute, 0).toDictionary();
  EXPECT_EQ(style.value(u"lineBreakMode"_qs), basis::Value(u"truncatingTail"_qs))
      << "head indent alone still truncates";
  EXPECT_EQ(style.value(u"headIndent"_qs), basis::Value(7.0));

  basis::AttributedString selected(u"ab"_qs, {{kFontAttribute, u"Serif/9"_qs}});
  styleWithOptions(selected,
                   StyleReplaceWithDefaults | StyleSelected | StyleStrikethrough | StyleAlignRight,
                   1, kDefaultFont, kDefaultColor, basis::Value(u"#80000000"_qs), 0, true);
  EXPECT_EQ(selected.attribute(kFontAttribute, 0), basis::Value(u"Serif/9"_qs))
      << "before the start index";
  EXPECT_EQ(selected.attribute(kFontAttribute, 1), kDefaultFont);
  EXPECT_EQ(selected.attribute(kForegroundColorAttribute, 1), basis::Value(u"#FFFFFFFF"_qs))
      << "half-transparent black over dark is dark";
  EXPECT_EQ(selected.attribute(kStrikethroughStyleAttribute, 1), basis::Value(1));
  EXPECT_EQ(selected.attribute(kParagraphStyleAttribute, 0).toDictionary()->value(u"alignment"_qs),
            basis::Value(u"right"_qs));
}

TEST_F(AttributedStyling, QueriesAndAppending) {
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
  EXPECT_FALSE(
      doesHaveAttributes(basis::AttributedString(u"x"_qs, {{kLinkAttribute, u"y"_qs}}), true));
  EXPECT_EQ(plainTextWithRetainedLinks(text), u"Go https://example.com or call"_qs);
  EXPECT_EQ(urlString(text), u"Go here or call"_qs);
  EXPECT_TRUE(doesContainHTML(basis::AttributedString(u"<b>x</b>"_qs)));

  basis::AttributedString search(u"Café cafe CAFÉ"_qs);
  colorizeSearchWords(search, {u"cafe"_qs}, false);
  EXPECT_EQ(countOfAttributes(search), 3) << "case and diacritics are ignored";
}

TEST_F(AttributedStyling, UniformEmojiLineHeight) {
  const basis::Value small = u"DejaVu Sans/10"_qs;
  const basis::Value big = u"DejaVu Serif/30"_qs;
  const basis::AttributedString plain(u"no emoji"_qs, {{kFontAttribute, big}});
  EXPECT_EQ(normalizedForUniformEmojiLineHeight(plain, small), plain);

  basis::AttributedString text(u"😀 hi\nyo"_qs, {{kFontAttribute, u"Apple Color Emoji/13"_qs}});
  text.addAttribute(kFontAttribute, big, {3, 2});
  text.removeAttribute(kFontAttribute, {5, 3});
  text.addAttribute(kParagraphStyleAttribute, defaultParagraphStyle(), {6, 2});
  const auto result = normalizedForUniformEmojiLineHeight(text, small);
  EXPECT_EQ(result.string(), text.string());
  EXPECT_EQ(result.attribute(kFontAttribute, 0), small) << "the emoji run takes the given font";
  EXPECT_EQ(result.attribute(kFontAttribute, 3), big);
  const double tallest = fonts::lineHeight(*attributed::fontFromValue(big));
  ASSERT_GT(tallest, fonts::lineHeight(*attributed::fontFromValue(small)));
  for (qsizetype i : {0, 7}) {
    const auto style = *result.attribute(kParagraphStyleAttribute, i).toDictionary();
    EXPECT_EQ(style.value(u"minimumLineHeight"_qs), basis::Value(tallest))
        << "the tallest font's line height";
    EXPECT_EQ(style.value(u"maximumLineHeight"_qs), basis::Value(tallest));
  }
  EXPECT_DOUBLE_EQ(textViewHeightForWidth(result, 1000), 2 * tallest)
      << "each of the two lines measures as much";

  const basis::AttributedString desktopEmoji(u"😀"_qs,
                                             {{kFontAttribute, u"Noto Color Emoji/13"_qs}});
  EXPECT_EQ(normalizedForUniformEmojiLineHeight(desktopEmoji, small).attribute(kFontAttribute, 0),
            small)
      << "this desktop's colour-emoji face counts too";
}

TEST_F(AttributedStyling, FontNamesAndLooseEquality) {
  struct Row {
    basis::Value a, b;
    bool equal;
    const char* proves;
  } rows[] = {
      {u"DejaVu Sans-Book/12"_qs, u"DejaVu Sans/12"_qs, true, "two names of one face are one font"},
      {u"DejaVu Sans/12"_qs, u"DejaVu Sans/12.005"_qs, true, "sizes within 0.01 points"},
      {u"DejaVu Sans/12"_qs, u"DejaVu Sans/12.02"_qs, false, "sizes further apart"},
      {u"DejaVu Sans-Bold/12"_qs, u"DejaVu Sans/12"_qs, false, "another face of the family"},
      {u"DejaVu Sans Condensed/12"_qs, u"DejaVu Sans/12"_qs, false, "the condensed face"},
      {u"m/12"_qs, u"r/12"_qs, false, "one face asked at two weights"},
      {u"Nowhere Sans/12"_qs, u"Nowhere Sans/12.001"_qs, true,
       "fonts not installed compare by name"},
      {u"Nowhere Sans/12"_qs, u"DejaVu Sans/12"_qs, false,
       "a missing font is not the one shown instead"},
      {basis::Value(), basis::Value(12), false, "neither is a font"},
  };
  for (const auto& row : rows) EXPECT_EQ(DXFontEqualLoose(row.a, row.b), row.equal) << row.proves;

  EXPECT_EQ(DXFontPostScriptName(u"DejaVu Sans-Bold/12"_qs), u"DejaVuSans-Bold"_qs)
      << "the face's own name";
  EXPECT_EQ(DXFontPostScriptName(u"TimesNewRomanPSMT/12"_qs), u"TimesNewRomanPSMT"_qs)
      << "not installed: as stored";
  EXPECT_EQ(DXFontPostScriptName(basis::Value(3)), QString());
}

TEST_F(AttributedStyling, FixingSubstitutesFontsAndRemovingRecognisesThem) {
  // DejaVu Serif has no Hebrew letters; the system shows them in DejaVu Sans.
  const basis::Value serif = u"DejaVu Serif/13"_qs;
  basis::AttributedString text(u"aשלb"_qs, {{kFontAttribute, serif}});
  fixAttributes(text);
  EXPECT_EQ(text.attribute(kFontAttribute, 0), serif);
  EXPECT_TRUE(text.attribute(kOriginalFontAttribute, 0).isNull());
  basis::TextRange hebrew;
  const basis::Value shown = text.attribute(kFontAttribute, 1, &hebrew);
  EXPECT_EQ(hebrew, (basis::TextRange{1, 2}));
  EXPECT_EQ(DXFontPostScriptName(shown), u"DejaVuSans"_qs);
  EXPECT_EQ(text.attribute(kOriginalFontAttribute, 2), serif);
  EXPECT_EQ(text.attribute(kFontAttribute, 3), serif);
  const basis::AttributedString fixedOnce = text;
  fixAttributes(text);
  EXPECT_EQ(text, fixedOnce) << "fixing twice changes nothing";

  // One paragraph style per paragraph, the first character's; attachments only on U+FFFC.
  const basis::Value centred = basis::Value::Dictionary{{u"alignment"_qs, u"center"_qs}};
  basis::AttributedString paragraphs(u"ab\r\ncd\nef"_qs);
  paragraphs.addAttribute(kParagraphStyleAttribute, centred, {1, 3});
  paragraphs.addAttribute(kParagraphStyleAttribute, centred, {7, 2});
  paragraphs.addAttribute(kAttachmentAttribute, QByteArray("png"), {0, 2});
  paragraphs.append(attributedStringWithImage(QImage(2, 2, QImage::Format_RGB32)));
  fixAttributes(paragraphs);
  for (qsizetype i : {0, 3, 4, 5, 6})
    EXPECT_TRUE(paragraphs.attribute(kParagraphStyleAttribute, i).isNull()) << i;
  for (qsizetype i : {7, 8, 9})
    EXPECT_EQ(paragraphs.attribute(kParagraphStyleAttribute, i), centred) << i;
  EXPECT_TRUE(paragraphs.attribute(kAttachmentAttribute, 0).isNull());
  EXPECT_TRUE(paragraphs.attribute(kAttachmentAttribute, 9).isData());

  struct Row {
    QString text;
    basis::Value font;
    bool removed;
    const char* proves;
  } rows[] = {
      {u"של"_qs, u"DejaVu Sans/13"_qs, true,
       "the font the system substituted for the default font"},
      {u"xy"_qs, u"DejaVu Sans/13"_qs, false,
       "a font the user chose for letters the default font has"},
      {u"של"_qs, u"DejaVu Sans/14"_qs, false,
       "the substitute at another size was chosen by the user"},
  };
  for (const auto& row : rows) {
    basis::AttributedString stored(row.text, {{kFontAttribute, row.font}});
    removeDefaultFonts(stored, QList<basis::Value>{serif}, false, std::nullopt, false, false);
    EXPECT_EQ(stored.attribute(kFontAttribute, 0).isNull(), row.removed) << row.proves;
  }
  basis::AttributedString missing(u"של"_qs, {{kFontAttribute, u"DejaVu Sans/13"_qs}});
  removeDefaultFonts(missing, QList<basis::Value>{u"Nowhere Serif/13"_qs}, false, std::nullopt,
                     false, false);
  EXPECT_FALSE(missing.attribute(kFontAttribute, 0).isNull())
      << "a default font not installed here says nothing about what it would fall back to";
}

TEST_F(AttributedStyling, MeasuringTextAndImages) {
  const basis::AttributedString text(u"one two three four"_qs,
                                     {{kFontAttribute, u"DejaVu Sans/13"_qs}});
  const double oneLine = textViewHeightForWidth(text, 1000);
  const double widest = textViewMaxWidth(text);
  EXPECT_GT(oneLine, 0);
  EXPECT_GT(textViewHeightForWidth(text, widest / 2), oneLine)
      << "a narrower width wraps onto more lines";
  EXPECT_DOUBLE_EQ(textViewHeightForWidth(text, widest), oneLine)
      << "the widest line fits its own width";

  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(Qt::red);
  const basis::AttributedString attachment = attributedStringWithImage(image);
  EXPECT_EQ(attachment.string(), QString(QChar(0xFFFC)));
  const QImage stored =
      QImage::fromData(*attachment.attribute(kAttachmentAttribute, 0).toData(), "PNG");
  EXPECT_EQ(stored.size(), image.size());
  EXPECT_EQ(stored.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_NEAR(textViewMaxWidth(attachment), 40, 0.5);
  EXPECT_GE(textViewHeightForWidth(attachment, 1000), 30);
  EXPECT_EQ(attributedStringWithImage(QImage()).attribute(kAttachmentAttribute, 0),
            basis::Value(QByteArray()))
      << "no image: an empty attachment";
}
