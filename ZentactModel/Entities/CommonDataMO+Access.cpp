// The effective access of a record (its own level combined with what its book's
// account, or the local-network subscription, grants) and the effective title.
#include "CommonDataMO.h"

#include "BookMO.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ValueEquality.h"

#include "basis/bundle/Bundle.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zentact {

AccessType CommonDataMO::effectiveAccess(bool wantAccessForChildren, bool isSyncing) {
  const auto mirror = objectInfo();
  if (!mirror) return accessTypeInt();
  const auto container = mirror->parentSyncableContainer();
  if (!container) return accessTypeInt();
  const auto book = container->realObjectData();
  if (!book) return accessTypeInt();
  const auto owner = container->ownedBy();
  const bool lanSubscription = owner && owner->serviceName() == kServiceBonjourSubscribe;

  const QString cacheKey = QStringLiteral("effectiveAccessCached_children") +
                           (wantAccessForChildren ? QLatin1Char('1') : QLatin1Char('0'));
  const auto remote = container->remoteObject();
  const AccessType remoteAccess =
      remote ? remote->remoteAccessInt() : std::numeric_limits<AccessType>::max();
  using Entry = std::array<AccessType, 2>;
  if (!isSyncing && !lanSubscription) {
    if (const auto* hit = customCached<Entry>(cacheKey); hit && (*hit)[1] == remoteAccess)
      return (*hit)[0];
  }

  const bool isBookItself = book.get() == this;
  AccessType level;
  if (!owner) {
    level = kAccessOwner;
  } else if (lanSubscription) {
    level = book->accessTypeInt();
    if (book->maskedLocalSubscribePassword()) level = book->localSubscribeAccessTypeInt();
    level = std::min(level,
                     isBookItself && !wantAccessForChildren ? kAccessReadOnly : kAccessReadWrite);
  } else if (remote) {
    level = remoteAccess;
  } else {
    level = isSyncing ? kAccessOwner : book->accessTypeInt();
  }
  const AccessType result = isBookItself ? level : std::min(level, accessTypeInt());
  if (!isSyncing) setCustomCachedValue(Entry{result, remoteAccess}, cacheKey);
  return result;
}

basis::AttributedString CommonDataMO::effectiveAttributedTitleWhileSyncing(bool isSyncing,
                                                                           AccessType access) {
  if (auto* book = dynamic_cast<BookMO*>(this); book && !(isSyncing && access > kAccessReadWrite)) {
    if (const auto local = book->localTitleAttributedStr(); local && local->length() > 0)
      return *local;
  }
  if (const auto title = titleAttributedStr(); title && title->length() > 0) return *title;
  return basis::AttributedString(basis::Bundle::main().localizedString(QStringLiteral("Untitled")));
}

bool CommonDataMO::setEffectiveAttributedTitle(const std::optional<basis::AttributedString>& title,
                                               bool isSyncing, AccessType access) {
  auto* book = dynamic_cast<BookMO*>(this);
  const QString plain = title ? title->string() : QString();
  if (access < kAccessOwner) {
    if (!book) return false;
    const auto shared = titleAttributedStr();
    const std::optional<basis::AttributedString> local =
        stringsEqual(plain, shared ? shared->string() : QString()) ? std::nullopt : title;
    if (!attributedStringsEqual(local, book->localTitleAttributedStr()))
      book->setLocalTitleAttributedStr(local);
    return false;
  }
  if (!attributedStringsEqual(title, titleAttributedStr())) setTitleAttributedStr(title);
  if (book) {
    if (isSyncing) {
      const auto local = book->localTitleStr();
      if (local && stringsEqual(*local, plain)) book->setLocalTitleAttributedStr(std::nullopt);
    } else if (book->localTitleAttributedStr()) {
      book->setLocalTitleAttributedStr(std::nullopt);
    }
  }
  return true;
}

bool CommonDataMO::setEffectiveTitle(const std::optional<QString>& title, bool isSyncing,
                                     AccessType access) {
  if (!title || title->isEmpty())
    return setEffectiveAttributedTitle(std::nullopt, isSyncing, access);
  basis::AttributedString text(*title);
  if (const auto present = titleAttributedStr(); present && present->length() > 0)
    text.setAttributes(present->attributes(0), text.fullRange());
  return setEffectiveAttributedTitle(text, isSyncing, access);
}

} // namespace zentact
