#include "VantoCore/Utilities/MiscUtilities.h"

#include "Fundex/String/StringBasics.h"
#include "VantoCore/Utilities/DoviUtilities.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "basis/url/PercentEncoding.h"

#include <QDir>

#include <charconv>

namespace zentact {

std::optional<basis::Url> URLFromUserString(const QString& text) {
  const QString trimmed = strings::trimmed(text);
  if (trimmed.isEmpty()) return std::nullopt;
  if (auto url = basis::Url::fromString(trimmed);
      url && !url->scheme().value_or(QString()).isEmpty())
    return url;
  if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~')) {
    QString path = trimmed;
    if (path == u"~" || path.startsWith(u"~/")) path = QDir::homePath() + path.mid(1);
    path = QDir::cleanPath(path);
    if (!path.isEmpty()) return basis::Url::fromFilePath(path);
  }
  const QString encoded =
      basis::percentEncoded(trimmed, basis::UrlCharacterSet::urlFragmentAllowed())
          .value_or(QString());
  if (!trimmed.contains(u'@') || trimmed.contains(u"://")) {
    if (auto url = basis::Url::fromString(u"https://"_qs + trimmed)) return url;
    if (!encoded.isEmpty()) {
      if (auto url = basis::Url::fromString(u"https://"_qs + encoded)) return url;
      return basis::Url::fromString(encoded);
    }
    return std::nullopt;
  }
  return basis::Url::fromString(u"mailto:"_qs + (encoded.isEmpty() ? trimmed : encoded));
}

QString stringFromRect(const QRectF& rect) {
  const auto number = [](double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return QString::fromLatin1(buffer, result.ptr - buffer);
  };
  return u"{{"_qs + number(rect.x()) + u',' + number(rect.y()) + u"},{"_qs + number(rect.width()) +
         u',' + number(rect.height()) + u"}}"_qs;
}

void SplitRange(basis::TextRange range, qsizetype offset, basis::TextRange& first,
                basis::TextRange& second) {
  first = {range.location, offset};
  second = {range.location + offset, range.length - offset};
}

PrivacyConsentController& PrivacyConsentController::sharedController() {
  static PrivacyConsentController controller;
  return controller;
}

AutomationConsent PrivacyConsentController::automationConsentForBundleIdentifier(
    const QString& bundleIdentifier, bool) {
  logDetailed([&] {
    return u"doviAttachment: will ask for automation permission: "_qs + bundleIdentifier;
  });
  if (DoviUtilities::environment().automationConsent(
          DoviUtilitiesScriptPathForClient(bundleIdentifier)) == 0) {
    logDetailed([&] { return u"Automation permitted for "_qs + bundleIdentifier + u'.'; });
    return AutomationConsent::granted;
  }
  logDetailed([&] {
    return u"Automation consent not yet granted for "_qs + bundleIdentifier +
           u", would require user consent."_qs;
  });
  return AutomationConsent::unknown;
}

void PrivacyConsentController::launchPrivacyAndSecurityPreferencesAutomationSubPane() const {
  DoviUtilities::environment().openAutomationSettings();
}

} // namespace zentact
