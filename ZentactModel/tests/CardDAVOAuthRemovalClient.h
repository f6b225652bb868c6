#pragma once
// An OAuth client that records the keychain items it is asked to remove, for tests that
// cannot see the credential store's header beside the task manager's.

#include <QStringList>

#include <memory>

namespace carddavtest {

// Installs the client; the list of removed items ("legacy " before a legacy item).
std::shared_ptr<QStringList> installRemovalRecordingOAuthClient();
void uninstallOAuthClient();

} // namespace carddavtest
