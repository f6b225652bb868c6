#include "basis/notify/ObservationToken.h"

namespace basis {

ObservationToken& ObservationToken::operator=(ObservationToken&& other) noexcept {
  if (this != &other) {
    cancel();
    cancel_ = std::move(other.cancel_);
    other.cancel_ = nullptr;
  }
  return *this;
}

void ObservationToken::cancel() {
  if (auto cancel = std::move(cancel_)) {
    cancel_ = nullptr;
    cancel();
  }
}

} // namespace basis
