#pragma once
// Extras: records that hang off a card (fields, attachments, Google extended data),
// each with a uid of its own, held in a to-many relationship of the card and pointing
// back through parentObject.
//
// ExtraObjectProtocol is what code needs of any extra: its uid, its owner and its two
// value caches. ExtraDataMO (entity "ExtraData") and its sub-entities adopt it, and so
// do the extras that live outside that entity tree (FileAttachmentExtraMO,
// GoogleExtendedExtraDataMO).
//
// ExtraDataMO's class operations make, copy and delete extras in a card; a user change
// (not syncing, not asked to skip, not a "Local…" entity) stamps the card's mirror as
// modified by the local user. Making an extra checks the entity before inserting it, so
// a refused name leaves nothing behind in the context.
//
// Used on the queue of the context given or of the record's context.

#include "RecordCaches.h"
#include "RecordValues.h"

#include "store/ManagedObjectContext.h"

#include <QMap>
#include <stdexcept>

namespace zentact {

class CommonDataMO;
class ContactAttachmentExtraMO;
class ContactMO;
class FieldDataMO;

struct ExtraDataAttribute {
  static QString uid() { return QStringLiteral("uid"); }
};

class ExtraObjectProtocol : public RecordCaches {
public:
  virtual store::ManagedObject& managedObject() = 0;
  const store::ManagedObject& managedObject() const {
    return const_cast<ExtraObjectProtocol*>(this)->managedObject();
  }
  std::optional<QString> uid() const {
    return stringValue(managedObject(), ExtraDataAttribute::uid());
  }
  void setUid(const std::optional<QString>& uid);
  // Sets a new UUID (the empty text when none can be made).
  void assignUID();
  // Whether the entity has a parentObject relationship.
  bool hasParentObject() const;
  std::shared_ptr<CommonDataMO> parentObject() const;
  void setParentObject(const std::shared_ptr<CommonDataMO>& owner);

  // The local attributes ("local…") and uid, by name, without the two local file times.
  basis::Value::Dictionary preservedAttributes() const;
  // "acknowledged" is written only when not already set.
  void applyPreservedAttributes(const std::optional<basis::Value::Dictionary>& preserved);
  // The entity name; for a legacy "ContactAttachment" the file name and URL too.
  QString similarityHash() const;
  // Takes over the preserved attributes kept under the similarity hash (removing the
  // entry) when the extra has no uid yet; then assigns a uid when still missing.
  void assignUIDIfNeeded(basis::Value::Dictionary* preserved);
};

// The object as an extra, or nullptr.
ExtraObjectProtocol* asExtraObject(const store::ManagedObjectPtr& object);
bool isExtraObject(const store::ManagedObjectPtr& object);

class ExtraDataMO : public store::ManagedObject, public ExtraObjectProtocol {
public:
  using ManagedObject::ManagedObject;
  store::ManagedObject& managedObject() override { return *this; }
  void didChangeValueForKey(const QString& key) override { keyChanged(key); }
  void didTurnIntoFault() override { clearCache(); }

  // "Field" becomes "FieldData", "ContactAttachment" "ContactAttachmentExtra".
  static QString normalizedExtraEntityNameForIncomingEntityName(const QString& name);
  // Throws std::invalid_argument for an entity that is no supported extra of a card;
  // nothing is inserted then.
  static store::ManagedObjectPtr makeExtra(const QString& entityName,
                                           const std::shared_ptr<ContactMO>& card,
                                           bool skipAssigningUID,
                                           const store::ManagedObjectContextPtr& context,
                                           bool skipMarkingParentDirty, bool isSyncing);
  static store::ManagedObjectPtr makeExtra(const QString& entityName,
                                           const std::shared_ptr<ContactMO>& card,
                                           const store::ManagedObjectContextPtr& context,
                                           bool skipMarkingParentDirty, bool isSyncing) {
    return makeExtra(entityName, card, false, context, skipMarkingParentDirty, isSyncing);
  }
  // A copy with every attribute of the source (its uid included); none when the
  // attachment file could not be copied (the half-made copy is deleted).
  static store::ManagedObjectPtr makeExtraWithExtra(const store::ManagedObjectPtr& source,
                                                    const std::shared_ptr<ContactMO>& card,
                                                    const store::ManagedObjectContextPtr& context,
                                                    bool skipMarkingParentDirty, bool isSyncing);
  static void deleteExtra(const store::ManagedObjectPtr& extra,
                          const store::ManagedObjectContextPtr& context,
                          bool skipMarkingParentDirty, bool isSyncing);

