#pragma once
// Which installed applications open a kind of link (web pages, phone calls, messages),
// with the user's default among them, and opening a link with an application the user
// chose. Every call asks the desktop's registry (os::Workspace) again; nothing is cached.
//
// Thread-safety: stateless; the workspace queries run synchronously on the caller's thread.

#include "os/Workspace.h"

#include "basis/url/Url.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zentact {

struct BrowserApp {
  BrowserApp(QString name, QString bundleIdentifier, bool isDefault,
             std::optional<QString> applicationURL);
  QString name;
  // Never empty in a list made here.
  QString bundleIdentifier;
  // The application the desktop would use for the probe URL.
  bool isDefault = false;
  // The application's location (its desktop entry).
  std::optional<QString> applicationURL;
  bool operator==(const BrowserApp&) const = default;
};

class DefaultBrowserAppUtilities {
public:
  static QList<BrowserApp> fetchBrowserAppList(
      const os::Workspace& workspace = *os::sharedWorkspace());
  static QList<BrowserApp> fetchPhoneCallAppList(
      const os::Workspace& workspace = *os::sharedWorkspace());
  // The scheme arguments do not change the result: the default is always the
  // application that opens the probe URL itself.
  static QList<BrowserApp> fetchAppList(const basis::Url& probeURL, const QString& handlerScheme,
                                        const std::optional<QString>& fallbackDefaultHandlerScheme,
                                        const os::Workspace& workspace = *os::sharedWorkspace());
  static std::optional<QString> getBrowserPath(
      const QString& bundleIdentifier, const os::Workspace& workspace = *os::sharedWorkspace());
  // False when the text is no URL.
  static bool openURL(const QString& urlString, const std::optional<QString>& bundleIdentifier,
                      os::Workspace& workspace = *os::sharedWorkspace());
  // The chosen application applies to http, https, ftp and ftps links (exact scheme);
  // any other link, or an application that is not installed, opens with the default.
  static bool openURL(const basis::Url& url, const std::optional<QString>& bundleIdentifier,
                      os::Workspace& workspace = *os::sharedWorkspace());
  static bool openPhoneCallURL(const basis::Url& url,
                               const std::optional<QString>& bundleIdentifier,
                               os::Workspace& workspace = *os::sharedWorkspace());
};

} // namespace zentact
