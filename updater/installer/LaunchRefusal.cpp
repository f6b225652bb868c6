#include "updater/installer/LaunchRefusal.h"

#include "updater/installer/CodeSignatureValidator.h"

namespace zentact {
namespace {

using Refusal = VantoAppBundleInstallerLaunchRefusal;

QString logFieldProblems(const std::vector<FieldProblem>& fields) {
  QStringList parts;
  for (const FieldProblem& field : fields)
    parts << refusalValue(field.key) + (field.missing ? QStringLiteral("(missing)")
                                                      : QStringLiteral("(invalid: ") +
                                                            refusalValue(field.rawValue) + u')');
  return refusalValue(parts.join(u','));
}

QString logValues(const QStringList& values) {
  QStringList parts;
  for (const QString& value : values) parts << refusalValue(value);
  return refusalValue(parts.join(u','));
}

} // namespace

QString refusalValue(const QString& text) {
  return cleanedDiagnosticValue(text);
}

Refusal Refusal::malformedMessage(std::vector<FieldProblem> fields) {
  Refusal r(Case::malformedMessage);
  r.fields_ = std::move(fields);
  return r;
}

Refusal Refusal::invalidLaunchUserContext(std::vector<FieldProblem> fields) {
  Refusal r(Case::invalidLaunchUserContext);
  r.fields_ = std::move(fields);
  return r;
}

Refusal Refusal::withTexts(Case c, QStringList texts) {
  Refusal r(c);
  r.texts_ = std::move(texts);
  return r;
}

Refusal Refusal::codeSignatureMetadataUnreadable(std::int64_t status, QString output) {
  Refusal r(Case::codeSignatureMetadataUnreadable);
  r.number_ = status;
  r.texts_ = {std::move(output)};
  return r;
}

Refusal Refusal::failureReportPathNotAllowed(QString requested, QStringList allowed) {
  Refusal r(Case::failureReportPathNotAllowed);
  r.texts_ = {std::move(requested)};
  r.list_ = std::move(allowed);
  return r;
}

Refusal Refusal::hostProcessIdentifierUnavailable(std::int32_t received) {
  Refusal r(Case::hostProcessIdentifierUnavailable);
  r.number_ = received;
  return r;
}

Refusal Refusal::missingHostIdentity() {
  return Refusal(Case::missingHostIdentity);
}

bool Refusal::operator==(const Refusal& other) const {
  return case_ == other.case_ && fields_ == other.fields_ && texts_ == other.texts_ &&
         list_ == other.list_ && number_ == other.number_;
}

QString Refusal::description() const {
  auto text = [&](int i) { return refusalValue(texts_.value(i)); };
  switch (case_) {
    case Case::malformedMessage:
      return QStringLiteral(
                 "The launcher message is missing required values or contains invalid values; "
                 "fields=") +
             logFieldProblems(fields_);
    case Case::invalidLaunchUserContext:
      return QStringLiteral(
                 "The launch user context is incomplete or contains invalid values; fields=") +
             logFieldProblems(fields_);
    case Case::serviceNotEmbeddedInApplication:
      return QStringLiteral(
                 "This launcher service is not embedded in an app bundle; serviceBundlePath=") +
             text(0);
    case Case::installedApplicationPathMismatch:
      return QStringLiteral(
                 "The installed app path sent by the host does not match the app that embeds this "
                 "service; requestedPath=") +
             text(0) + QStringLiteral(" containingPath=") + text(1);
    case Case::containingApplicationUnreadable:
      return QStringLiteral("The app bundle that embeds this service could not be read; path=") +
             text(0);
    case Case::containingApplicationBundleIdentifierMissing:
      return QStringLiteral("The app that embeds this service has no bundle identifier; path=") +
             text(0);
    case Case::bundleIdentifierMismatch:
      return QStringLiteral(
                 "The bundle identifier sent by the host does not match the app that embeds this "
                 "service; requestedBundleIdentifier=") +
             text(0) + QStringLiteral(" containingBundleIdentifier=") + text(1);
    case Case::invalidContainingApplicationBuild:
      return QStringLiteral(
                 "The app that embeds this service has an invalid CFBundleVersion; rawValue=") +
             text(0);
    case Case::codeSignatureMetadataUnreadable:
      return QStringLiteral(
                 "The code signature metadata for the app that embeds this service could not be "
                 "read; "
                 "status=") +
             QString::number(number_) + QStringLiteral(" output=") + text(0);
    case Case::teamIdentifierUnavailable:
      return QStringLiteral(
                 "The code signature metadata for the app that embeds this service has no usable "
                 "TeamIdentifier; output=") +
             text(0);
    case Case::teamIdentifierMismatch:
      return QStringLiteral(
                 "The Team ID sent by the host does not match the app that embeds this service; "
                 "requestedTeamIdentifier=") +
             text(0) + QStringLiteral(" containingTeamIdentifier=") + text(1);
    case Case::failureReportPathNotAllowed:
      return QStringLiteral(
                 "The failure report path sent by the host is not allowed for the verified app; "
                 "requestedPath=") +
             text(0) + QStringLiteral(" allowedPaths=") + logValues(list_);
    case Case::hostProcessIdentifierUnavailable:
      return QStringLiteral("The trusted host process identifier is unavailable; receivedValue=") +
             QString::number(number_);
    case Case::missingHostIdentity:
      return QStringLiteral(
          "The launcher message does not contain the host app identity required by this service");
  }
  return QString();
}

const char* Refusal::what() const noexcept {
  if (what_.isEmpty()) what_ = description().toUtf8();
  return what_.constData();
}

} // namespace zentact
