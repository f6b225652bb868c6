#pragma once
// Readers of a Google CardDAV account's contact-label sync options, as the CardDAV sync
// consults them; run on the queue of the account's context.

#include "ZentactModel/Entities/RemoteServiceMO.h"

namespace zentact {

// A Google CardDAV account whose sync option "googleContactLabelsEnabled" is set.
inline bool googleContactLabelsEnabled(const RemoteServiceMO& service) {
  return service.isGoogleCardDAV() &&
         service.readSyncOptionValueAsBooleanForKey(QStringLiteral("googleContactLabelsEnabled"));
}

// The account's Google contact groups must be read again from scratch.
inline bool googleContactGroupsNeedReseed(const RemoteServiceMO& service) {
  return service.isGoogleCardDAV() && service.readSyncOptionValueAsBooleanForKey(
                                          QStringLiteral("googleContactGroupsNeedReseed"));
}

// The string that identifies the user's last explicit turning-off of labels.
inline std::optional<QString> googleContactLabelDisableID(const RemoteServiceMO& service) {
  return service
      .readSyncOptionValueForKey(QStringLiteral("googleContactLabels.lastExplicitDisable"))
      .toString();
}

// The keychain item that holds the account's Google OAuth authorization.
inline QString googleContactsOAuthKeychainName(const RemoteServiceMO& service) {
  return QStringLiteral("Zentact - Google (") +
         service.maskedLogin().value_or(QStringLiteral("(null)")) + u')';
}

// Labels are on and no new sign-in is needed.
inline bool canSynchronizeGoogleContactLabels(const RemoteServiceMO& service) {
  return googleContactLabelsEnabled(service) &&
         !service.readSyncOptionValueAsBooleanForKey(
             QStringLiteral("googleContactLabelConsentBlocked"));
}

// Records that label access needs a new sign-in; true when the options changed.
inline bool requireGoogleContactLabelReauthorization(RemoteServiceMO& service) {
  if (!canSynchronizeGoogleContactLabels(service)) return false;
  auto options = service.unarchivedSyncOptionsDict();
  options.insert(QStringLiteral("googleContactLabelConsentBlocked"), true);
  options.remove(QStringLiteral("googleContactLabelSignInRetryAvailable"));
  return service.updateSyncOptionsDictWith(options);
}

} // namespace zentact
