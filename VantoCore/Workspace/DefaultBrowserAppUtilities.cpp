#include "VantoCore/Workspace/DefaultBrowserAppUtilities.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Mail/MailtoLink.h"

#include <QSet>

namespace zentact {

namespace {

bool openWith(const basis::Url& url, const std::optional<QString>& bundleIdentifier,
              os::Workspace& workspace, bool checkScheme, const char* logPrefix) {
  static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                   QStringLiteral("ftp"), QStringLiteral("ftps")};
  const QString scheme = url.scheme().value_or(QString());
  if (bundleIdentifier && (!checkScheme || schemes.contains(scheme))) {
    if (const auto application =
            DefaultBrowserAppUtilities::getBrowserPath(*bundleIdentifier, workspace)) {
      logDetailed([&] { return QLatin1String(logPrefix) + *application; });
      // The open is started; its later outcome is not awaited.
      workspace.openURLs({url}, *application, true);
      return true;
    }
  }
  return workspace.openURL(url);
}

} // namespace

BrowserApp::BrowserApp(QString name_, QString bundleIdentifier_, bool isDefault_,
                       std::optional<QString> applicationURL_)
    : name(std::move(name_)),
      bundleIdentifier(std::move(bundleIdentifier_)),
      isDefault(isDefault_),
      applicationURL(std::move(applicationURL_)) {}

QList<BrowserApp> DefaultBrowserAppUtilities::fetchBrowserAppList(const os::Workspace& workspace) {
  return fetchAppList(*basis::Url::fromString(QStringLiteral("https://www.example.com/")),
                      QStringLiteral("https"), std::nullopt, workspace);
}

QList<BrowserApp> DefaultBrowserAppUtilities::fetchPhoneCallAppList(
    const os::Workspace& workspace) {
  return fetchAppList(*basis::Url::fromString(QStringLiteral("tel:+15555550100")),
                      QStringLiteral("tel"), std::nullopt, workspace);
}

QList<BrowserApp> DefaultBrowserAppUtilities::fetchAppList(const basis::Url& probeURL,
                                                           const QString&,
                                                           const std::optional<QString>&,
                                                           const os::Workspace& workspace) {
  const auto defaultLocation = workspace.urlForApplicationToOpen(probeURL);
  const std::optional<QString> standardDefault =
      defaultLocation ? std::optional<QString>(mail::standardizedLocation(*defaultLocation))
                      : std::nullopt;
  QStringList candidates;
  QSet<QString> seen;
  const auto addCandidate = [&](const QString& location) {
    const QString standard = mail::standardizedLocation(location);
    if (!seen.contains(standard)) {
      seen.insert(standard);
      candidates.append(location);
    }
  };
  if (defaultLocation) addCandidate(*defaultLocation);
  for (const QString& location : workspace.urlsForApplicationsToOpen(probeURL))
    addCandidate(location);

  QList<BrowserApp> apps;
  for (const QString& location : candidates) {
    const auto handler = mail::handlerForApplication(workspace, location);
    if (!handler) continue;
    const bool isDefault =
        standardDefault && mail::standardizedLocation(location) == *standardDefault;
    BrowserApp app(handler->bundleDisplayName, handler->bundleIdentifier, isDefault, location);
    if (isDefault)
      apps.prepend(app);
    else
      apps.append(app);
  }
  QList<BrowserApp> unique;
  QSet<QString> identifiers;
  for (const BrowserApp& app : apps)
    if (!identifiers.contains(app.bundleIdentifier.toLower())) {
      identifiers.insert(app.bundleIdentifier.toLower());
      unique.append(app);
    }
  return unique;
}

std::optional<QString> DefaultBrowserAppUtilities::getBrowserPath(const QString& bundleIdentifier,
                                                                  const os::Workspace& workspace) {
  return workspace.urlForApplication(bundleIdentifier);
}

bool DefaultBrowserAppUtilities::openURL(const QString& urlString,
                                         const std::optional<QString>& bundleIdentifier,
                                         os::Workspace& workspace) {
  const auto url = basis::Url::fromString(urlString);
  return url && openURL(*url, bundleIdentifier, workspace);
}

bool DefaultBrowserAppUtilities::openURL(const basis::Url& url,
                                         const std::optional<QString>& bundleIdentifier,
                                         os::Workspace& workspace) {
  return openWith(url, bundleIdentifier, workspace, true, "Opening with app path: ");
}

bool DefaultBrowserAppUtilities::openPhoneCallURL(const basis::Url& url,
                                                  const std::optional<QString>& bundleIdentifier,
                                                  os::Workspace& workspace) {
  return openWith(url, bundleIdentifier, workspace, false, "Opening phone call with app path: ");
}

} // namespace zentact
