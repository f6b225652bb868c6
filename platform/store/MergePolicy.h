#pragma once
// store::MergePolicyKind, and how a save resolves an updated object whose row another
// context changed (or deleted) since the object read it. The resolution reads the
// stored row, the object's values and the object's changed-keys view
// (isAttributeChanged(), committedAttribute(), ...); it writes nothing itself.
//
//   Error                        the save fails with a merge conflict (133020)
//   MergeByPropertyStoreTrump    the stored row, with the object's changes to keys the
//                                store left as the object read them; a deleted row
//                                stays deleted
//   MergeByPropertyObjectTrump   the stored row with every key the object changed; a
//                                deleted row is made anew
//   Overwrite                    the object's values over the stored row; a deleted row
//                                is made anew
//   Rollback                     the stored row stands and the object takes it
// Many-to-many links are no part of a row: saves write them as additions and removals
// under every policy but Error.
//
// Pure functions, any thread.

#include "store/ManagedObject.h"

#include <optional>

namespace store {

enum class MergePolicyKind {
  Error,
  MergeByPropertyStoreTrump,
  MergeByPropertyObjectTrump,
  Overwrite,
  Rollback
};

struct MergeResolution {
  enum class Action {
    Conflict, // the save fails
    Drop,     // the row is gone and stays gone: the object leaves its context
    Reinsert, // the row is gone: `row` (the object's values) is inserted anew
    Write,    // `row` is written, one version past the stored one
    Keep,     // the stored row stays: the object takes `row`
  };
  Action action = Action::Conflict;
  ObjectSnapshot row;
};

// `ours` is the object's row as the save would write it (keys of related objects
// already resolved); `stored` the row in the store now, none when it was deleted.
MergeResolution resolveMerge(MergePolicyKind policy, const std::optional<ObjectSnapshot>& stored,
                             const ObjectSnapshot& ours, const ManagedObject& object);

} // namespace store
