#include "RecordTestSupport.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(CardSource, SourceNameAndNameColour) {
  RecordFixture f;
  f.run([&] {
    auto local = f.book();
    auto card = f.card(local);
    EXPECT_EQ(card->sourceName(), QStringLiteral("On My Mac"));
    local->setTitleStr(QStringLiteral("Family"));
    EXPECT_EQ(card->sourceName(), QStringLiteral("On My Mac - Family"));
    auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    account->setValue(QStringLiteral("title"), QStringLiteral("Work server"));
    auto remote = f.card(f.book(account, QStringLiteral("B2")), QStringLiteral("C2"));
    EXPECT_EQ(remote->sourceName(), account->nameForService(f.context));

    std::optional<QColor> color = QColor(1, 2, 3);
    QFont font;
    card->getColor(&color, &font, true, false);
    EXPECT_FALSE(color) << "no book colour: the system's label colour";
    local->setValue(QStringLiteral("localColor"), 0xff0000);
    card->getColor(&color, nullptr, false, false);
    EXPECT_EQ(color, QColor(255, 0, 0));
  });
}

TEST(CardSource, GlobalUID) {
  RecordFixture f;
  f.run([&] {
    auto exchangeCard = f.card(f.book(f.account(kServiceExchange, QStringLiteral("EX"))));
    auto remote = f.remote(exchangeCard->objectInfo(), 3);
    EXPECT_EQ(exchangeCard->contactGlobalUID(), QStringLiteral("CARD")) << "no remote ID yet";
    remote->setValue(QStringLiteral("remoteID"), QStringLiteral("AAMk="));
    EXPECT_EQ(exchangeCard->contactGlobalUID(), QStringLiteral("AAMk="));

    auto davCard =
        f.card(f.book(f.account(kServiceCardDAV, QStringLiteral("D")), QStringLiteral("B2")),
               QStringLiteral("DAV-CARD"));
    f.remote(davCard->objectInfo(), 3)
        ->setValue(QStringLiteral("remoteID"), QStringLiteral("x.vcf"));
    EXPECT_EQ(davCard->contactGlobalUID(), QStringLiteral("DAV-CARD"));

    auto bare = f.insert<ContactMO>(QStringLiteral("Contact"));
    EXPECT_FALSE(bare->contactGlobalUID());
  });
}
