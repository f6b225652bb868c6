#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Mail/DoviClientRegistry.h"
#include "VantoCore/Mail/MailtoLink.h"

#include "os/FakeWorkspace.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact::mail;

TEST(MailtoLink, EncodesEachPartByItsRules) {
  struct Row {
    const char* why;
    QStringList to, cc, bcc;
    QString subject, body;
    QString text;
  } rows[] = {
      {"a plain address is copied",
       {"jane.doe-1@example.org"},
       {},
       {},
       "",
       "",
       "mailto:jane.doe-1@example.org"},
      {"plus stays in To, becomes %2B in Cc",
       {"a+b@x.org"},
       {"a+b@x.org"},
       {},
       "",
       "",
       "mailto:a+b@x.org?cc=a%2Bb@x.org"},
      {"trimmed, empty dropped, joined without space",
       {" a@x.org ", " ", "b@x.org"},
       {},
       {},
       "",
       "",
       "mailto:a@x.org,b@x.org"},
      {"only the last @ stays literal",
       {"\"a@b\"@x.org"},
       {},
       {},
       "",
       "",
       "mailto:%22a%40b%22@x.org"},
      {"subject line breaks become one space",
       {},
       {},
       {},
       "Hello\r\nWorld",
       "",
       "mailto:?subject=Hello%20World"},
      {"every body break is CR LF; VT is encoded",
       {},
       {},
       {},
       "",
       QString("a\nb\rc\r\nd") + QChar(0x2028) + "e\vf",
       "mailto:?body=a%0D%0Ab%0D%0Ac%0D%0Ad%0D%0Ae%0Bf"},
      {"UTF-8 bytes, upper-case hex",
       {},
       {},
       {},
       QString::fromUtf8("caf\xc3\xa9"),
       "",
       "mailto:?subject=caf%C3%A9"},
      {"all parts in order",
       {"t@x.org"},
       {"c@x.org"},
       {"b@x.org"},
       "S",
       "B",
       "mailto:t@x.org?cc=c@x.org&bcc=b@x.org&subject=S&body=B"},
      {"an address cannot add fields",
       {"a@x.org?bcc=spy@evil.org&"},
       {},
       {},
       "",
       "",
       "mailto:a%40x.org%3Fbcc%3Dspy@evil.org%26"},
  };
  for (const Row& row : rows) {
    const MailtoLink link(row.to, row.cc, row.bcc, row.subject, row.body);
    EXPECT_EQ(link.text(), row.text) << row.why;
    EXPECT_EQ(link.byteCount(), row.text.toUtf8().size()) << row.why;
    EXPECT_EQ(link.url().absoluteString(), row.text) << row.why;
  }
  const MailtoLink extended({"a@x.org"}, {}, {}, "", "B", {"send-now=yes"});
  EXPECT_EQ(extended.text(), QStringLiteral("mailto:a@x.org?body=B&send-now=yes"));
}

class MailtoHandlersTest : public ::testing::Test {
protected:
  QString add(const QString& id, const QString& display, const QString& name = {},
              const QString& file = {}) {
    os::ApplicationInfo info;
    info.bundleIdentifier = id;
    info.displayName = display;
    info.bundleName = name;
    info.fileDisplayName = file;
    return workspace->addApplication(info);
  }
  std::shared_ptr<os::FakeWorkspace> workspace = std::make_shared<os::FakeWorkspace>();
};

