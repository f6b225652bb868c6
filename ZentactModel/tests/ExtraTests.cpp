#include "RecordTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace recordtest;

TEST(Extras, MakingStampsTheCardUnlessSyncingOrAsked) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    auto mirror = card->realSyncableInfo();
    auto field = ExtraDataMO::makeExtra(QStringLiteral("Field"), card, f.context, false, true);
    EXPECT_EQ(field->entity().name(), QStringLiteral("FieldData"));
    EXPECT_EQ(asExtraObject(field)->parentObject(), card);
    EXPECT_EQ(asExtraObject(field)->uid()->size(), 36);
    EXPECT_FALSE(mirror->dateTimeUserModification()) << "syncing: not stamped";
    ExtraDataMO::makeExtra(QStringLiteral("ContactAttachment"), card, f.context, true, false);
    EXPECT_FALSE(mirror->dateTimeUserModification()) << "asked to skip";
    auto attachment =
        ExtraDataMO::makeExtra(QStringLiteral("ContactAttachment"), card, f.context, false, false);
    EXPECT_EQ(attachment->entity().name(), QStringLiteral("ContactAttachmentExtra"));
    EXPECT_TRUE(mirror->dateTimeUserModification());
    EXPECT_EQ(mirror->lastModBy(), QStringLiteral("Me"));
    EXPECT_EQ(card->extraDataOfType(QStringLiteral("FieldData"), *asExtraObject(field)->uid()),
              field);
    EXPECT_FALSE(card->extraDataOfType(QStringLiteral("Label"), *asExtraObject(field)->uid()));
    EXPECT_EQ(card->allExtrasForRelationships().size(), 3);
  });
}

TEST(Extras, RefusedEntitiesLeaveNothingBehind) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    const auto before = f.context->insertedObjects().size();
    try {
      ExtraDataMO::makeExtra(QStringLiteral("GoogleExtendedExtraData"), card, f.context, false,
                             false);
      FAIL() << "refused";
    } catch (const std::invalid_argument& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(" mapped to GoogleExtendedExtraData."));
    }
    EXPECT_THROW(ExtraDataMO::makeExtra(QStringLiteral("Book"), card, f.context, false, false),
                 std::invalid_argument);
    EXPECT_EQ(f.context->insertedObjects().size(), before);
  });
}

TEST(Extras, CopyingAndDeleting) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    auto target = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("C2"));
    auto source = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachmentExtra"), card, f.context,
                                         false, true);
    source->setValue(QStringLiteral("fileName"), QStringLiteral("a.txt"));
    // The copy keeps the uid and so the stored file: nothing is copied on disk.
    const QString from =
        *as<ContactAttachmentExtraMO>(source)->pathForAttachmentByExpandingResourceURLs(false);
    auto copy = ExtraDataMO::makeExtraWithExtra(source, target, f.context, false, true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(as<ContactAttachmentExtraMO>(copy)->pathForAttachmentByExpandingResourceURLs(false),
              from);
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_EQ(asExtraObject(copy)->uid(), asExtraObject(source)->uid());
    EXPECT_EQ(asExtraObject(copy)->parentObject(), target);

    auto field = ExtraDataMO::makeExtra(QStringLiteral("FieldData"), card, f.context, false, true);
    ExtraDataMO::deleteExtra(field, f.context, false, false);
    EXPECT_TRUE(field->isDeleted());
    EXPECT_TRUE(card->realSyncableInfo()->dateTimeUserModification());
  });
}

TEST(Extras, PreservedAttributesFollowTheSimilarityHash) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    auto old = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachmentExtra"), card, f.context,
                                      false, true);
    old->setValue(QStringLiteral("localFilePath"), QStringLiteral("/x"));
    old->setValue(QStringLiteral("localFileModTime"), basis::Date(1.0));
    const auto kept = asExtraObject(old)->preservedAttributes();
    EXPECT_TRUE(kept.contains(QStringLiteral("uid")) &&
                kept.contains(QStringLiteral("localFilePath")));
    EXPECT_FALSE(kept.contains(QStringLiteral("localFileModTime")));
    basis::Value::Dictionary byHash{{asExtraObject(old)->similarityHash(), kept}};
    auto first = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachmentExtra"), card, true,
                                        f.context, false, true);
    auto second = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachmentExtra"), card, true,
                                         f.context, false, true);
    asExtraObject(first)->assignUIDIfNeeded(&byHash);
    asExtraObject(second)->assignUIDIfNeeded(&byHash);
    EXPECT_EQ(asExtraObject(first)->uid(), asExtraObject(old)->uid());
    EXPECT_EQ(stringValue(*first, QStringLiteral("localFilePath")), QStringLiteral("/x"));
    EXPECT_NE(asExtraObject(second)->uid(), asExtraObject(old)->uid());
  });
}

TEST(Extras, LegacyAttachmentRecordsAnswerAsCurrentOnesDo) {
  RecordFixture f;
  f.run([&] {
    auto record = f.context->insertNewObject(QStringLiteral("ContactAttachment"));
    auto legacy = std::dynamic_pointer_cast<ContactAttachmentMO>(record);
    ASSERT_TRUE(legacy) << "the legacy entity makes its own record class";
    EXPECT_TRUE(legacy->isFileAttachment());
    EXPECT_FALSE(legacy->isExternalResourceURL());
    legacy->setValue(FileAttachmentAttribute::fileName(), QStringLiteral("scan.pdf"));
    EXPECT_EQ(legacy->attachmentFileName(), QStringLiteral("scan.pdf"));
    legacy->setValue(FileAttachmentAttribute::externalURL(), QStringLiteral("https://x.org/files/cv.pdf"));
    legacy->setValue(FileAttachmentAttribute::url(), QStringLiteral("server-17"));
    legacy->setAttachmentTypeInt(3);
    EXPECT_TRUE(legacy->isExternalResourceURL());
    EXPECT_FALSE(legacy->isFileAttachment());
    EXPECT_EQ(legacy->dynAttachmentID(), QStringLiteral("server-17"));
    EXPECT_EQ(legacy->attachmentTypeInt(), 3u);
    EXPECT_EQ(legacy->attachmentFileName(), QStringLiteral("scan.pdf")) << "a name given wins over the link";
    legacy->setValue(FileAttachmentAttribute::fileName(), basis::Value());
    EXPECT_EQ(legacy->attachmentFileName(), QStringLiteral("cv.pdf"));

    auto current = ExtraDataMO::makeExtra(QStringLiteral("ContactAttachment"), f.card(f.book()), f.context, true, false);
    auto extra = std::dynamic_pointer_cast<ContactAttachmentExtraMO>(current);
    ASSERT_TRUE(extra);
    extra->setValue(FileAttachmentExtraAttribute::externalURL(), QStringLiteral("https://docs.google.com/d/1"));
    EXPECT_EQ(extra->attachmentFileName(), QStringLiteral("https://docs.google.com/d/1"));
  });
}
