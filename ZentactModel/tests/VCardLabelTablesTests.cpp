#include "ZentactModel/Utilities/VCardLabelTables.h"

#include <gtest/gtest.h>

using namespace zentact::VCardLabelTables;

namespace {

struct Row {
  const char* text;
  std::optional<int> expected;
  const char* why;
};

TEST(VCardLabelTablesTest, TypeValues) {
  const Row rows[] = {
      {"me", 18, "related 'me'"},
      {"granddaugther", 43, "the spelling other clients write"},
      {"GRANDDAUGTHER", 43, "any letter case"},
      {"granddaughter", std::nullopt, "the correct spelling is no TYPE key"},
      {"date", 16, "not tied to a field type"},
      {"voice", kIgnoredType, "carries no label"},
      {"facebook", 1, "exact key: social network"},
      {"Facebook", 10, "exact key: messaging service"},
      {"FACEBOOK", 1, "ignoring case: the first key in table order"},
      {"TIKTOK", 16, "ignoring case: social 'Tiktok' precedes messaging 'TikTok'"},
      {"textphone", 6, "tty phone"},
      {"significant-other", std::nullopt, "only an X-ABLabel key"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(labelTypeFromType(QString::fromLatin1(r.text)), r.expected) << r.why;
}

TEST(VCardLabelTablesTest, ABLabelTexts) {
  const Row rows[] = {
      {"death", 3, "date of death"},
      {"_$!<Anniversary>!$_", 2, "anniversary"},
      {"_$!<EX-HomePhone2>!$_", 0x200C, "home line 2"},
      {"_$!<HomeFAX>!$_", 0x2002, "home bit with fax"},
      {"assistant", 10, "exact: assistant phone"},
      {"Assistant", 28, "exact: assistant relation"},
      {"ASSISTANT", 10, "ignoring case: first in table order"},
      {"mobile", 3, "ignoring case"},
      {"_$!<Work>!$_", 0x1000, "modifier alone"},
      {"Nothing known", std::nullopt, "custom label"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(labelTypeFromABLabel(QString::fromLatin1(r.text)), r.expected) << r.why;
}

TEST(VCardLabelTablesTest, MessagingServices) {
  EXPECT_EQ(imServiceLabelTypeFromType(QStringLiteral("Microsoft Teams")), 102);
  EXPECT_EQ(imServiceLabelTypeFromType(QStringLiteral("microsoftteams")), 102);
  EXPECT_EQ(imServiceLabelTypeFromType(QStringLiteral("Signal")), 101);
  EXPECT_EQ(imServiceLabelTypeFromType(QStringLiteral("gaduGADU")), 9);
  EXPECT_EQ(imServiceLabelTypeFromType(QStringLiteral("Threema")), std::nullopt);
}

} // namespace
