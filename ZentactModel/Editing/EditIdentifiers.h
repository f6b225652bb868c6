#pragma once
// The typed identifiers of the edit pipeline and its one process-wide order.
//
// Each identifier type wraps one UUID; the types are distinct, so an operation's
// identifier never passes for a surface's. EditPipelineSequenceClock hands out strictly
// increasing sequence numbers, from 1, to both edit operations and publications, so
// the two share one order of creation. It may be called from any thread; the values
// follow the order in which callers took its lock. It never wraps: once the largest
// value is issued it keeps answering it and logs an error each time.

#include "basis/data/Uuid.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace zentact {

template <class Tag>
struct EditTypedID {
  basis::Uuid rawValue;
  static EditTypedID random() { return {basis::Uuid::random()}; }
  bool operator==(const EditTypedID&) const = default;
};

template <class Tag>
size_t qHash(const EditTypedID<Tag>& id, size_t seed = 0) {
  return basis::qHash(id.rawValue, seed);
}

using EditSessionID = EditTypedID<struct EditSessionTag>;
using EditOperationID = EditTypedID<struct EditOperationTag>;
using EditPublicationID = EditTypedID<struct EditPublicationTag>;
using EditSurfaceID = EditTypedID<struct EditSurfaceTag>;
using EditReceiptID = EditTypedID<struct EditReceiptTag>;
using ContactEditCommandID = EditTypedID<struct ContactEditCommandTag>;
using ContactEditorContextID = EditTypedID<struct ContactEditorContextTag>;

struct EditPipelineSequence {
  std::uint64_t rawValue = 0;
  auto operator<=>(const EditPipelineSequence&) const = default;
};

inline size_t qHash(const EditPipelineSequence& sequence, size_t seed = 0) {
  return std::hash<std::uint64_t>{}(sequence.rawValue) ^ seed;
}

class EditPipelineSequenceClock {
public:
  EditPipelineSequenceClock() = default;
  explicit EditPipelineSequenceClock(std::uint64_t lastRawValue) : lastRawValue_(lastRawValue) {}
  EditPipelineSequenceClock(const EditPipelineSequenceClock&) = delete;
  EditPipelineSequenceClock& operator=(const EditPipelineSequenceClock&) = delete;

  EditPipelineSequence next();
  // The last value issued (0 before the first), without advancing.
  EditPipelineSequence current() const;

private:
  mutable std::mutex lock_;
  std::uint64_t lastRawValue_ = 0;
};

} // namespace zentact
