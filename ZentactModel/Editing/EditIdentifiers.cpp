#include "EditIdentifiers.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"

#include <limits>

namespace zentact {

EditPipelineSequence EditPipelineSequenceClock::next() {
  std::lock_guard lock(lock_);
  constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
  if (lastRawValue_ == largest) {
    logError("edit: Edit-pipeline sequence exhausted");
    return {largest};
  }
  return {++lastRawValue_};
}

EditPipelineSequence EditPipelineSequenceClock::current() const {
  std::lock_guard lock(lock_);
  return {lastRawValue_};
}

} // namespace zentact
