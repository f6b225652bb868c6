#pragma once
// A private-queue child context that keeps the objects it has registered in step with
// the changes its parent announces. A plain child sees its parent's state only when it
// fetches again; this one follows the parent's objects-did-change notifications and, on
// its own queue, refreshes each registered object the change touches: deleted or
// invalidated ones without merging, updated or refreshed ones with merging, and objects
// that point to an updated object as well, so their relationships are read again. An
// object a refresh detached is registered again when it still exists.
//
// Threads: make() and setupChangeNotifications() on any thread; notifications arrive on
// the main queue and each merge runs on the context's own queue, one at a time, in the
// order they were delivered. A pending notification does not keep the context alive.

#include "store/ManagedObjectContext.h"

#include <memory>

namespace zentact {

class PrivateChildContext : public std::enable_shared_from_this<PrivateChildContext> {
public:
  // A private-queue child of the parent; call setupChangeNotifications() to follow it.
  static std::shared_ptr<PrivateChildContext> make(store::ManagedObjectContextPtr parent);
  ~PrivateChildContext() = default;

  const store::ManagedObjectContextPtr& context() const { return context_; }
  // Starts, or restarts, following the parent's changes.
  void setupChangeNotifications();
  // The context's refresh, then the object registered again when the refresh detached it.
  // On the context's queue.
  void refresh(const store::ManagedObjectPtr& object, bool mergeChanges);

private:
  explicit PrivateChildContext(store::ManagedObjectContextPtr context);
  void mergeChanges(const basis::Value& userInfo);
  void refreshRelatedObjects(const store::ManagedObjectPtr& object);

  store::ManagedObjectContextPtr context_;
  basis::ObservationToken changeObserver_;
};

} // namespace zentact
