#include "os/ScriptRunner.h"

#include "basis/values/Json.h"

#include <QFileInfo>
#include <QProcess>

#include <mutex>

namespace os {

namespace {

basis::Value::Dictionary messageOnly(const QString& message) {
  basis::Value::Dictionary error;
  error.insert(kErrorMessageKey, basis::Value(message));
  return error;
}

std::mutex g_mutex;
std::shared_ptr<ScriptRunner> g_runner;

} // namespace

QByteArray ScriptCall::toJson() const {
  basis::Value::Dictionary call;
  call.insert(QStringLiteral("handler"), basis::Value(handler));
  call.insert(QStringLiteral("arguments"), basis::Value(arguments));
  return basis::writeJson(basis::Value(call));
}

ProcessScriptRunner::ProcessScriptRunner(int timeoutMilliseconds) : timeout_(timeoutMilliseconds) {}

ScriptOutcome ProcessScriptRunner::run(const QString& scriptPath, const ScriptCall& call) {
  const QFileInfo file(scriptPath);
  if (!file.isFile() || !file.isExecutable())
    return {ScriptOutcome::Kind::loadFailed,
            messageOnly(QStringLiteral("not an executable script: ") + scriptPath),
            {}};
  QProcess process;
  process.setProgram(file.absoluteFilePath());
  process.start();
  if (!process.waitForStarted(timeout_))
    return {ScriptOutcome::Kind::loadFailed, messageOnly(process.errorString()), {}};
  process.write(call.toJson());
  process.closeWriteChannel();
  if (!process.waitForFinished(timeout_)) {
    process.kill();
    process.waitForFinished();
    basis::Value::Dictionary error =
        messageOnly(QStringLiteral("the script did not finish in time"));
    // errAETimeout: the handler did not answer in time.
    error.insert(kErrorNumberKey, basis::Value(std::int64_t{-1712}));
    return {ScriptOutcome::Kind::failed, error, {}};
  }
  const QByteArray output = process.readAllStandardOutput();
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
    return {ScriptOutcome::Kind::completed, std::nullopt, output};

  basis::Value::Dictionary error;
  try {
    const basis::Value printed = basis::readJson(output.trimmed());
    if (const auto dictionary = printed.toDictionary()) error = *dictionary;
  } catch (const basis::JsonException&) {
    // Not a description: fall back to the exit status and standard error below.
  }
  if (!error.contains(kErrorNumberKey))
    error.insert(kErrorNumberKey, basis::Value(std::int64_t{process.exitCode()}));
  if (!error.contains(kErrorMessageKey)) {
    const QString stderrText = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (!stderrText.isEmpty()) error.insert(kErrorMessageKey, basis::Value(stderrText));
  }
  return {ScriptOutcome::Kind::failed, error, output};
}

int automationConsentStatus(const std::optional<QString>& handlerScriptPath) {
  if (handlerScriptPath) {
    const QFileInfo file(*handlerScriptPath);
    if (file.isFile() && file.isExecutable()) return 0;
  }
  return -1744;
}

std::shared_ptr<ScriptRunner> sharedScriptRunner() {
  std::lock_guard lock(g_mutex);
  if (!g_runner) g_runner = std::make_shared<ProcessScriptRunner>();
  return g_runner;
}

void installScriptRunner(std::shared_ptr<ScriptRunner> runner) {
  std::lock_guard lock(g_mutex);
  g_runner = std::move(runner);
}

} // namespace os
