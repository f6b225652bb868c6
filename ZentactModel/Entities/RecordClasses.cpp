#include "RecordClasses.h"

#include "BookMO.h"
#include "CommonServiceMO.h"
#include "ContactMO.h"
#include "ContainerIdentityInfo.h"
#include "ExtraDataMO.h"
#include "FieldDataMO.h"
#include "OtherRecords.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/GroupDovi/GroupDoviRecords.h"

#include <mutex>

namespace zentact {

namespace {

struct Entry {
  const char* className;
  store::ManagedObject::Factory factory;
};

template <class T>
Entry entry(const char* className) {
  return {className, [](const store::EntityDescription* entity) -> store::ManagedObjectPtr {
            return std::make_shared<T>(entity);
          }};
}

const QList<Entry>& entries() {
  static const QList<Entry> all = {
      entry<CommonDataMO>("CommonDataMO"),
      entry<CommonChildMO>("CommonChildMO"),
      entry<CommonContainerMO>("CommonContainerMO"),
      entry<BookMO>("BookMO"),
      entry<ContactMO>("ContactMO"),
      entry<CommonGroupMO>("CommonGroupMO"),
      entry<BookGroupMO>("BookGroupMO"),
      entry<SmartGroupMO>("SmartGroupMO"),
      entry<BookSmartGroupMO>("BookSmartGroupMO"),
      entry<CalendarTimeBlockingRuleMO>("CalendarTimeBlockingRuleMO"),
      entry<SyncableObjectMO>("SyncableObjectMO"),
      entry<SyncableChildMO>("SyncableChildMO"),
      entry<SyncableContainerMO>("SyncableContainerMO"),
      entry<SyncableBookMO>("SyncableBookMO"),
      entry<SyncableContactMO>("SyncableContactMO"),
      entry<UnpublishedContainerMO>("UnpublishedContainerMO"),
      entry<RemoteObjectMO>("RemoteObjectMO"),
      entry<CommonServiceMO>("CommonServiceMO"),
      entry<BonjourPublisherMO>("BonjourPublisherMO"),
      entry<RemoteServiceMO>("RemoteServiceMO"),
      entry<ServiceAutomationMO>("ServiceAutomationMO"),
      entry<NotificationMO>("NotificationMO"),
      entry<LabelMO>("LabelMO"),
      entry<ExtraDataMO>("ExtraDataMO"),
      entry<FieldDataMO>("FieldDataMO"),
      entry<FileAttachmentMO>("FileAttachmentMO"),
      entry<ContactAttachmentMO>("ContactAttachmentMO"),
      entry<GoogleExtendedDataMO>("GoogleExtendedDataMO"),
      entry<FileAttachmentExtraMO>("FileAttachmentExtraMO"),
      entry<ContactAttachmentExtraMO>("ContactAttachmentExtraMO"),
      entry<GoogleExtendedExtraDataMO>("GoogleExtendedExtraDataMO"),
      entry<GoogleExtendedSyncableInfoMO>("GoogleExtendedSyncableInfoMO"),
      entry<GroupDoviTemplateMO>("GroupDoviTemplateMO"),
      entry<GroupDoviPlaceholderMO>("GroupDoviPlaceholderMO"),
      entry<GroupDoviSendRunMO>("GroupDoviSendRunMO"),
      entry<GroupDoviRecipientMessageMO>("GroupDoviRecipientMessageMO"),
  };
  return all;
}

} // namespace

void registerRecordClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const Entry& e : entries())
      store::ManagedObject::registerClass(QString::fromLatin1(e.className), e.factory);
    ContainerIdentityInfo::registerArchiveClass();
  });
}

QStringList registeredRecordClassNames() {
  QStringList names;
  for (const Entry& e : entries()) names.append(QString::fromLatin1(e.className));
  return names;
}

} // namespace zentact
