#include "GuiTestSupport.h"

#include "VantoCore/Text/FriendlyLinks.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

const QString kLinkA = u"message:%3Cabc@example.com%3E"_qs;
const QString kLinkB = u"message:<x1@host>"_qs;

QString shortLabel(const QString& link) {
  if (link == kLinkA) return u"Mail A"_qs;
  if (link == kLinkB) return u"Mail B"_qs;
  return QString();
}

// Font equality asks the font database.
class FriendlyLinks : public ::testing::Test {
protected:
  void SetUp() override { ensureGuiApplication(); }
};

} // namespace

TEST_F(FriendlyLinks, LooseEquality) {
  struct Row {
    basis::Value a, b;
    bool colorEqual, fontEqual;
    const char* proves;
  } rows[] = {
      {u"#FF102030"_qs, u"#FF102031"_qs, true, false, "colours one step apart are equal"},
      {u"#FF102030"_qs, u"#FF102032"_qs, false, false, "two steps apart are not"},
      {u"b/15"_qs, u"b/15"_qs, true, true, "equal values are always equal"},
      {u"Sans/12"_qs, u"Sans/12.005"_qs, false, true, "font sizes within 0.01 are equal"},
      {u"Sans/12"_qs, u"Sans Bold/12"_qs, false, false, "other font names differ"},
      {basis::Value(), u"#FF000000"_qs, false, false, "none equals nothing given"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DXColorEqualLoose(row.a, row.b), row.colorEqual) << row.proves;
    EXPECT_EQ(DXFontEqualLoose(row.a, row.b), row.fontEqual) << row.proves;
  }
}

TEST_F(FriendlyLinks, ReplacesMailLinksAndRestoresThem) {
  const QString original = u"See "_qs + kLinkA + u" and "_qs + kLinkB + u" or message:<a b>."_qs;
  basis::AttributedString text(original);
  const auto links =
      findAndReplaceKnownURLsToFriendlyLinks(text, std::nullopt, std::nullopt, shortLabel);
  EXPECT_EQ(links, (QStringList{kLinkA, kLinkB}));
  EXPECT_EQ(text.string(), u"See Mail A and Mail B or message:<a b>."_qs);
  EXPECT_EQ(text.attribute(kLinkAttribute, 4), basis::Value(kLinkA));
  EXPECT_EQ(text.attribute(kLinkAttribute, 15), basis::Value(kLinkB));
  EXPECT_EQ(text.attribute(u"NSUnderline"_qs, 15), basis::Value(1));
  EXPECT_TRUE(text.attribute(kLinkAttribute, 30).isNull())
      << "an identifier with a blank is no mail link";

  // Already friendly links are reported again on the next display pass.
  basis::AttributedString again = text;
  EXPECT_EQ(findAndReplaceKnownURLsToFriendlyLinks(again, std::nullopt, std::nullopt, shortLabel),
            (QStringList{kLinkA, kLinkB}));

  QHash<QString, QString> frozen{{kLinkA, u"Mail A"_qs}, {kLinkB, u"Mail B"_qs}};
  removeFriendlyLinks(text, {kLinkA, kLinkB}, frozen, std::nullopt);
  EXPECT_EQ(text.string(), original);
  EXPECT_TRUE(text.attribute(kLinkAttribute, 4).isNull());
  EXPECT_TRUE(text.attribute(u"NSFont"_qs, 4).isNull());
}

TEST_F(FriendlyLinks, EmptyLabelLeavesLinkAlone) {
  basis::AttributedString text(u"x message:<id@h> y"_qs, {{u"NSColor"_qs, u"#FF112233"_qs}});
  const auto before = text;
  EXPECT_TRUE(
      findAndReplaceKnownURLsToFriendlyLinks(text, std::nullopt, std::nullopt, [](const QString&) {
        return QString();
      }).isEmpty());
  EXPECT_EQ(text, before);

  basis::AttributedString same(u"message:<id@h>"_qs);
  EXPECT_TRUE(findAndReplaceKnownURLsToFriendlyLinks(same, std::nullopt, std::nullopt,
                                                     [](const QString& link) { return link; })
                  .isEmpty());
  EXPECT_EQ(same.string(), u"message:<id@h>"_qs) << "a label equal to the link keeps the text";
  EXPECT_EQ(same.attribute(kLinkAttribute, 0), basis::Value(u"message:<id@h>"_qs));
}

TEST_F(FriendlyLinks, EditedLabelKeepsLinkAndUserFont) {
  basis::AttributedString text(kLinkB);
  const basis::Value font = u"Sans/13"_qs;
  findAndReplaceKnownURLsToFriendlyLinks(text, font, std::nullopt, shortLabel);
  // The user renames the label and sets another font on its first word.
  text.replaceCharacters({5, 1}, u"Z"_qs);
  text.addAttribute(u"NSFont"_qs, u"Serif/20"_qs, {0, 4});
  const basis::Value::Dictionary forward{{u"NSFont"_qs, font}};
  removeFriendlyLinks(text, {kLinkB}, QHash<QString, QString>{{kLinkB, u"Mail B"_qs}}, forward);
  EXPECT_EQ(text.string(), u"Mail Z"_qs);
  EXPECT_EQ(text.attribute(kLinkAttribute, 0), basis::Value(kLinkB));
  EXPECT_EQ(text.attribute(u"NSFont"_qs, 0), basis::Value(u"Serif/20"_qs))
      << "the user's font stays";
  EXPECT_TRUE(text.attribute(u"NSFont"_qs, 5).isNull()) << "the link font goes";
  EXPECT_TRUE(text.attribute(u"NSCursor"_qs, 0).isNull());
}
