#include "DataSourcePublication.h"

#include "ZentactModel/Editing/EditCallStack.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"

namespace zentact {

std::optional<DataSourcePublicationDeliveryPolicy> deliveryPolicyFromRawValue(std::int64_t raw) {
  if (raw == 0) return DataSourcePublicationDeliveryPolicy::whenChanged;
  if (raw == 1) return DataSourcePublicationDeliveryPolicy::always;
  return std::nullopt;
}

DataSourcePublicationKind publicationKindForChangeReason(DataSourceChangeReason reason) {
  switch (reason) {
    case 0:
      return DataSourcePublicationKind::containers;
    case 1:
      return DataSourcePublicationKind::sync;
    case 2:
      return DataSourcePublicationKind::edit;
    case 3:
      return DataSourcePublicationKind::refresh;
    default:
      return DataSourcePublicationKind::other;
  }
}

DataSourcePublicationContext::DataSourcePublicationContext(Fields fields)
    : fields_(std::move(fields)),
      settlementHandle_(EditPresentationSettlement::make(fields_.publicationID, fields_.sequence)) {
}

void DataSourcePublicationContext::completeFanout() {
  auto& settlement = *settlementHandle_.settlement();
  if (settlement.isRegistrationClosed()) return;
  if (completedFanouts_ >= fields_.expectedFanoutCompletions) {
    const QString id = publicationID().toString();
    logError([&] {
      return QStringLiteral(
                 "edit: DataSource publication completed more fanouts than it owns "
                 "publicationID=") +
             id;
    });
    settlement.fail(EditPresentationFailure(
        QStringLiteral("DataSource publication completed more fanouts than it owns")));
    return;
  }
  if (++completedFanouts_ == fields_.expectedFanoutCompletions) settlement.closeRegistration();
}

void DataSourcePublicationContext::closeRegistration() {
  settlementHandle_.settlement()->closeRegistration();
}

std::shared_ptr<DataSourcePresentationReceiptHandle>
DataSourcePublicationContext::registerPrimaryPresentationReceipt(const basis::Uuid& surfaceUUID) {
  try {
    return std::make_shared<DataSourcePresentationReceiptHandle>(
        settlementHandle_.settlement()->registerSurface(EditSurfaceID{surfaceUUID}));
  } catch (const EditPresentationSettlementException& refusal) {
    logError([&] {
      return QStringLiteral(
                 "edit: invalid DataSource presentation receipt registration "
                 "publicationID=%1 surfaceUUID=%2 sequence=%3 kind=%4 reason=%5 "
                 "callStack=%6")
          .arg(publicationID().toString(), surfaceUUID.toString(), QString::number(sequence()),
               QString::number(static_cast<qint64>(kind())), refusal.message(),
               editCallStackText());
    });
    return nullptr;
  }
}

} // namespace zentact