  // --- Field values kept as URLs (ExtraDataMO+URLs.cpp); pure, any thread.
  // A messaging field's stored value for a handle under a label type (its sub-type names
  // the service); the label type, when given, is written back (the service of a scheme
  // the handle already carries, or 6 for a "+" number without a label).
  static std::optional<QString> imURLFromUserName(const std::optional<QString>& handle,
                                                  std::uint64_t* labelType);
  // The handle inside a messaging URL and the sub-type of its scheme (0 when a scheme is
  // shared by several services); none and type 0 for any other text.
  static std::optional<QString> instantMessageUserNameFromURL(const std::optional<QString>& text,
                                                              std::uint64_t* type);
  static QString geoURLFromLatitude(double latitude, double longitude);
  // Any present text gives a geo URL: "geo:0,0" when it holds no coordinates.
  static std::optional<QString> geoURLFromString(const std::optional<QString>& text);
  static std::optional<QString> emailFromString(const std::optional<QString>& text);
  static QString urlForRelatedContactUID(const QString& uid, const std::optional<QString>& name);

  // One record per identity (the same phone written two ways, the same address on two
  // linked cards), preferring the favoured card's record. With skipDuplicates false a
  // card's own repeated values stay apart. A list of at most one record comes back as
  // it is.
  static QList<std::shared_ptr<FieldDataMO>> uniqueFields(
      const QList<std::shared_ptr<FieldDataMO>>& fields,
      const std::shared_ptr<ContactMO>& favoringParent, bool skipDuplicates);
  // Photos and logos whose file is missing on disk are dropped; one photo and one logo
  // survive.
  static QList<std::shared_ptr<ContactAttachmentExtraMO>> uniqueAttachments(
      const QList<std::shared_ptr<ContactAttachmentExtraMO>>& attachments,
      const std::shared_ptr<ContactMO>& favoringParent, bool skipDuplicates);
};

// The identity of an attachment of a kind and name: the kind alone for photos (1) and
// logos (2), else the kind, "." and the name ("(null)" for none).
QString attachmentIdentityKey(std::uint64_t kind, const std::optional<QString>& name);

// Plain helpers for extras.
struct ExtraObjectHelper {
  // Inserts an object of the entity; none for an empty name or an entity that is no
  // extra (that object stays in the context).
  static store::ManagedObjectPtr createExtraObjectWithEntityName(
      const QString& name, const store::ManagedObjectContextPtr& context);
  static std::optional<QString> entityNameFor(const store::ManagedObjectPtr& extra);
  static bool isStandaloneExtraEntity(const QString& name) {
    return name == QStringLiteral("ContactLinkExtra");
  }
};

// The legacy attachment records, read only by the store's one-time migration.
class FileAttachmentMO : public ExtraDataMO {
public:
  using ExtraDataMO::ExtraDataMO;
};
class ContactAttachmentMO : public FileAttachmentMO {
public:
  using FileAttachmentMO::FileAttachmentMO;
};

struct GoogleExtendedDataAttribute {
  static QString colorId() { return QStringLiteral("colorId"); }
  static QString backgroundColor() { return QStringLiteral("backgroundColor"); }
  static QString foregroundColor() { return QStringLiteral("foregroundColor"); }
  static QString parentObject() { return QStringLiteral("parentObject"); }
  static QString localLastModTime() { return QStringLiteral("localLastModTime"); }
  static QString localLastSyncedTime() { return QStringLiteral("localLastSyncedTime"); }
};
struct GoogleExtendedExtraDataAttribute : GoogleExtendedDataAttribute {
  static QString uid() { return QStringLiteral("uid"); }
};

// The derived values of a record's Google colour set (GoogleExtendedData in the extra
// tree, GoogleExtendedExtraData outside it). Colours are kept exactly as Google gives
// them; nothing converts them.
namespace googleextended {
// colorId, 0 when absent.
long long colorIdInt(const store::ManagedObject& record);
// Writes only when colorId is absent or differs (so 0 over an absent value stores 0).
void setColorIdInt(store::ManagedObject& record, long long value);
// The workspace of the owner's sync record; none when any link is missing.
std::optional<QString> workspaceId(const store::ManagedObject& record);
// A local change mark that differs from the synced one (or was never synced), on an owner
// that still exists.
bool isModifiedSinceLastSynced(const store::ManagedObject& record);
// Both marks become the owner's last sync time; nothing without an owner with a mirror.
void markSynced(store::ManagedObject& record);
} // namespace googleextended

// The derived values on both record classes.
template <class Record>
class GoogleExtendedColors {
public:
  long long colorIdInt() const { return googleextended::colorIdInt(record()); }
  void setColorIdInt(long long value) { googleextended::setColorIdInt(record(), value); }
  std::optional<QString> workspaceId() const { return googleextended::workspaceId(record()); }
  bool isModifiedSinceLastSynced() const {
    return googleextended::isModifiedSinceLastSynced(record());
  }
  void markSynced() { googleextended::markSynced(record()); }

private:
  const Record& record() const { return static_cast<const Record&>(*this); }
  Record& record() { return static_cast<Record&>(*this); }
};

class GoogleExtendedDataMO : public ExtraDataMO, public GoogleExtendedColors<GoogleExtendedDataMO> {
public:
  using ExtraDataMO::ExtraDataMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("GoogleExtendedData"));
  }
};

