#pragma once
// Where the Google People client talks to: Google's published endpoints and scopes by
// default; tests point them at a loopback server. The extra trusted certificates stay empty in
// production (the system's store only).
//
// Thread-safety: a value type.

#include "basis/url/Url.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zentact {

struct GooglePeopleSettings {
  // The People API base: scheme, host and port; requests go to <base>/v1/...
  basis::Url peopleAPIBaseURL =
      *basis::Url::fromString(QStringLiteral("https://people.googleapis.com"));
  // Read and write access to the account's contacts.
  QString contactsScope = QStringLiteral("https://www.googleapis.com/auth/contacts");
  // The scope that CardDAV access to the same contacts asks for.
  QString cardDAVScope = QStringLiteral("https://www.googleapis.com/auth/carddav");
  // SHA-256 digests of server certificates the client's session accepts beside those the
  // system's store trusts (a test server's own certificate).
  QList<QByteArray> trustedServerCertificates;
};

} // namespace zentact
