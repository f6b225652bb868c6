#pragma once
// CollectionChanges: the ordered difference between two sequences, as the removals
// (offsets in the old sequence) and insertions (offsets in the new one) that turn the
// old into the new, each optionally paired with its counterpart to express a move.
//
// changes(newer, older) computes it with Myers' greedy O(ND) algorithm (time
// O((n + m) * D), D = removals + insertions; of the trace it holds O(D^1.5) integers,
// recomputing the rest, so that large differences do not run out of memory); applying() replays
// it; make() validates a hand-built list; inverse() undoes; inferringMoves() pairs
// elements removed once and inserted once.
//
// Values that make() or changes() produce always hold: offsets >= 0; offsets unique
// within removals and within insertions; associations pair up exactly; both lists
// sorted by ascending offset. A decoded value is used as read, without re-checking.
//
// Plain values and pure functions: any thread, no shared state.

#include "Fundex/Global/Hashing.h"

#include "basis/values/JsonCoding.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zentact {

template <class Element>
class CollectionChanges {
public:
  struct Change {
    enum class Kind { insert, remove };

    static Change insert(std::int64_t offset, Element element,
                         std::optional<std::int64_t> associatedWith = std::nullopt) {
      return {Kind::insert, offset, std::move(element), associatedWith};
    }
    static Change remove(std::int64_t offset, Element element,
                         std::optional<std::int64_t> associatedWith = std::nullopt) {
      return {Kind::remove, offset, std::move(element), associatedWith};
    }

    bool isRemove() const { return kind == Kind::remove; }
    bool operator==(const Change&) const = default;

    // Encoded as {"isRemove", "offset", "element", "associatedOffset" (null when absent)}.
    friend void jsonEncode(basis::JsonEncoder& out, const Change& change) {
      out.set("isRemove", change.isRemove());
      out.set("offset", change.offset);
      out.set("element", change.element);
      out.set("associatedOffset", change.associatedWith);
    }
    friend void jsonDecode(const basis::JsonDecoder& in, Change& change) {
      change.offset = in.get<std::int64_t>("offset");
      change.element = in.get<Element>("element");
      change.associatedWith =
          in.get<std::optional<std::int64_t>>("associatedOffset"); // the key must be present
      change.kind = in.get<bool>("isRemove") ? Kind::remove : Kind::insert;
    }

    Kind kind = Kind::insert;
    // Position in the new collection (insertion) or the old one (removal).
    std::int64_t offset = 0;
    Element element{};
    // The offset of the other half of a move, when this change is one.
    std::optional<std::int64_t> associatedWith;
  };

  CollectionChanges() = default;

  // The list in canonical order, or none when it breaks an invariant above.
  template <std::ranges::input_range R>
  static std::optional<CollectionChanges> make(const R& changes) {
    std::vector<Change> list(std::ranges::begin(changes), std::ranges::end(changes));
    if (!isValid(list)) return std::nullopt;
    return CollectionChanges(std::move(list));
  }

  // Sorted by ascending offset.
  const std::vector<Change>& insertions() const { return insertions_; }
  const std::vector<Change>& removals() const { return removals_; }

  // As a collection: the removals from the highest offset down, then the insertions
  // from the lowest up, the order in which applying them one by one works.
  qsizetype size() const { return static_cast<qsizetype>(removals_.size() + insertions_.size()); }
  bool isEmpty() const { return size() == 0; }
  const Change& operator[](qsizetype position) const {
    const auto removalCount = static_cast<qsizetype>(removals_.size());
    return position < removalCount ? removals_[static_cast<size_t>(removalCount - position - 1)]
                                   : insertions_[static_cast<size_t>(position - removalCount)];
  }
  std::vector<Change> elements() const {
    std::vector<Change> all;
    all.reserve(static_cast<size_t>(size()));
    for (qsizetype p = 0; p < size(); ++p) all.push_back((*this)[p]);
    return all;
  }

  // The difference that undoes this one: removals become insertions and back.
  CollectionChanges inverse() const {
    std::vector<Change> flipped;
    flipped.reserve(static_cast<size_t>(size()));
    for (const Change& c : removals_)
      flipped.push_back(Change::insert(c.offset, c.element, c.associatedWith));
    for (const Change& c : insertions_)
      flipped.push_back(Change::remove(c.offset, c.element, c.associatedWith));
    return CollectionChanges(std::move(flipped));
  }

