#pragma once
// IdenticalItemProcessor: folds the copies of one contact that a list shows from
// several containers. A full pass (processIdenticalItems) finds the identical copies
// among the items, links them to each other, keeps one copy visible (several when
// copies of one container may not be identical to each other) and marks the others
// excluded; it tracks the excluded items, so that a later delta pass
// (processDeltaChange) re-examines only the hash groups an added or removed item
// touches and tells the caller which items to show and which to hide.
//
// Items are compared by identity. Values read from the items (uid, container path,
// grouping key, hash) are cached per object for the length of one public call only.
// Text values compare under canonical equivalence (they are cached composed).
//
// Threads: no locks; one processor and its items are used by one thread at a time.
// The processor holds its excluded items strongly until they are released.

#include "IdenticalItemRepresentable.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace zentact {

namespace identical_detail {
// Composed form, skipping the work for text without combining marks or Hangul.
inline QString composed(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x0300) return text.normalized(QString::NormalizationForm_C);
  return text;
}

struct ExclusionKey {
  QString uid;
  QString containerPath;
  size_t cachedHash = 0;
  bool operator==(const ExclusionKey& other) const {
    return cachedHash == other.cachedHash && uid == other.uid &&
           containerPath == other.containerPath;
  }
};
inline size_t qHash(const ExclusionKey& key, size_t seed = 0) {
  return key.cachedHash ^ seed;
}

class IntUnionFind {
public:
  explicit IntUnionFind(int n) : parent_(n), rank_(n, 0) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int find(int i) {
    if (parent_[i] != i) parent_[i] = find(parent_[i]);
    return parent_[i];
  }
  bool unite(int a, int b) {
    const int ra = find(a), rb = find(b);
    if (ra == rb) return false;
    if (rank_[ra] < rank_[rb]) {
      parent_[ra] = rb;
    } else if (rank_[rb] < rank_[ra]) {
      parent_[rb] = ra;
    } else {
      parent_[rb] = ra;
      ++rank_[ra];
    }
    return true;
  }
  QList<QList<int>> groups() {
    QMap<int, QList<int>> byRoot;
    for (int i = 0; i < static_cast<int>(parent_.size()); ++i) byRoot[find(i)].append(i);
    return byRoot.values();
  }

private:
  std::vector<int> parent_;
  std::vector<int> rank_;
};
} // namespace identical_detail

template <class Item>
class IdenticalItemProcessor {
public:
  using ItemPtr = std::shared_ptr<Item>;
  using Items = QList<ItemPtr>;
  using VisibleContainers = std::optional<QSet<QString>>;
  using SelectionHandler = std::function<ItemPtr(const Items&, const VisibleContainers&)>;
  struct DeltaChangeResult {
    Items added;
    Items removed;
  };

  IdenticalItemProcessor(QString name, SelectionHandler itemSelectionHandler)
      : name_(std::move(name)), handler_(std::move(itemSelectionHandler)) {}

  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  bool allowSameContainerIdenticals() const { return allowSameContainerIdenticals_; }
  void setAllowSameContainerIdenticals(bool on) { allowSameContainerIdenticals_ = on; }

  // The given items that are excluded after the pass, in input order.
  Items processIdenticalItems(const Items& items, const VisibleContainers& visibleContainers) {
    for (const auto& excluded : excludedItems_) {
      excluded->clearIdenticalItems();
      excluded->setIsExcludedAsIdentical(false);
    }
    clearAllTracking();
    if (items.size() < 2) return {};
    if (!allowSameContainerIdenticals_ && allInSameContainer(items)) {
      clearCaches();
      return {};
    }
    ProcessingState state;
    QHash<std::int64_t, Items> groups;
    QList<std::int64_t> order;
    for (const auto& item : items) {
      const auto hash = identicalHash(item);
      auto found = groups.find(hash);
      if (found == groups.end()) {
        order.append(hash);
        groups.insert(hash, {item});
      } else {
        found->append(item);
      }
    }
    processHashGroups(order, groups, nullptr, visibleContainers, state);
    Items result;
    for (const auto& item : items)
      if (item->isExcludedAsIdentical()) result.append(item);
    clearCaches();
    return result;
  }

