// Kept apart from the engines' sources: the mail helpers' header names the CalendarServer
// namespace too.

#include "ZentactModel/Sync/DirectoryService/DirectoryLookup.h"

#include "VantoCore/Utilities/DoviUtilities.h"

namespace zentact {

std::optional<QString> directoryMatchKey(const QString& name, const QString& address,
                                         bool reverse) {
  return DoviUtilities::fullEmailForName(name, address, reverse, false);
}

} // namespace zentact
