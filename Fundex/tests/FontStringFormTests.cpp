#include "GuiTestSupport.h"

#include "Fundex/Font/FontStringForm.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

#include <gtest/gtest.h>

using namespace zentact::fonts;

namespace {

class FontStringForm : public ::testing::Test {
protected:
  void SetUp() override { ensureGuiApplication(); }
};

// An installed font that is not the system font, for named-font cases.
QString otherFamily() {
  const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  for (const QString& family : QFontDatabase::families()) {
    if (family != system && !QFontDatabase::isPrivateFamily(family)) return family;
  }
  return QString();
}

} // namespace

TEST_F(FontStringForm, SystemFontsWriteWeightCodes) {
  const double size = defaultFontSize();
  EXPECT_EQ(size, std::ceil(systemFontSize()));
  EXPECT_EQ(stringRepresentation(systemFont(size)), u"r");
  EXPECT_EQ(fontWithStringRepresentation(QStringLiteral("r")), systemFont(size));
  EXPECT_EQ(stringRepresentation(systemFont(15, SystemFontWeight::bold)), u"b/15");
  EXPECT_EQ(fontWithStringRepresentation(QStringLiteral("b/15")),
            systemFont(15, SystemFontWeight::bold));
  EXPECT_EQ(stringRepresentation(systemFont(12, SystemFontWeight::semibold)), u"s/12");
  EXPECT_EQ(fontWithStringRepresentation(QStringLiteral("m/x/16")),
            systemFont(16, SystemFontWeight::medium));
  // Every weight reads back as itself.
  for (const auto weight :
       {SystemFontWeight::ultraLight, SystemFontWeight::thin, SystemFontWeight::light,
        SystemFontWeight::heavy, SystemFontWeight::black}) {
    const QFont font = systemFont(size + 3, weight);
    EXPECT_EQ(fontWithStringRepresentation(stringRepresentation(font)), font)
        << stringRepresentation(font).toStdString();
  }
}

TEST_F(FontStringForm, ReadingFallsBackToTheSystemFont) {
  const double size = defaultFontSize();
  struct Row {
    std::optional<QString> text;
    QFont expected;
    const char* proves;
  } rows[] = {
      {std::nullopt, systemFont(size), "no text"},
      {QString(), systemFont(size), "empty text"},
      {QStringLiteral("No Such Font-Bold/12"), systemFont(12), "unknown font keeps the size"},
      {QStringLiteral("/12"), systemFont(12), "empty name"},
      {QStringLiteral("r/abc"), systemFont(size), "size that is no number"},
      {QStringLiteral("r/1"), systemFont(size), "size not above 1"},
      {QStringLiteral("r/-4"), systemFont(size), "negative size"},
      {QStringLiteral("B/15"), systemFont(15), "codes are lower case; no font B"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(fontWithStringRepresentation(row.text), row.expected) << row.proves;
}

TEST_F(FontStringForm, NamedFonts) {
  const QString family = otherFamily();
  ASSERT_FALSE(family.isEmpty()) << "no second font installed";
  QFont font(family);
  font.setPointSizeF(12.5);
  EXPECT_EQ(stringRepresentation(font),
            family + QStringLiteral("/12")); // halves go to the even neighbour
  font.setPointSizeF(13.5);
  EXPECT_EQ(stringRepresentation(font), family + QStringLiteral("/14"));
  font.setPointSizeF(defaultFontSize());
  EXPECT_EQ(stringRepresentation(font), family);
  const QFont read = fontWithStringRepresentation(family);
  EXPECT_EQ(read.family(), family);
  EXPECT_EQ(read.pointSizeF(), defaultFontSize());
  EXPECT_EQ(fontWithStringRepresentation(family + QStringLiteral("/abc")).pointSizeF(),
            defaultFontSize());

  EXPECT_EQ(displayType(font), u"Regular");
  EXPECT_EQ(displayType(systemFont(12, SystemFontWeight::semibold)), u"Semi-Bold");
  QFont twelve(family);
  twelve.setPointSizeF(12);
  EXPECT_EQ(displayNameAndSize(twelve), family + QStringLiteral(" 12"));
}

TEST_F(FontStringForm, LineHeightIsWholeAndCoversTheFont) {
  const QFont font = systemFont(13);
  const double height = lineHeight(font);
  EXPECT_EQ(height, std::ceil(height));
  EXPECT_GE(height, QFontMetricsF(font).height());
  EXPECT_GT(lineHeight(systemFont(26)), height);
}
