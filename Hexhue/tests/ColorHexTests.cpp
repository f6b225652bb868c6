#include "Hexhue/ColorHex.h"
#include "Hexhue/ColorHexBridge.h"

#include <gtest/gtest.h>

using namespace zentact;
using ColorHex::AlphaPolicy;

TEST(ColorHex, ParsesEveryFormAndRefusesTheRest) {
  const ColorHex::Components white{255, 255, 255, 255, false};
  for (const char* text : {"#fff", "fff", "#FFFFFF", "  #FFF \n"})
    EXPECT_EQ(ColorHex::components(QString::fromUtf8(text)), white) << text;
  EXPECT_EQ(ColorHex::components(QStringLiteral("#FFFF")),
            (ColorHex::Components{255, 255, 255, 255, true}));
  const auto grey = ColorHex::components(QStringLiteral("#8888"));
  ASSERT_TRUE(grey);
  EXPECT_EQ(*grey, (ColorHex::Components{136, 136, 136, 136, true}));
  EXPECT_EQ(grey->canonicalHex(), QStringLiteral("#88888888"));
  EXPECT_EQ(grey->opaqueHex(), QStringLiteral("#888888"));
  for (const char* text :
       {"##fff", "#ff", "#fffff", "#fffffff", "#fffffffff", "#ggg", "0xFFFFFF", "ff ff ff", ""})
    EXPECT_FALSE(ColorHex::components(QString::fromUtf8(text))) << text;
}

TEST(ColorHex, AlphaPolicies) {
  struct Row {
    const char* text;
    AlphaPolicy policy;
    std::optional<QString> expected;
  };
  const Row rows[] = {
      {"#336699", AlphaPolicy::retain, QStringLiteral("#336699")},
      {"#33669980", AlphaPolicy::retain, QStringLiteral("#33669980")},
      {"#33669980", AlphaPolicy::drop, QStringLiteral("#336699")},
      {"#33669980", AlphaPolicy::flatten, QStringLiteral("#99B2CC")},
      {"#33669900", AlphaPolicy::retain, std::nullopt}, // transparent is no colour
      {"#33669900", AlphaPolicy::drop, std::nullopt},
      {"nothing", AlphaPolicy::flatten, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ColorHex::canonicalize(QString::fromUtf8(row.text), row.policy), row.expected)
        << row.text;
  EXPECT_FALSE(ColorHex::parse(QStringLiteral("#33669900")));
  EXPECT_FALSE(ColorHex::rgbInt(QStringLiteral("#33669900")));
  EXPECT_EQ(ColorHex::rgbIntDroppingAlpha(QStringLiteral("#33669900")), 0x336699u);
  EXPECT_EQ(ColorHex::rgbInt(QStringLiteral("#FF000080")), 0xFF7F7Fu);
  EXPECT_EQ(ColorHex::rgbInt(QStringLiteral("#000000")), 0u);
}

TEST(ColorHex, NoColorAlphaAndPackedText) {
  for (const char* text : {"", "   ", "#0000", "#12345600"})
    EXPECT_TRUE(ColorHex::representsNoColor(QString::fromUtf8(text))) << text;
  for (const char* text : {"#123456", "#1234", "#000", "word"})
    EXPECT_FALSE(ColorHex::representsNoColor(QString::fromUtf8(text))) << text;
  // hasAlpha counts characters only.
  for (const char* text : {"#abcd", "abcdabcd", "#wxyz"})
    EXPECT_TRUE(ColorHex::hasAlpha(QString::fromUtf8(text))) << text;
  for (const char* text : {"#abc", "#abcdef"})
    EXPECT_FALSE(ColorHex::hasAlpha(QString::fromUtf8(text))) << text;
  EXPECT_EQ(ColorHex::hexString(0x12AB34u, false), QStringLiteral("#12AB34"));
  EXPECT_EQ(ColorHex::hexString(0x12AB34u, true), QStringLiteral("#12AB34FF"));
  EXPECT_EQ(ColorHex::hexString(0xFFFFFFu + (1u << 24), false), QStringLiteral("#FFFFFF"));
  EXPECT_EQ(ColorHex::hexString(10, 11, 12, 13), QStringLiteral("#0A0B0C0D"));
}

TEST(ColorHexBridge, ColoursFromText) {
  const auto retained =
      ColorHex::colorFromSRGBHex(QStringLiteral("#33669980"), AlphaPolicy::retain);
  ASSERT_TRUE(retained);
  EXPECT_EQ(retained->alpha(), 128);
  EXPECT_EQ(ColorHex::colorFromSRGBHex(QStringLiteral("#33669980"), AlphaPolicy::flatten)->rgba(),
            qRgba(0x99, 0xB2, 0xCC, 255));
  EXPECT_EQ(ColorHex::colorFromSRGBHex(QStringLiteral("#33669980"), AlphaPolicy::drop)->rgba(),
            qRgba(0x33, 0x66, 0x99, 255));
  for (auto policy : {AlphaPolicy::retain, AlphaPolicy::flatten, AlphaPolicy::drop})
    EXPECT_FALSE(ColorHex::colorFromSRGBHex(QStringLiteral("#33669900"), policy));
  EXPECT_FALSE(ColorHexBridge::color(std::nullopt, true));
  EXPECT_EQ(ColorHexBridge::color(QStringLiteral("#FFF"), false)->rgba(),
            qRgba(255, 255, 255, 255));
  EXPECT_EQ(ColorHexBridge::rgbIntDroppingAlpha(QStringLiteral("#33669900")), 0x336699u);
  const auto opaque = ColorHex::srgbOpaqueColor(QStringLiteral("#FF000080"));
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->rgba(), qRgba(255, 127, 127, 255));
  EXPECT_FALSE(ColorHex::colorFromHex(QStringLiteral("#00000000")));
}

TEST(ColorHexBridge, TextFromColours) {
  const QColor halfRed = QColor::fromRgbF(1, 0, 0, 0.5f);
  EXPECT_EQ(ColorHex::srgbHexString(QColor(Qt::red), AlphaPolicy::retain),
            QStringLiteral("#FF0000"));
  EXPECT_EQ(ColorHex::srgbHexString(halfRed, AlphaPolicy::retain), QStringLiteral("#FF000080"));
  EXPECT_EQ(ColorHex::srgbHexString(halfRed, AlphaPolicy::flatten), QStringLiteral("#FF7F7F"));
  EXPECT_EQ(ColorHex::srgbHexString(halfRed, AlphaPolicy::drop), QStringLiteral("#FF0000"));
  for (auto policy : {AlphaPolicy::retain, AlphaPolicy::flatten, AlphaPolicy::drop})
    EXPECT_FALSE(ColorHex::srgbHexString(QColor::fromRgbF(1, 1, 1, 0), policy));
  // Out-of-range components clamp to a byte.
  const QColor extended = QColor::fromRgbF(1.2f, -0.1f, 0.2f);
  EXPECT_EQ(ColorHex::srgbHexString(extended, AlphaPolicy::retain), QStringLiteral("#FF0033"));
  EXPECT_EQ(ColorHex::hex(halfRed), QStringLiteral("#FF000080"));
  EXPECT_EQ(ColorHex::hex(QColor(Qt::blue)), QStringLiteral("#0000FF"));
  EXPECT_EQ(ColorHex::hex(QColor::fromRgbF(0, 0, 0, 0)), QString());
}
