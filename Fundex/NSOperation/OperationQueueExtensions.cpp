#include "Fundex/NSOperation/OperationQueueExtensions.h"

#include "basis/core/Error.h"

namespace zentact {

void addOperationAfterLast(basis::OperationQueue& queue, const basis::OperationPtr& operation) {
  if (queue.maxConcurrentOperationCount() != 1) {
    throw basis::Exception(
        QStringLiteral("addOperationAfterLast needs a serial queue (one operation at a time)"));
  }
  const auto operations = queue.operations();
  if (!operations.empty()) operation->addDependency(operations.back());
  queue.addOperation(operation);
}

} // namespace zentact