  // The same changes, with an association added between each element removed exactly
  // once and inserted exactly once. Associations already present stay.
  CollectionChanges inferringMoves() const requires Hashable<Element> {
    const auto uniqueOffsets = [&](const std::vector<Change>& list) {
      std::unordered_map<Element, std::optional<std::int64_t>, Hash<Element>> seen;
      seen.reserve(std::min(removals_.size(), insertions_.size()));
      for (const Change& c : list) {
        auto [it, fresh] = seen.try_emplace(c.element, c.offset);
        if (!fresh) it->second.reset();
      }
      std::erase_if(seen, [](const auto& entry) { return !entry.second; });
      return seen;
    };
    const auto removed = uniqueOffsets(removals_);
    const auto inserted = uniqueOffsets(insertions_);
    std::vector<Change> result;
    result.reserve(static_cast<size_t>(size()));
    for (const auto* list : {&removals_, &insertions_}) {
      for (Change c : *list) {
        const auto r = removed.find(c.element);
        const auto i = inserted.find(c.element);
        if (r != removed.end() && i != inserted.end())
          c.associatedWith = c.isRemove() ? *i->second : *r->second;
        result.push_back(std::move(c));
      }
    }
    return CollectionChanges(std::move(result));
  }

  bool operator==(const CollectionChanges&) const = default;

  // Encoded as {"insertions": [...], "removals": [...]}. Decoding throws
  // basis::CodingException naming the path of a missing key or a value of the wrong
  // kind; the lists are used as read, without checks.
  friend void jsonEncode(basis::JsonEncoder& out, const CollectionChanges& changes) {
    out.set("insertions", changes.insertions_);
    out.set("removals", changes.removals_);
  }
  friend void jsonDecode(const basis::JsonDecoder& in, CollectionChanges& changes) {
    changes.insertions_ = in.get<std::vector<Change>>("insertions");
    changes.removals_ = in.get<std::vector<Change>>("removals");
  }

private:
  // Builds from a list known to be valid: canonical order, removals first.
  explicit CollectionChanges(std::vector<Change> validated) {
    std::sort(validated.begin(), validated.end(), [](const Change& a, const Change& b) {
      if (a.isRemove() != b.isRemove()) return a.isRemove();
      return a.offset < b.offset;
    });
    // The first insertion, by bisection.
    size_t low = 0, high = validated.size();
    while (low != high) {
      const size_t mid = (low + high) / 2;
      if (validated[mid].isRemove())
        low = mid + 1;
      else
        high = mid;
    }
    removals_.assign(std::make_move_iterator(validated.begin()),
                     std::make_move_iterator(validated.begin() + static_cast<std::ptrdiff_t>(low)));
    insertions_.assign(
        std::make_move_iterator(validated.begin() + static_cast<std::ptrdiff_t>(low)),
        std::make_move_iterator(validated.end()));
  }

  static bool isValid(const std::vector<Change>& list) {
    std::set<std::int64_t> removalOffsets, insertionOffsets;
    std::map<std::int64_t, std::int64_t> removalToAssociated, associatedToInsertion;
    for (const Change& c : list) {
      if (c.offset < 0) return false;
      auto& offsets = c.isRemove() ? removalOffsets : insertionOffsets;
      if (!offsets.insert(c.offset).second) return false;
      if (c.associatedWith) {
        if (*c.associatedWith < 0) return false;
        if (c.isRemove()) {
          if (!removalToAssociated.emplace(c.offset, *c.associatedWith).second) return false;
        } else if (!associatedToInsertion.emplace(*c.associatedWith, c.offset).second) {
          return false;
        }
      }
    }
    return removalToAssociated == associatedToInsertion;
  }

  std::vector<Change> insertions_;
  std::vector<Change> removals_;
};