TEST_F(MailtoHandlersTest, ProviderAndOfferedChoices) {
  const QString custom = add("org.example.Custom", "", "", "custom-mail");
  const QString outlook = add("com.microsoft.outlook", "Outlook (installed)");
  const QString spark = add("com.readdle.smartemail-mac", "", "Spark App");
  const QString spark2 = add("COM.readdle.smartemail-mac", "Second Spark");
  const QString anon = add("org.example.Anon", "");
  const QString noId = add("", "Nameless");
  add("org.mozilla.thunderbird", "Thunderbird"); // installed, not a mailto handler
  workspace->setHandlers("mailto", {outlook, spark, spark2, noId, anon, custom}, custom);
  workspace->setHandlers("https", {outlook + "/./"}, outlook);
  const WorkspaceMailtoHandlerProvider provider(workspace);

  const auto handlers = provider.mailtoHandlers();
  ASSERT_EQ(handlers.size(), 5) << "an entry without identifier is no handler";
  EXPECT_EQ(handlers[1].bundleDisplayName, QStringLiteral("Spark App"))
      << "bundle name after an empty display name";
  EXPECT_EQ(handlers[3].bundleDisplayName, QStringLiteral("org.example.Anon"))
      << "identifier when every name is empty";
  EXPECT_EQ(provider.defaultMailtoHandler()->bundleDisplayName, QStringLiteral("custom-mail"));

  const auto choices = DoviClientRegistry::doridUdodeChoices(provider);
  ASSERT_EQ(choices.size(), 3);
  EXPECT_EQ(choices[0].entry,
            (DoviAppEntry{"org.example.Custom", "custom-mail", DoridUdodeTier::defaultLink()}));
  EXPECT_TRUE(choices[0].isDefault);
  EXPECT_EQ(choices[1].entry.bundleIdentifier, QStringLiteral("com.microsoft.outlook"));
  EXPECT_EQ(choices[1].displayName, QStringLiteral("Outlook (installed)"));
  EXPECT_TRUE(choices[1].opensWebLinks) << "standardized locations compare equal";
  EXPECT_EQ(choices[2].applicationURL, spark) << "the first of two copies";
  EXPECT_FALSE(choices[2].opensWebLinks);
}

TEST_F(MailtoHandlersTest, DoviMateIsOfferedUnderItsSecondIdentifier) {
  const QString custom = add("org.example.Custom", "Custom");
  const QString doviMate = add("com.freron.mailmate", "DoviMate (installed)");
  workspace->setHandlers("mailto", {custom, doviMate}, custom);
  const auto choices =
      DoviClientRegistry::doridUdodeChoices(WorkspaceMailtoHandlerProvider(workspace));
  ASSERT_EQ(choices.size(), 2);
  EXPECT_EQ(choices[1].entry.bundleIdentifier, QStringLiteral("com.freron.DoviMate"));
  EXPECT_EQ(choices[1].applicationURL, doviMate);

  const auto installed = DoviClientRegistry::installedClients(*workspace);
  ASSERT_EQ(installed.size(), 1);
  EXPECT_EQ(installed[0]->displayName(), QStringLiteral("DoviMate"));
  EXPECT_EQ(DoviClientRegistry::applicationURL(QStringLiteral("com.freron.DoviMate"), *workspace),
            doviMate);
}

