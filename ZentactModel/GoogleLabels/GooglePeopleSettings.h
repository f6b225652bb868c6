#pragma once
// Where the Google People client talks to: Google's published endpoints and scopes by
// default; tests point them at a loopback server. The extra trust roots stay empty in
// production (the system's roots only).
//
// Thread-safety: a value type.

#include "basis/url/Url.h"

#include <QString>
#include <QStringList>

namespace zentact {

struct GooglePeopleSettings {
  // The People API base: scheme, host and port; requests go to <base>/v1/...
  basis::Url peopleAPIBaseURL =
      *basis::Url::fromString(QStringLiteral("https://people.googleapis.com"));
  // Read and write access to the account's contacts.
  QString contactsScope = QStringLiteral("https://www.googleapis.com/auth/contacts");
  // The scope that CardDAV access to the same contacts asks for.
  QString cardDAVScope = QStringLiteral("https://www.googleapis.com/auth/carddav");
  // PEM files of additional certificate authorities trusted by the client's session.
  QStringList extraTrustRootFiles;
};

} // namespace zentact
