#include "RecordTestSupport.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(CommonRecords, UidAndPathsFollowTheMirrors) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    auto local = f.book(nullptr, QStringLiteral("LB"));
    auto shared = f.book(account, QStringLiteral("SB"));
    auto card = f.card(local, QStringLiteral("C1"));
    auto cardOfAccount = f.card(shared, QStringLiteral("C2"));
    auto bare = f.insert<ContactMO>(QStringLiteral("Contact"));
    bare->setParentContainerDirect(shared);
    auto bareBook = f.insert<BookMO>(QStringLiteral("Book"));
    struct Row {
      std::shared_ptr<CommonDataMO> record;
      QString uid, path;
    };
    const Row rows[] = {
        {card, "C1", "C1/LB/local"},
        {cardOfAccount, "C2", "C2/SB/ACC"},
        {local, "LB", "LB/local"},
        {bare, "", "//"}, // no mirror: no uid, and no account even in an account's book
        {bareBook, "", "/"},
    };
    for (const Row& r : rows) {
      EXPECT_EQ(r.record->uid(), r.uid);
      EXPECT_EQ(r.record->pathToServiceUID(), r.path) << r.uid.toStdString();
    }
    EXPECT_FALSE(bare->getRemoteService());
    EXPECT_EQ(cardOfAccount->getRemoteService(), account);
    EXPECT_EQ(bareBook->containerPathUID(), QString());
    EXPECT_TRUE(card->isChild() && local->isContainer() && !card->isContainer());
    EXPECT_EQ(card->parentContainer(), local);
    EXPECT_EQ(local->parentContainer(), local);
  });
}

TEST(CommonRecords, ChangedChecksumKeys) {
  using Dict = std::optional<QMap<QString, QString>>;
  const QMap<QString, QString> a{{"a", "1"}, {"b", "2"}}, b{{"a", "1"}, {"c", "3"}};
  EXPECT_EQ(CommonDataMO::changedKeysBetweenChecksumDicts(a, b), (QSet<QString>{"b", "c"}));
  EXPECT_TRUE(CommonDataMO::changedKeysBetweenChecksumDicts(Dict(), Dict()).isEmpty());
  EXPECT_EQ(CommonDataMO::changedKeysBetweenChecksumDicts(a, Dict()), (QSet<QString>{"a", "b"}));
  EXPECT_EQ(CommonDataMO::changedKeysBetweenChecksumDicts(
                a, QMap<QString, QString>{{"a", "10"}, {"b", "2"}}),
            (QSet<QString>{"a"}));
}

