#include "EditPresentationSettlement.h"

#include "basis/dispatch/DispatchQueue.h"

#include <functional>
#include <stop_token>

namespace zentact {

namespace {
QString settlementErrorText(EditPresentationSettlementError error) {
  switch (error) {
    case EditPresentationSettlementError::duplicateReceipt:
      return QStringLiteral("duplicateReceipt");
    case EditPresentationSettlementError::registrationClosed:
      return QStringLiteral("registrationClosed");
  }
  return {};
}
} // namespace

EditPresentationSettlementException::EditPresentationSettlementException(
    EditPresentationSettlementError error)
    : basis::Exception(settlementErrorText(error)), error_(error) {}

std::shared_ptr<EditPresentationSettlement> EditPresentationSettlement::make(
    EditPublicationID publicationID, EditPipelineSequence sequence) {
  return std::shared_ptr<EditPresentationSettlement>(
      new EditPresentationSettlement(publicationID, sequence));
}

std::shared_ptr<EditPresentationReceipt> EditPresentationSettlement::registerSurface(
    const EditSurfaceID& surface) {
  if (isRegistrationClosed_)
    throw EditPresentationSettlementException(EditPresentationSettlementError::registrationClosed);
  if (receiptIDBySurfaceID_.contains(surface))
    throw EditPresentationSettlementException(EditPresentationSettlementError::duplicateReceipt);
  const auto id = EditReceiptID::random();
  receiptIDBySurfaceID_.insert(surface, id);
  receiptStateByID_.insert(id, ReceiptState{surface, std::nullopt});
  return std::make_shared<EditPresentationReceipt>(id, publicationID_, surface, shared_from_this());
}

std::optional<EditPresentationResolution> EditPresentationSettlement::resolutionOf(
    const EditReceiptID& receipt) const {
  auto found = receiptStateByID_.constFind(receipt);
  if (found == receiptStateByID_.cend()) return std::nullopt;
  return found->resolution;
}

void EditPresentationSettlement::recordResolution(const EditPresentationResolution& resolution,
                                                  const EditReceiptID& receipt) {
  if (terminal_) return;
  auto found = receiptStateByID_.find(receipt);
  if (found == receiptStateByID_.end() || found->resolution) return;
  found->resolution = resolution;
  if (resolution.kind() == EditPresentationResolution::Kind::failed)
    fail(*resolution.failure());
  else
    resumeWaitersIfSettled();
}

void EditPresentationSettlement::closeRegistration() {
  if (isRegistrationClosed_) return;
  isRegistrationClosed_ = true;
  resumeWaitersIfSettled();
}

void EditPresentationSettlement::resumeWaitersIfSettled() {
  if (terminal_ || !isRegistrationClosed_) return;
  EditSettlementSnapshot snapshot;
  for (auto it = receiptStateByID_.cbegin(); it != receiptStateByID_.cend(); ++it) {
    if (!it->resolution) return;
    snapshot.insert(it.key(), *it->resolution);
  }
  terminal_ = Terminal{snapshot, std::nullopt};
  auto waiters = std::exchange(waiters_, {});
  for (auto& [id, continuation] : waiters) continuation.resume(snapshot);
}

void EditPresentationSettlement::fail(const EditPresentationFailure& failure) {
  if (terminal_) return;
  isRegistrationClosed_ = true;
  for (auto& state : receiptStateByID_)
    if (!state.resolution) state.resolution = EditPresentationResolution::failed(failure);
  terminal_ = Terminal{std::nullopt, failure};
  auto waiters = std::exchange(waiters_, {});
  for (auto& [id, continuation] : waiters)
    continuation.resumeThrowing(std::make_exception_ptr(failure));
}

void EditPresentationSettlement::surfaceGone(const EditSurfaceID& surface) {
  QList<EditReceiptID> pending;
  for (auto it = receiptStateByID_.cbegin(); it != receiptStateByID_.cend(); ++it)
    if (it->surfaceID == surface && !it->resolution) pending.append(it.key());
  for (const auto& id : pending) recordResolution(EditPresentationResolution::surfaceGone(), id);
}

void EditPresentationSettlement::storeWaiter(
    const basis::Uuid& id, basis::CheckedContinuation<EditSettlementSnapshot> continuation) {
  waiters_.emplace(id, std::move(continuation));
}

void EditPresentationSettlement::cancelWaiter(const basis::Uuid& id) {
  auto found = waiters_.find(id);
  if (found == waiters_.end()) return;
  auto continuation = std::move(found->second);
  waiters_.erase(found);
  continuation.resumeThrowing(std::make_exception_ptr(basis::CancellationError()));
}

basis::Task<EditSettlementSnapshot> EditPresentationSettlement::waitForSettlement() {
  auto self = shared_from_this();
  co_await basis::resumeOn(basis::DispatchQueue::main());
  if (self->terminal_) {
    if (self->terminal_->snapshot) co_return *self->terminal_->snapshot;
    throw *self->terminal_->failure;
  }
  const std::stop_token token = co_await basis::currentStopToken();
  if (token.stop_requested()) throw basis::CancellationError();

  const basis::Uuid waiterID = basis::Uuid::random();
  const std::weak_ptr<EditPresentationSettlement> weak = self;
  // The handler may run on any thread: the waiter is removed on the main thread, where
  // every other change of the settlement happens.
  std::function<void()> onCancel = [weak, waiterID] {
    basis::DispatchQueue::main().async([weak, waiterID] {
      if (auto settlement = weak.lock()) settlement->cancelWaiter(waiterID);
    });
  };
  std::stop_callback<std::function<void()>> cancellationHandler(token, std::move(onCancel));
  auto start = [self, token, waiterID](basis::CheckedContinuation<EditSettlementSnapshot> c) {
    if (self->terminal_) {
      if (self->terminal_->snapshot)
        c.resume(*self->terminal_->snapshot);
      else
        c.resumeThrowing(std::make_exception_ptr(*self->terminal_->failure));
    } else if (token.stop_requested()) {
      c.resumeThrowing(std::make_exception_ptr(basis::CancellationError()));
    } else {
      self->storeWaiter(waiterID, std::move(c));
    }
  };
  co_return co_await basis::withCheckedContinuation<EditSettlementSnapshot>(std::move(start));
}

} // namespace zentact