namespace collection_changes_detail {

template <class R>
auto contiguous(const R& range) {
  using E = std::ranges::range_value_t<R>;
  if constexpr (std::ranges::contiguous_range<R>)
    return std::span<const E>(std::ranges::data(range), std::ranges::size(range));
  else
    return std::vector<E>(std::ranges::begin(range), std::ranges::end(range));
}

// What one run of the difference held of the Myers trace at most, in integers.
struct MyersStatistics {
  std::size_t peakTraceIntegers = 0;
};

// One depth of Myers' greedy forward pass: from the row of depth d - 1 (previous),
// the row of depth d (d + 1 values). A row for depth d holds diagonal k (one of
// -d, -d + 2, ..., d) in slot -k (k <= 0) or k - 1 (k > 0). Answers whether the pass
// reached the end of both sequences.
inline std::size_t myersSlot(std::int64_t k) {
  return static_cast<std::size_t>(k <= 0 ? -k : k - 1);
}

template <class OldSpan, class NewSpan, class Equivalent>
bool myersDepth(const OldSpan& old, const NewSpan& neu, std::int64_t offset, std::int64_t n,
                std::int64_t m, Equivalent& equivalent, const std::vector<std::int64_t>& previous,
                std::int64_t d, std::vector<std::int64_t>& row) {
  row.assign(static_cast<std::size_t>(d + 1), 0);
  for (std::int64_t k = -d; k <= d; k += 2) {
    std::int64_t x;
    if (k == -d) {
      x = previous[myersSlot(k + 1)];
    } else {
      const std::int64_t km = previous[myersSlot(k - 1)];
      x = (k != d && km < previous[myersSlot(k + 1)]) ? previous[myersSlot(k + 1)] : km + 1;
    }
    std::int64_t y = x - k;
    while (x < n && y < m &&
           equivalent(old[static_cast<std::size_t>(offset + x)],
                      neu[static_cast<std::size_t>(offset + y)])) {
      ++x;
      ++y;
    }
    row[myersSlot(k)] = x;
    if (x >= n && y >= m) return true;
  }
  return false;
}

// Myers' greedy forward pass and the backward walk over its trace. The trace (the row
// before each depth) is not kept whole, which would take O(D^2) integers: only the rows
// at square depths (0, 1, 4, 9, ...) are kept, and the backward walk recomputes the
// rows between two of them from the lower one, block by block. The rows come out the
// same, so the walk makes the same choices as over the whole trace; it holds
// O(D^1.5) integers and does the forward work about twice.
//
// A common prefix is skipped first (every row would only be shifted by its length),
// and when one sequence is used up by it the difference is forced: the rest of the
// other is all insertions or all removals.
template <class Old, class New, class Equivalent>
auto myers(const Old& oldRange, const New& newRange, Equivalent&& equivalent,
           MyersStatistics* statistics = nullptr) {
  using Element = std::ranges::range_value_t<New>;
  using Change = typename CollectionChanges<Element>::Change;
  using Row = std::vector<std::int64_t>;
  const auto old = contiguous(oldRange);
  const auto neu = contiguous(newRange);
  const std::int64_t fullN = static_cast<std::int64_t>(std::size(old));
  const std::int64_t fullM = static_cast<std::int64_t>(std::size(neu));
  if (statistics) *statistics = {};

  std::int64_t prefix = 0;
  while (prefix < fullN && prefix < fullM &&
         equivalent(old[static_cast<size_t>(prefix)], neu[static_cast<size_t>(prefix)]))
    ++prefix;
  std::vector<Change> changes;
  if (prefix == fullN || prefix == fullM) {
    for (std::int64_t x = prefix; x < fullN; ++x)
      changes.push_back(Change::remove(x, Element(old[static_cast<size_t>(x)])));
    for (std::int64_t y = prefix; y < fullM; ++y)
      changes.push_back(Change::insert(y, Element(neu[static_cast<size_t>(y)])));
    return *CollectionChanges<Element>::make(changes);
  }
  const std::int64_t n = fullN - prefix;
  const std::int64_t m = fullM - prefix;

  // Forward pass, keeping the trace rows of square depths.
  struct Checkpoint {
    std::int64_t depth;
    Row row;
  };
  std::vector<Checkpoint> checkpoints;
  std::size_t kept = 0;
  std::int64_t nextSquareRoot = 0;
  Row previous{0, 0}; // depth 1, diagonal 1 at x = 0
  Row row;
  std::int64_t last = 0;
  for (std::int64_t d = 0; d <= n + m; ++d) {
    if (d == nextSquareRoot * nextSquareRoot) {
      checkpoints.push_back({d, previous});
      kept += previous.size();
      ++nextSquareRoot;
    }
    if (myersDepth(old, neu, prefix, n, m, equivalent, previous, d, row)) {
      last = d;
      break;
    }
    previous.swap(row);
  }

  // Backward walk, one block of recomputed rows at a time, from the end.
  std::size_t peak = kept;
  std::int64_t x = n, y = m;
  std::int64_t blockEnd = last;
  std::vector<Row> block;
  for (auto checkpoint = checkpoints.rbegin(); checkpoint != checkpoints.rend(); ++checkpoint) {
    const std::int64_t first = checkpoint->depth;
    if (first > blockEnd) continue;
    block.clear();
    block.push_back(checkpoint->row);
    std::size_t held = block.back().size();
    for (std::int64_t d = first; d < blockEnd; ++d) {
      myersDepth(old, neu, prefix, n, m, equivalent, block.back(), d, row);
      held += row.size();
      block.push_back(row);
    }
    peak = std::max(peak, kept + held);
    for (std::int64_t d = blockEnd; d >= std::max<std::int64_t>(first, 1); --d) {
      const Row& v = block[static_cast<size_t>(d - first)];
      const std::int64_t k = x - y;
      const std::int64_t prevK =
          (k == -d || (k != d && v[myersSlot(k - 1)] < v[myersSlot(k + 1)])) ? k + 1 : k - 1;
      const std::int64_t prevX = v[myersSlot(prevK)];
      const std::int64_t prevY = prevX - prevK;
      while (x > prevX && y > prevY) {
        --x;
        --y;
      }
      if (y != prevY)
        changes.push_back(
            Change::insert(prefix + prevY, Element(neu[static_cast<size_t>(prefix + prevY)])));
      else
        changes.push_back(
            Change::remove(prefix + prevX, Element(old[static_cast<size_t>(prefix + prevX)])));
      x = prevX;
      y = prevY;
    }
    blockEnd = first - 1;
  }
  if (statistics) statistics->peakTraceIntegers = peak;
  // The walk always yields a valid list; make() puts it in canonical order.
  return *CollectionChanges<Element>::make(changes);
}

} // namespace collection_changes_detail

