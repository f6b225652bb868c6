#include "Parsella/Address/AddressResolutionRequest.h"

#include "os/Geocoder.h"

namespace zentact {

AddressResolutionRequest::AddressResolutionRequest(std::shared_ptr<os::Geocoder> geocoder,
                                                   Completion completion)
    : geocoder_(std::move(geocoder)),
      completion_(std::move(completion)),
      lockQueue_(basis::DispatchQueue::concurrent(
          QStringLiteral("com.quarnel.AddressResolutionRequest"))) {}

std::shared_ptr<AddressResolutionRequest> AddressResolutionRequest::make(
    std::shared_ptr<os::Geocoder> geocoder, Completion completion) {
  return std::shared_ptr<AddressResolutionRequest>(
      new AddressResolutionRequest(std::move(geocoder), std::move(completion)));
}

void AddressResolutionRequest::cancel() {
  auto self = shared_from_this();
  lockQueue_.asyncBarrier([self] {
    if (self->cancelled_) return;
    self->cancelled_ = true;
    if (self->geocoder_) self->geocoder_->cancelGeocode();
    self->geocoder_.reset();
    self->completion_ = nullptr;
  });
}

bool AddressResolutionRequest::isCancelled() const {
  return lockQueue_.sync([this] { return cancelled_; });
}

void AddressResolutionRequest::deliver(AddressComponents components) {
  auto self = shared_from_this();
  lockQueue_.asyncBarrier([self, components = std::move(components)] {
    if (self->cancelled_ || !self->completion_) return;
    Completion completion = std::move(self->completion_);
    self->completion_ = nullptr;
    basis::DispatchQueue::main().async(
        [completion = std::move(completion), components] { completion(components); });
  });
}

std::shared_ptr<os::Geocoder> AddressResolutionRequest::geocoder() const {
  return lockQueue_.sync([this] { return geocoder_; });
}

} // namespace zentact
