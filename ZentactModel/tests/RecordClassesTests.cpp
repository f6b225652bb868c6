#include "RecordTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/RecordClasses.h"
#include "ZentactModel/GroupDovi/GroupDoviRecords.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace recordtest;

namespace {

// The C++ class of each descriptor class name, by a test of the object's dynamic type.
template <class T>
std::pair<QString, std::function<bool(const store::ManagedObject&)>> is(const char* name) {
  return {QString::fromLatin1(name),
          [](const store::ManagedObject& o) { return typeid(o) == typeid(T); }};
}

const QHash<QString, std::function<bool(const store::ManagedObject&)>>& classTests() {
  static const QHash<QString, std::function<bool(const store::ManagedObject&)>> tests = {
      is<BookMO>("BookMO"),
      is<ContactMO>("ContactMO"),
      is<CommonChildMO>("CommonChildMO"),
      is<CommonContainerMO>("CommonContainerMO"),
      is<BookGroupMO>("BookGroupMO"),
      is<CommonGroupMO>("CommonGroupMO"),
      is<SmartGroupMO>("SmartGroupMO"),
      is<BookSmartGroupMO>("BookSmartGroupMO"),
      is<CalendarTimeBlockingRuleMO>("CalendarTimeBlockingRuleMO"),
      is<SyncableBookMO>("SyncableBookMO"),
      is<SyncableContactMO>("SyncableContactMO"),
      is<UnpublishedContainerMO>("UnpublishedContainerMO"),
      is<RemoteObjectMO>("RemoteObjectMO"),
      is<CommonServiceMO>("CommonServiceMO"),
      is<BonjourPublisherMO>("BonjourPublisherMO"),
      is<RemoteServiceMO>("RemoteServiceMO"),
      is<ServiceAutomationMO>("ServiceAutomationMO"),
      is<NotificationMO>("NotificationMO"),
      is<LabelMO>("LabelMO"),
      is<FieldDataMO>("FieldDataMO"),
      is<FileAttachmentMO>("FileAttachmentMO"),
      is<ContactAttachmentMO>("ContactAttachmentMO"),
      is<GoogleExtendedDataMO>("GoogleExtendedDataMO"),
      is<FileAttachmentExtraMO>("FileAttachmentExtraMO"),
      is<ContactAttachmentExtraMO>("ContactAttachmentExtraMO"),
      is<GoogleExtendedExtraDataMO>("GoogleExtendedExtraDataMO"),
      is<GoogleExtendedSyncableInfoMO>("GoogleExtendedSyncableInfoMO"),
      is<GroupDoviTemplateMO>("GroupDoviTemplateMO"),
      is<GroupDoviPlaceholderMO>("GroupDoviPlaceholderMO"),
      is<GroupDoviSendRunMO>("GroupDoviSendRunMO"),
      is<GroupDoviRecipientMessageMO>("GroupDoviRecipientMessageMO"),
  };
  return tests;
}

} // namespace

TEST(RecordClasses, EveryDescriptorEntityComesBackAsItsClass) {
  const auto model = zentact::managedObjectModel(kLatestDBVersion);
  ASSERT_TRUE(model);
  const QStringList registered = registeredRecordClassNames();
  QStringList named;
  for (const auto& entity : model->entities()) {
    named.append(entity->className());
    EXPECT_TRUE(registered.contains(entity->className())) << entity->name().toStdString();
    if (entity->isAbstract()) continue;
    const auto object = store::ManagedObject::create(entity.get());
    ASSERT_TRUE(classTests().contains(entity->className())) << entity->className().toStdString();
    EXPECT_TRUE(classTests()[entity->className()](*object)) << entity->name().toStdString();
  }
  for (const QString& name : registered)
    EXPECT_TRUE(named.contains(name))
        << "registered but not in the descriptor: " << name.toStdString();
}

TEST(RecordClasses, AttributeTablesNameTheDescriptorsProperties) {
  const auto model = zentact::managedObjectModel(kLatestDBVersion);
  const auto has = [&](const char* entity, const QString& key) {
    const auto* e = model->entity(QString::fromLatin1(entity));
    return e && (e->attribute(key) || e->relationship(key));
  };
  // Derived keys (the mirror's uid, the card's book, the path texts) are left out.
  for (const QString& key :
       {CommonDataAttribute::access(), CommonDataAttribute::localTags(),
        CommonDataAttribute::tags(), CommonDataAttribute::objectInfo(),
        CommonDataAttribute::localSortOrder(), CommonDataAttribute::localHidden(),
        CommonDataAttribute::localURL(), CommonDataAttribute::title(),
        CommonDataAttribute::content(), CommonDataAttribute::location(),
        CommonDataAttribute::locationURL(), CommonDataAttribute::localContent()})
    EXPECT_TRUE(has("CommonData", key)) << key.toStdString();
  for (const QString& key :
       {CommonChildAttribute::createTime(), CommonChildAttribute::localSearchText(),
        CommonChildAttribute::localTitleSearchText(),
        CommonChildAttribute::parentContainerDirect()})
    EXPECT_TRUE(has("CommonChild", key)) << key.toStdString();
  for (const QString& key :
       {CommonContainerAttribute::localTitle(), CommonContainerAttribute::localColor(),
        CommonContainerAttribute::localSubscribePassword(),
        CommonContainerAttribute::localReadPassword(),
        CommonContainerAttribute::localWritePassword(),
        CommonContainerAttribute::localSubscribeAccess(), BookAttribute::localTitle(),
        BookAttribute::localColor(), BookAttribute::objectInfo()})
    EXPECT_TRUE(has("Book", key)) << key.toStdString();
  for (const QString& key :
       {ContactAttribute::prefix(), ContactAttribute::firstName(), ContactAttribute::middleName(),
        ContactAttribute::lastName(), ContactAttribute::suffix(), ContactAttribute::contactType(),
        ContactAttribute::classification(), ContactAttribute::gender(),
        ContactAttribute::nameOrder(), ContactAttribute::status(), ContactAttribute::localMark(),
        ContactAttribute::localShowDatesInCal(), ContactAttribute::localLinkID(),
        ContactAttribute::fields(), ContactAttribute::attachmentExtras(),
        ContactAttribute::parentContainerDirect(), ContactAttribute::tags()})
    EXPECT_TRUE(has("Contact", key)) << key.toStdString();
  for (const QString& key :
       {SyncableObjectAttribute::objectData(), SyncableObjectAttribute::remoteObject(),
        SyncableObjectAttribute::dateTimeAnyInternalModification(),
        SyncableObjectAttribute::pendingSync(), SyncableChildAttribute::parentContainer()})
    EXPECT_TRUE(has("SyncableContact", key)) << key.toStdString();
  for (const QString& key :
       {SyncableContainerAttribute::ownedBy(), SyncableContainerAttribute::publishedToBonjour()})
    EXPECT_TRUE(has("SyncableBook", key)) << key.toStdString();
  for (const QString& key :
       {RemoteObjectAttribute::localObjectDirect(), RemoteObjectAttribute::remoteLastModTime(),
        RemoteObjectAttribute::theRemoteService(), RemoteObjectAttribute::xProps(),
        RemoteObjectAttribute::remoteAlternativeID()})
    EXPECT_TRUE(has("RemoteObject", key)) << key.toStdString();
  EXPECT_TRUE(has("CommonService", CommonServiceAttribute::uid()));
  EXPECT_TRUE(has("FieldData", ExtraDataAttribute::uid()));
}