  DeltaChangeResult processDeltaChange(const Items& added, const Items& removed,
                                       const Items& current,
                                       const VisibleContainers& visibleContainers);

  void clearAllTracking() {
    excludedItems_.clear();
    excludedItemsByHash_.clear();
    excludedItemsByContainer_.clear();
    clearCaches();
  }

  // Adopts the exclusion marks the items already carry; existing entries stay.
  void updateTracking(const Items& items) {
    if (excludedItems_.isEmpty() && !items.isEmpty()) excludedItems_.reserve(items.size());
    for (const auto& item : items)
      if (item->isExcludedAsIdentical()) trackExcludedItem(item);
    clearCaches();
  }

  Items allExcludedItems() const { return excludedItems_.values(); }

  // Drops the tracked exclusions of one container: each row is unlinked and untracked
  // but keeps its exclusion mark, so that its fresh copies are judged anew.
  void removeExcludedItemsInContainerPathUID(const QString& containerPath) {
    auto found = excludedItemsByContainer_.find(identical_detail::composed(containerPath));
    if (found == excludedItemsByContainer_.end()) return;
    const auto keys = *found;
    excludedItemsByContainer_.erase(found);
    for (const auto& key : keys) {
      const auto item = excludedItems_.value(key);
      if (!item) continue;
      item->clearIdenticalItems();
      untrackExcludedItem(item, key);
      forgetCachedValues(item);
    }
  }

private:
  using ExclusionKey = identical_detail::ExclusionKey;
  using Identity = const void*;
  static Identity id(const ItemPtr& item) { return item.get(); }

  struct RemovedWithLinks {
    ItemPtr item;
    Items linkedItems;
  };
  struct ProcessingState {
    Items additionalItemsToAdd;
    Items additionalItemsToRemove;
    QSet<Identity> removedIds;
    QHash<QString, Items> removedByContainer;
    QList<RemovedWithLinks> removedItemsWithLinks;
    QSet<ExclusionKey> itemsBeingUpdated;
    std::optional<QSet<Identity>> itemsHandledAsExcludedUpdates;
  };
  struct GroupingEntry {
    ItemPtr item;
    QString container;
    std::optional<QString> key;
  };

  // --- Per-call caches
  QString uid(const ItemPtr& item) {
    auto found = uidCache_.constFind(id(item));
    if (found != uidCache_.cend()) return *found;
    return *uidCache_.insert(id(item), identical_detail::composed(item->identicalItemUID()));
  }
  QString containerPath(const ItemPtr& item) {
    auto found = containerCache_.constFind(id(item));
    if (found != containerCache_.cend()) return *found;
    return *containerCache_.insert(id(item),
                                   identical_detail::composed(item->identicalContainerPathUID()));
  }
  std::optional<QString> groupingKey(const ItemPtr& item) {
    auto found = keyCache_.constFind(id(item));
    if (found != keyCache_.cend()) return *found;
    auto key = item->identicalItemGroupingKey();
    if (key) key = identical_detail::composed(*key);
    return *keyCache_.insert(id(item), key);
  }
  std::int64_t identicalHash(const ItemPtr& item) {
    auto found = hashValueCache_.constFind(id(item));
    if (found != hashValueCache_.cend()) return *found;
    return *hashValueCache_.insert(id(item), item->identicalHashValue());
  }
  ExclusionKey exclusionKey(const ItemPtr& item) {
    auto found = exclusionKeyCache_.constFind(id(item));
    if (found != exclusionKeyCache_.cend()) return *found;
    ExclusionKey key{uid(item), containerPath(item), 0};
    key.cachedHash = qHash(key.containerPath, qHash(key.uid, 0));
    return *exclusionKeyCache_.insert(id(item), key);
  }
  void forgetCachedValues(const ItemPtr& item) {
    uidCache_.remove(id(item));
    containerCache_.remove(id(item));
    keyCache_.remove(id(item));
    hashValueCache_.remove(id(item));
    exclusionKeyCache_.remove(id(item));
  }
  void clearCaches() {
    uidCache_.clear();
    containerCache_.clear();
    keyCache_.clear();
    hashValueCache_.clear();
    exclusionKeyCache_.clear();
  }

