#pragma once
// DoviUtilities hands a message with a file attached (the log archive, a vCard file) to
// the user's own mail application, and answers the questions around it: which mail
// application the user uses, its name, whether it runs, where its handler script lies.
//
// The handoff runs the handler script the application carries for the client, in the
// resource folder "Scripts", named after the client's canonical bundle identifier with
// "applescript" or "scpt" (the identifier first, then its lower-case form). The script is
// called with the handler "dovi_attachment" and five arguments: subject, body, attachment
// path, send flag and a list of {"name", "address"} records (os::ScriptRunner). Apple
// Dovi ("com.apple.dovi") is the fallback client; when no script serves it, the message
// goes to the desktop's own composer through xdg-email.
//
// Subjects, bodies and recipients reach the log only at the verbose level.
//
// Threads: the handoff runs synchronously on the main thread (it may ask the user, it
// blocks while the script runs, and a launch waits 3 seconds). The environment is set
// up before use (tests replace its parts) and then only read.

#include "os/ScriptRunner.h"
#include "os/Workspace.h"
#include "os/XdgWorkspace.h"

#include "basis/time/Date.h"
#include "basis/values/Value.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

// True for both of DoviMate's identifiers, in any case.
bool DoviUtilitiesIsDoviMateBundleIdentifier(const std::optional<QString>& bundleIdentifier);
// DoviMate's identifier in any spelling becomes "com.freron.DoviMate"; others unchanged.
std::optional<QString> DoviUtilitiesCanonicalBundleIdentifier(
    const std::optional<QString>& bundleIdentifier);
std::optional<QString> DoviUtilitiesScriptPathForClient(const QString& bundleIdentifier);
std::optional<QString> DoviUtilitiesScriptPath(const QString& bundleIdentifier,
                                               const QString& extension);
// "mailto:" (or "MAILTO:") and the escaped address; none when escaping fails.
std::optional<QString> doviToEmailFromString(const QString& address, bool upperCase);
// The address of a "mailto:" text (prefix in any case), escapes removed.
std::optional<QString> emailFromDoviToString(const std::optional<QString>& text);
// The XML namespace of the calendar-server extensions, the first part of changed-by keys.
inline const QString kCalendarServerNamespace = QStringLiteral("http://calendarserver.org/ns/");

// The system services the handoff reaches; each has a working default.
struct DoviEnvironment {
  std::shared_ptr<os::Workspace> workspace;
  std::shared_ptr<os::ScriptRunner> scriptRunner;
  // The resource "Scripts/<name>.<extension>" of the application; none when absent.
  std::function<std::optional<QString>(const QString& name, const QString& extension)>
      scriptResource;
  // Shows a modal alert with one button; true when it ended with that button. Until the
  // application installs its presenter, the alert's texts go to the log at warning level.
  std::function<bool(const QString& message, const QString& informative, const QString& button)>
      presentAlert;
  // Opens the desktop's settings for applications' permissions (by default only logged:
  // Linux desktops keep no such permissions).
  std::function<void()> openAutomationSettings;
  // Blocks the calling thread (the wait after a launch).
  std::function<void(double seconds)> sleep;
  // The desktop's answer for a handler script (0 granted, -1744 undetermined).
  std::function<int(const std::optional<QString>& scriptPath)> automationConsent;
  // Starts programs (xdg-email) detached.
  os::DetachedLauncher launcher;
};

class DoviUtilities {
public:
  static DoviEnvironment& environment();

  static QString defaultMailerIDOrAppleIfNull(bool appleIfNull);
  static QString preferredMailerBundleIdentifierPreferringRunning(bool preferRunning);
  static std::optional<QString> displayNameForMailerBundleID(
      const std::optional<QString>& bundleIdentifier);
  static std::optional<QString> defaultMailerDisplayName();
  static std::optional<QString> defaultMailerDisplayNamePreferringRunning(bool preferRunning);
  static bool doesDefaultDoviAppSupportAppleScript();
  static void launchMailerIfNecessary(const std::optional<QString>& bundleIdentifier);
  static std::optional<QString> scriptPathForMailerBundleIdentifier(
      const QString& bundleIdentifier);
  // CR LF and lone CR become LF; never empty (a single LF at least).
  static QString preparedMessageBody(const std::optional<QString>& body);
  // Records {"name", "address"} of "a@b.org, Name <c@d.org>" texts.
  static basis::Value::Array recipientListFromString(const std::optional<QString>& text);
  // {"name", "email"} of the first recipient; empty when none, absent for absent text.
  static std::optional<basis::Value::Dictionary> recipientEmailAndNameFromString(
      const std::optional<QString>& text);

  // Recipient dictionaries carry "email" (and "name", not used).
  static bool doviAttachment(const std::optional<QString>& attachmentPath,
                             const QList<basis::Value::Dictionary>& recipients,
                             const QString& subject, const QString& body, bool send,
                             bool forceFallbackToDoviApp);
  static bool performDoviHandoff(const std::optional<QString>& attachmentPath,
                                 const QList<basis::Value::Dictionary>& recipients,
                                 const QString& subject, const QString& body, bool send,
                                 bool forceFallbackToDoviApp);
  static void bringDoviToFront(const QString& bundleIdentifier);

  // Address texts (pure apart from the default-client lookup of fullEmailForName).
  // A name and an address for a header or for display: "Name <a@b.org>",
  // "a@b.org (Name)" with `reverse`, "\"Last, First\" <a@b.org>" for e-mailing; the
  // bare address for Outlook when e-mailing.
  static std::optional<QString> fullEmailForName(const std::optional<QString>& name,
                                                 const QString& email, bool reverse,
                                                 bool forEmailing);
  // "Name <a@b.org>", "a@b.org (Name)", "<a@b.org>", "a@b.org" or a name alone.
  static void parseEmail(const QString& text, std::optional<QString>& name,
                         std::optional<QString>& email);
  // The author of a server change from a changed-by dictionary (CalendarServer keys,
  // "<namespace> <local name>", and "href"); `nameAndEmail` gets the header form.
  static std::optional<QString> userNameFromChangedByDict(const QMap<QString, QString>& changedBy,
                                                          std::optional<QString>* nameAndEmail);

  // The moment of the last permission request of the handoff (main thread only).
  static std::optional<basis::Date>& lastAutomationPermissionRequestDate();
};

} // namespace zentact
