#pragma once
// os::ScriptRunner: calls a handler of a handler script. The script is a program of the
// application's resources; it is started directly (argument vector, no shell, no
// arguments) with the call as one JSON object on standard input:
//
//   {"handler": "compose_message", "arguments": [ ... ]}
//
// Exit status 0 means the handler finished; anything else is an error, described by a
// JSON object the script may print on standard output:
//
//   {"errorNumber": -1743, "errorMessage": "...", "applicationName": "Thunderbird"}
//
// The error dictionary of an outcome uses the keys of that object (kErrorNumberKey, ...);
// a script that prints nothing usable reports its exit status as the number and its
// standard error as the message.
//
// Consent: the desktop has no permission system for one program driving another; the
// only handlers this system drives are the scripts it starts itself, so consent is
// granted for a handler script that can be started and undetermined otherwise.
//
// Thread-safety: run() blocks the calling thread until the script ends (at most the
// time-out) and may run on any thread; runners keep no state between calls.

#include "basis/values/Value.h"

#include <QString>

#include <memory>
#include <optional>

namespace os {

inline const QString kErrorNumberKey = QStringLiteral("errorNumber");
inline const QString kErrorMessageKey = QStringLiteral("errorMessage");
inline const QString kApplicationNameKey = QStringLiteral("applicationName");

struct ScriptCall {
  QString handler;
  basis::Value::Array arguments;
  // {"handler": ..., "arguments": [...]} as compact UTF-8 JSON.
  QByteArray toJson() const;
  bool operator==(const ScriptCall&) const = default;
};

struct ScriptOutcome {
  enum class Kind { loadFailed, failed, completed };
  Kind kind = Kind::completed;
  // For loadFailed and failed: the error dictionary (keys above), when there is one.
  std::optional<basis::Value::Dictionary> error;
  // What the handler printed when it finished.
  QByteArray output;
};

class ScriptRunner {
public:
  virtual ~ScriptRunner() = default;
  virtual ScriptOutcome run(const QString& scriptPath, const ScriptCall& call) = 0;
};

// Runs the script as a child process.
class ProcessScriptRunner final : public ScriptRunner {
public:
  explicit ProcessScriptRunner(int timeoutMilliseconds = 120000);
  ScriptOutcome run(const QString& scriptPath, const ScriptCall& call) override;

private:
  int timeout_;
};

// Automation consent for a handler script: 0 (granted) when it is a program this
// process can start, -1744 (would need the user's consent) otherwise.
int automationConsentStatus(const std::optional<QString>& handlerScriptPath);

// The runner the process uses: a ProcessScriptRunner unless a test installed another.
std::shared_ptr<ScriptRunner> sharedScriptRunner();
void installScriptRunner(std::shared_ptr<ScriptRunner> runner);

} // namespace os
