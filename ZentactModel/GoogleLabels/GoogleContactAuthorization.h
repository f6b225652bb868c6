#pragma once
// Which OAuth scopes a Google sign-in asks for, what a finished sign-in granted, and the
// error of a sign-in that left out CardDAV access. Cards sync over CardDAV (the CardDAV
// scope); labels sync over the People API and need the Contacts scope as well.
//
// Thread-safety: stateless; any thread.

#include "ZentactModel/GoogleLabels/GooglePeopleSettings.h"
#include "basis/core/Error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

// What the OAuth client keeps of an account's authorization: the granted-scope texts
// (space-separated) of its last token response and last authorization response.
struct GoogleOAuthResponseScope {
  std::optional<QString> scope;
};
struct GoogleOAuthAuthorizationState {
  std::optional<GoogleOAuthResponseScope> lastTokenResponse;
  std::optional<GoogleOAuthResponseScope> lastAuthorizationResponse;
};
struct GoogleOAuthAuthorization {
  std::optional<GoogleOAuthAuthorizationState> authState;
};

// Raw values are compared by the application.
enum class GoogleContactOAuthGrant {
  undetermined = 0,
  missingCardDAV = 1,
  cardDAVOnly = 2,
  cardDAVAndContacts = 3,
};
std::optional<GoogleContactOAuthGrant> googleContactOAuthGrant(int rawValue);

class GoogleContactAuthorization {
public:
  inline static const QString kErrorDomain =
      QStringLiteral("com.ostrel.Zentact.GoogleContactAuthorization");
  static constexpr long long kMissingCardDAVCode = 1;

  // The CardDAV scope, then the Contacts scope when labels sync.
  static QStringList scopes(bool forLabels, const GooglePeopleSettings& settings = {});
  static GoogleContactOAuthGrant grant(const GoogleOAuthAuthorization* authorization,
                                       const GooglePeopleSettings& settings = {});
  static basis::Error missingCardDAVError();
};

} // namespace zentact
