#include "os/ScriptRunner.h"

#include "basis/testing/TestSupport.h"
#include "basis/values/Json.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

QString writeScript(const QString& name, const QByteArray& body, bool executable = true) {
  const QString path = basis::testing::makeTempDir(QStringLiteral("scripts")) + u'/' + name;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n" + body);
  file.close();
  if (executable) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

os::ScriptCall sampleCall() {
  os::ScriptCall call;
  call.handler = QStringLiteral("compose_message");
  call.arguments = {basis::Value(QStringLiteral("Subject \"quoted\"")), basis::Value(true),
                    basis::Value(basis::Value::Array{})};
  return call;
}

TEST(ProcessScriptRunner, HandsTheCallAsJsonOnStandardInput) {
  const QString script = writeScript(QStringLiteral("echo"), "cat\n");
  const auto outcome = os::ProcessScriptRunner().run(script, sampleCall());
  EXPECT_EQ(outcome.kind, os::ScriptOutcome::Kind::completed);
  EXPECT_EQ(outcome.output, sampleCall().toJson());
  EXPECT_EQ(
      basis::readJson(outcome.output).toDictionary()->value(QStringLiteral("handler")).toString(),
      QStringLiteral("compose_message"));
}

TEST(ProcessScriptRunner, ReportsErrorsAndScriptsThatCannotStart) {
  struct Row {
    const char* why;
    QByteArray body;
    std::optional<std::int64_t> number;
    std::optional<QString> message;
    std::optional<QString> appName;
  } rows[] = {
      {"a described error",
       "cat >/dev/null; echo '{\"errorNumber\": -1743, \"errorMessage\": \"not allowed\", "
       "\"applicationName\": \"Mail\"}'; exit 1\n",
       -1743, QStringLiteral("not allowed"), QStringLiteral("Mail")},
      {"exit status and standard error",
       "cat >/dev/null; echo 'broken' >&2; exit 3\n",
       3,
       QStringLiteral("broken"),
       {}},
  };
  for (const Row& row : rows) {
    const auto outcome =
        os::ProcessScriptRunner().run(writeScript(QStringLiteral("s"), row.body), sampleCall());
    ASSERT_EQ(outcome.kind, os::ScriptOutcome::Kind::failed) << row.why;
    ASSERT_TRUE(outcome.error) << row.why;
    EXPECT_EQ(outcome.error->value(os::kErrorNumberKey).toInt64(), row.number) << row.why;
    EXPECT_EQ(outcome.error->value(os::kErrorMessageKey).toString(), row.message) << row.why;
    EXPECT_EQ(outcome.error->value(os::kApplicationNameKey).toString(), row.appName) << row.why;
  }
  EXPECT_EQ(os::ProcessScriptRunner().run(QStringLiteral("/nonexistent/script"), sampleCall()).kind,
            os::ScriptOutcome::Kind::loadFailed);
  const QString plain = writeScript(QStringLiteral("plain"), "exit 0\n", false);
  EXPECT_EQ(os::ProcessScriptRunner().run(plain, sampleCall()).kind,
            os::ScriptOutcome::Kind::loadFailed);
  EXPECT_EQ(os::automationConsentStatus(plain), -1744);
  EXPECT_EQ(os::automationConsentStatus(writeScript(QStringLiteral("x"), "exit 0\n")), 0);
  EXPECT_EQ(os::automationConsentStatus(std::nullopt), -1744);
}

} // namespace
