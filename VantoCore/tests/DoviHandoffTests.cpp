#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Logging/LogSink.h"
#include "VantoCore/Mail/ScriptedDoviHandoff.h"
#include "VantoCore/Utilities/DoviUtilities.h"

#include "os/FakeWorkspace.h"

#include "basis/time/Clock.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;
using namespace zentact::mail;

// Records every call and answers with a set outcome.
class RecordingScriptRunner final : public os::ScriptRunner {
public:
  os::ScriptOutcome run(const QString& path, const os::ScriptCall& call) override {
    calls.append({path, call});
    return outcome;
  }
  QList<std::pair<QString, os::ScriptCall>> calls;
  os::ScriptOutcome outcome;
};

// Installs a fake workspace, script runner and bundle of scripts for one test.
class DoviEnvironmentTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = DoviUtilities::environment();
    auto& env = DoviUtilities::environment();
    env.workspace = workspace;
    env.scriptRunner = runner;
    env.scriptResource = [this](const QString& name,
                                const QString& extension) -> std::optional<QString> {
      const QString file = name + u'.' + extension;
      if (scripts.contains(file)) return QStringLiteral("/bundle/Scripts/") + file;
      return std::nullopt;
    };
    env.presentAlert = [this](const QString& message, const QString&, const QString&) {
      alerts.append(message);
      return false;
    };
    env.sleep = [this](double seconds) { slept += seconds; };
    env.automationConsent = [this](const std::optional<QString>& path) {
      return path && consenting ? 0 : -1744;
    };
    env.launcher = [this](const QStringList& arguments) {
      started.append(arguments);
      return true;
    };
    DoviUtilities::lastAutomationPermissionRequestDate().reset();
  }
  void TearDown() override { DoviUtilities::environment() = saved; }

  void setDefaultMailer(const QString& id) {
    os::ApplicationInfo info;
    info.bundleIdentifier = id;
    const QString location = workspace->addApplication(info);
    workspace->setHandlers(QStringLiteral("mailto"), {location}, location);
  }

  DoviEnvironment saved;
  std::shared_ptr<os::FakeWorkspace> workspace = std::make_shared<os::FakeWorkspace>();
  std::shared_ptr<RecordingScriptRunner> runner = std::make_shared<RecordingScriptRunner>();
  QStringList scripts;
  QStringList alerts;
  QList<QStringList> started;
  double slept = 0;
  bool consenting = true;
};

TEST_F(DoviEnvironmentTest, DefaultAndPreferredMailer) {
  EXPECT_EQ(DoviUtilities::defaultMailerIDOrAppleIfNull(true), QString()) << "no mailto handler";
  EXPECT_EQ(DoviUtilities::preferredMailerBundleIdentifierPreferringRunning(true),
            QStringLiteral("com.apple.dovi"));
  setDefaultMailer(QStringLiteral("com.google.Chrome"));
  EXPECT_EQ(DoviUtilities::defaultMailerIDOrAppleIfNull(true), QStringLiteral("com.apple.dovi"));
  EXPECT_EQ(DoviUtilities::defaultMailerIDOrAppleIfNull(false),
            QStringLiteral("com.google.chrome"));
  setDefaultMailer(QStringLiteral("com.freron.mailmate"));
  EXPECT_EQ(DoviUtilities::defaultMailerIDOrAppleIfNull(true),
            QStringLiteral("com.freron.DoviMate"));
  EXPECT_EQ(DoviUtilities::displayNameForMailerBundleID(QStringLiteral("com.freron.mailmate")),
            QStringLiteral("DoviMate"));

  setDefaultMailer(QStringLiteral("com.apple.dovi"));
  workspace->setRunning(
      {{QStringLiteral("com.freron.mailmate"), 1}, {QStringLiteral("com.microsoft.outlook"), 2}});
  EXPECT_EQ(DoviUtilities::preferredMailerBundleIdentifierPreferringRunning(true),
            QStringLiteral("com.microsoft.outlook"))
      << "the best-ranked running client replaces a default that does not run";
  EXPECT_EQ(DoviUtilities::preferredMailerBundleIdentifierPreferringRunning(false),
            QStringLiteral("com.apple.dovi"));
  workspace->setRunning(
      {{QStringLiteral("com.apple.dovi"), 3}, {QStringLiteral("com.microsoft.outlook"), 2}});
  EXPECT_EQ(DoviUtilities::preferredMailerBundleIdentifierPreferringRunning(true),
            QStringLiteral("com.apple.dovi"));
  setDefaultMailer(QStringLiteral("com.readdle.smartemail-mac"));
  workspace->setRunning({});
  EXPECT_EQ(DoviUtilities::preferredMailerBundleIdentifierPreferringRunning(true),
            QStringLiteral("com.apple.dovi"))
      << "a client outside the registry";
}

