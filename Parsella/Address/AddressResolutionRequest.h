#pragma once
// AddressResolutionRequest: the cancellable handle of one address resolution.
//
// A request made for a resolution that runs the pipeline starts live (completion
// present, not cancelled) and ends either delivered (deliver() handed the completion to
// the main queue) or cancelled (cancel() ran first: the geocoder is told to stop and
// both fields are dropped). Both end states are final; a request delivers at most once
// and never after its cancel block has run. cancel() after delivery only sets the flag:
// a completion already on the main queue still runs.
//
// Threads: every member from any thread. cancel() and deliver() are barrier blocks
// submitted asynchronously to the request's concurrent lock queue, so they run one at a
// time and exclude reads; isCancelled() reads synchronously on that queue, so it sees a
// cancel() made earlier on the same thread.
// Ownership: the caller owns the request; the request owns its completion and geocoder.

#include "Parsella/Address/AddressComponents.h"

#include "basis/dispatch/DispatchQueue.h"

#include <functional>
#include <memory>
#include <optional>

namespace os {
class Geocoder;
}

namespace zentact {

class AddressResolutionRequest : public std::enable_shared_from_this<AddressResolutionRequest> {
public:
  using Completion = std::function<void(std::optional<AddressComponents>)>;

  static std::shared_ptr<AddressResolutionRequest> make(std::shared_ptr<os::Geocoder> geocoder,
                                                        Completion completion);

  void cancel();
  bool isCancelled() const;

  // Hands the completion with the components to the main queue, unless cancelled or
  // already delivered.
  void deliver(AddressComponents components);

  // The geocoder of this resolution's geocoder step (none once cancelled, and for
  // requests that finished at once).
  std::shared_ptr<os::Geocoder> geocoder() const;

private:
  AddressResolutionRequest(std::shared_ptr<os::Geocoder> geocoder, Completion completion);

  std::shared_ptr<os::Geocoder> geocoder_;
  Completion completion_;
  basis::DispatchQueue lockQueue_;
  bool cancelled_ = false;
};

} // namespace zentact
