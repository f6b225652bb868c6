#include "CardTestSupport.h"

#include "ZentactModel/Utilities/ContactNameFormatter.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

basis::Value::Dictionary individual(const char* first, const char* middle, const char* last,
                                    long long order) {
  basis::Value::Dictionary d;
  d.insert(QStringLiteral("firstName"), QString::fromUtf8(first));
  if (middle) d.insert(QStringLiteral("middleName"), QString::fromUtf8(middle));
  d.insert(QStringLiteral("lastName"), QString::fromUtf8(last));
  d.insert(QStringLiteral("nameOrder"), static_cast<std::int64_t>(order));
  return d;
}

TEST(ContactNameFormatterTest, NameOrders) {
  ContactNameFormatter firstLast(individual("John", "Paul", "Smith", 1));
  EXPECT_EQ(firstLast.formattedName(false, NameOrderType::byDefault),
            QStringLiteral("John Paul Smith"));
  EXPECT_EQ(firstLast.abbreviation(false, NameOrderType::byDefault), QStringLiteral("JP"));

  ContactNameFormatter lastFirst(individual("John", "Paul", "Smith", 2));
  EXPECT_EQ(lastFirst.formattedName(false, NameOrderType::byDefault),
            QStringLiteral("Smith John Paul"));
  EXPECT_EQ(lastFirst.abbreviation(false, NameOrderType::byDefault), QStringLiteral("SJ"));

  // No order anywhere: the last name is left out.
  ContactNameFormatter unset(individual("John", nullptr, "Smith", 0));
  EXPECT_EQ(unset.formattedName(false, NameOrderType::byDefault), QStringLiteral("John"));

  // Kanji in the last name turns the order to last-first for good.
  ContactNameFormatter kanji(individual("太郎", nullptr, "山田", 1));
  EXPECT_EQ(kanji.personName(NameOrderType::firstLast), QStringLiteral("山田 太郎"));
  EXPECT_EQ(kanji.formattedName(false, NameOrderType::firstLast), QStringLiteral("山田 太郎"));
  kanji.lastName = QStringLiteral("Yamada");
  EXPECT_EQ(kanji.formattedName(false, NameOrderType::firstLast), QStringLiteral("Yamada 太郎"));
}

TEST(ContactNameFormatterTest, TypesAndFallbacks) {
  basis::Value::Dictionary org;
  org.insert(QStringLiteral("title"), QStringLiteral("acme corp"));
  org.insert(QStringLiteral("contactType"), std::int64_t{1});
  ContactNameFormatter company(org);
  EXPECT_EQ(company.formattedName(false, NameOrderType::firstLast), QStringLiteral("acme corp"));
  EXPECT_EQ(company.abbreviation(false, NameOrderType::firstLast), QStringLiteral("a"));

  basis::Value::Dictionary group;
  group.insert(QStringLiteral("title"), QStringLiteral("--"));
  group.insert(QStringLiteral("contactType"), std::int64_t{2});
  group.insert(QStringLiteral("firstName"), QStringLiteral("Ann"));
  ContactNameFormatter team(group);
  EXPECT_EQ(team.formattedName(false, NameOrderType::firstLast), QStringLiteral("--"));
  EXPECT_EQ(team.abbreviation(false, NameOrderType::firstLast), QString());
  // Asked as an individual, the group formats its name parts.
  EXPECT_EQ(team.formattedName(true, NameOrderType::firstLast), QStringLiteral("Ann"));

  ContactNameFormatter nick(QStringLiteral("John"));
  nick.title.reset();
  nick.firstName = QStringLiteral("John");
  nick.nickName = QStringLiteral("Jo");
  EXPECT_EQ(nick.abbreviation(false, NameOrderType::firstLast), QStringLiteral("JJ"));

  ContactNameFormatter mailOnly(basis::Value::Dictionary{});
  mailOnly.title.reset();
  mailOnly.email = QStringLiteral("jane.doe@example.com");
  EXPECT_EQ(mailOnly.formattedName(false, NameOrderType::firstLast), QStringLiteral("jane.doe"));
  EXPECT_EQ(mailOnly.formattedName(true, NameOrderType::firstLast), QString());
  EXPECT_EQ(mailOnly.abbreviation(false, NameOrderType::firstLast), QStringLiteral("J"));
}

TEST(ContactNameFormatterTest, PlainNames) {
  ContactNameFormatter four(QStringLiteral("Mary Ann van Dyke"));
  EXPECT_EQ(four.firstName, QStringLiteral("Mary"));
  EXPECT_EQ(four.middleName, QStringLiteral("Ann"));
  EXPECT_EQ(four.lastName, QStringLiteral("van Dyke"));
  ContactNameFormatter one(QStringLiteral("Cher"));
  EXPECT_EQ(one.title, QStringLiteral("Cher"));
  EXPECT_FALSE(one.firstName);
}

TEST(ContactNameFormatterTest, FirstLetters) {
  const QString emoji = QString::fromUtf8("😀");
  struct Row {
    std::optional<QString> text, expected;
  } rows[] = {
      {QStringLiteral("..7up"), QStringLiteral("7")},
      {QStringLiteral("!?"), std::nullopt},
      {emoji + QStringLiteral("Zoe"), QStringLiteral("Z")},
      // A whole emoji, never half of its surrogate pair.
      {emoji, emoji},
      {QStringLiteral("élan"), QStringLiteral("é")},
      {QString(), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& r : rows)
    EXPECT_EQ(ContactNameFormatter::firstLetterOfString(r.text), r.expected)
        << r.text.value_or("(none)").toStdString();
  EXPECT_EQ(ContactNameFormatter::firstTwoLettersOfString(QStringLiteral("ab")),
            QStringLiteral("AB"));
  EXPECT_EQ(ContactNameFormatter::firstTwoLettersOfString(emoji + emoji + emoji), emoji + emoji);
  EXPECT_EQ(ContactNameFormatter::firstTwoLettersOfString(std::nullopt), QString());
}

class ContactNameFormatterCardTest : public cardtest::CardFixture, public ::testing::Test {};

TEST_F(ContactNameFormatterCardTest, ReadsTheCard) {
  run([&] {
    auto c = card(book(), QStringLiteral("C1"));
    c->setValue(QStringLiteral("firstName"), QStringLiteral("Jean|&|Luc"));
    c->setValue(QStringLiteral("lastName"), QStringLiteral("Picard"));
    c->setValue(QStringLiteral("suffix"), QStringLiteral("Sr.|&|PhD"));
    c->setValue(QStringLiteral("nameOrder"), std::int64_t{1});
    field(c, 12, 0, QStringLiteral("JL"));
    ContactNameFormatter names(*c, false);
    EXPECT_EQ(names.formattedName(false, NameOrderType::byDefault),
              QStringLiteral("Jean Luc Picard Sr., PhD"));
    EXPECT_EQ(names.nickName, QStringLiteral("JL"));

    auto org = card(book(), QStringLiteral("C2"));
    org->setContactTypeInt(1);
    org->setTitleStr(QStringLiteral("Title Inc"));
    field(org, 14, 0, QStringLiteral("|&|Research"));
    EXPECT_EQ(ContactNameFormatter(*org, false).formattedName(false, NameOrderType::firstLast),
              QStringLiteral("Research"));
  });
}

} // namespace