TEST_F(DoviEnvironmentTest, ScriptLookupOrderAndTexts) {
  scripts = {QStringLiteral("com.freron.dovimate.scpt"),
             QStringLiteral("com.freron.dovimate.applescript")};
  EXPECT_EQ(DoviUtilitiesScriptPathForClient(QStringLiteral("com.freron.DoviMate")),
            QStringLiteral("/bundle/Scripts/com.freron.dovimate.applescript"));
  scripts = {QStringLiteral("com.freron.DoviMate.scpt")};
  EXPECT_EQ(DoviUtilitiesScriptPathForClient(QStringLiteral("com.freron.DoviMate")),
            QStringLiteral("/bundle/Scripts/com.freron.DoviMate.scpt"));
  EXPECT_FALSE(DoviUtilitiesScriptPathForClient(QStringLiteral("org.none")));

  EXPECT_EQ(DoviUtilities::preparedMessageBody(QStringLiteral("\r\n")), QStringLiteral("\n"));
  EXPECT_EQ(DoviUtilities::preparedMessageBody(std::nullopt), QStringLiteral("\n"));
  EXPECT_EQ(DoviUtilities::preparedMessageBody(QStringLiteral("a\rb\r\nc")),
            QStringLiteral("a\nb\nc"));

  const auto records =
      DoviUtilities::recipientListFromString(QStringLiteral("a@b.org, Jane Doe <j@d.org>"));
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0].toDictionary()->value("name").toString(), QStringLiteral("a@b.org"));
  EXPECT_EQ(records[1].toDictionary()->value("name").toString(), QStringLiteral("Jane Doe"));
  EXPECT_EQ(records[1].toDictionary()->value("address").toString(), QStringLiteral("j@d.org"));
  EXPECT_TRUE(DoviUtilities::recipientListFromString(QStringLiteral(",, ,<")).isEmpty())
      << "always advances";
  EXPECT_EQ(DoviUtilities::recipientEmailAndNameFromString(QStringLiteral("X <x@y.org>, z@y.org"))
                ->value("email")
                .toString(),
            QStringLiteral("x@y.org"));
  EXPECT_TRUE(DoviUtilities::recipientEmailAndNameFromString(QString())->isEmpty());
  EXPECT_FALSE(DoviUtilities::recipientEmailAndNameFromString(std::nullopt));
}

