#include "store/MergePolicy.h"

namespace store {

MergeResolution resolveMerge(MergePolicyKind policy, const std::optional<ObjectSnapshot>& stored,
                             const ObjectSnapshot& ours, const ManagedObject& object) {
  using Action = MergeResolution::Action;
  if (policy == MergePolicyKind::Error) {
    return {Action::Conflict, {}};
  }
  if (!stored) {
    if (policy == MergePolicyKind::MergeByPropertyObjectTrump ||
        policy == MergePolicyKind::Overwrite) {
      ObjectSnapshot row = ours;
      row.version = 1;
      return {Action::Reinsert, std::move(row)};
    }
    return {Action::Drop, {}};
  }
  ObjectSnapshot merged = *stored;
  if (policy == MergePolicyKind::Rollback) {
    return {Action::Keep, std::move(merged)};
  }
  if (policy == MergePolicyKind::Overwrite) {
    merged.attributes = ours.attributes;
    merged.toOne = ours.toOne;
  } else {
    const bool storeTrumps = policy == MergePolicyKind::MergeByPropertyStoreTrump;
    for (const AttributeDescription& a : object.entity().attributes()) {
      const std::size_t i = std::size_t(a.index);
      // Store trump: the object's change stands only where the store kept the value
      // the object read.
      if (object.isAttributeChanged(a.index) &&
          (!storeTrumps || stored->attributes[i] == object.committedAttribute(a.index))) {
        merged.attributes[i] = ours.attributes[i];
      }
    }
    for (const RelationshipDescription& r : object.entity().relationships()) {
      const std::size_t i = std::size_t(r.index);
      if (!r.toMany && object.isRelationshipChanged(r.index) &&
          (!storeTrumps || stored->toOne[i] == object.committedToOne(r.index))) {
        merged.toOne[i] = ours.toOne[i];
      }
    }
  }
  merged.version = stored->version + 1;
  return {Action::Write, std::move(merged)};
}

} // namespace store
