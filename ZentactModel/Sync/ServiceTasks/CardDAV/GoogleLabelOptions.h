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

} // namespace zentact
