#include "CardDAVSyncErrorReason.h"

namespace zentact {

QString CardDAVSyncErrorReason::protectedCardText() {
  return QStringLiteral(
      "iCloud rejected changes to this contact because it is protected (card is whitelisted).");
}

std::optional<QString> CardDAVSyncErrorReason::reasonForHTTPStatus(
    long long status, const std::optional<QByteArray>& body, bool isICloud, bool isGroupCard) {
  if (!body || body->isEmpty()) return std::nullopt;
  // Invalid bytes become replacement characters; the markers in the valid parts remain.
  const QString text = QString::fromUtf8(*body);
  if (text.isEmpty() || !isICloud || status != 403) return std::nullopt;
  if (text.contains(QStringLiteral("card is whitelisted"), Qt::CaseInsensitive))
    return protectedCardText();
  if (text.contains(QStringLiteral("incoming vcard size is more than the expected size"),
                    Qt::CaseInsensitive) ||
      text.contains(QStringLiteral("incomingVcardSize"), Qt::CaseInsensitive))
    return isGroupCard
               ? QStringLiteral(
                     "iCloud rejected changes because this tag is too large to update. Split it "
                     "into smaller tags (or remove members) and try again.")
               : QStringLiteral(
                     "iCloud rejected changes because this card is too large to update. Reduce "
                     "large fields or attachments and try again.");
  return std::nullopt;
}

} // namespace zentact