TEST_F(DoviEnvironmentTest, AttachmentHandoff) {
  basis::ScopedTestClock clock;
  setDefaultMailer(QStringLiteral("com.microsoft.outlook"));
  scripts = {QStringLiteral("com.microsoft.outlook.applescript")};
  QList<basis::Value::Dictionary> recipients;
  for (const char* email :
       {" support@example.org ", "no-reply@example.org", "   ", "No-Reply@example.org"}) {
    basis::Value::Dictionary r;
    r.insert(QStringLiteral("email"), basis::Value(QString::fromLatin1(email)));
    recipients.append(r);
  }
  EXPECT_TRUE(DoviUtilities::doviAttachment(QStringLiteral("/tmp/logs.zip"), recipients,
                                            QStringLiteral("Logs"), QStringLiteral("a\r\nb"), false,
                                            true));
  ASSERT_EQ(runner->calls.size(), 1);
  const os::ScriptCall& call = runner->calls[0].second;
  EXPECT_EQ(call.handler, QStringLiteral("dovi_attachment"));
  EXPECT_EQ(call.arguments[1].toString(), QStringLiteral("a\nb"));
  EXPECT_EQ(call.arguments[2].toString(), QStringLiteral("/tmp/logs.zip"));
  const auto used = *call.arguments[4].toArray();
  ASSERT_EQ(used.size(), 2) << "no-reply and blank addresses dropped; capitals kept";
  EXPECT_EQ(used[1].toDictionary()->value("address").toString(),
            QStringLiteral("No-Reply@example.org"));
  EXPECT_EQ(workspace->launched(), QStringList({"com.microsoft.outlook"}))
      << "launched once; consent was granted";
  EXPECT_EQ(slept, 3);

  runner->outcome = {os::ScriptOutcome::Kind::failed, {}, {}};
  EXPECT_FALSE(DoviUtilities::doviAttachment({}, recipients, QStringLiteral("Logs"), QString(),
                                             false, true));

  // No script for the client nor for the fallback client: the desktop's composer.
  scripts.clear();
  EXPECT_TRUE(DoviUtilities::doviAttachment(QStringLiteral("/tmp/cards.vcf"), recipients,
                                            QStringLiteral("Cards"), QString(), false, true));
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0],
            QStringList({"xdg-email", "--utf8", "--subject", "Cards", "--body", "\n", "--attach",
                         "/tmp/cards.vcf", "support@example.org", "No-Reply@example.org"}));
}

TEST_F(DoviEnvironmentTest, RefusedConsentShowsTheAlert) {
  consenting = false;
  setDefaultMailer(QStringLiteral("com.microsoft.outlook"));
  scripts = {QStringLiteral("com.microsoft.outlook.applescript")};
  EXPECT_TRUE(DoviUtilities::doviAttachment({}, {}, QStringLiteral("S"), QString(), false, true))
      << "the caller does not fall back";
  EXPECT_EQ(alerts.size(), 1);
  EXPECT_TRUE(runner->calls.isEmpty());
  setDefaultMailer(QStringLiteral("com.apple.dovi"));
  scripts = {QStringLiteral("com.apple.dovi.applescript")};
  EXPECT_FALSE(DoviUtilities::doviAttachment({}, {}, QStringLiteral("S"), QString(), false, true))
      << "the caller falls back";
}

class FakeDoviScriptRunner final : public DoviScriptRunning {
public:
  DoviScriptRunOutcome runScript(const os::ScriptCall& call, const QString& id) override {
    calls.append({call, id});
    return outcome;
  }
  QList<std::pair<os::ScriptCall, QString>> calls;
  DoviScriptRunOutcome outcome;
};

TEST(ScriptedDoviHandoff, ChecksComeBeforeTheScript) {
  auto runner = std::make_shared<FakeDoviScriptRunner>();
  const ScriptedDoviHandoff handoff(runner);
  ScriptedDoviMessage message;
  const auto none = handoff.handOff(message, QStringLiteral("com.apple.dovi"), true);
  EXPECT_EQ(none.reason, DoviUtilitiesHandoffReason::noRecipients);

  message.to = {{"A", "a@x.org"}};
  message.cc = {{"B", "b@x.org"}, {"C", "c@x.org"}, {"D", "   "}};
  const auto blank = handoff.handOff(message, QStringLiteral("com.apple.dovi"), true);
  EXPECT_EQ(blank.diagnosticText, QStringLiteral("Dorid Udode did not hand over a message to "
                                                 "com.apple.dovi because Cc recipient 2 has the "
                                                 "unusable address <blank>."));
  message.cc = {};
  message.to = {{"N", " NO-REPLY@x.org "}};
  const auto noReply = handoff.handOff(message, QStringLiteral("org.mozilla.thunderbird"), true);
  EXPECT_EQ(noReply.reason, DoviUtilitiesHandoffReason::unusableRecipientAddress)
      << "before the tier check";
  EXPECT_TRUE(noReply.diagnosticText.endsWith(QStringLiteral("NO-REPLY@x.org.")));

  message.to = {};
  message.bcc = {{"Only", "only@x.org"}};
  const auto link = handoff.handOff(message, QStringLiteral("org.mozilla.thunderbird"), true);
  EXPECT_EQ(link.reason, DoviUtilitiesHandoffReason::notScriptable);
  EXPECT_TRUE(runner->calls.isEmpty());

  const auto accepted = handoff.handOff(message, QStringLiteral("COM.MICROSOFT.OUTLOOK"), false);
  EXPECT_EQ(accepted, (ScriptedDoviHandoffResult{
                          DoviUtilitiesHandoffDisposition::accepted,
                          DoviUtilitiesHandoffReason::scriptAccepted, "com.microsoft.outlook", true,
                          "The com.microsoft.outlook script accepted the message.", false}));
  ASSERT_EQ(runner->calls.size(), 1);
  const os::ScriptCall& call = runner->calls[0].first;
  EXPECT_EQ(call.handler, QStringLiteral("compose_message"));
  EXPECT_EQ(call.arguments.size(), 8);
  EXPECT_EQ(call.arguments[2].toString(), QString());
  EXPECT_EQ(call.arguments[3].toBool(), false);
  EXPECT_EQ(call.arguments[7].toArray()->size(), 1);
}

