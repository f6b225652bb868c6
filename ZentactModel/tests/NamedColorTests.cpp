#include "ZentactModel/Shared/Utilities/NamedColor.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

const QList<NamedColorPtr> kNoneAvailable{};

NamedColorPtr palette(int index) {
  return NamedColor::globalNamedColors().at(index);
}

TEST(NamedColor, PaletteColoursAndTheirTexts) {
  const auto& colors = NamedColor::globalNamedColors();
  ASSERT_EQ(colors.size(), 20);
  EXPECT_EQ(palette(1)->rgbInt(), 0xFF2207u);
  EXPECT_EQ(palette(1)->hexColor(), QStringLiteral("#FF2207"));
  EXPECT_FALSE(palette(1)->isCustomColor());
  // Without a "Colors" table the keys are the names.
  EXPECT_EQ(palette(19)->name(), QStringLiteral("Color 19"));
  EXPECT_EQ(palette(19)->description(), QStringLiteral("Color 19 [#000000]"));
  const NamedColor google(QStringLiteral("Sky"), QColor(0, 0, 255), 7, std::nullopt, std::nullopt,
                          true, false);
  EXPECT_EQ(google.description(), QStringLiteral("Sky [#0000FF, custom, googleColor: 7]"));
  EXPECT_EQ(google.image().size(), QSize(12, 12));
  EXPECT_EQ(google.image().pixelColor(5, 5), QColor(0, 0, 255));

  const NamedColor sameBlack(QStringLiteral("Color 19"), QColor(0, 0, 0), std::nullopt,
                             std::nullopt, std::nullopt, true, false);
  EXPECT_TRUE(palette(19)->hasSameSelectionAs(sameBlack));
  EXPECT_FALSE(palette(18)->hasSameSelectionAs(sameBlack));
}

TEST(NamedColor, LookupByNameAndHex) {
  EXPECT_EQ(NamedColor::namedColorFromName(QStringLiteral("color 3")), palette(3));
  EXPECT_EQ(NamedColor::namedColorFromName(QStringLiteral("Work")), nullptr);
  EXPECT_EQ(NamedColor::namedColorFromHex(QStringLiteral("#000000")), palette(19));
  EXPECT_EQ(NamedColor::namedColorFromHex(QStringLiteral("#882111")), palette(0));
  EXPECT_EQ(NamedColor::namedColorFromHex(QStringLiteral("#FF2207")), palette(1));
  EXPECT_EQ(NamedColor::namedColorFromHex(QStringLiteral("882111")), nullptr);
  EXPECT_EQ(NamedColor::namedColorFromHex(QStringLiteral("#123456")), nullptr);
  EXPECT_EQ(NamedColor::namedColorFromHex(QStringLiteral("#zzzzzz")), nullptr);
}

TEST(NamedColor, TagsChooseTheirColour) {
  const QStringList tags{QStringLiteral("Work"), QStringLiteral("#ff00ff")};
  const NamedColorPtr fromHex = NamedColor::findNamedColorFromTags(tags, kNoneAvailable, {});
  ASSERT_TRUE(fromHex);
  EXPECT_TRUE(fromHex->isCustomColor());
  EXPECT_EQ(fromHex->name(), QStringLiteral("#ff00ff"));
  EXPECT_EQ(fromHex->rgbInt(), 0xFF00FFu);
  EXPECT_EQ(NamedColor::findNamedColorFromTags(
                QStringList{QStringLiteral("x"), QStringLiteral("#800000")}, kNoneAvailable, {}),
            palette(0));

  const auto work =
      std::make_shared<NamedColor>(QStringLiteral("Work"), QColor(1, 2, 3), std::nullopt,
                                   std::nullopt, std::nullopt, true, false);
  EXPECT_EQ(NamedColor::findNamedColorFromTags(QStringList{QStringLiteral("Work")},
                                               QList<NamedColorPtr>{work}, {}),
            work);

  // An assigned colour that packs to a palette value wins over the tag's own name.
  const QHash<QString, QColor> assigned{{QStringLiteral("color 2"), QColor(0, 0, 0)}};
  EXPECT_EQ(NamedColor::findNamedColorFromTags(QStringList{QStringLiteral("Color 2")},
                                               kNoneAvailable, assigned),
            palette(19));
  // Off the palette: a custom colour, unless the tag is itself a palette hex text.
  const QHash<QString, QColor> odd{{QStringLiteral("Work"), QColor(1, 2, 3)},
                                   {QStringLiteral("#000000"), QColor(1, 2, 3)}};
  const NamedColorPtr custom =
      NamedColor::findNamedColorFromTags(QStringList{QStringLiteral("Work")}, kNoneAvailable, odd);
  ASSERT_TRUE(custom);
  EXPECT_TRUE(custom->isCustomColor());
  EXPECT_EQ(custom->rgbInt(), 0x010203u);
  EXPECT_EQ(NamedColor::findNamedColorFromTags(QStringList{QStringLiteral("#000000")},
                                               kNoneAvailable, odd),
            palette(19));

  EXPECT_EQ(NamedColor::findNamedColorFromTags(QStringList{}, kNoneAvailable, assigned), nullptr);
  EXPECT_EQ(NamedColor::findNamedColorFromTags(QStringList{QStringLiteral("Color 2")}, std::nullopt,
                                               assigned),
            nullptr);
  EXPECT_EQ(
      NamedColor::findNamedColorFromTags(QStringList{QStringLiteral("Work")}, kNoneAvailable, {}),
      nullptr);
}

} // namespace
} // namespace zentact
