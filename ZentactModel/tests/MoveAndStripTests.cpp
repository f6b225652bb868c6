#include "RecordTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace recordtest;

TEST(MovingCards, NewMirrorNewUidsAndTheFilesFollow) {
  RecordFixture f;
  f.run([&] {
    auto from = f.book(nullptr, QStringLiteral("FROM"));
    auto to = f.book(nullptr, QStringLiteral("TO"));
    auto card = f.card(from, QStringLiteral("CARD"));
    card->setAccessTypeInt(kAccessReadWrite);
    auto oldMirror = card->realSyncableInfo();
    auto attachment = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachmentExtra"), card,
                                             f.context, false, true);
    attachment->setValue(QStringLiteral("fileName"), QStringLiteral("a.txt"));
    const QString before =
        *as<ContactAttachmentExtraMO>(attachment)->pathForAttachmentByExpandingResourceURLs(false);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(before).absolutePath()));
    QFile file(before);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString oldAttachmentUID = *asExtraObject(attachment)->uid();

    auto readOnly = f.book(f.account(kServiceCardDAV), QStringLiteral("RO"));
    readOnly->setSubscriptionSyncStatusInt(SubscriptionSyncStatus::incremental);
    f.remote(readOnly->objectInfo(), 2);
    QHash<QString, QString> map;
    EXPECT_FALSE(oldMirror->moveChildToContainer(readOnly, &map, false, f.context));
    EXPECT_EQ(card->parentContainerDirect(), from);

    auto moved = oldMirror->moveChildToContainer(to, &map, false, f.context);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->realObjectData(), card);
    EXPECT_EQ(card->parentContainerDirect(), to);
    EXPECT_FALSE(oldMirror->objectData()) << "the old mirror stands for the deletion";
    EXPECT_EQ(map.value(QStringLiteral("CARD")), moved->uid());
    EXPECT_EQ(map.value(oldAttachmentUID), asExtraObject(attachment)->uid());
    EXPECT_FALSE(QFile::exists(before));
    EXPECT_TRUE(QFile::exists(*as<ContactAttachmentExtraMO>(attachment)
                                   ->pathForAttachmentByExpandingResourceURLs(false)));
    EXPECT_TRUE(oldMirror->dateTimeUserModification() && moved->dateTimeUserModification());

    auto exchangeCard =
        f.card(f.book(f.account(kServiceExchange, QStringLiteral("EX")), QStringLiteral("EB")),
               QStringLiteral("EC"));
    exchangeCard->setAccessTypeInt(kAccessReadWrite);
    EXPECT_THROW(
        exchangeCard->realSyncableInfo()->moveChildToContainer(to, nullptr, false, f.context),
        RecordServiceMissing);
  });
}

TEST(StrippingExtras, KeepsPreservedAttributesAndSparesWhatIsAsked) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    auto field = ExtraDataMO::makeExtra(QStringLiteral("FieldData"), card, f.context, false, true);
    field->setValue(QStringLiteral("fieldString"), QStringLiteral("x"));
    auto file = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachmentExtra"), card, f.context,
                                       false, true);
    // An empty link makes neither a file of its own nor a link: not managed.
    auto photo = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachmentExtra"), card, f.context,
                                        false, true);
    photo->setValue(QStringLiteral("fileURL"), QString());
    const auto kept = card->attributeDictByStrippingExtras(false, false, QStringList{"FieldData"},
                                                           f.context, true);
    EXPECT_FALSE(field->isDeleted()) << "excluded entity";
    EXPECT_FALSE(file->isDeleted()) << "a managed attachment";
    EXPECT_TRUE(photo->isDeleted());
    EXPECT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.contains(QStringLiteral("ContactAttachmentExtra")));
    card->attributeDictByStrippingExtras(false, true, std::nullopt, f.context, true);
    EXPECT_TRUE(field->isDeleted() && file->isDeleted());
  });
}