// Attachments of a card. Unlike the ExtraData records, their caches are emptied only
// by clearCache and clearCustomCache, never by a change or a fault.
class FileAttachmentExtraMO : public store::ManagedObject, public ExtraObjectProtocol {
public:
  using ManagedObject::ManagedObject;
  store::ManagedObject& managedObject() override { return *this; }
  // The link of a file kept outside the store (stored as "fileURL").
  std::optional<QString> externalURL() const {
    return stringValue(*this, QStringLiteral("fileURL"));
  }
  std::optional<QString> fileName() const { return stringValue(*this, QStringLiteral("fileName")); }
};
class ContactAttachmentExtraMO : public FileAttachmentExtraMO {
public:
  using FileAttachmentExtraMO::FileAttachmentExtraMO;
  // 0 file, 1 photo, 2 logo, 3 sound, 4 key.
  std::uint64_t attachmentTypeInt() const {
    return unsignedValue(*this, QStringLiteral("attachmentType"));
  }
};

// Caches as on attachments: emptied only when asked.
class GoogleExtendedExtraDataMO : public store::ManagedObject,
                                  public ExtraObjectProtocol,
                                  public GoogleExtendedColors<GoogleExtendedExtraDataMO> {
public:
  using ManagedObject::ManagedObject;
  store::ManagedObject& managedObject() override { return *this; }
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("GoogleExtendedExtraData"));
  }
};

// The Google workspace of a synced record, hanging off its mirror (googleExtendedInfo).
class GoogleExtendedSyncableInfoMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("GoogleExtendedSyncableInfo"));
  }
  std::optional<QString> workspaceId() const {
    return stringValue(*this, QStringLiteral("workspaceId"));
  }
};

} // namespace zentact
