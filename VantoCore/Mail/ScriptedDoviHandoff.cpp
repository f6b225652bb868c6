#include "VantoCore/Mail/ScriptedDoviHandoff.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Mail/DoviClientRegistry.h"
#include "VantoCore/Mail/MailtoLink.h"
#include "VantoCore/Utilities/DoviUtilities.h"

namespace zentact::mail {

namespace {

using Disposition = DoviUtilitiesHandoffDisposition;
using Reason = DoviUtilitiesHandoffReason;

QString actionName(ScriptedDoviMessage::Action action) {
  return action == ScriptedDoviMessage::Action::send ? QStringLiteral("send")
                                                     : QStringLiteral("openDraft");
}

QString originName(ScriptErrorOrigin origin) {
  switch (origin) {
    case ScriptErrorOrigin::doviApp:
      return QStringLiteral("doviApp");
    case ScriptErrorOrigin::refusedByMacOS:
      return QStringLiteral("refusedByMacOS");
    case ScriptErrorOrigin::other:
      return QStringLiteral("other");
  }
  return QString();
}

QString listText(const QList<DoviRecipient>& recipients) {
  QStringList parts;
  for (const DoviRecipient& r : recipients)
    parts.append(r.name + QStringLiteral(" <") + r.address + u'>');
  return parts.join(QStringLiteral(", "));
}

// The whole summary carries subject and addresses: verbose lines only.
QString summary(const ScriptedDoviMessage& m) {
  return QStringLiteral("subject=") + m.subject + QStringLiteral(", to=[") + listText(m.to) +
         QStringLiteral("], cc=[") + listText(m.cc) + QStringLiteral("], bcc=[") + listText(m.bcc) +
         QStringLiteral("], attachment=") + m.attachmentPath.value_or(QStringLiteral("none")) +
         QStringLiteral(", action=") + actionName(m.action);
}

// What default-level lines say about a message: counts, attachment and action.
QString shape(const ScriptedDoviMessage& m) {
  return QStringLiteral("to=%1 cc=%2 bcc=%3 attachment=%4 action=%5")
      .arg(m.to.size())
      .arg(m.cc.size())
      .arg(m.bcc.size())
      .arg(m.attachmentPath ? QStringLiteral("yes") : QStringLiteral("none"), actionName(m.action));
}

basis::Value recipientRecords(const QList<DoviRecipient>& recipients) {
  basis::Value::Array records;
  for (const DoviRecipient& r : recipients) {
    basis::Value::Dictionary record;
    record.insert(QStringLiteral("name"), basis::Value(r.name));
    record.insert(QStringLiteral("address"), basis::Value(r.address.trimmed()));
    records.append(basis::Value(record));
  }
  return basis::Value(records);
}

QStringList addresses(const QList<DoviRecipient>& recipients) {
  QStringList list;
  for (const DoviRecipient& r : recipients) list.append(r.address);
  return list;
}

ScriptedDoviHandoffResult notAttempted(Reason reason, const QString& app, const QString& text) {
  return {Disposition::notAttempted, reason, app, false, text, false};
}

} // namespace

ScriptErrorOrigin scriptErrorOrigin(long long errorNumber, const std::optional<QString>& appName) {
  switch (errorNumber) {
    case -1743:
    case -1744:
      return ScriptErrorOrigin::refusedByMacOS;
    case -2700:
      return ScriptErrorOrigin::doviApp;
    case -1712:
    case -609:
    case -600:
      return ScriptErrorOrigin::other;
    default:
      return appName ? ScriptErrorOrigin::doviApp : ScriptErrorOrigin::other;
  }
}

QString scriptErrorMessage(const std::optional<basis::Value::Dictionary>& error) {
  if (!error) return QStringLiteral("no error details");
  if (const auto message = error->value(os::kErrorMessageKey).toString();
      message && !message->isEmpty())
    return *message;
  return basis::Value(*error).debugDescription();
}

DoviScriptRunOutcome BundledDoviScriptRunner::runScript(const os::ScriptCall& call,
                                                        const QString& id) {
  const auto path = DoviUtilities::scriptPathForMailerBundleIdentifier(id);
  if (!path) return {DoviScriptRunOutcome::Kind::scriptMissing, 0, QString(), std::nullopt};
  const os::ScriptOutcome outcome = DoviUtilities::environment().scriptRunner->run(*path, call);
  const QString details =
      outcome.error ? basis::Value(*outcome.error).debugDescription() : QStringLiteral("none");
  switch (outcome.kind) {
    case os::ScriptOutcome::Kind::loadFailed:
      logDetailed([&] {
        return QStringLiteral("Dorid Udode could not load its AppleScript: app=") + id +
               QStringLiteral(" path=") + *path + QStringLiteral(" details=") + details;
      });
      return {DoviScriptRunOutcome::Kind::scriptLoadFailed, 0, scriptErrorMessage(outcome.error),
              std::nullopt};
    case os::ScriptOutcome::Kind::failed: {
      logDetailed([&] {
        return QStringLiteral("Dorid Udode received an AppleScript execution error: app=") + id +
               QStringLiteral(" path=") + *path + QStringLiteral(" details=") + details;
      });
      long long number = 0;
      std::optional<QString> appName;
      if (outcome.error) {
        number = outcome.error->value(os::kErrorNumberKey).toInt64().value_or(0);
        if (const auto name = outcome.error->value(os::kApplicationNameKey).toString();
            name && !name->isEmpty())
          appName = name;
      }
      return {DoviScriptRunOutcome::Kind::failed, number, scriptErrorMessage(outcome.error),
              appName};
    }
    case os::ScriptOutcome::Kind::completed:
      break;
  }
  return {DoviScriptRunOutcome::Kind::completed, 0, QString(), std::nullopt};
}

ScriptedDoviHandoff::ScriptedDoviHandoff()
    : scriptRunner_(std::make_shared<BundledDoviScriptRunner>()) {}

ScriptedDoviHandoff::ScriptedDoviHandoff(std::shared_ptr<DoviScriptRunning> scriptRunner)
    : scriptRunner_(std::move(scriptRunner)) {}

os::ScriptCall ScriptedDoviHandoff::scriptCall(const ScriptedDoviMessage& message,
                                               const QString& app, bool activates) {
  const bool send = message.action == ScriptedDoviMessage::Action::send;
  if (DoviUtilitiesIsDoviMateBundleIdentifier(app)) {
    QStringList extras;
    if (message.attachmentPath && !message.attachmentPath->isEmpty())
      extras.append(QStringLiteral("attachment-url=file://") +
                    percentEncoded(*message.attachmentPath));
    if (send) extras.append(QStringLiteral("send-now=yes"));
    const MailtoLink link(addresses(message.to), addresses(message.cc), addresses(message.bcc),
                          message.subject, message.body, extras);
    return {QStringLiteral("open_message_link"),
            {basis::Value(link.text()), basis::Value(activates && !send)}};
  }
  return {QStringLiteral("compose_message"),
          {basis::Value(message.subject), basis::Value(message.body),
           basis::Value(message.attachmentPath.value_or(QString())), basis::Value(send),
           basis::Value(activates), recipientRecords(message.to), recipientRecords(message.cc),
           recipientRecords(message.bcc)}};
}

ScriptedDoviHandoffResult ScriptedDoviHandoff::handOff(const ScriptedDoviMessage& message,
                                                       const QString& id, bool activates) const {
  const auto entry = DoviClientRegistry::doridUdodeEntry(std::optional<QString>(id));
  const QString app = entry ? entry->bundleIdentifier : id;

  if (message.to.isEmpty() && message.cc.isEmpty() && message.bcc.isEmpty())
    return notAttempted(Reason::noRecipients, app,
                        QStringLiteral("Dorid Udode did not hand over a message to ") + app +
                            QStringLiteral(" because it has no recipients."));

  const std::pair<const char*, const QList<DoviRecipient>*> groups[] = {
      {"To", &message.to}, {"Cc", &message.cc}, {"Bcc", &message.bcc}};
  for (const auto& [group, recipients] : groups)
    for (qsizetype i = 0; i < recipients->size(); ++i) {
      const QString address = recipients->at(i).address.trimmed();
      if (address.isEmpty() || address.toLower().startsWith(QStringLiteral("no-reply")))
        return notAttempted(Reason::unusableRecipientAddress, app,
                            QStringLiteral("Dorid Udode did not hand over a message to ") + app +
                                QStringLiteral(" because ") + QLatin1String(group) +
                                QStringLiteral(" recipient ") + QString::number(i) +
                                QStringLiteral(" has the unusable address ") +
                                (address.isEmpty() ? QStringLiteral("<blank>") : address) + u'.');
    }

  if (!entry || !entry->doridUdodeTier.isScripted())
    return notAttempted(
        Reason::notScriptable, app,
        QStringLiteral("Dorid Udode did not script ") + app +
            QStringLiteral(
                " because it is not a scripted-tier mail app; it takes a mailto: link instead."));

  const os::ScriptCall call = scriptCall(message, app, activates);
  const QString activatesText = activates ? QStringLiteral("true") : QStringLiteral("false");
  logDetailed([&] {
    return QStringLiteral("Dorid Udode is running the mail app's script: app=") + app +
           QStringLiteral(" activatesApp=") + activatesText + u' ' + shape(message);
  });
  logVerbose([&] { return QStringLiteral("Dorid Udode message: ") + summary(message); });

  const DoviScriptRunOutcome outcome = scriptRunner_->runScript(call, app);
  switch (outcome.kind) {
    case DoviScriptRunOutcome::Kind::completed:
      logDetailed([&] {
        return QStringLiteral("Dorid Udode handed a message to ") + app + QStringLiteral(": ") +
               shape(message);
      });
      return {Disposition::accepted,
              Reason::scriptAccepted,
              app,
              true,
              QStringLiteral("The ") + app + QStringLiteral(" script accepted the message."),
              false};
    case DoviScriptRunOutcome::Kind::scriptMissing:
      logError([&] {
        return QStringLiteral("Dorid Udode could not hand over a message because no script for ") +
               app + QStringLiteral(" is bundled: ") + shape(message);
      });
      return notAttempted(Reason::notScriptable, app,
                          QStringLiteral("No bundled mail script was found for ") + app + u'.');
    case DoviScriptRunOutcome::Kind::scriptLoadFailed:
      logError([&] {
        return QStringLiteral("Dorid Udode could not hand over a message because the script for ") +
               app + QStringLiteral(" did not load: ") + outcome.message + QStringLiteral(". ") +
               shape(message);
      });
      return notAttempted(Reason::scriptLoadFailed, app,
                          QStringLiteral("The bundled mail script for ") + app +
                              QStringLiteral(" could not be loaded: ") + outcome.message);
    case DoviScriptRunOutcome::Kind::failed:
      break;
  }
  const ScriptErrorOrigin origin = scriptErrorOrigin(outcome.errorNumber, outcome.appName);
  const QString number = QString::number(outcome.errorNumber);
  logError([&] {
    return QStringLiteral("Dorid Udode's script for ") + app + QStringLiteral(" reported error ") +
           number + QStringLiteral(" (") + outcome.message +
           QStringLiteral(") after it began, so the message may be partly created: origin=") +
           originName(origin) + QStringLiteral(" reportedApp=") +
           outcome.appName.value_or(QStringLiteral("none")) + u' ' + shape(message);
  });
  logVerbose([&] {
    return QStringLiteral("Dorid Udode message: ") + summary(message) + QStringLiteral(", body=") +
           message.body;
  });
  return {
      Disposition::outcomeUnknown,
      origin == ScriptErrorOrigin::refusedByMacOS ? Reason::refusedByMacOS : Reason::scriptFailed,
      app,
      true,
      QStringLiteral("The ") + app + QStringLiteral(" script reported error ") + number +
          QStringLiteral(": ") + outcome.message,
      origin == ScriptErrorOrigin::doviApp};
}

} // namespace zentact::mail
