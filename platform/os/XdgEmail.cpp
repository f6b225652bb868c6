#include "os/XdgEmail.h"

namespace os {

namespace {
bool usable(const QString& address) {
  return !address.trimmed().isEmpty() && !address.trimmed().startsWith(u'-');
}
} // namespace

QStringList xdgEmailArguments(const EmailDraft& draft) {
  QStringList arguments{QStringLiteral("xdg-email"), QStringLiteral("--utf8")};
  for (const QString& address : draft.cc)
    if (usable(address)) arguments << QStringLiteral("--cc") << address.trimmed();
  for (const QString& address : draft.bcc)
    if (usable(address)) arguments << QStringLiteral("--bcc") << address.trimmed();
  if (!draft.subject.isEmpty()) arguments << QStringLiteral("--subject") << draft.subject;
  if (!draft.body.isEmpty()) arguments << QStringLiteral("--body") << draft.body;
  if (!draft.attachmentPath.isEmpty())
    arguments << QStringLiteral("--attach") << draft.attachmentPath;
  for (const QString& address : draft.to)
    if (usable(address)) arguments << address.trimmed();
  return arguments;
}

bool composeWithXdgEmail(const EmailDraft& draft, const DetachedLauncher& launcher) {
  return launcher(xdgEmailArguments(draft));
}

} // namespace os
