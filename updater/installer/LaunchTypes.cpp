#include "updater/installer/LaunchTypes.h"

#include <array>
#include <utility>

namespace zentact {
namespace {

using Phase = VantoAppBundleInstallerLaunchPhase;
constexpr std::array<std::pair<Phase, const char16_t*>, 7> kPhaseNames{{
    {Phase::messageResolution, u"messageResolution"},
    {Phase::preAuthorization, u"preAuthorization"},
    {Phase::authorization, u"authorization"},
    {Phase::postAuthorization, u"postAuthorization"},
    {Phase::jobSubmission, u"jobSubmission"},
    {Phase::xpcConnection, u"xpcConnection"},
    {Phase::xpcReply, u"xpcReply"},
}};

} // namespace

QString rawValue(VantoAppBundleInstallerLaunchPhase phase) {
  for (const auto& [p, name] : kPhaseNames)
    if (p == phase) return QString::fromUtf16(name);
  return QString();
}

std::optional<VantoAppBundleInstallerLaunchPhase> launchPhaseFromRawValue(const QString& text) {
  for (const auto& [p, name] : kPhaseNames)
    if (text == QStringView(name)) return p;
  return std::nullopt;
}

QString VantoAppBundleInstallerFailureDiagnostic::description() const {
  QString text = QStringLiteral("phase=") + rawValue(phase);
  if (errorDomain) text += QStringLiteral(" domain=") + *errorDomain;
  if (errorCode) text += QStringLiteral(" code=") + QString::number(*errorCode);
  if (errorDescription && !errorDescription->isEmpty())
    text += QStringLiteral(" description=") + *errorDescription;
  return text;
}

} // namespace zentact
