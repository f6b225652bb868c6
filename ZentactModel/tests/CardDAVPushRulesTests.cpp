// Rules of the card push that need no server: the canonical iCloud filename of a UID and
// Google's X-CUSTOM type.

#include "Vcardine/VCard.h"
#include "Vcardine/VCardProperty.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;

TEST(CardDAVPushRules, CanonicalICloudFilenamesEscapeWhatAPathSegmentMayNotHold) {
  struct Row {
    const char* uid;
    const char* filename;
  } rows[] = {
      {"AbC-1.2_3~4", "AbC-1.2_3~4.vcf"},
      {"a/b;c?d#e%f", "a%2Fb%3Bc%3Fd%23e%25f.vcf"},
      {"x y", "x%20y.vcf"},
      {"\xc3\xa9", "%C3%A9.vcf"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CardDAVSyncTask::canonicalICloudContactFilenameForUID(QString::fromUtf8(row.uid)),
              QString::fromUtf8(row.filename))
        << row.uid;
}

TEST(CardDAVPushRules, GoogleLosesOnlyALonePrefTypeOfXCustom) {
  auto card = vcard::VCard::firstvCardFromString(
      QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nX-CUSTOM;TYPE=PREF:one\r\n"
                     "X-CUSTOM;TYPE=pref,work:two\r\nX-CUSTOM;TYPE=home:three\r\nEND:VCARD\r\n"));
  ASSERT_TRUE(card);
  CardDAVSyncTask task;
  task.applyGoogleCardDAVCompatibilityToVCard(*card, nullptr);
  QStringList types;
  for (const auto& property : *card->propertiesWithName(QStringLiteral("X-CUSTOM"))) {
    auto type = property->parameterWithName(QStringLiteral("TYPE"));
    types.append(type ? type->values().join(u',') : QStringLiteral("-"));
  }
  EXPECT_EQ(types, (QStringList{QStringLiteral("-"), QStringLiteral("pref,work"),
                                QStringLiteral("home")}));
}

} // namespace
