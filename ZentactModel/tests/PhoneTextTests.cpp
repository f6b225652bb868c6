// Phone texts in display, dialing and comparison forms.

#include "CardTestSupport.h"

#include "VantoCore/Phone/QPPhoneFormat.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(PhoneTextTest, DisplayStyles) {
  const std::optional<QString> us = QStringLiteral("US");
  const QString number = QStringLiteral("(650) 253-0000");
  EXPECT_EQ(PhoneText::displayStringForPhoneString(number, us, 0), number);
  EXPECT_FALSE(PhoneText::displayStringForPhoneString(std::nullopt, us, 2));
  EXPECT_EQ(PhoneText::displayStringForPhoneString(number, us, 2),
            QStringLiteral("+1 650-253-0000"));
  EXPECT_EQ(PhoneText::displayStringForPhoneString(number, us, 3),
            QStringLiteral("(650) 253-0000"));
  // An extension is kept as written after one space.
  EXPECT_EQ(PhoneText::displayStringForPhoneString(QStringLiteral("650 253 0000 ext. 12"), us, 2),
            QStringLiteral("+1 650-253-0000 ext. 12"));
  // A vanity number and a nine-digit North American number are never validated.
  for (const QString& text : {QStringLiteral("1-800-FLOWERS"), QStringLiteral("650 253 000")}) {
    EXPECT_FALSE(PhoneText::libraryDisplayString(text, us, 2)) << text.toStdString();
    EXPECT_EQ(PhoneText::displayStringForPhoneString(text, us, 2),
              PhoneText::legacyDisplayStringForPhoneString(text, us));
    EXPECT_EQ(PhoneText::dialingString(text, us), QPPhoneFormat(*us).formatForDialing(text));
  }
}

TEST(PhoneTextTest, FieldsPrefixesAndSchemes) {
  cardtest::CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    auto phone = f.field(c, 18, 0, QStringLiteral("+44 20 7946 0018"));
    EXPECT_EQ(phone->rawPhoneFromPhoneFieldWithCountryCode(QStringLiteral("US"), false),
              QStringLiteral("+442079460018"));
    EXPECT_EQ(phone->rawPhoneFromPhoneFieldWithCountryCode(QStringLiteral("US"), true),
              QStringLiteral("442079460018"));
    EXPECT_EQ(phone->comparisonStringForPhoneField(), QStringLiteral("442079460018"));
    phone->setFieldString(QStringLiteral("   "));
    EXPECT_FALSE(phone->rawPhoneFromPhoneFieldWithCountryCode(std::nullopt, true));
    EXPECT_FALSE(phone->comparisonStringForPhoneField());
  });
  EXPECT_EQ(PhoneText::phoneFromString(QStringLiteral("TEL:123")), QStringLiteral("123"));
  EXPECT_EQ(PhoneText::phoneFromString(QStringLiteral("tel123")), QStringLiteral("tel123"));
  struct Row {
    const char* in;
    const char* out;
  };
  for (const Row& row :
       {Row{"+4", "+4"}, Row{"+1 650 253 0000", "+1 650 "}, Row{"1 (650) 253", "1 (650) "},
        Row{"01234567", "01234"}, Row{"650-253-0000", "650-"}, Row{"12", "12"}})
    EXPECT_EQ(PhoneText::prefixFromPhoneString(QString::fromUtf8(row.in)),
              QString::fromUtf8(row.out))
        << row.in;
}
