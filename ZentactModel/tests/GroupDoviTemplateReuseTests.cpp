#include "ZentactModel/GroupDovi/GroupDoviTemplateReuse.h"

#include <gtest/gtest.h>

using namespace zentact;
using Reuse = GroupDoviTemplateReuse;
using Choices = GroupDoviTemplateSendingChoices;
using Recipient = GroupDoviTemplateRecipient;

namespace {

bool readable(const char* json) {
  try {
    Reuse::fromStoredData(QByteArray(json));
    return true;
  } catch (const GroupDoviTemplateReuseError&) {
    return false;
  }
}

bool valid(const Reuse& reuse) {
  try {
    reuse.validate();
    return true;
  } catch (const GroupDoviTemplateReuseError&) {
    return false;
  }
}

Recipient recipient(const char* identity) {
  return {QString::fromUtf8(identity), QStringLiteral("Ann"), std::nullopt,
          Recipient::Selection::included};
}

} // namespace

TEST(GroupDoviTemplateReuse, ReadingRefusesWholeRecords) {
  EXPECT_EQ(Reuse::fromStoredData(std::nullopt), std::nullopt);
  EXPECT_EQ(Reuse::fromStoredData(QByteArray(R"({"version":1})")), Reuse());
  EXPECT_EQ(Reuse::storedData(Reuse()), std::nullopt);
  for (
      const char* bad :
      {"{}", R"({"version":2})", R"({"version":1,"audience":{}})", "not json",
       R"({"version":1,"audience":{"recipients":[{"contactIdentity":"a","displayName":"A","selection":"maybe"}]}})",
       R"({"version":1,"sendingChoices":{"mode":"oneEmail","doviAppID":"m"}})",
       R"({"version":1,"sendingChoices":{"mode":"separateEmails","placement":"rcpt","doviAppID":"m"}})"})
    EXPECT_FALSE(readable(bad)) << bad;
  const auto read = Reuse::fromStoredData(QByteArray(
      R"({"version":1,"extra":true,"audience":{"recipients":[{"contactIdentity":"a","displayName":"A","selectedEmail":null,"selection":"includedDuplicateAddress"}]}})"));
  ASSERT_TRUE(read && read->audience);
  EXPECT_EQ(read->audience->recipients,
            (QList<Recipient>{{QStringLiteral("a"), QStringLiteral("A"), std::nullopt,
                               Recipient::Selection::includedDuplicateAddress}}));
}

TEST(GroupDoviTemplateReuse, ValidationRules) {
  const auto withIcon = [](const char* icon) {
    return Reuse(std::nullopt, std::nullopt, QString::fromUtf8(icon));
  };
  EXPECT_TRUE(valid(withIcon("\xF0\x9F\x98\x80")));                 // 😀
  EXPECT_TRUE(valid(withIcon("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"))); // a flag
  EXPECT_TRUE(valid(withIcon(
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"))); // a family
  for (const char* icon : {"", "a", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"})
    EXPECT_FALSE(valid(withIcon(icon))) << icon;

  const auto withRecipients = [](QList<Recipient> recipients) {
    return Reuse(GroupDoviTemplateAudience{std::nullopt, std::move(recipients)}, std::nullopt,
                 std::nullopt);
  };
  EXPECT_TRUE(valid(withRecipients({})));
  EXPECT_FALSE(valid(withRecipients({recipient("  ")})));
  EXPECT_FALSE(valid(withRecipients({recipient("a"), recipient("a")})));
  EXPECT_TRUE(valid(withRecipients({recipient("a"), recipient(" a ")})));

  const auto withChoices = [](Choices::Mode mode, std::optional<Choices::Placement> placement,
                              const char* app) {
    return Reuse(std::nullopt, Choices{mode, placement, QLatin1String(app)}, std::nullopt);
  };
  EXPECT_FALSE(valid(withChoices(Choices::Mode::separateEmails, std::nullopt, " \n")));
  EXPECT_FALSE(valid(withChoices(Choices::Mode::oneEmail, std::nullopt, "mail")));
  EXPECT_TRUE(valid(withChoices(Choices::Mode::oneEmail, Choices::Placement::bcc, "mail")));
  const auto separate = withChoices(Choices::Mode::separateEmails, Choices::Placement::cc, "mail");
  EXPECT_EQ(Reuse::fromStoredData(Reuse::storedData(separate)), separate);
  Reuse newer;
  newer.version = 2;
  EXPECT_THROW(Reuse::storedData(newer), GroupDoviTemplateReuseError);
}

TEST(GroupDoviTemplateReuse, WrittenFormLeavesOutAbsentKeys) {
  const Reuse reuse(GroupDoviTemplateAudience{std::nullopt, {}}, std::nullopt, std::nullopt);
  EXPECT_EQ(reuse.version, 1);
  EXPECT_EQ(Reuse::storedData(reuse), QByteArray(R"({"version":1,"audience":{"recipients":[]}})"));
  const Reuse full(
      GroupDoviTemplateAudience{QStringLiteral("Team"),
                                {{QStringLiteral("c1"), QStringLiteral("Ann"),
                                  QStringLiteral("a@x.org"), Recipient::Selection::excluded}}},
      Choices{Choices::Mode::oneEmail, Choices::Placement::to, QStringLiteral("mail")},
      QString::fromUtf8("\xF0\x9F\x98\x80"));
  EXPECT_EQ(Reuse::fromStoredData(Reuse::storedData(full)), full);
}
