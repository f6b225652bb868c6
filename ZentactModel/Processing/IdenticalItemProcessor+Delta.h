#pragma once
// The delta pass of IdenticalItemProcessor: applies added and removed items to the
// folding left by the last pass, re-examining only the hash groups they touch.
// Included by IdenticalItemProcessor.h.

namespace zentact {

template <class Item>
typename IdenticalItemProcessor<Item>::DeltaChangeResult
IdenticalItemProcessor<Item>::processDeltaChange(const Items& added, const Items& removed,
                                                 const Items& current,
                                                 const VisibleContainers& visibleContainers) {
  // Quick answers that need no work.
  if (added.isEmpty() && removed.isEmpty()) {
    clearCaches();
    return {};
  }
  if (current.isEmpty() && removed.isEmpty() && excludedItems_.isEmpty() &&
      (added.size() == 1 ||
       (added.size() >= 2 && !allowSameContainerIdenticals_ && allInSameContainer(added)))) {
    clearCaches();
    return {added, removed};
  }

  ProcessingState state;
  state.removedIds.reserve(removed.size());
  for (const auto& item : added) state.itemsBeingUpdated.insert(exclusionKey(item));

  // A new object with the key of a tracked excluded one replaces it.
  Items replaced;
  if (!added.isEmpty() && !excludedItems_.isEmpty()) {
    for (const auto& n : added) {
      const auto key = exclusionKey(n);
      const auto e = excludedItems_.value(key);
      if (!e || e == n) continue;
      replaced.append(e);
      e->clearIdenticalItems();
      untrackExcludedItem(e, key);
      state.removedIds.insert(id(e));
      if (n->isExcludedAsIdentical()) n->setIsExcludedAsIdentical(false);
    }
  }

  for (const auto& w : removed) {
    const QString c = containerPath(w);
    const auto key = exclusionKey(w);
    const bool wasExcluded = w->isExcludedAsIdentical();
    forgetCachedValues(w);
    state.removedIds.insert(id(w));
    state.removedByContainer[c].append(w);
    if (!wasExcluded) {
      const auto links = linkedItems(w);
      if (!links.isEmpty()) state.removedItemsWithLinks.append({w, links});
    }
    w->clearIdenticalItems();
    if (wasExcluded) {
      // Untracking reads the item's hash and container again, so they come back into
      // the cache for this one step.
      untrackExcludedItem(w, key);
      forgetCachedValues(w);
    }
  }

  if (!removed.isEmpty()) {
    QHash<QString, int> visibleCount;
    for (const auto& item : current)
      if (!item->isExcludedAsIdentical() && !state.removedIds.contains(id(item)))
        ++visibleCount[containerPath(item)];
    for (const auto& item : added)
      if (!item->isExcludedAsIdentical()) ++visibleCount[containerPath(item)];
    bool someEmptied = false;
    for (auto it = state.removedByContainer.cbegin(); it != state.removedByContainer.cend(); ++it) {
      const bool notUpdated = std::any_of(it->begin(), it->end(), [&](const ItemPtr& w) {
        return !state.itemsBeingUpdated.contains(exclusionKey(w));
      });
      if (notUpdated && visibleCount.value(it.key()) == 0) {
        someEmptied = true;
        break;
      }
    }
    if (someEmptied) {
      Items candidates;
      for (const auto& item : current)
        if (!state.removedIds.contains(id(item))) candidates.append(item);
      if (visibleContainers && !visibleContainers->isEmpty())
        for (const auto& container : *visibleContainers)
          for (const auto& key : excludedItemsByContainer_.value(container)) {
            const auto item = excludedItems_.value(key);
            if (item && !state.removedIds.contains(id(item))) candidates.append(item);
          }
      restoreOrphanedGroups(candidates, visibleContainers, state);
    }
    restoreKeepersOfRemovedLinks(visibleContainers, state);
  }

  QSet<std::int64_t> touched;
  for (const Items* list : std::initializer_list<const Items*>{&added, &removed, &replaced,
                                                               &state.additionalItemsToAdd})
    for (const auto& item : *list) touched.insert(identicalHash(item));
  Items affected;
  for (const auto& item : current)
    if (touched.contains(item->identicalHashValue()) && !state.removedIds.contains(id(item)))
      affected.append(item);

  Items removedAndReplaced = removed + replaced;
  releaseConflictingExclusions(added, removedAndReplaced, affected, visibleContainers, state);

  if (added.isEmpty() && state.additionalItemsToAdd.isEmpty() && affected.size() <= 1) {
    clearCaches();
    return {{}, removed};
  }

  QHash<std::int64_t, Items> groups;
  QList<std::int64_t> order;
  QSet<Identity> seen;
  seen.reserve(affected.size() + state.additionalItemsToAdd.size() + added.size());
  auto collect = [&](const ItemPtr& item) {
    if (state.removedIds.contains(id(item)) || seen.contains(id(item))) return;
    seen.insert(id(item));
    const auto hash = identicalHash(item);
    if (!groups.contains(hash)) order.append(hash);
    groups[hash].append(item);
  };
  for (const auto& item : affected) collect(item);
  for (const auto& item : state.additionalItemsToAdd) collect(item);
  for (const auto& item : added) collect(item);
  if (!excludedItems_.isEmpty())
    for (const auto hash : touched)
      for (const auto& key : excludedItemsByHash_.value(hash)) {
        const auto item = excludedItems_.value(key);
        if (!item || state.removedIds.contains(id(item)) || seen.contains(id(item))) continue;
        seen.insert(id(item));
        if (!groups.contains(hash)) order.append(hash);
        groups[hash].append(item);
      }

  const QSet<Identity> addedIDs = identifierSet(added);
  processHashGroups(order, groups, &addedIDs, visibleContainers, state);

  // The items to show: those brought back, then the caller's that stayed visible.
  Items finalAdded;
  QSet<Identity> listed;
  for (const auto& item : state.additionalItemsToAdd)
    if (!item->isExcludedAsIdentical()) {
      finalAdded.append(item);
      listed.insert(id(item));
    }
  for (const auto& item : added) {
    if (listed.contains(id(item))) continue;
    if (item->isExcludedAsIdentical()) {
      state.additionalItemsToRemove.append(item);
    } else {
      finalAdded.append(item);
      listed.insert(id(item));
    }
  }

  DeltaChangeResult result;
  result.added = finalAdded;
  if (!removed.isEmpty() && !finalAdded.isEmpty()) {
    QSet<ExclusionKey> removedKeys;
    for (const auto& w : removed) removedKeys.insert(exclusionKey(w));
    result.added.removeIf([&](const ItemPtr& i) { return removedKeys.contains(exclusionKey(i)); });
  }
  Items extraRemovals;
  for (const auto& item : state.additionalItemsToRemove)
    if (!addedIDs.contains(id(item)) || item->isExcludedAsIdentical()) extraRemovals.append(item);
  if (!extraRemovals.isEmpty()) {
    const auto extraIDs = identifierSet(extraRemovals);
    result.added.removeIf([&](const ItemPtr& i) { return extraIDs.contains(id(i)); });
  }
  result.removed = removed;
  if (!added.isEmpty() && !removed.isEmpty()) {
    QSet<ExclusionKey> addedKeys;
    for (const auto& n : added) addedKeys.insert(exclusionKey(n));
    result.removed.removeIf([&](const ItemPtr& w) { return addedKeys.contains(exclusionKey(w)); });
  }
  result.removed += extraRemovals;
  clearCaches();
  return result;
}

template <class Item>
void IdenticalItemProcessor<Item>::restoreOrphanedGroups(const Items& candidates,
                                                         const VisibleContainers& visibleContainers,
                                                         ProcessingState& state) {
  QSet<Identity> handled;
  QList<Items> toSettle;
  for (const auto& entry : state.removedItemsWithLinks) {
    if (handled.contains(id(entry.item))) continue;
    if (allowSameContainerIdenticals_) {
      Items taken;
      for (const auto& linked : entry.linkedItems) {
        if (state.removedIds.contains(id(linked)) || handled.contains(id(linked))) continue;
        handled.insert(id(linked));
        taken.append(linked);
      }
      if (!taken.isEmpty() && !containsVisibleItem(taken)) toSettle.append(taken);
    } else {
      for (const auto& linked : entry.linkedItems) {
        if (state.removedIds.contains(id(linked)) || handled.contains(id(linked))) continue;
        if (!linked->isExcludedAsIdentical()) continue;
        bool visiblePartner = false;
        for (const auto& p : linked->identicalItemObjects())
          if (!p->isExcludedAsIdentical() && !state.removedIds.contains(p.get())) {
            visiblePartner = true;
            break;
          }
        if (visiblePartner) continue;
        toSettle.append({linked});
        handled.insert(id(linked));
      }
    }
    handled.insert(id(entry.item));
  }
  Items rest;
  for (const auto& c : candidates)
    if (!handled.contains(id(c))) rest.append(c);
  if (!rest.isEmpty())
    for (const auto& set : findIdenticalSets(rest))
      if (!containsVisibleItem(set)) toSettle.append(set);
  for (const auto& list : toSettle) {
    const auto keep = chooseItemToKeep(list, visibleContainers);
    if (keep && isKeeperVisible(keep, list, visibleContainers)) restoreKeeper(keep, state);
  }
}

template <class Item>
void IdenticalItemProcessor<Item>::restoreKeepersOfRemovedLinks(
    const VisibleContainers& visibleContainers, ProcessingState& state) {
  for (const auto& entry : state.removedItemsWithLinks) {
    Items remaining;
    for (const auto& linked : entry.linkedItems)
      if (!state.removedIds.contains(id(linked))) remaining.append(linked);
    if (remaining.isEmpty() || containsVisibleItem(remaining) ||
        hasVisiblePartner(remaining, state))
      continue;
    const auto keep = chooseItemToKeep(remaining, visibleContainers);
    if (!keep || !isKeeperVisible(keep, remaining, visibleContainers)) continue;
    Items restore{keep};
    if (!allowSameContainerIdenticals_) {
      const auto keptContainer = containerPath(keep);
      for (const auto& other : remaining)
        if (other != keep && other->isExcludedAsIdentical() &&
            containerPath(other) == keptContainer)
          restore.append(other);
    }
    for (const auto& item : restore) restoreKeeper(item, state);
  }
}

template <class Item>
void IdenticalItemProcessor<Item>::releaseConflictingExclusions(
    const Items& added, const Items& removed, const Items& candidates,
    const VisibleContainers& visibleContainers, ProcessingState& state) {
  if (excludedItemsByHash_.isEmpty()) return;
  QHash<std::int64_t, Items> byHash;
  QList<std::int64_t> order;
  for (const Items* list :
       std::initializer_list<const Items*>{&added, &removed, &state.additionalItemsToAdd})
    for (const auto& item : *list) {
      const auto hash = identicalHash(item);
      if (!excludedItemsByHash_.contains(hash)) continue;
      if (!byHash.contains(hash)) order.append(hash);
      byHash[hash].append(item);
    }
  if (byHash.isEmpty()) return;
  for (const auto& item : candidates) {
    auto found = byHash.find(identicalHash(item));
    if (found != byHash.end()) found->append(item);
  }
  for (const auto hash : order) {
    Items tracked;
    for (const auto& key : excludedItemsByHash_.value(hash))
      if (auto item = excludedItems_.value(key)) tracked.append(item);
    const Items all = byHash[hash] + tracked;
    bool keyed = false, keyless = false;
    for (const auto& item : all) (groupingKey(item) ? keyed : keyless) = true;
    if (!(keyed && keyless) && !hasSameContainerKeyConflict(all)) continue;
    for (const auto& x : tracked) {
      if (state.removedIds.contains(id(x))) continue;
      if (visibleContainers && !visibleContainers->contains(containerPath(x))) continue;
      x->clearIdenticalItems();
      restoreKeeper(x, state);
    }
  }
}

} // namespace zentact
