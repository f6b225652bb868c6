#pragma once
// A group card that an earlier version kept on a Google CardDAV server, described for the
// Google label reconciliation: its members resolved to the server's card file names, and
// whether the card may be deleted from the server once its memberships are migrated.

#include <QSet>
#include <QString>

#include <optional>

namespace zentact {

struct GoogleLegacyContactGroup {
  QString groupUID;
  QString name;
  // Per member reference: the file name of the one card it names, else the reference.
  QSet<QString> memberUIDs;
  std::optional<QString> href;
  std::optional<QString> eTag;
  bool isEligibleForCleanup = false;
  // The member references as written in the card, without "urn:uuid:".
  QSet<QString> originalMemberUIDs;

  bool operator==(const GoogleLegacyContactGroup&) const = default;
};

// The URL of one card in a list of a Google CardDAV principal
// (https://<Google APIs host>/carddav/v1/principals/<p>/lists/<list>/<card>).
bool isGoogleCardDAVContactURL(const std::optional<QString>& url);
// A strong entity tag: quoted, visible characters only.
bool isStrongGoogleEntityTag(const std::optional<QString>& tag);

} // namespace zentact
