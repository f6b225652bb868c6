#pragma once
// Keeping strict order on a serial operation queue: each new operation waits for the
// last one the queue holds, whatever their priorities. Callers that need a strict chain
// add their operations from one thread (the queue is read, then added to, without a
// lock of this helper's own).

#include "basis/dispatch/OperationQueue.h"

namespace zentact {

// Adds the operation after a dependency on the queue's last unfinished operation. The
// queue must be serial (at most one operation at a time); any other queue is a caller's
// mistake and throws basis::Exception before anything is added.
void addOperationAfterLast(basis::OperationQueue& queue, const basis::OperationPtr& operation);

} // namespace zentact
