#pragma once
// CardDAVSyncErrorReason: the refusals of iCloud the user can act on (a protected card, a
// card or a tag's group card too large), read out of the 403 body as a sentence for the
// card's conflict. Any thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zentact {

class CardDAVSyncErrorReason {
public:
  CardDAVSyncErrorReason() = delete;
  static QString protectedCardText();
  static std::optional<QString> reasonForHTTPStatus(long long status,
                                                    const std::optional<QByteArray>& body,
                                                    bool isICloud, bool isGroupCard = false);
};

} // namespace zentact