  // --- Tracking
  void trackExcludedItem(const ItemPtr& item, std::optional<ExclusionKey> key = std::nullopt,
                         std::optional<std::int64_t> hash = std::nullopt,
                         std::optional<QString> container = std::nullopt) {
    const ExclusionKey k = key ? *key : exclusionKey(item);
    const std::int64_t h = hash ? *hash : identicalHash(item);
    const QString c = container ? *container : containerPath(item);
    excludedItems_.insert(k, item);
    excludedItemsByHash_[h].insert(k);
    excludedItemsByContainer_[c].insert(k);
  }
  void untrackExcludedItem(const ItemPtr& item, std::optional<ExclusionKey> key = std::nullopt) {
    const ExclusionKey k = key ? *key : exclusionKey(item);
    excludedItems_.remove(k);
    const auto h = identicalHash(item);
    if (auto found = excludedItemsByHash_.find(h); found != excludedItemsByHash_.end()) {
      found->remove(k);
      if (found->isEmpty()) excludedItemsByHash_.erase(found);
    }
    const auto c = containerPath(item);
    if (auto found = excludedItemsByContainer_.find(c); found != excludedItemsByContainer_.end()) {
      found->remove(k);
      if (found->isEmpty()) excludedItemsByContainer_.erase(found);
    }
  }
  void unexclude(const ItemPtr& item) {
    untrackExcludedItem(item);
    item->setIsExcludedAsIdentical(false);
  }
  void unexcludeAll(const Items& items) {
    for (const auto& item : items)
      if (item->isExcludedAsIdentical()) unexclude(item);
  }
  bool restoreKeeper(const ItemPtr& item, ProcessingState& state) {
    if (!item->isExcludedAsIdentical()) return false;
    unexclude(item);
    state.additionalItemsToAdd.append(item);
    return true;
  }

