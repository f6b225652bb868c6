#include "AutomationProcessRole.h"

#include "ZentactModel/Store/DBController.h"

namespace zentact::automation::ProcessRoles {

namespace {

bool looksLikeExtension(const QString& lowerIdentifier) {
  for (const char* marker : {".widgets", ".widget", ".appintents", ".intent", ".sirikit", ".share"})
    if (lowerIdentifier.contains(QLatin1String(marker))) return true;
  return false;
}

bool hasAnyKey(const basis::Value::Dictionary& dictionary,
               std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (dictionary.contains(QLatin1String(key))) return true;
  return false;
}

} // namespace

std::optional<AutomationProcessRole> fromRawValue(int rawValue) {
  if (rawValue < 0 || rawValue > 4) return std::nullopt;
  return static_cast<AutomationProcessRole>(rawValue);
}

AutomationProcessRole classify(const std::optional<QString>& bundleIdentifier,
                               const std::optional<QString>& bundlePathExtension,
                               const std::optional<basis::Value::Dictionary>& infoDictionary,
                               const QSet<QString>& auxiliaryHelperBundleIdentifiers) {
  const QString identifier = bundleIdentifier.value_or(QString());
  if (auxiliaryHelperBundleIdentifiers.contains(identifier))
    return AutomationProcessRole::auxiliaryHelper;
  if (infoDictionary && hasAnyKey(*infoDictionary, {"WKApplication", "WKWatchKitApp",
                                                    "WKCompanionAppBundleIdentifier"}))
    return AutomationProcessRole::watchApp;
  const QString lower = identifier.toLower();
  if (lower.endsWith(QLatin1String(".watchkitapp")) ||
      lower.contains(QLatin1String(".watchkitapp.")) ||
      lower.endsWith(QLatin1String(".watchkitextension")) ||
      lower.contains(QLatin1String(".watchkitextension.")))
    return AutomationProcessRole::watchApp;
  if (bundlePathExtension &&
      bundlePathExtension->compare(QLatin1String("appex"), Qt::CaseInsensitive) == 0)
    return AutomationProcessRole::appExtension;
  if (infoDictionary) {
    if (hasAnyKey(*infoDictionary, {"NSExtension", "EXAppExtensionAttributes"}))
      return AutomationProcessRole::appExtension;
    if (looksLikeExtension(lower)) return AutomationProcessRole::appExtension;
    const basis::Value type = infoDictionary->value(QStringLiteral("CFBundlePackageType"));
    if (type.toString() == QStringLiteral("XPC!")) return AutomationProcessRole::xpcService;
    return AutomationProcessRole::containingApp;
  }
  return looksLikeExtension(lower) ? AutomationProcessRole::appExtension
                                   : AutomationProcessRole::containingApp;
}

QString currentPersistentHistoryTransactionAuthor() {
  return DBController::persistentHistoryAuthorName();
}

} // namespace zentact::automation::ProcessRoles