TEST(ScriptedDoviHandoff, DoviMateGetsALinkUnderEitherIdentifier) {
  ScriptedDoviMessage message;
  message.to = {{"A", "a@x.org"}};
  message.attachmentPath = QStringLiteral("/tmp/my file.vcf");
  message.action = ScriptedDoviMessage::Action::send;
  for (const char* id : {"com.freron.DoviMate", "com.freron.mailmate"}) {
    const os::ScriptCall call =
        ScriptedDoviHandoff::scriptCall(message, QString::fromLatin1(id), true);
    EXPECT_EQ(call.handler, QStringLiteral("open_message_link")) << id;
    EXPECT_EQ(
        call.arguments[0].toString(),
        QStringLiteral("mailto:a@x.org?attachment-url=file://%2Ftmp%2Fmy%20file.vcf&send-now=yes"));
    EXPECT_EQ(call.arguments[1].toBool(), false) << "send does not bring the client forward";
  }
}

TEST(ScriptedDoviHandoff, ScriptErrorsAreClassified) {
  auto runner = std::make_shared<FakeDoviScriptRunner>();
  const ScriptedDoviHandoff handoff(runner);
  ScriptedDoviMessage message;
  message.to = {{"A", "a@x.org"}};
  using K = DoviScriptRunOutcome::Kind;
  using R = DoviUtilitiesHandoffReason;
  struct Row {
    const char* why;
    DoviScriptRunOutcome outcome;
    R reason;
    bool appAnswer;
    DoviUtilitiesHandoffDisposition disposition;
  } rows[] = {
      {"refused by the system",
       {K::failed, -1743, "no", {}},
       R::refusedByMacOS,
       false,
       DoviUtilitiesHandoffDisposition::outcomeUnknown},
      {"a script's own error",
       {K::failed, -2700, "boom", {}},
       R::scriptFailed,
       true,
       DoviUtilitiesHandoffDisposition::outcomeUnknown},
      {"other error with an app",
       {K::failed, -50, "x", QStringLiteral("Mail")},
       R::scriptFailed,
       true,
       DoviUtilitiesHandoffDisposition::outcomeUnknown},
      {"other error without an app",
       {K::failed, -50, "x", {}},
       R::scriptFailed,
       false,
       DoviUtilitiesHandoffDisposition::outcomeUnknown},
      {"missing script",
       {K::scriptMissing, 0, {}, {}},
       R::notScriptable,
       false,
       DoviUtilitiesHandoffDisposition::notAttempted},
      {"script does not load",
       {K::scriptLoadFailed, 0, "bad", {}},
       R::scriptLoadFailed,
       false,
       DoviUtilitiesHandoffDisposition::notAttempted},
  };
  for (const Row& row : rows) {
    runner->outcome = row.outcome;
    const auto result = handoff.handOff(message, QStringLiteral("com.apple.dovi"), false);
    EXPECT_EQ(result.reason, row.reason) << row.why;
    EXPECT_EQ(result.isDoviAppAnswer, row.appAnswer) << row.why;
    EXPECT_EQ(result.disposition, row.disposition) << row.why;
  }
  EXPECT_EQ(scriptErrorMessage(std::nullopt), QStringLiteral("no error details"));
}

} // namespace