// The difference that turns `older` into `newer`, elements matched by
// equivalent(old element, new element).
template <std::ranges::forward_range New, std::ranges::forward_range Old, class Equivalent>
CollectionChanges<std::ranges::range_value_t<New>> changes(const New& newer, const Old& older,
                                                           Equivalent&& equivalent) {
  return collection_changes_detail::myers(older, newer, std::forward<Equivalent>(equivalent));
}

template <std::ranges::forward_range New, std::ranges::forward_range Old>
CollectionChanges<std::ranges::range_value_t<New>> changes(const New& newer, const Old& older) {
  return changes(newer, older, [](const auto& a, const auto& b) { return a == b; });
}

// The collection with the difference applied, or none when the difference does not
// fit it (it needs elements past the end).
template <class C>
std::optional<C> applying(const C& source,
                          const CollectionChanges<std::ranges::range_value_t<C>>& difference) {
  const auto& removals = difference.removals();
  const auto& insertions = difference.insertions();
  C result;
  auto cursor = std::ranges::begin(source);
  const auto end = std::ranges::end(source);
  std::int64_t consumed = 0, removed = 0, inserted = 0;
  const auto copy = [&](std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      if (cursor == end) return false;
      result.push_back(*cursor);
      ++cursor;
    }
    return true;
  };
  size_t r = 0, i = 0;
  while (r < removals.size() || i < insertions.size()) {
    // Removals and insertions interleave so that each offset is met in the right frame.
    const bool takeRemoval =
        i == insertions.size() ||
        (r < removals.size() && removals[r].offset - removed <= insertions[i].offset - inserted);
    if (takeRemoval) {
      const std::int64_t count = removals[r].offset - consumed;
      if (!copy(count) || cursor == end) return std::nullopt;
      ++cursor;
      consumed += count + 1;
      ++removed;
      ++r;
    } else {
      const std::int64_t count = insertions[i].offset + removed - inserted - consumed;
      if (!copy(count)) return std::nullopt;
      result.push_back(insertions[i].element);
      consumed += count;
      ++inserted;
      ++i;
    }
  }
  for (; cursor != end; ++cursor) result.push_back(*cursor);
  return result;
}

// Hash consistent with ==: per change its kind, offset, element and association.
template <class Element>
requires Hashable<Element> size_t qHash(const CollectionChanges<Element>& changes,
                                        size_t seed = 0) {
  const auto mix = [&seed](size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
  };
  for (const auto* list : {&changes.insertions(), &changes.removals()}) {
    for (const auto& c : *list) {
      mix(c.isRemove() ? 1 : 0);
      mix(static_cast<size_t>(c.offset));
      mix(Hash<Element>{}(c.element));
      mix(c.associatedWith ? 1 : 0);
      if (c.associatedWith) mix(static_cast<size_t>(*c.associatedWith));
    }
  }
  return seed;
}

} // namespace zentact
