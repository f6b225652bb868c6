#pragma once
// The user's global preferences ("AppleActionOnDoubleClick", "NSInitialToolTipDelay",
// "AppleInterfaceStyle", the accessibility display options, …): read from the
// application's standard defaults first, and else from the global domain, a read-only
// file "NSGlobalDomain.plist" in the preferences folder that the desktop settings
// (and tests) write. The application never writes the global domain.
//
// Any thread; the file is read again when it changed on disk.

#include "basis/values/Value.h"

#include <QString>

namespace ui {

// The value of a global key (null when neither domain has it).
basis::Value globalDefault(const QString& key);
bool globalBool(const QString& key);
double globalDouble(const QString& key, double fallback);
QString globalString(const QString& key);
// The path of the global domain file.
QString globalDomainPath();

// The accessibility display options and full keyboard access, as the user set them.
struct AccessibilityDisplayOptions {
  bool reduceMotion = false;
  bool increaseContrast = false;
  bool reduceTransparency = false;
  bool differentiateWithoutColor = false;
  bool invertColors = false;
  bool fullKeyboardAccess = false;
  static AccessibilityDisplayOptions current();
  bool operator==(const AccessibilityDisplayOptions&) const = default;
};

// Posted on the default notification centre, without a sender, when the display options
// changed.
inline constexpr const char* kAccessibilityDisplayOptionsDidChangeNotification =
    "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification";
// Reads the options again and posts the notification when they differ from the last
// reading (the first call only takes the reading). The watcher below calls it; so may
// code that changed the options itself.
void checkAccessibilityDisplayOptions();
// Watches the preferences folder (the global domain and the application's defaults) and
// checks the options whenever a file there changes. Started by ui::Application; needs
// a Qt application object and its event loop; main thread; a second call does nothing.
void watchAccessibilityDisplayOptions();

} // namespace ui
