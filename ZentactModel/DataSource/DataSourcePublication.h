#pragma once
// DataSourcePublicationContext: one change that a data source announces to its
// listeners. It names the change (a fresh publication ID and the next value of the
// process-wide edit-pipeline sequence), says what caused it (its kind) and owns the
// presentation settlement through which the surfaces that show it confirm that they
// did. Whoever makes a publication closes its registration once the notification has
// been delivered: directly, or by completing every fanout it owns (one for a single
// delivery, two for a full refresh: its start and its rows).
//
// Threads: publications are made on any thread (DataSource::makePublication and its
// siblings); completing fanouts, closing, registering and resolving run on the main
// thread only, like the settlement they drive. The immutable fields may be read
// anywhere.

#include "ZentactModel/Editing/EditPresentationSettlement.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace zentact {

enum class DataSourcePublicationKind : std::int64_t {
  edit = 0,
  sync = 1,
  externalUpdate = 2,
  refresh = 3,
  containers = 4,
  sortOrder = 5,
  other = 6
};

// Whether a model change that adds or deletes no row still reaches the listeners.
enum class DataSourcePublicationDeliveryPolicy : std::int64_t { whenChanged = 0, always = 1 };
std::optional<DataSourcePublicationDeliveryPolicy> deliveryPolicyFromRawValue(std::int64_t raw);

enum class DataSourcePublicationFanout { single, fullRefresh };

// The change reasons passed with changed sync records and row notifications.
using DataSourceChangeReason = std::int64_t;
DataSourcePublicationKind publicationKindForChangeReason(DataSourceChangeReason reason);

// What the model says about a change; the contacts payload below is the one kind.
class DataSourcePublicationDomainPayload {
public:
  virtual ~DataSourcePublicationDomainPayload() = default;
};

// A change made outside the edit pipeline. The identities are the object URIs of the
// cards' sync records; identity transitions are not carried yet.
struct ContactExternalPublication {
  QSet<QString> changedIdentities;
  QSet<QString> deletedIdentities;
  QSet<QString> createdIdentities;
};

class ZentactDataSourcePublicationPayload : public DataSourcePublicationDomainPayload {
public:
  explicit ZentactDataSourcePublicationPayload(ContactExternalPublication external)
      : external_(std::move(external)) {}
  const ContactExternalPublication& external() const { return external_; }

private:
  ContactExternalPublication external_;
};

class DataSourcePublicationSettlementHandle {
public:
  explicit DataSourcePublicationSettlementHandle(
      std::shared_ptr<EditPresentationSettlement> settlement)
      : settlement_(std::move(settlement)) {}
  const std::shared_ptr<EditPresentationSettlement>& settlement() const { return settlement_; }
  bool isRegistrationClosed() const { return settlement_->isRegistrationClosed(); }
  bool isSettled() const { return settlement_->isSettled(); }

private:
  std::shared_ptr<EditPresentationSettlement> settlement_;
};

class DataSourcePresentationReceiptHandle {
public:
  explicit DataSourcePresentationReceiptHandle(std::shared_ptr<EditPresentationReceipt> receipt)
      : receipt_(std::move(receipt)) {}
  const std::shared_ptr<EditPresentationReceipt>& receipt() const { return receipt_; }
  void resolveApplied() { receipt_->resolve(EditPresentationResolution::applied()); }
  void resolveSurfaceGone() { receipt_->resolve(EditPresentationResolution::surfaceGone()); }
  void resolveFailed(const QString& reason) {
    receipt_->resolve(EditPresentationResolution::failed(EditPresentationFailure(reason)));
  }

private:
  std::shared_ptr<EditPresentationReceipt> receipt_;
};

class DataSourcePublicationContext {
public:
  struct Fields {
    EditPublicationID publicationID;
    std::optional<EditSessionID> sessionID;
    std::optional<EditOperationID> operationID;
    EditPipelineSequence sequence;
    DataSourcePublicationKind kind = DataSourcePublicationKind::other;
    DataSourcePublicationDeliveryPolicy deliveryPolicy =
        DataSourcePublicationDeliveryPolicy::whenChanged;
    std::shared_ptr<const DataSourcePublicationDomainPayload> domainPayload;
    int expectedFanoutCompletions = 1;
  };
  explicit DataSourcePublicationContext(Fields fields);

  const basis::Uuid& publicationID() const { return fields_.publicationID.rawValue; }
  const EditPublicationID& editPublicationID() const { return fields_.publicationID; }
  const std::optional<EditSessionID>& sessionID() const { return fields_.sessionID; }
  const std::optional<EditOperationID>& editOperationID() const { return fields_.operationID; }
  std::uint64_t sequence() const { return fields_.sequence.rawValue; }
  EditPipelineSequence editPipelineSequence() const { return fields_.sequence; }
  DataSourcePublicationKind kind() const { return fields_.kind; }
  DataSourcePublicationDeliveryPolicy deliveryPolicy() const { return fields_.deliveryPolicy; }
  const std::shared_ptr<const DataSourcePublicationDomainPayload>& domainPayload() const {
    return fields_.domainPayload;
  }
  DataSourcePublicationSettlementHandle& settlementHandle() { return settlementHandle_; }
  const DataSourcePublicationSettlementHandle& settlementHandle() const {
    return settlementHandle_;
  }
  int expectedFanoutCompletions() const { return fields_.expectedFanoutCompletions; }
  int completedFanouts() const { return completedFanouts_; }

  // One fanout has reached every listener; the last one owned closes registration.
  void completeFanout();
  void closeRegistration();
  // None (and an error line in the log) when the settlement refuses the surface.
  std::shared_ptr<DataSourcePresentationReceiptHandle> registerPrimaryPresentationReceipt(
      const basis::Uuid& surfaceUUID);

private:
  Fields fields_;
  DataSourcePublicationSettlementHandle settlementHandle_;
  int completedFanouts_ = 0;
};

using DataSourcePublicationPtr = std::shared_ptr<DataSourcePublicationContext>;

} // namespace zentact
