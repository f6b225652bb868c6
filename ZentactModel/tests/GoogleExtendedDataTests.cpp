#include "RecordTestSupport.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(GoogleExtendedData, ColourIdentifierAndWorkspace) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    auto colors = f.insert<GoogleExtendedDataMO>(QStringLiteral("GoogleExtendedData"));
    colors->setObject(GoogleExtendedDataAttribute::parentObject(), card);
    EXPECT_EQ(colors->colorIdInt(), 0);
    colors->setColorIdInt(0);
    EXPECT_EQ(colors->value(GoogleExtendedDataAttribute::colorId()), basis::Value(0));
    colors->setColorIdInt(4);
    ASSERT_TRUE(f.context->save());
    colors->setColorIdInt(4);
    EXPECT_FALSE(colors->hasChanges());

    EXPECT_FALSE(colors->workspaceId()) << "no Google information on the mirror";
    auto info =
        f.insert<GoogleExtendedSyncableInfoMO>(QStringLiteral("GoogleExtendedSyncableInfo"));
    info->setValue(QStringLiteral("workspaceId"), QStringLiteral("W"));
    info->setObject(QStringLiteral("parentInfo"), card->objectInfo());
    EXPECT_EQ(colors->workspaceId(), QStringLiteral("W"));
  });
}

TEST(GoogleExtendedData, ModifiedSinceLastSynced) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    auto colors = f.insert<GoogleExtendedExtraDataMO>(QStringLiteral("GoogleExtendedExtraData"));
    EXPECT_FALSE(colors->isModifiedSinceLastSynced());
    colors->setValue(GoogleExtendedDataAttribute::localLastModTime(), basis::Date(100));
    EXPECT_FALSE(colors->isModifiedSinceLastSynced()) << "no owner";
    colors->markSynced();
    EXPECT_EQ(colors->value(GoogleExtendedDataAttribute::localLastModTime()),
              basis::Value(basis::Date(100)))
        << "nothing changes without an owner";

    colors->setObject(GoogleExtendedDataAttribute::parentObject(), card);
    EXPECT_TRUE(colors->isModifiedSinceLastSynced()) << "never synced";
    colors->setValue(GoogleExtendedDataAttribute::localLastSyncedTime(), basis::Date(100));
    EXPECT_FALSE(colors->isModifiedSinceLastSynced());

    card->objectInfo()->setSyncedDateTime(std::nullopt);
    colors->markSynced();
    EXPECT_TRUE(colors->value(GoogleExtendedDataAttribute::localLastModTime()).isNull());
    EXPECT_TRUE(colors->value(GoogleExtendedDataAttribute::localLastSyncedTime()).isNull());
    card->objectInfo()->setSyncedDateTime(basis::Date(200));
    colors->setValue(GoogleExtendedDataAttribute::localLastModTime(), basis::Date(300));
    colors->markSynced();
    EXPECT_FALSE(colors->isModifiedSinceLastSynced());

    colors->setValue(GoogleExtendedDataAttribute::localLastModTime(), basis::Date(400));
    f.context->deleteObject(card);
    EXPECT_FALSE(colors->isModifiedSinceLastSynced()) << "the owner is gone";
  });
}
