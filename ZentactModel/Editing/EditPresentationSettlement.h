#pragma once
// EditPresentationSettlement: learns when every interface surface that took part in one
// publication has finished presenting it. Each surface registers a receipt and later
// resolves it; the publisher closes registration once no further surface can register.
// The settlement then ends successfully (every receipt resolved) with the map from
// receipt to resolution, or ends as a failure as soon as any receipt fails or fail() is
// called. Once ended, nothing changes any more.
//
// Threads: every member runs on the main thread only; waitForSettlement() moves there
// first. Waiters are resumed from within the call that ends the settlement, each
// exactly once (by the end, or by its own cancellation, whichever comes first). A
// cancelled wait holds the settlement only weakly.
//
// Ownership: the publication context, every receipt and every waiting task keep the
// settlement alive; it holds no receipt.

#include "EditIdentifiers.h"

#include "basis/core/Error.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/Task.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace zentact {

class EditPresentationFailure : public basis::Exception {
public:
  explicit EditPresentationFailure(QString reason) : basis::Exception(reason), reason_(reason) {}
  const QString& reason() const { return reason_; }
  bool operator==(const EditPresentationFailure& other) const { return reason_ == other.reason_; }

private:
  QString reason_;
};

class EditPresentationResolution {
public:
  enum class Kind { renderedByNewerPublication, failed, applied, surfaceGone };

  static EditPresentationResolution renderedByNewerPublication(EditPublicationID newer) {
    EditPresentationResolution r(Kind::renderedByNewerPublication);
    r.newerPublication_ = newer;
    return r;
  }
  static EditPresentationResolution failed(EditPresentationFailure failure) {
    EditPresentationResolution r(Kind::failed);
    r.failure_ = std::move(failure);
    return r;
  }
  static EditPresentationResolution applied() { return EditPresentationResolution(Kind::applied); }
  static EditPresentationResolution surfaceGone() {
    return EditPresentationResolution(Kind::surfaceGone);
  }

  Kind kind() const { return kind_; }
  const std::optional<EditPublicationID>& newerPublication() const { return newerPublication_; }
  const std::optional<EditPresentationFailure>& failure() const { return failure_; }
  bool operator==(const EditPresentationResolution& other) const {
    return kind_ == other.kind_ && newerPublication_ == other.newerPublication_ &&
           failure_ == other.failure_;
  }

private:
  explicit EditPresentationResolution(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::optional<EditPublicationID> newerPublication_;
  std::optional<EditPresentationFailure> failure_;
};

enum class EditPresentationSettlementError { duplicateReceipt, registrationClosed };

class EditPresentationSettlementException : public basis::Exception {
public:
  explicit EditPresentationSettlementException(EditPresentationSettlementError error);
  EditPresentationSettlementError error() const { return error_; }

private:
  EditPresentationSettlementError error_;
};

using EditSettlementSnapshot = QHash<EditReceiptID, EditPresentationResolution>;

class EditPresentationReceipt;

class EditPresentationSettlement : public std::enable_shared_from_this<EditPresentationSettlement> {
public:
  static std::shared_ptr<EditPresentationSettlement> make(EditPublicationID publicationID,
                                                          EditPipelineSequence sequence);
  EditPresentationSettlement(const EditPresentationSettlement&) = delete;
  EditPresentationSettlement& operator=(const EditPresentationSettlement&) = delete;

  const EditPublicationID& publicationID() const { return publicationID_; }
  EditPipelineSequence sequence() const { return sequence_; }
  bool isRegistrationClosed() const { return isRegistrationClosed_; }
  bool isSettled() const { return terminal_.has_value(); }
  qsizetype registeredReceiptCount() const { return receiptStateByID_.size(); }

  // Throws EditPresentationSettlementException; nothing changes then.
  std::shared_ptr<EditPresentationReceipt> registerSurface(const EditSurfaceID& surface);
  void closeRegistration();
  void fail(const EditPresentationFailure& failure);
  // Resolves the surface's pending receipts as surfaceGone.
  void surfaceGone(const EditSurfaceID& surface);
  // The snapshot once settled; throws the failure, or basis::CancellationError when the
  // waiting task is cancelled first.
  basis::Task<EditSettlementSnapshot> waitForSettlement();

  // The resolution held for a receipt; none while it is pending.
  std::optional<EditPresentationResolution> resolutionOf(const EditReceiptID& receipt) const;
  void recordResolution(const EditPresentationResolution& resolution, const EditReceiptID& receipt);

private:
  EditPresentationSettlement(EditPublicationID publicationID, EditPipelineSequence sequence)
      : publicationID_(publicationID), sequence_(sequence) {}

  struct ReceiptState {
    EditSurfaceID surfaceID;
    std::optional<EditPresentationResolution> resolution;
  };
  struct Terminal {
    std::optional<EditSettlementSnapshot> snapshot; // none: failed
    std::optional<EditPresentationFailure> failure;
  };

  void resumeWaitersIfSettled();
  void storeWaiter(const basis::Uuid& id, basis::CheckedContinuation<EditSettlementSnapshot> c);
  void cancelWaiter(const basis::Uuid& id);

  EditPublicationID publicationID_;
  EditPipelineSequence sequence_;
  QHash<EditSurfaceID, EditReceiptID> receiptIDBySurfaceID_;
  QHash<EditReceiptID, ReceiptState> receiptStateByID_;
  std::map<basis::Uuid, basis::CheckedContinuation<EditSettlementSnapshot>> waiters_;
  std::optional<Terminal> terminal_;
  bool isRegistrationClosed_ = false;
};

class EditPresentationReceipt {
public:
  EditPresentationReceipt(EditReceiptID id, EditPublicationID publicationID,
                          EditSurfaceID surfaceID,
                          std::shared_ptr<EditPresentationSettlement> settlement)
      : id_(id),
        publicationID_(publicationID),
        surfaceID_(surfaceID),
        settlement_(std::move(settlement)) {}

  const EditReceiptID& id() const { return id_; }
  const EditPublicationID& publicationID() const { return publicationID_; }
  const EditSurfaceID& surfaceID() const { return surfaceID_; }
  std::optional<EditPresentationResolution> resolution() const {
    return settlement_->resolutionOf(id_);
  }
  // The first resolution of a receipt wins.
  void resolve(const EditPresentationResolution& resolution) {
    settlement_->recordResolution(resolution, id_);
  }

private:
  EditReceiptID id_;
  EditPublicationID publicationID_;
  EditSurfaceID surfaceID_;
  std::shared_ptr<EditPresentationSettlement> settlement_;
};

} // namespace zentact
