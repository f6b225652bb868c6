#include "VantoCore/Mail/MailboxAddressParser.h"
#include "VantoCore/Utilities/DoviUtilities.h"

#include "os/FakeWorkspace.h"

#include "basis/time/Locale.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;
using namespace zentact::mail;

TEST(MailboxAddressParser, ReadsTolerantly) {
  struct Row {
    const char* why;
    QString text;
    QList<ParsedMailbox> expected;
  } rows[] = {
      {"empty", "", {}},
      {"only separators", " ,; \n ", {}},
      {"comma, semicolon and line break",
       "a@x.org, b@x.org; c@x.org\nd@x.org",
       {{"", "a@x.org"}, {"", "b@x.org"}, {"", "c@x.org"}, {"", "d@x.org"}}},
      {"spaces alone separate", "a@x.org b@x.org", {{"", "a@x.org"}, {"", "b@x.org"}}},
      {"a quoted name keeps its comma",
       "\"Doe, Jane\" <jane@x.org>",
       {{"Doe, Jane", "jane@x.org"}}},
      {"each > ends a mailbox", "A <a@x.org>B <b@x.org>", {{"A", "a@x.org"}, {"B", "b@x.org"}}},
      {"a comment names the address before it",
       "a@x.org (Ann) b@x.org",
       {{"Ann", "a@x.org"}, {"", "b@x.org"}}},
      {"only the last address gets the comment",
       "a@x.org b@x.org (Bee)",
       {{"", "a@x.org"}, {"Bee", "b@x.org"}}},
      {"an unclosed bracket loses the last token", "a@x.org, B <b@x.org", {{"", "a@x.org"}}},
      {"an unclosed quote loses the last token", "a@x.org, \"B <b@x.org>", {{"", "a@x.org"}}},
      {"mailto: in brackets is removed", "Ann <MailTo:ann%40home@x.org>", {}},
      {"mailto: prefix in any case", "Ann <MAILTO:ann@x.org>", {{"Ann", "ann@x.org"}}},
      {"escaped quotes in a name",
       "\"Jane \\\"JD\\\" Doe\" <jd@x.org>",
       {{"Jane \"JD\" Doe", "jd@x.org"}}},
      {"a loose name is dropped", "Jane Doe", {}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MailboxAddressParser::mailboxes(row.text), row.expected) << row.why;
}

TEST(MailboxAddressParser, CompleteAddresses) {
  struct Row {
    const char* why;
    QString text;
    bool complete;
  } rows[] = {
      {"plain", "a@x.org", true},
      {"space", "a b@x.org", false},
      {"comma", "a,b@x.org", false},
      {"control character", QString("a@x.org") + QChar(0x07), false},
      {"two at signs", "a@b@x.org", false},
      {"quoted local part", "\"a b\"@x.org", true},
      {"empty quotes", "\"\"@x.org", false},
      {"second at sign after a quoted part", "\"a\"@x@y.org", false},
      {"empty", "", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MailboxAddressParser::isCompleteMailboxAddress(row.text), row.complete) << row.why;
}

TEST(AddressTexts, MailtoAndParsing) {
  EXPECT_EQ(doviToEmailFromString(QStringLiteral("a@x.org"), true),
            QStringLiteral("MAILTO:a@x.org"));
  EXPECT_EQ(emailFromDoviToString(QStringLiteral("MaIlTo:a%20b@x.org")),
            QStringLiteral("a b@x.org"));
  EXPECT_EQ(emailFromDoviToString(QStringLiteral("x mailto:a@x.org")),
            QStringLiteral("x mailto:a@x.org"));
  EXPECT_EQ(emailFromDoviToString(QStringLiteral("mailto:100%")), QStringLiteral("100%"))
      << "broken escape: unchanged";
  EXPECT_FALSE(emailFromDoviToString(std::nullopt));

  struct Row {
    const char* why;
    QString text;
    std::optional<QString> name, email;
  } rows[] = {
      {"name and bracketed address", "Jane Doe <jane@x.org>", "Jane Doe", "jane@x.org"},
      {"address and comment", "jane@x.org (Jane)", "Jane", "jane@x.org"},
      {"word and comment", "jane (Jane)", "Jane", std::nullopt},
      {"no space before the bracket", "Jane<jane@x.org>", std::nullopt, "jane@x.org"},
      {"bare address", " jane@x.org ", std::nullopt, "jane@x.org"},
      {"any other text", "Jane", "Jane", std::nullopt},
  };
  for (const Row& row : rows) {
    std::optional<QString> name, email;
    DoviUtilities::parseEmail(row.text, name, email);
    EXPECT_EQ(name, row.name) << row.why;
    EXPECT_EQ(email, row.email) << row.why;
  }
}

class FullEmail : public ::testing::Test {
protected:
  void SetUp() override {
    saved = DoviUtilities::environment();
    DoviUtilities::environment().workspace = workspace;
    basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US")));
  }
  void TearDown() override {
    DoviUtilities::environment() = saved;
    basis::Locale::resetCurrent();
  }
  DoviEnvironment saved;
  std::shared_ptr<os::FakeWorkspace> workspace = std::make_shared<os::FakeWorkspace>();
};

TEST_F(FullEmail, Forms) {
  using D = DoviUtilities;
  EXPECT_EQ(
      D::fullEmailForName(QStringLiteral("Doe, Jane"), QStringLiteral(" j@x.org "), false, true),
      QStringLiteral("\"Doe, Jane\" <j@x.org>"));
  EXPECT_EQ(
      D::fullEmailForName(QStringLiteral("Doe, Jane"), QStringLiteral("j@x.org"), false, false),
      QStringLiteral("Doe Jane <j@x.org>"));
  EXPECT_EQ(D::fullEmailForName(QStringLiteral("Jane"), QStringLiteral("j@x.org"), true, false),
            QStringLiteral("j@x.org (Jane)"));
  EXPECT_EQ(D::fullEmailForName(QString(), QStringLiteral("Jane <j@x.org>"), false, false),
            QStringLiteral("j@x.org"));

  os::ApplicationInfo outlook;
  outlook.bundleIdentifier = QStringLiteral("com.microsoft.outlook");
  const QString location = workspace->addApplication(outlook);
  workspace->setHandlers(QStringLiteral("mailto"), {location}, location);
  EXPECT_EQ(D::fullEmailForName(QStringLiteral("Jane"), QStringLiteral("j@x.org"), false, true),
            QStringLiteral("j@x.org"))
      << "Outlook takes bare addresses";
}

TEST_F(FullEmail, ChangedBy) {
  const auto key = [](const char* local) {
    return kCalendarServerNamespace + u' ' + QLatin1String(local);
  };
  std::optional<QString> header;
  QMap<QString, QString> parts{
      {key("first-name"), "Jane"}, {key("last-name"), "Doe"}, {key("email-address"), "j@x.org"}};
  EXPECT_EQ(DoviUtilities::userNameFromChangedByDict(parts, &header), QStringLiteral("Jane Doe"));
  EXPECT_EQ(header, QStringLiteral("Jane Doe <j@x.org>"));
  parts.insert(key("name"), "DOE jane (work)");
  EXPECT_EQ(DoviUtilities::userNameFromChangedByDict(parts, nullptr),
            QStringLiteral("DOE jane (work)"));
  parts.insert(key("name"), "Someone");
  EXPECT_EQ(DoviUtilities::userNameFromChangedByDict(parts, nullptr), QStringLiteral("Jane Doe"));
  parts.insert(key("common-name"), "J. D.");
  EXPECT_EQ(DoviUtilities::userNameFromChangedByDict(parts, nullptr), QStringLiteral("J. D."));
  const QMap<QString, QString> hrefOnly{{"href", "mailto:j%40x@x.org"}};
  EXPECT_EQ(DoviUtilities::userNameFromChangedByDict(hrefOnly, nullptr),
            QStringLiteral("j@x@x.org"));
  EXPECT_EQ(DoviUtilities::userNameFromChangedByDict({}, nullptr), std::nullopt);
}

} // namespace
