#include "CardTestSupport.h"

#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Shared/Utilities/AutoCompletion.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using Dict = basis::Value::Dictionary;
namespace AC = AutoCompletion;

class AutoCompletionMatchingTest : public cardtest::CardFixture, public ::testing::Test {
protected:
  std::shared_ptr<FieldDataMO> address(const Dict& parts) {
    auto f = field(owner(), 0, 0, std::nullopt);
    f->setFieldDictAsDictionary(parts);
    return f;
  }
  std::shared_ptr<ContactMO> owner() {
    if (!owner_) owner_ = card(book());
    return owner_;
  }
  std::shared_ptr<ContactMO> owner_;
};

TEST_F(AutoCompletionMatchingTest, EmailDomainsKeepTheTypedLocalPart) {
  run([&] {
    for (const char* stored : {"a@Example.com", "b@example.com", "c@example.com", "d@example.org",
                               "e@exa.net", "f@other.com", "g@éxa.com", "no-at-sign"})
      field(owner(), 4, 0, QString::fromUtf8(stored));
    // Each domain as stored: "Example.com" and "example.com" stay apart.
    const QStringList expected = {"me@example.com", "me@Example.com", "me@exa.net",
                                  "me@example.org"};
    EXPECT_EQ(AC::findMatchingEmailDomains(QStringLiteral("me@exa"), context), expected);
    EXPECT_EQ(AC::findMatchingEmailDomains(QStringLiteral("me@EXA"), context), expected);
    EXPECT_TRUE(AC::findMatchingEmailDomains(QStringLiteral("me"), context).isEmpty());
    EXPECT_TRUE(AC::findMatchingEmailDomains(QStringLiteral("me@"), context).isEmpty());
  });
}

TEST_F(AutoCompletionMatchingTest, AddressPartsRankAgreementBeforeFrequency) {
  run([&] {
    const QString street = QStringLiteral("street");
    address({{street, "1 Main"}, {"city", "Springfield"}, {"state", "IL"}});
    address({{street, "2 Main"}, {"city", "Salem"}, {"state", "OR"}});
    address({{street, "3 Main"}, {"city", "Salem"}, {"state", "OR"}});
    address({{street, "4 Main"}, {"city", "Shelbyville"}, {"state", "il"}});
    address({{street, "5 Main"}, {"city", "Portland"}});
    address({{"city", "Nowhere"}, {"country", " Freedonia "}});
    const Dict inIllinois{{"state", "IL"}};

    EXPECT_EQ(
        AC::findMatchingAddressStrings(QStringLiteral("s"), "city", inIllinois, false, context),
        (QStringList{"Shelbyville", "Springfield", "Salem"}));
    EXPECT_EQ(AC::findMatchingAddressStrings(std::nullopt, "city", inIllinois, true, context),
              (QStringList{"Shelbyville", "Springfield"}))
        << "an address without a state is rejected too";
    // Cities only of addresses with a street; countries from any address, trimmed.
    EXPECT_EQ(AC::findMatchingAddressStrings(std::nullopt, "city", std::nullopt, false, context),
              (QStringList{"Salem", "Portland", "Shelbyville", "Springfield"}));
    EXPECT_EQ(AC::findMatchingAddressStrings(std::nullopt, "country", std::nullopt, false, context),
              QStringList{"Freedonia"});
    EXPECT_TRUE(AC::findMatchingAddressStrings(QString(""), "city", std::nullopt, false, context)
                    .isEmpty());
  });
}

TEST_F(AutoCompletionMatchingTest, FieldValuesEntriesAndCardAttributes) {
  run([&] {
    for (const char* title : {"Engineer", "Engineer", "emma", "Émile", "Boss"})
      field(owner(), 19, 0, QString::fromUtf8(title));
    field(owner(), 19, 0x1000, QStringLiteral("Elder"));
    // Only the field-value search ignores diacritics.
    EXPECT_EQ(AC::findMatchingFieldStrings(QStringLiteral("e"), 19, 0, context),
              (QStringList{"Engineer", "emma", "Émile"}));
    EXPECT_EQ(AC::findMatchingFieldStrings(QStringLiteral("E"), 19, AC::kAnyLabelType, context),
              (QStringList{"Engineer", "Elder", "emma", "Émile"}));
    EXPECT_EQ(AC::findMatchingFieldStrings(std::nullopt, 19, 0x1000, context),
              QStringList{"Elder"});
    EXPECT_TRUE(AC::findMatchingFieldStrings(QString(""), 19, 0, context).isEmpty());

    for (const char* org : {"Acme|&|", "Acme|&|Sales", "beta|&|Sales", "Été|&|x"})
      field(owner(), 14, 0, QString::fromUtf8(org));
    EXPECT_EQ(AC::findMatchingFieldStringList(std::nullopt, 14, 1, context),
              (QStringList{"Sales", "x"}));
    EXPECT_EQ(AC::findMatchingFieldStringList(QStringLiteral("ACM"), 14, 0, context),
              QStringList{"Acme"});
    EXPECT_TRUE(AC::findMatchingFieldStringList(QStringLiteral("e"), 14, 0, context).isEmpty());

    for (const char* name : {"Anna", "anna", "Ánna", "Bob"})
      card(book())->setValue(QStringLiteral("firstName"), QString::fromUtf8(name));
    EXPECT_EQ(AC::findMatchingDatabaseStrings(QStringLiteral("an"), "firstName", context),
              (QStringList{"Anna", "anna", "Ánna"}));
  });
}

TEST_F(AutoCompletionMatchingTest, OnlyTheFirstRowsByUidCount) {
  run([&] {
    for (int i = 0; i <= 2000; ++i) {
      auto f = field(owner(), 12, 0, i == 2000 ? QStringLiteral("late") : QStringLiteral("v"));
      f->setUid(QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    ASSERT_TRUE(context->save());
    int seen = 0;
    basis::Error error;
    EXPECT_TRUE(AC::enumerateAutocompleteFieldRows(12, AC::kAnyLabelType, context, &error,
                                                   [&](FieldDataMO&) { ++seen; }));
    EXPECT_EQ(seen, 2000);
    EXPECT_EQ(AC::findMatchingFieldStrings(std::nullopt, 12, AC::kAnyLabelType, context),
              QStringList{"v"});
  });
}

} // namespace