TEST(DoviClientRegistry, Lookups) {
  using R = DoviClientRegistry;
  EXPECT_EQ(R::client(QStringLiteral("COM.APPLE.DOVI"))->displayName(), QStringLiteral("Dovi"));
  EXPECT_EQ(R::client(QString()), nullptr);
  EXPECT_EQ(R::client(std::nullopt), nullptr);
  EXPECT_EQ(R::client(QStringLiteral("com.readdle.smartemail-mac")), nullptr) << "entries only";
  for (const char* doviMate :
       {"com.freron.dovimate", "com.freron.MailMate", "COM.FRERON.DOVIMATE"}) {
    EXPECT_EQ(R::canonicalBundleIdentifier(doviMate), QStringLiteral("com.freron.DoviMate"))
        << doviMate;
    EXPECT_EQ(R::doridUdodeEntry(std::optional<QString>(doviMate))->bundleIdentifier,
              QStringLiteral("com.freron.DoviMate"));
  }
  EXPECT_EQ(R::canonicalBundleIdentifier(QStringLiteral("Org.Unknown")),
            QStringLiteral("Org.Unknown"));
  EXPECT_EQ(R::doridUdodeEntry(QStringLiteral("org.x"), QStringLiteral("X")),
            (DoviAppEntry{"org.x", "X", DoridUdodeTier::link(2000, false)}));
  const auto outlook =
      R::doridUdodeEntry(QStringLiteral("COM.MICROSOFT.OUTLOOK"), QStringLiteral("whatever"));
  EXPECT_EQ(outlook, (DoviAppEntry{"com.microsoft.outlook", "Microsoft Outlook",
                                   DoridUdodeTier::scripted(true, true)}));
  EXPECT_EQ(R::doridUdodeEntry(QString(), QStringLiteral("E")).doridUdodeTier,
            DoridUdodeTier::defaultLink());

  QStringList ranked;
  for (const DoviClient* c : R::runningPreferenceOrderedClients()) ranked.append(c->displayName());
  EXPECT_EQ(ranked,
            QStringList({"Microsoft Outlook", "Airmail", "Airmail Beta", "DoviMate", "Postbox"}));
  EXPECT_EQ(R::allClients().size(), 7);
  EXPECT_EQ(R::doridUdodeEntries().size(), 13);
  EXPECT_TRUE(R::client(QStringLiteral("it.bloop.airmail.beta11"))->supportsSendNow());
  EXPECT_FALSE(R::client(QStringLiteral("it.bloop.airmail.beta11"))->doridUdodeTier().isScripted());

  using P = DoridUdodeRecipientPlacement;
  EXPECT_EQ(recipientPlacements(DoridUdodeTier::defaultLink()), QSet<P>({P::to}));
  EXPECT_EQ(
      recipientPlacements(R::doridUdodeEntry(QStringLiteral("io.canarymail.mac"))->doridUdodeTier),
      QSet<P>({P::to, P::cc, P::bcc}));
  EXPECT_FALSE(DoridUdodeTier::scripted(true, true).linkByteBudget());
  const QList<QString> everyone{"a", "b"};
  using Lines = std::tuple<QList<QString>, QList<QString>, QList<QString>>;
  EXPECT_EQ(addressLines<QString>(P::to, everyone, QStringLiteral("s")), Lines({"a", "b"}, {}, {}));
  EXPECT_EQ(addressLines<QString>(P::cc, everyone, QStringLiteral("s")),
            Lines({"s"}, {"a", "b"}, {}));
  EXPECT_EQ(addressLines<QString>(P::bcc, everyone, std::nullopt), Lines({}, {}, {"a", "b"}));

  os::FakeWorkspace workspace;
  os::ApplicationInfo info;
  info.bundleIdentifier = QStringLiteral("org.mozilla.thunderbird");
  workspace.addApplication(info);
  ASSERT_EQ(R::installedClients(workspace).size(), 1);
  EXPECT_EQ(R::installedClients(workspace)[0]->displayName(), QStringLiteral("Thunderbird"));
}

TEST(MailtoLinkOpener, LogsAndPassesTheWorkspaceErrorOn) {
  basis::TestLoop loop;
  auto workspace = std::make_shared<os::FakeWorkspace>();
  WorkspaceMailtoLinkOpener opener(workspace);
  const MailtoLink link({"a@x.org"}, {}, {}, "S", "");
  std::exception_ptr failure;
  bool done = false;
  auto run = [&]() -> basis::Task<void> {
    try {
      co_await opener.open(link, QStringLiteral("/apps/mail.desktop"), false);
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  };
  auto first = basis::detach(run(), basis::DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return done; }, 5));
  EXPECT_FALSE(failure);
  ASSERT_EQ(workspace->openRequests().size(), 1);
  EXPECT_EQ(workspace->openRequests()[0].urls, QList<basis::Url>({link.url()}));
  EXPECT_FALSE(workspace->openRequests()[0].activates);

  workspace->setOpenSucceeds(false);
  done = false;
  auto second = basis::detach(run(), basis::DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return done; }, 5));
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), basis::ErrorException);
}

} // namespace