TEST(CommonRecords, CachesHoldDecodedValuesUntilAChangeOrAFault) {
  RecordFixture f;
  f.run([&] {
    auto book = f.book();
    book->setTitleStr(QStringLiteral("  Friends \n and family "));
    EXPECT_EQ(book->titleStr(), QStringLiteral("  Friends \n and family "));
    EXPECT_EQ(book->titleAttributedTrimmedStr()->string(), QStringLiteral("Friends   and family"));
    EXPECT_EQ(book->titleAttributedTrimmedWithLineBreaksStr()->string(),
              QStringLiteral("Friends \n and family"));
    EXPECT_TRUE(book->cached<basis::AttributedString>(QStringLiteral("title")));
    EXPECT_TRUE(book->customCached<basis::AttributedString>(QStringLiteral("titleTrimmed")));
    // Any change drops that key and every derived value.
    book->setCustomCachedValue(1, QStringLiteral("derived"));
    book->setValue(QStringLiteral("location"), QStringLiteral("Bern"));
    EXPECT_TRUE(book->customValueCache().isEmpty());
    EXPECT_TRUE(book->cached<basis::AttributedString>(QStringLiteral("title")));
    book->setTitleStr(QString());
    EXPECT_TRUE(book->value(QStringLiteral("title")).isNull())
        << "an empty title is stored as none";
    EXPECT_FALSE(book->titleStr());
    // A value of the wrong kind reads as none.
    book->setValue(QStringLiteral("content"), QByteArray("not an archive"));
    EXPECT_FALSE(book->contentStr());

    EXPECT_FALSE(book->setColorValue(QColor(0, 0, 0), QStringLiteral("localColor")))
        << "unset reads as black";
    EXPECT_TRUE(book->setLocalColorAsColor(QColor(0x2f, 0x7a, 0xff)));
    EXPECT_FALSE(book->setLocalColorAsColor(QColor(0x2f, 0x7a, 0xff)));
    EXPECT_EQ(book->localColorAsString(), QString::number(0x2f7aff));

    const auto date = DXCalendarDate::initWithStringRepresentation(QStringLiteral("728380800:UTC"));
    ASSERT_TRUE(date);
    EXPECT_TRUE(book->setCalendarDateValue(date, QStringLiteral("location")));
    EXPECT_FALSE(book->setCalendarDateValue(date, QStringLiteral("location")));
    EXPECT_EQ(book->calendarDateValueForKey(QStringLiteral("location"))->stringRepresentation(),
              date->stringRepresentation());
    EXPECT_TRUE(book->setCalendarDateValue(std::nullopt, QStringLiteral("location")));

    const QString font = QStringLiteral("localFont");
    EXPECT_FALSE(book->fontValueForKey(font));
    EXPECT_TRUE(book->setFontValue(ArchivedFont{QStringLiteral("DejaVu Sans/12")}, font));
    EXPECT_FALSE(book->setFontValue(ArchivedFont{QStringLiteral("DejaVu Sans/12")}, font));
    book->clearCache();
    EXPECT_EQ(book->fontValueForKey(font)->storedForm, QStringLiteral("DejaVu Sans/12"));
    EXPECT_TRUE(book->setFontValue(std::nullopt, font));
    EXPECT_TRUE(book->value(font).isNull());
    EXPECT_FALSE(book->calendarDateValueForKey(QStringLiteral("location")));
  });
}

TEST(CommonRecords, SyncDataDependentValuesExpireWithTheAccountsMarker) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceExchange);
    auto book = f.book(account);
    f.taskManager->markers[QStringLiteral("ACCOUNT")] = "v1";
    book->setSyncDataDependentCustomCachedValue(7, QStringLiteral("k"), account.get());
    EXPECT_EQ(std::any_cast<int>(book->syncDataDependentCustomCachedValueForKey(QStringLiteral("k"),
                                                                                account.get())),
              7);
    f.taskManager->markers[QStringLiteral("ACCOUNT")] = "v2";
    EXPECT_FALSE(book->syncDataDependentCustomCachedValueForKey(QStringLiteral("k"), account.get())
                     .has_value());
    EXPECT_TRUE(book->customValueCache().isEmpty()) << "both entries are gone";
  });
}

TEST(CommonRecords, CapabilitiesFollowTheOwningAccount) {
  RecordFixture f;
  f.run([&] {
    struct Row {
      QString kind;
      long long type;
      bool attachments, privateCards;
    };
    const Row rows[] = {
        {QString(), 0, true, true},
        {kServiceCardDAV, 0, true, false},
        {kServiceExchange, 0, true, true},
        {kServiceMSGraph, 25, false, true},
        {kServiceBonjourSubscribe, 0, true, false},
    };
    int n = 0;
    for (const Row& r : rows) {
      auto account = r.kind.isEmpty() ? nullptr : f.account(r.kind, QString::number(++n));
      if (account) account->setValue(QStringLiteral("serviceType"), r.type);
      auto card = f.card(f.book(account, QStringLiteral("B") + QString::number(n)));
      EXPECT_EQ(card->canHoldAttachments(), r.attachments) << r.kind.toStdString();
      EXPECT_EQ(card->canHoldPrivateContacts(), r.privateCards) << r.kind.toStdString();
    }
  });
}
