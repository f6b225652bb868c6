#pragma once
// The stored Google OAuth authorization of a CardDAV account. Kept apart from the task's
// own sources: the credential store declares its own view of the task manager's delegate.

namespace zentact {

class RemoteServiceMO;

// Deletes the account's stored authorization unless another live account shares the login.
void deleteGoogleOAuthCredentials(RemoteServiceMO& service);

} // namespace zentact
