#pragma once
// The process-wide map of linked contacts: from a link identifier (a contact's
// localLinkID) to the object IDs of the contacts that carry it. The contact objects'
// link operations own its contents; this is its storage, its lock and the order in
// which a link's contacts are handed out.
//
// Every access goes through withLinkedContactMap(), which holds the one lock of the
// process; the map and the lock are made once, also when first used from several
// threads at once.

#include "store/ObjectID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <mutex>
#include <utility>

namespace zentact {

using LinkedContactMap = QHash<QString, QSet<store::ObjectID>>;

std::mutex& linkedContactLock();
// The map itself; only for use while holding linkedContactLock().
LinkedContactMap& linkedContactMapStorage();

// Runs `body` with the map under the lock and gives its result.
template <class Body>
decltype(auto) withLinkedContactMap(Body&& body) {
  std::lock_guard lock(linkedContactLock());
  return std::forward<Body>(body)(linkedContactMapStorage());
}

// Orders contacts by uid in plain code-unit order (no locale, case counts).
template <class Contact, class UidOf>
void sortLinkedContactsByUID(QList<Contact>& contacts, UidOf uidOf) {
  std::stable_sort(contacts.begin(), contacts.end(), [&](const Contact& a, const Contact& b) {
    return QString::compare(uidOf(a), uidOf(b), Qt::CaseSensitive) < 0;
  });
}

// Adds each element of the set, in its iteration order, to a set-like collection.
template <class T, class Collection>
void addSetToCollection(const QSet<T>& set, Collection& collection) {
  for (const T& element : set) collection.insert(element);
}

} // namespace zentact
