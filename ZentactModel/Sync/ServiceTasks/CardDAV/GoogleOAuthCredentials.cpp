#include "GoogleOAuthCredentials.h"

#include "GoogleLabelOptions.h"
#include "ZentactModel/Accounts/OAuthCredentialStore.h"

namespace zentact {

void deleteGoogleOAuthCredentials(RemoteServiceMO& service) {
  OAuthCredentialStore::deleteCredentials(service, googleContactsOAuthKeychainName(service));
}

} // namespace zentact
