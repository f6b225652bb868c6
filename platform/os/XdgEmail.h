#pragma once
// The fallback mail client of the desktop: xdg-email opens the user's mail composer with
// recipients, subject, body and attachments given as separate arguments (never through a
// shell). Used when no handler script serves the mail application.
//
// Thread-safety: pure argument building; compose() starts a detached program.

#include "os/XdgWorkspace.h"

#include <QString>
#include <QStringList>

namespace os {

struct EmailDraft {
  QStringList to;
  QStringList cc;
  QStringList bcc;
  QString subject;
  QString body;
  QString attachmentPath; // empty: none
};

// "xdg-email", "--utf8", then "--cc"/"--bcc"/"--subject"/"--body"/"--attach" each with
// its value as the next argument, then the To addresses. Empty parts are left out, and
// so is an address starting with "-" (xdg-email would read it as an option).
QStringList xdgEmailArguments(const EmailDraft& draft);
// Starts xdg-email; true when it started.
bool composeWithXdgEmail(const EmailDraft& draft,
                         const DetachedLauncher& launcher = systemLauncher());

} // namespace os
