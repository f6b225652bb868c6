// What may be deleted, changed or moved on a card: its own access, its book's access for
// cards, the kind of an Exchange folder and whether the card is private.

#include "BookMO.h"
#include "ContactMO.h"
#include "RecordServices.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

namespace zentact {

AccessType ContactMO::effectiveAccessForDelete(bool forDelete, bool isSyncing) {
  const AccessType own = effectiveAccessWhileSyncing(isSyncing);
  if (!forDelete) return own;
  const auto mirror = std::dynamic_pointer_cast<SyncableContactMO>(objectInfo());
  const auto book = mirror ? mirror->parentContainer() : nullptr;
  if (!book) return own;
  const auto bookMirror = std::dynamic_pointer_cast<SyncableBookMO>(book->objectInfo());
  const auto account = bookMirror ? bookMirror->ownedBy() : nullptr;
  if (account && account->serviceName() == kServiceExchange) {
    const auto& folders = recordServices().exchangeFolders;
    // Deciding without the folder's kind could let a public folder's card be deleted.
    if (!folders) throw RecordServiceMissing(QStringLiteral("the Exchange folder kinds"));
    const int kind = folders->typeOfContainer(*book, *account, isSyncing);
    if (kind == 2) return own;
    if (kind == 3 && classificationInt() != 0) return own;
  }
  return book->effectiveAccessForChildrenWhileSyncing(isSyncing);
}

AccessType ContactMO::effectiveAccessForKey(const QString& key, bool isSyncing) {
  if (key.startsWith(QStringLiteral("local"))) return kAccessReadWrite;
  if (key == QStringLiteral("containerSort"))
    return effectiveAccessForContainerChangeWhileSyncing(isSyncing);
  const AccessType own = effectiveAccessWhileSyncing(isSyncing);
  if (key == ContactAttribute::classification() && !canHoldPrivateContacts())
    return kAccessReadOnly;
  return own;
}

} // namespace zentact
