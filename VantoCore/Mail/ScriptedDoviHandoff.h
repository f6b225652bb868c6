#pragma once
// Group Dovi's handoff of one personalised message to a scripted mail client: checks the
// message, calls the client's handler script once (os::ScriptRunner) and reports whether
// the message was accepted, not attempted, or may be partly created, with a numeric
// reason for the send history and one sentence for the user.
//
// The script of DoviMate gets the handler "open_message_link" with a "mailto:" link and
// an activation flag; every other client "compose_message" with subject, body,
// attachment path, send flag, activation flag and the To, Cc and Bcc recipient records.
// Subjects, bodies and recipients reach the log only at the verbose level.
//
// Threads: handOff() blocks its calling thread until the script's handler returns; the
// value holds no mutable state.

#include "os/ScriptRunner.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zentact::mail {

struct DoviRecipient {
  QString name;
  QString address;
  bool operator==(const DoviRecipient&) const = default;
};

struct ScriptedDoviMessage {
  enum class Action { openDraft, send };
  QList<DoviRecipient> to;
  QList<DoviRecipient> cc;
  QList<DoviRecipient> bcc;
  QString subject;
  QString body;
  std::optional<QString> attachmentPath;
  Action action = Action::openDraft;
  bool operator==(const ScriptedDoviMessage&) const = default;
};

enum class DoviUtilitiesHandoffDisposition { notAttempted = 0, accepted = 1, outcomeUnknown = 2 };

enum class DoviUtilitiesHandoffReason {
  noRecipients = 1,
  unusableRecipientAddress = 2,
  notScriptable = 3,
  scriptLoadFailed = 4,
  refusedByMacOS = 6,
  scriptFailed = 7,
  scriptAccepted = 8,
};

struct ScriptedDoviHandoffResult {
  DoviUtilitiesHandoffDisposition disposition;
  DoviUtilitiesHandoffReason reason;
  // The client as the registry spells it.
  QString doviAppBundleIdentifier;
  // The handler was called.
  bool didExecuteScript = false;
  QString diagnosticText;
  // The error came from the mail client itself.
  bool isDoviAppAnswer = false;
  bool operator==(const ScriptedDoviHandoffResult&) const = default;
};

enum class ScriptErrorOrigin { doviApp, refusedByMacOS, other };
// From the error number and the reported application name.
ScriptErrorOrigin scriptErrorOrigin(long long errorNumber, const std::optional<QString>& appName);

struct DoviScriptRunOutcome {
  enum class Kind { scriptLoadFailed, failed, scriptMissing, completed };
  Kind kind = Kind::completed;
  long long errorNumber = 0;
  QString message;
  std::optional<QString> appName;
  bool operator==(const DoviScriptRunOutcome&) const = default;
};

class DoviScriptRunning {
public:
  virtual ~DoviScriptRunning() = default;
  virtual DoviScriptRunOutcome runScript(const os::ScriptCall& call,
                                         const QString& bundleIdentifier) = 0;
};

// Runs the script the application carries for the client (found as the attachment
// handoff finds it) through the installed os::ScriptRunner.
class BundledDoviScriptRunner final : public DoviScriptRunning {
public:
  DoviScriptRunOutcome runScript(const os::ScriptCall& call,
                                 const QString& bundleIdentifier) override;
};

// "no error details", else the dictionary's non-empty error message, else its description.
QString scriptErrorMessage(const std::optional<basis::Value::Dictionary>& error);

class ScriptedDoviHandoff {
public:
  ScriptedDoviHandoff();
  explicit ScriptedDoviHandoff(std::shared_ptr<DoviScriptRunning> scriptRunner);
  ScriptedDoviHandoffResult handOff(const ScriptedDoviMessage& message,
                                    const QString& bundleIdentifier, bool activatesApp) const;
  // The call handOff() makes for the message (for the client as the registry spells it).
  static os::ScriptCall scriptCall(const ScriptedDoviMessage& message, const QString& app,
                                   bool activatesApp);

private:
  std::shared_ptr<DoviScriptRunning> scriptRunner_;
};

} // namespace zentact::mail
