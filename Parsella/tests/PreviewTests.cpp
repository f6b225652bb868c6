#include "ParsellaTestSupport.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>

namespace zentact {
namespace {

void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "Parsella_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

struct PreviewTest : ::testing::Test {
  void SetUp() override {
    ensureGuiApplication();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPointSize(13);
  }
  QFont font;
  QColor color{10, 20, 30};

  basis::Value fontAt(const basis::AttributedString& s, qsizetype i) const {
    return s.attribute(attributed::kFontAttribute, i);
  }
  basis::Value colorAt(const basis::AttributedString& s, qsizetype i) const {
    return s.attribute(attributed::kForegroundColorAttribute, i);
  }
};

TEST_F(PreviewTest, StretchesStandOutFromTheFadedText) {
  const QString text = QStringLiteral("Ann Lee +1 555 0100 ann@x.org x.org");
  const basis::Url url = *basis::Url::fromString(QStringLiteral("https://x.org"));
  const RangeMap ranges = {{ParsedRangeType::name(), {0, 7}},
                           {ParsedRangeType::phoneNumber(QStringLiteral("other")), {8, 11}},
                           {ParsedRangeType::emailAddress(QStringLiteral("other")), {20, 9}},
                           {ParsedRangeType::link(url), {30, 5}}};
  const auto s = Parsella::attributedString(text, ranges, font, color);
  QColor faded = color;
  faded.setAlphaF(0.5f);
  QFont heavier = font;
  heavier.setWeight(QFont::Medium);

  EXPECT_EQ(fontAt(s, 7), attributed::fontValue(font));
  EXPECT_EQ(colorAt(s, 7), attributed::colorValue(faded));
  EXPECT_EQ(fontAt(s, 0), attributed::fontValue(heavier));
  EXPECT_EQ(colorAt(s, 0), attributed::colorValue(color));
  EXPECT_TRUE(s.attribute(attributed::kUnderlineStyleAttribute, 0).isNull());
  EXPECT_EQ(s.attribute(attributed::kUnderlineStyleAttribute, 8), basis::Value(1));
  EXPECT_EQ(s.attribute(attributed::kUnderlineStyleAttribute, 20), basis::Value(1));
  EXPECT_EQ(s.attribute(attributed::kLinkAttribute, 30), basis::Value(url.absoluteString()));
  EXPECT_TRUE(s.attribute(attributed::kLinkAttribute, 20).isNull());
}

TEST_F(PreviewTest, EmptyMapOverlapsAndTranslucentColour) {
  const QString text = QStringLiteral("1 Main St 555 0100");
  const auto plain = Parsella::attributedString(text, {}, font, color);
  basis::TextRange all;
  plain.attributes(0, &all);
  EXPECT_EQ(all.length, text.size());
  EXPECT_TRUE(plain.attribute(attributed::kUnderlineStyleAttribute, 0).isNull());

  // The earlier address stretch wins over the phone digits inside it.
  const QColor translucent(10, 20, 30, 128);
  const RangeMap ranges = {{ParsedRangeType::addresses(QStringLiteral("1 Main St")), {0, 18}},
                           {ParsedRangeType::phoneNumber(QStringLiteral("other")), {10, 8}}};
  const auto s = Parsella::attributedString(text, ranges, font, translucent);
  EXPECT_TRUE(s.attribute(attributed::kUnderlineStyleAttribute, 12).isNull());
  EXPECT_EQ(colorAt(s, 12), attributed::colorValue(translucent));
}

} // namespace
} // namespace zentact
