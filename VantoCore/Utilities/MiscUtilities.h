#pragma once
// Small helpers the application and the model call directly: a URL for text a user
// typed, the text form of a rectangle, splitting a range, and the automation-consent
// question (granted only for the handler scripts this application starts itself).
//
// Pure functions; any thread.

#include "basis/text/TextRange.h"
#include "basis/url/Url.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace zentact {

// A URL for typed text: a URL with a scheme as it is; a path ("/…", "~/…") as a file URL;
// an address with "@" (and no "://") as a mailto URL; otherwise "https://" and the text.
std::optional<basis::Url> URLFromUserString(const QString& text);

// "{{x,y},{width,height}}" with four decimals each.
QString stringFromRect(const QRectF& rect);

// first = (location, offset), second = (location + offset, length - offset).
void SplitRange(basis::TextRange range, qsizetype offset, basis::TextRange& first,
                basis::TextRange& second);

// Consent states of automating another application.
enum class AutomationConsent { unknown = 0, granted = 1, denied = 2 };

// Driving another application goes through the handler scripts this application carries
// and starts itself (os::ScriptRunner); the desktop has no consent of its own. Consent is
// therefore granted for a client whose handler script can be started, and unknown for
// any other.
class PrivacyConsentController {
public:
  static PrivacyConsentController& sharedController();
  AutomationConsent automationConsentForBundleIdentifier(const QString& bundleIdentifier,
                                                         bool promptIfNeeded);
  // Opens the desktop's settings for permissions of applications (see DoviEnvironment).
  void launchPrivacyAndSecurityPreferencesAutomationSubPane() const;
};

} // namespace zentact