  // --- Small tests
  bool allInSameContainer(const Items& items) {
    if (items.isEmpty()) return true;
    const QString first = containerPath(items.first());
    for (qsizetype i = 1; i < items.size(); ++i)
      if (containerPath(items[i]) != first) return false;
    return true;
  }
  bool hasSameContainerKeyConflict(const Items& items) {
    if (!allowSameContainerIdenticals_ || items.size() < 3) return false;
    // The key slot tells an absent key ("0") from every present one ("1" and the key).
    QHash<QString, QHash<QString, ItemPtr>> seen;
    for (const auto& x : items) {
      auto& byKey = seen[containerPath(x)];
      const auto key = groupingKey(x);
      const QString k = key ? QLatin1Char('1') + *key : QStringLiteral("0");
      auto found = byKey.constFind(k);
      if (found == byKey.cend()) {
        byKey.insert(k, x);
        continue;
      }
      const ItemPtr& f = *found;
      if (f == x || uid(f) == uid(x) || x->isIdenticalTo(f)) continue;
      return true;
    }
    return false;
  }
  static bool containsVisibleItem(const Items& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const ItemPtr& i) { return !i->isExcludedAsIdentical(); });
  }
  static QSet<Identity> identifierSet(const Items& items) {
    QSet<Identity> out;
    out.reserve(items.size());
    for (const auto& item : items) out.insert(id(item));
    return out;
  }
  static Items linkedItems(const ItemPtr& item) {
    Items out;
    for (const auto& object : item->identicalItemObjects())
      if (auto typed = std::dynamic_pointer_cast<Item>(object)) out.append(typed);
    return out;
  }
  bool hasVisiblePartner(const Items& members, const ProcessingState& state) {
    for (const auto& m : members)
      for (const auto& p : m->identicalItemObjects()) {
        if (p.get() == m.get() || p->isExcludedAsIdentical()) continue;
        if (!state.removedIds.contains(p.get())) return true;
      }
    return false;
  }
  bool isKeeperVisible(const ItemPtr& kept, const Items& group,
                       const VisibleContainers& visibleContainers) {
    if (!visibleContainers || visibleContainers->contains(containerPath(kept))) return true;
    unexcludeAll(group);
    return false;
  }

  ItemPtr chooseItemToKeep(const Items& items, const VisibleContainers& visibleContainers) {
    if (items.size() == 1) return items.first();
    if (visibleContainers && !visibleContainers->isEmpty()) {
      Items visible;
      for (const auto& item : items) {
        auto container = item->identicalItemContainer();
        if (container && visibleContainers->contains(container->containerPathUID()))
          visible.append(item);
      }
      if (visible.size() >= 2) {
        if (auto chosen = handler_ ? handler_(visible, visibleContainers) : nullptr) return chosen;
        return visible.first();
      }
      if (visible.size() == 1) return visible.first();
    }
    return handler_ ? handler_(items, visibleContainers) : nullptr;
  }

  QHash<QString, Items> itemsByContainer(const Items& items, QStringList* order = nullptr) {
    QHash<QString, Items> out;
    for (const auto& item : items) {
      const auto c = containerPath(item);
      if (order && !out.contains(c)) order->append(c);
      out[c].append(item);
    }
    return out;
  }

  // --- Grouping
  void processHashGroups(const QList<std::int64_t>& order, const QHash<std::int64_t, Items>& groups,
                         const QSet<Identity>* addedItemIDs,
                         const VisibleContainers& visibleContainers, ProcessingState& state) {
    if (!state.itemsHandledAsExcludedUpdates) state.itemsHandledAsExcludedUpdates.emplace();
    const QSet<Identity> additionalAddIDs = identifierSet(state.additionalItemsToAdd);
    for (const auto hash : order) {
      const Items& group = groups[hash];
      if (group.size() < 2) continue;
      if (!allowSameContainerIdenticals_ && allInSameContainer(group)) continue;
      for (const auto& set : findIdenticalSets(group)) {
        if (!addedItemIDs && (allowSameContainerIdenticals_ || set.size() == 2)) {
          if (auto keep = chooseItemToKeep(set, visibleContainers)) {
            for (const auto& member : set)
              if (member->hasIdenticalItems()) member->clearIdenticalItems();
            keep->setIsExcludedAsIdentical(false);
            for (const auto& member : set) {
              if (member == keep) continue;
              keep->addIdenticalItem(member);
              member->addIdenticalItem(keep);
              member->setIsExcludedAsIdentical(true);
              trackExcludedItem(member, exclusionKey(member), hash, containerPath(member));
            }
            continue;
          }
        }
        linkIdenticalSet(set);
        applyExclusions(set, visibleContainers, state, addedItemIDs, additionalAddIDs);
      }
    }
  }

  QList<Items> findIdenticalSets(const Items& group) {
    if (group.size() < 2) return {};
    if (group.size() == 2) {
      const auto& a = group[0];
      const auto& b = group[1];
      if (a == b) return {};
      const auto ka = groupingKey(a), kb = groupingKey(b);
      if (ka && kb && *ka != *kb) return {};
      const bool sameKeys = ka == kb;
      if (!(allowSameContainerIdenticals_ && sameKeys) && containerPath(a) == containerPath(b))
        return {};
      if (b->isIdenticalTo(a)) return {group};
      return {};
    }
    Items items;
    {
      QSet<Identity> seen;
      seen.reserve(group.size());
      for (const auto& item : group)
        if (!seen.contains(id(item))) {
          seen.insert(id(item));
          items.append(item);
        }
    }
    if (items.size() <= 1) return {};
    bool everyKeyed = true;
    for (const auto& item : items)
      if (!groupingKey(item)) everyKeyed = false;
    if (everyKeyed) {
      QHash<QString, int> counts;
      for (const auto& item : items) ++counts[*groupingKey(item)];
      Items kept;
      for (const auto& item : items)
        if (counts.value(*groupingKey(item)) >= 2) kept.append(item);
      items = kept;
      if (items.size() <= 1) return {};
    }
    QList<GroupingEntry> entries;
    entries.reserve(items.size());
    bool anyKeyed = false, anyKeyless = false;
    for (const auto& item : items) {
      entries.append({item, item->identicalContainerPathUID(), groupingKey(item)});
      (entries.last().key ? anyKeyed : anyKeyless) = true;
    }
    if ((anyKeyed && anyKeyless) || hasSameContainerKeyConflict(items))
      return groupEntriesSequentially(entries);
    return keyedUnionFind(entries);
  }

  QList<Items> keyedUnionFind(const QList<GroupingEntry>& entries) {
    const int n = static_cast<int>(entries.size());
    identical_detail::IntUnionFind uf(n);
    std::vector<ItemPtr> representative(n);
    std::vector<std::optional<QString>> rootKey(n);
    QHash<QString, QSet<int>> rootsByKey;
    QSet<int> rootsWithoutKey;
    auto indexRoot = [&](int r, const std::optional<QString>& k) {
      rootKey[r] = k;
      if (k)
        rootsByKey[*k].insert(r);
      else
        rootsWithoutKey.insert(r);
    };
    auto unindexRoot = [&](int r) {
      if (rootKey[r]) {
        auto found = rootsByKey.find(*rootKey[r]);
        if (found != rootsByKey.end()) {
          found->remove(r);
          if (found->isEmpty()) rootsByKey.erase(found);
        }
      } else {
        rootsWithoutKey.remove(r);
      }
      rootKey[r].reset();
    };
    QList<int> candidates;
    candidates.reserve(16);
    for (int i = 0; i < n; ++i) {
      const auto& x = entries[i].item;
      const auto& k = entries[i].key;
      int currentRoot = uf.find(i);
      candidates.clear();
      if (k) {
        for (int r : rootsByKey.value(*k)) candidates.append(r);
      } else {
        for (const auto& set : rootsByKey) candidates.append(set.values());
      }
      candidates.append(rootsWithoutKey.values());
      for (qsizetype ci = 0; ci < candidates.size(); ++ci) {
        const int j = candidates[ci];
        if (!representative[j]) continue;
        const ItemPtr r = representative[j];
        const int kRoot = uf.find(j);
        if (kRoot != j) {
          const auto jKey = rootKey[j];
          representative[j] = nullptr;
          unindexRoot(j);
          if (!representative[kRoot]) {
            representative[kRoot] = r;
            indexRoot(kRoot, jKey);
          }
        }
        if (kRoot == currentRoot) continue;
        if (!allowSameContainerIdenticals_ && containerPath(r) == containerPath(x)) continue;
        const bool identical = x->isIdenticalTo(r);
        if (name_ == QLatin1String("CoverageProcessor")) {
          const auto rKey = groupingKey(r);
          const QString line = QStringLiteral("Comparing ") + uid(x) + QStringLiteral(" (key: ") +
                               k.value_or(QStringLiteral("nil")) + QStringLiteral(") vs ") +
                               uid(r) + QStringLiteral(" (key: ") +
                               rKey.value_or(QStringLiteral("nil")) + QStringLiteral("): ") +
                               (identical ? QStringLiteral("true") : QStringLiteral("false")) +
                               QLatin1Char('\n');
          std::fputs(line.toUtf8().constData(), stdout);
        }
        if (!identical) continue;
        uf.unite(i, j);
        const int newRoot = uf.find(i);
        if (newRoot != kRoot) representative[kRoot] = nullptr;
        unindexRoot(kRoot);
        if (currentRoot != newRoot) representative[currentRoot] = nullptr;
        unindexRoot(currentRoot);
        representative[newRoot] = r;
        indexRoot(newRoot, groupingKey(r));
        currentRoot = newRoot;
        const bool last = ci == candidates.size() - 1;
        if (!(k && !last && !allowSameContainerIdenticals_)) break;
      }
      const int root = uf.find(i);
      if (!representative[root]) {
        representative[root] = x;
        indexRoot(root, k);
      }
    }
    QList<Items> sets;
    for (const auto& indices : uf.groups()) {
      if (indices.size() < 2) continue;
      Items set;
      for (int index : indices) set.append(entries[index].item);
      sets.append(set);
    }
    return sets;
  }

  struct EntryGroup {
    GroupingEntry first;
    QList<GroupingEntry> others;
    QSet<QString> otherContainers;
    std::optional<int> nextNamedGroup;
  };
  bool groupConflicts(const EntryGroup& g, const GroupingEntry& e) const {
    auto conflicts = [&](const GroupingEntry& member) {
      return member.container == e.container &&
             (!allowSameContainerIdenticals_ || member.key != e.key);
    };
    if (conflicts(g.first)) return true;
    if (!g.otherContainers.contains(e.container)) return false;
    return std::any_of(g.others.begin(), g.others.end(), conflicts);
  }
  bool groupAccepts(const EntryGroup& g, const GroupingEntry& e) const {
    if (groupConflicts(g, e)) return false;
    if (!e.item->isIdenticalTo(g.first.item)) return false;
    if (e.key) {
      if (!g.otherContainers.contains(e.container)) return true;
      for (const auto& member : g.others)
        if (member.container == e.container && !e.item->isIdenticalTo(member.item)) return false;
      return true;
    }
    for (const auto& member : g.others)
      if (!e.item->isIdenticalTo(member.item)) return false;
    return true;
  }
  QList<Items> groupEntriesSequentially(const QList<GroupingEntry>& entries) {
    QStringList uids;
    for (const auto& e : entries)
      uids.append(identical_detail::composed(e.item->identicalItemUID()));
    QList<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const bool ka = entries[a].key.has_value(), kb = entries[b].key.has_value();
      if (ka != kb) return ka;
      const auto ca = identical_detail::composed(entries[a].container);
      const auto cb = identical_detail::composed(entries[b].container);
      if (ca != cb) return ca < cb;
      return uids[a] < uids[b];
    });
    QList<EntryGroup> groups;
    QHash<QString, int> headByKey;
    std::optional<QString> keylessContainer;
    int keylessStart = 0;
    auto join = [&](EntryGroup& g, const GroupingEntry& e) {
      g.others.append(e);
      g.otherContainers.insert(e.container);
    };
    for (int index : order) {
      const auto& e = entries[index];
      if (e.key) {
        std::optional<int> accepted;
        auto head = headByKey.constFind(*e.key);
        for (std::optional<int> g = head != headByKey.cend() ? std::optional<int>(*head)
                                                             : std::nullopt;
             g; g = groups[*g].nextNamedGroup)
          if (groupAccepts(groups[*g], e)) {
            accepted = g;
            break;
          }
        if (accepted) {
          join(groups[*accepted], e);
        } else {
          groups.append(
              {e, {}, {}, head != headByKey.cend() ? std::optional<int>(*head) : std::nullopt});
          headByKey.insert(*e.key, static_cast<int>(groups.size() - 1));
        }
        continue;
      }
      if (!keylessContainer || *keylessContainer != e.container) {
        keylessContainer = e.container;
        keylessStart = 0;
      }
      while (keylessStart < groups.size() && groupConflicts(groups[keylessStart], e))
        ++keylessStart;
      bool joined = false;
      for (int g = keylessStart; g < groups.size(); ++g)
        if (groupAccepts(groups[g], e)) {
          join(groups[g], e);
          joined = true;
          break;
        }
      if (!joined) groups.append({e, {}, {}, std::nullopt});
    }
    QList<Items> sets;
    for (const auto& g : groups) {
      if (g.others.isEmpty()) continue;
      Items set{g.first.item};
      for (const auto& o : g.others) set.append(o.item);
      sets.append(set);
    }
    return sets;
  }

  void linkIdenticalSet(const Items& set) {
    if (set.size() < 2) return;
    bool sharedContainer = false;
    if (!allowSameContainerIdenticals_) {
      QSet<QString> seen;
      for (const auto& item : set) {
        const auto c = containerPath(item);
        if (seen.contains(c)) {
          sharedContainer = true;
          break;
        }
        seen.insert(c);
      }
    }
    if (sharedContainer) {
      QStringList containers;
      const auto byContainer = itemsByContainer(set, &containers);
      for (const auto& member : set) member->clearIdenticalItems();
      std::sort(containers.begin(), containers.end());
      for (qsizetype p = 0; p < containers.size(); ++p)
        for (qsizetype q = p + 1; q < containers.size(); ++q)
          for (const auto& d : byContainer[containers[p]])
            for (const auto& e : byContainer[containers[q]]) {
              d->addIdenticalItem(e);
              e->addIdenticalItem(d);
            }
      return;
    }
    const auto keep = handler_ ? handler_(set, std::nullopt) : nullptr;
    if (!keep) return;
    for (const auto& member : set) member->clearIdenticalItems();
    keep->setIsExcludedAsIdentical(false);
    const QString keptContainer = containerPath(keep);
    for (const auto& member : set) {
      if (member == keep) continue;
      if (!allowSameContainerIdenticals_ && containerPath(member) == keptContainer) continue;
      keep->addIdenticalItem(member);
      member->addIdenticalItem(keep);
    }
  }

  void applyExclusions(const Items& set, const VisibleContainers& visibleContainers,
                       ProcessingState& state, const QSet<Identity>* addedItemIDs,
                       const QSet<Identity>& additionalAddIDs) {
    const auto& handled = *state.itemsHandledAsExcludedUpdates;
    Items remaining;
    for (const auto& member : set) {
      const auto key = exclusionKey(member);
      identicalHash(member);
      const bool tracked = member->isExcludedAsIdentical() && excludedItems_.value(key) == member;
      if (tracked || handled.contains(id(member))) continue;
      remaining.append(member);
    }
    if (remaining.isEmpty()) return;
    QSet<Identity> kept;
    bool sharedContainer = false;
    if (!allowSameContainerIdenticals_) {
      QSet<QString> seen;
      for (const auto& item : remaining) {
        const auto c = containerPath(item);
        if (seen.contains(c)) sharedContainer = true;
        seen.insert(c);
      }
    }
    const auto keep = chooseItemToKeep(remaining, visibleContainers);
    if (keep) {
      if (allowSameContainerIdenticals_ || !sharedContainer) {
        kept.insert(id(keep));
      } else {
        const auto byContainer = itemsByContainer(remaining);
        const auto& sameContainer = byContainer[containerPath(keep)];
        if (sameContainer.size() > 1)
          kept = identifierSet(sameContainer);
        else
          kept.insert(id(keep));
      }
    }
    for (const auto& member : remaining) {
      if (kept.contains(id(member))) {
        if (member->isExcludedAsIdentical()) member->setIsExcludedAsIdentical(false);
        continue;
      }
      if (member->isExcludedAsIdentical()) continue;
      member->setIsExcludedAsIdentical(true);
      trackExcludedItem(member, exclusionKey(member), identicalHash(member), containerPath(member));
      if (addedItemIDs && !addedItemIDs->contains(id(member)) &&
          !additionalAddIDs.contains(id(member)))
        state.additionalItemsToRemove.append(member);
    }
  }

  // --- Delta helpers
  void restoreOrphanedGroups(const Items& candidates, const VisibleContainers& visibleContainers,
                             ProcessingState& state);
  void restoreKeepersOfRemovedLinks(const VisibleContainers& visibleContainers,
                                    ProcessingState& state);
  void releaseConflictingExclusions(const Items& added, const Items& removed,
                                    const Items& candidates,
                                    const VisibleContainers& visibleContainers,
                                    ProcessingState& state);

  QString name_;
  SelectionHandler handler_;
  bool allowSameContainerIdenticals_ = false;
  QHash<ExclusionKey, ItemPtr> excludedItems_;
  QHash<std::int64_t, QSet<ExclusionKey>> excludedItemsByHash_;
  QHash<QString, QSet<ExclusionKey>> excludedItemsByContainer_;
  QHash<Identity, QString> uidCache_;
  QHash<Identity, QString> containerCache_;
  QHash<Identity, ExclusionKey> exclusionKeyCache_;
  QHash<Identity, std::int64_t> hashValueCache_;
  QHash<Identity, std::optional<QString>> keyCache_;
};

} // namespace zentact

#include "IdenticalItemProcessor+Delta.h"
