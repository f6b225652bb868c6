#include "VantoCore/Utilities/DoviUtilities.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Mail/DoviClientRegistry.h"
#include "VantoCore/Utilities/MiscUtilities.h"

#include "os/XdgEmail.h"

#include "basis/bundle/Bundle.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Clock.h"

namespace zentact {

namespace {

using mail::DoviClientRegistry;

const QString kAppleDovi = QStringLiteral("com.apple.dovi");
const QString kChrome = QStringLiteral("com.google.chrome");
const QString kDoviMate = QStringLiteral("com.freron.DoviMate");

// The handoff's own lines are written whatever mask the process holds.
void logFlag(std::uint32_t flag, const QString& text) {
  logMessage([&] { return text; }, flag, flag);
}
void logDetailedLine(const QString& text) {
  logFlag(8, text);
}
void logInfoLine(const QString& text) {
  logFlag(4, text);
}
void logWarnLine(const QString& text) {
  logFlag(2, text);
}

basis::Value::Dictionary recipientRecord(const QString& name, const QString& address) {
  basis::Value::Dictionary record;
  record.insert(QStringLiteral("name"), basis::Value(name));
  record.insert(QStringLiteral("address"), basis::Value(address));
  return record;
}

// Walks "a@b.org, Name <c@d.org>" texts item by item; `visit` gets (name, address) and
// answers whether to go on.
void scanRecipients(const QString& text,
                    const std::function<bool(const QString&, const QString&)>& visit) {
  qsizetype pos = 0;
  const qsizetype n = text.size();
  const auto skipSpace = [&] {
    while (pos < n && text[pos].isSpace()) ++pos;
  };
  const auto scanUpTo = [&](const QString& stops) {
    const qsizetype start = pos;
    while (pos < n && !stops.contains(text[pos])) ++pos;
    return text.mid(start, pos - start).trimmed();
  };
  QString pendingName;
  QString pendingAddress;
  const auto deliver = [&](const QString& address) {
    const QString name = pendingName.trimmed().isEmpty() ? address : pendingName.trimmed();
    return visit(name, address);
  };
  while (pos < n) {
    skipSpace();
    if (pos >= n) break;
    QString address = scanUpTo(QStringLiteral("<,"));
    if (pos < n && text[pos] == u'<') {
      pendingName = address;
      ++pos;
      address = scanUpTo(QStringLiteral(">"));
      if (pos < n) ++pos; // the ">"
    }
    skipSpace();
    if (pos < n && text[pos] == u',') {
      ++pos;
      if (!address.isEmpty() && !deliver(address)) return;
      pendingName.clear();
      pendingAddress.clear();
    } else {
      pendingAddress = address;
    }
  }
  if (!pendingAddress.isEmpty()) deliver(pendingAddress);
}

QString describe(const QList<basis::Value::Dictionary>& recipients) {
  basis::Value::Array list;
  for (const auto& r : recipients) list.append(basis::Value(r));
  return basis::Value(list).debugDescription();
}

} // namespace

bool DoviUtilitiesIsDoviMateBundleIdentifier(const std::optional<QString>& bundleIdentifier) {
  if (!bundleIdentifier) return false;
  const QString lower = bundleIdentifier->toLower();
  return lower == QStringLiteral("com.freron.mailmate") ||
         lower == QStringLiteral("com.freron.dovimate");
}

std::optional<QString> DoviUtilitiesCanonicalBundleIdentifier(
    const std::optional<QString>& bundleIdentifier) {
  return DoviUtilitiesIsDoviMateBundleIdentifier(bundleIdentifier)
             ? std::optional<QString>(kDoviMate)
             : bundleIdentifier;
}

std::optional<QString> DoviUtilitiesScriptPath(const QString& bundleIdentifier,
                                               const QString& extension) {
  const auto& find = DoviUtilities::environment().scriptResource;
  if (auto path = find(bundleIdentifier, extension)) return path;
  const QString lower = bundleIdentifier.toLower();
  if (lower != bundleIdentifier) return find(lower, extension);
  return std::nullopt;
}

std::optional<QString> DoviUtilitiesScriptPathForClient(const QString& bundleIdentifier) {
  if (auto path = DoviUtilitiesScriptPath(bundleIdentifier, QStringLiteral("applescript")))
    return path;
  return DoviUtilitiesScriptPath(bundleIdentifier, QStringLiteral("scpt"));
}

DoviEnvironment& DoviUtilities::environment() {
  static DoviEnvironment environment{
      os::sharedWorkspace(),
      os::sharedScriptRunner(),
      [](const QString& name, const QString& extension) {
        return basis::Bundle::main().pathForResource(name, extension, QStringLiteral("Scripts"));
      },
      [](const QString& message, const QString& informative, const QString&) {
        logWarnLine(QStringLiteral("doviAttachment: ") + message + QStringLiteral(" ") +
                    informative);
        return false;
      },
      // Linux desktops keep no per-application automation permissions to show.
      [] {
        logInfoLine(
            QStringLiteral("doviAttachment: the desktop has no Automation settings to open"));
      },
      [](double seconds) { basis::sleepBlocking(seconds); },
      [](const std::optional<QString>& scriptPath) {
        return os::automationConsentStatus(scriptPath);
      },
      os::systemLauncher(),
  };
  return environment;
}

std::optional<basis::Date>& DoviUtilities::lastAutomationPermissionRequestDate() {
  static std::optional<basis::Date> date;
  return date;
}

QString DoviUtilities::defaultMailerIDOrAppleIfNull(bool appleIfNull) {
  const auto& workspace = *environment().workspace;
  QString identifier;
  if (const auto location =
          workspace.urlForApplicationToOpen(*basis::Url::fromString(QStringLiteral("mailto:"))))
    if (const auto info = workspace.applicationInfo(*location)) identifier = info->bundleIdentifier;
  identifier = identifier.toLower();
  if (appleIfNull && identifier == kChrome) identifier = kAppleDovi;
  return *DoviUtilitiesCanonicalBundleIdentifier(identifier);
}

QString DoviUtilities::preferredMailerBundleIdentifierPreferringRunning(bool preferRunning) {
  const QString defaultMailer = defaultMailerIDOrAppleIfNull(true);
  const QString chosen = DoviClientRegistry::client(defaultMailer) ? defaultMailer : kAppleDovi;
  if (!preferRunning || chosen != kAppleDovi) return chosen;
  QSet<QString> running;
  for (const auto& application : environment().workspace->runningApplications()) {
    const QString id =
        *DoviUtilitiesCanonicalBundleIdentifier(application.bundleIdentifier.toLower());
    if (!id.isEmpty()) running.insert(id);
  }
  if (running.contains(kAppleDovi)) return chosen;
  for (const mail::DoviClient* client : DoviClientRegistry::runningPreferenceOrderedClients()) {
    if (!running.contains(client->bundleIdentifier())) continue;
    if (client->bundleIdentifier() != defaultMailer)
      logDetailedLine(
          QStringLiteral("DoviUtilities: overriding default mailer %1 with running mailer %2")
              .arg(defaultMailer, client->bundleIdentifier()));
    return client->bundleIdentifier();
  }
  return chosen;
}

std::optional<QString> DoviUtilities::displayNameForMailerBundleID(
    const std::optional<QString>& bundleIdentifier) {
  if (!bundleIdentifier || bundleIdentifier->isEmpty()) return std::nullopt;
  if (const auto* client = DoviClientRegistry::client(bundleIdentifier);
      client && !client->displayName().isEmpty())
    return client->displayName();
  const auto& workspace = *environment().workspace;
  const auto location = workspace.urlForApplication(*bundleIdentifier);
  const auto info = location ? workspace.applicationInfo(*location) : std::nullopt;
  if (!info) return std::nullopt;
  for (const QString& name : {info->displayName, info->bundleName, info->fileDisplayName})
    if (!name.isEmpty()) return name;
  return std::nullopt;
}

std::optional<QString> DoviUtilities::defaultMailerDisplayName() {
  return defaultMailerDisplayNamePreferringRunning(true);
}

std::optional<QString> DoviUtilities::defaultMailerDisplayNamePreferringRunning(
    bool preferRunning) {
  return displayNameForMailerBundleID(
      preferredMailerBundleIdentifierPreferringRunning(preferRunning));
}

bool DoviUtilities::doesDefaultDoviAppSupportAppleScript() {
  return DoviClientRegistry::client(defaultMailerIDOrAppleIfNull(true)) != nullptr;
}

void DoviUtilities::launchMailerIfNecessary(const std::optional<QString>& bundleIdentifier) {
  if (!bundleIdentifier) {
    logInfoLine(QStringLiteral("Cannot launch mailer: none"));
    return;
  }
  for (const auto& application : environment().workspace->runningApplications())
    if (application.bundleIdentifier.compare(*bundleIdentifier, Qt::CaseInsensitive) == 0) {
      logDetailedLine(QStringLiteral("mailer running: %1").arg(*bundleIdentifier));
      return;
    }
  logInfoLine(QStringLiteral("Launching mailer: %1").arg(*bundleIdentifier));
  environment().workspace->launchApplication(*bundleIdentifier);
  // The launch is asynchronous; give the application time to start before it is scripted.
  environment().sleep(3);
}

std::optional<QString> DoviUtilities::scriptPathForMailerBundleIdentifier(
    const QString& bundleIdentifier) {
  return DoviUtilitiesScriptPathForClient(bundleIdentifier);
}

QString DoviUtilities::preparedMessageBody(const std::optional<QString>& body) {
  QString text = body.value_or(QString());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text.isEmpty() ? QStringLiteral("\n") : text;
}

basis::Value::Array DoviUtilities::recipientListFromString(const std::optional<QString>& text) {
  basis::Value::Array records;
  if (!text) return records;
  scanRecipients(*text, [&](const QString& name, const QString& address) {
    records.append(basis::Value(recipientRecord(name, address)));
    return true;
  });
  return records;
}

std::optional<basis::Value::Dictionary> DoviUtilities::recipientEmailAndNameFromString(
    const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  basis::Value::Dictionary first;
  scanRecipients(*text, [&](const QString& name, const QString& address) {
    first.insert(QStringLiteral("name"), basis::Value(name));
    first.insert(QStringLiteral("email"), basis::Value(address));
    return false;
  });
  return first;
}

bool DoviUtilities::doviAttachment(const std::optional<QString>& attachmentPath,
                                   const QList<basis::Value::Dictionary>& recipients,
                                   const QString& subject, const QString& body, bool send,
                                   bool forceFallbackToDoviApp) {
  return performDoviHandoff(attachmentPath, recipients, subject, body, send,
                            forceFallbackToDoviApp);
}

bool DoviUtilities::performDoviHandoff(const std::optional<QString>& attachmentPath,
                                       const QList<basis::Value::Dictionary>& recipients,
                                       const QString& subject, const QString& body, bool send,
                                       bool) {
  const QString mailer = preferredMailerBundleIdentifierPreferringRunning(true);
  bool fellBack = false;
  QString target = mailer;
  QStringList used;
  for (const auto& recipient : recipients) {
    const QString email =
        recipient.value(QStringLiteral("email")).toString().value_or(QString()).trimmed();
    if (!email.isEmpty() && !email.startsWith(QStringLiteral("no-reply"))) used.append(email);
  }
  const QString preparedBody = preparedMessageBody(body);
  const QString attachment = attachmentPath.value_or(QString());

  std::optional<QString> script = DoviUtilitiesScriptPathForClient(mailer);
  if (script) {
    logDetailedLine(QStringLiteral("doviAttachment: found script: %1").arg(mailer));
  } else {
    logDetailedLine(
        QStringLiteral("doviAttachment: apple script for mailer not found: %1").arg(mailer));
    logWarnLine(QStringLiteral("doviAttachment: Unsupported Mailer: %1, falling back on Apple Dovi")
                    .arg(mailer));
    target = kAppleDovi;
    fellBack = true;
    script = DoviUtilitiesScriptPathForClient(target);
    if (!script) {
      // The desktop's own composer stands in for the fallback client.
      os::EmailDraft draft;
      draft.to = used;
      draft.subject = subject;
      draft.body = preparedBody;
      draft.attachmentPath = attachment;
      const bool started = os::composeWithXdgEmail(draft, environment().launcher);
      if (started)
        logDetailedLine(QStringLiteral("doviAttachment: handed over to xdg-email"));
      else
        logWarnLine(
            QStringLiteral("doviAttachment: no mail script found for, aborting: %1").arg(target));
      return started;
    }
  }

  // Permission: a request within one second of the previous one does not prompt again.
  auto& lastRequest = lastAutomationPermissionRequestDate();
  const basis::Date now = basis::Clock::current().now();
  const bool prompt = !lastRequest || (now.secondsSinceReferenceDate() -
                                       lastRequest->secondsSinceReferenceDate()) > 1.0;
  lastRequest = now;
  auto& consent = PrivacyConsentController::sharedController();
  AutomationConsent status = consent.automationConsentForBundleIdentifier(target, prompt);
  if (status == AutomationConsent::unknown) {
    launchMailerIfNecessary(target);
    status = consent.automationConsentForBundleIdentifier(target, prompt);
  }
  if (status != AutomationConsent::granted) {
    const auto& bundle = basis::Bundle::main();
    const QString table = QStringLiteral("Alert");
    const QString message = bundle.localizedString(
        QStringLiteral("Your authorization is required in order to send email"), {}, table);
    const QString informative =
        bundle.localizedString(QStringLiteral("AutomationErrorHelp"), {}, table);
    const QString ok = bundle.localizedString(QStringLiteral("OK"), {}, table);
    if (environment().presentAlert(message, informative, ok))
      consent.launchPrivacyAndSecurityPreferencesAutomationSubPane();
    return target != kAppleDovi;
  }

  launchMailerIfNecessary(target);
  basis::Value::Array recipientRecords = recipientListFromString(used.join(u','));
  os::ScriptCall call{QStringLiteral("dovi_attachment"),
                      {basis::Value(subject), basis::Value(preparedBody), basis::Value(attachment),
                       basis::Value(send), basis::Value(recipientRecords)}};
  const os::ScriptOutcome outcome = environment().scriptRunner->run(*script, call);
  if (outcome.kind == os::ScriptOutcome::Kind::completed) {
    logDetailedLine(
        QStringLiteral("doviAttachment: AppleScript (%1) succeeded (attach: %2, send: %3, used "
                       "recipients: %4)")
            .arg(target, attachment, QString::number(send ? 1 : 0), QString::number(used.size())));
    logVerbose([&] {
      return QStringLiteral(
                 "doviAttachment: AppleScript (%1) succeeded (subject: %2, body: %3, attach: %4, "
                 "send: %5, "
                 "recip: %6, used recipients: %7)")
          .arg(target, subject, preparedBody, attachment, QString::number(send ? 1 : 0),
               describe(recipients), used.join(QStringLiteral(", ")));
    });
    if (!send && !fellBack)
      basis::DispatchQueue::main().asyncAfter(0.1, [target] { bringDoviToFront(target); });
    return true;
  }
  const QString error =
      outcome.error ? basis::Value(*outcome.error).debugDescription() : QStringLiteral("(null)");
  logWarnLine(QStringLiteral("doviAttachment: AppleScript (%1) failed-1 %2 (attach: %3, send: %4, "
                             "used recipients: %5)")
                  .arg(target, error, attachment, QString::number(send ? 1 : 0),
                       QString::number(used.size())));
  logVerbose([&] {
    return QStringLiteral(
               "doviAttachment: AppleScript (%1) failed-1 %2 (%3,%4,%5,%6,%7, used recipients: %8)")
        .arg(target, error, subject, preparedBody, attachment, QString::number(send ? 1 : 0),
             describe(recipients), used.join(QStringLiteral(", ")));
  });
  return false;
}

void DoviUtilities::bringDoviToFront(const QString& bundleIdentifier) {
  for (const auto& application : environment().workspace->runningApplications())
    if (application.bundleIdentifier.compare(bundleIdentifier, Qt::CaseInsensitive) == 0) {
      environment().workspace->activate(application.bundleIdentifier);
      return;
    }
}

} // namespace zentact
