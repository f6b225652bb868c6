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

namespace basis {
class UrlComponents;
}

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

  // --- Attaching files to a card (ExtraDataMO+Attachments.cpp), on the context's queue.
  // A file under the application's resources is referenced by its resource link; any
  // other file is copied into the attachment store (a path the card holds already is
  // copied again into its record). A file in a temporary folder is still being written:
  // with checkOnTempFiles it is looked at once a second on the context's queue, copied
  // at each change, and given up after 30 seconds when it never shows up (the record is
  // deleted) or after 120 unchanged seconds (then the file is removed, but only from
  // the store's own temporary support folder). None when an ordinary file cannot be copied.
  static std::shared_ptr<ContactAttachmentExtraMO> findOrCreateLocalAttachmentAtPath(
      const QString& path, const std::shared_ptr<ContactMO>& card, bool checkOnTempFiles,
      bool compressImage, const store::ManagedObjectContextPtr& context, bool isSyncing);
  // The card's record for the link, or a new one; with checkOnFile a global file that
  // is not there yet is waited for (up to 30 seconds, keeping the record in any case).
  static std::shared_ptr<ContactAttachmentExtraMO> findOrCreateExternalResourceAttachmentFromURL(
      const QString& url, const std::shared_ptr<ContactMO>& card, bool checkOnFile,
      bool skipAssigningUID, const store::ManagedObjectContextPtr& context, bool isSyncing);
  // referenceOnly: the record holds only the link, and the card is not stamped.
  static std::shared_ptr<ContactAttachmentExtraMO> externalResourceAttachmentFromURL(
      const QString& url, const std::shared_ptr<ContactMO>& card, bool checkOnFile,
      bool skipAssigningUID, const store::ManagedObjectContextPtr& context, bool isSyncing,
      bool referenceOnly);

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

  // --- Social-profile addresses (ExtraDataMO+SocialURLs.cpp); pure, any thread.
  // The canonical profile address of what a user typed into a social-profile field of
  // the network (the label type's sub-type; modifier bits are ignored): a handle, a path
  // or a pasted address. None only for an absent or blank text; an address of another
  // kind, or of a network without rules, stays as typed.
  static std::optional<QString> socialProfileURLFromScreenName(const std::optional<QString>& text,
                                                               std::uint64_t labelType);
  // "/in/<name>" or "/company/<name>" on the address's LinkedIn host; a legacy
  // "profile/view?id=" address only when its id holds a letter. Anything else unchanged.
  static QString normalizedLinkedInProfileURLFrom(const QString& text);
  // The activity address of a LinkedIn member or company; an activity address unchanged.
  static QString normalizedLinkedInFeedURLFrom(const QString& text);
  // A one-piece Facebook address without query, fragment and slashes around it; a
  // ".php" address unchanged; none for a text that is no Facebook address.
  static std::optional<QString> normalizedFacebookProfileURLFrom(const QString& text);
  static bool isLinkedInHost(const std::optional<QString>& host);
  static bool isFacebookHost(const std::optional<QString>& host);
  // Lower-cased scheme ("https" when none), "://", lower-cased host.
  static QString linkedInBaseURLFrom(const basis::UrlComponents& components);
  // The trimmed value of the first "id" query item, ignoring case; none when empty.
  static std::optional<QString> linkedInLegacyProfileIdentifierFrom(
      const basis::UrlComponents& components);
  // A purely numeric legacy identifier cannot become a "/in/" address.
  static bool isRecoverableLinkedInVanityIdentifier(const QString& identifier);
  // The user in "@user" or in an address on the domain (or "www." and it); else none.
  static std::optional<QString> cleanUsernameFromURL(const QString& text, const QString& domain);
  // The last and second-last path components of a text read as a URL reference; the
  // text itself when it is empty or does not parse.
  static QString lastComponentFromURL(const QString& text);
  static QString secondLastComponentFromURL(const QString& text);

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

// The name an attachment record shows and exports under (see
// FileAttachmentExtraMO::attachmentFileName); the legacy records answer the same way.
std::optional<QString> attachmentFileNameOf(const store::ManagedObject& attachment);

// The legacy attachment records, read only by the store's one-time migration. They
// answer as the current records do.
class FileAttachmentMO : public ExtraDataMO {
public:
  using ExtraDataMO::ExtraDataMO;
  // The link of a file kept outside the store (stored as "fileURL").
  std::optional<QString> externalURL() const { return stringValue(*this, QStringLiteral("fileURL")); }
  // The attachment's identifier on its server (stored as "url").
  std::optional<QString> dynAttachmentID() const { return stringValue(*this, QStringLiteral("url")); }
  bool isFileAttachment() const { return !externalURL(); }
  bool isExternalResourceURL() const {
    const auto url = externalURL();
    return url && !url->isEmpty();
  }
  std::optional<QString> attachmentFileName() const { return attachmentFileNameOf(*this); }
};
class ContactAttachmentMO : public FileAttachmentMO {
public:
  using FileAttachmentMO::FileAttachmentMO;
  // 0 file, 1 photo, 2 logo, 3 sound, 4 key.
  std::uint64_t attachmentTypeInt() const { return unsignedValue(*this, QStringLiteral("attachmentType")); }
  void setAttachmentTypeInt(std::uint64_t type) {
    setValue(QStringLiteral("attachmentType"), std::int64_t(type));
  }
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
//
// An attachment either has a file of its own, stored in the attachment store folder as
// "<fileName without extension>-<uid>.<extension>", or refers to a file by URL
// (externalURL): a resource of the application ("zentact://<relative path>"), a cloud
// document (a link to open, never downloaded) or any other address, whose file is
// downloaded once into the store under a name made from the URL alone and shared by
// every card that refers to it (a global file).
//
// Paths never leave their folder: a resource link that is absolute, holds "..", or
// otherwise escapes the resource folder, and a uid holding a separator or "..", give no
// path. Every path operation answers none, never an error, when it cannot build a path.
//
// Used on the queue of the record's context; computing a path may create the
// attachment store folder.
class FileAttachmentExtraMO : public store::ManagedObject, public ExtraObjectProtocol {
public:
  using ManagedObject::ManagedObject;
  store::ManagedObject& managedObject() override { return *this; }
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("FileAttachmentExtra"));
  }
  // The link of a file kept outside the store (stored as "fileURL").
  std::optional<QString> externalURL() const {
    return stringValue(*this, QStringLiteral("fileURL"));
  }
  void setExternalURL(const std::optional<QString>& url);
  // The attachment's identifier on its server (stored as "url").
  std::optional<QString> dynAttachmentID() const {
    return stringValue(*this, QStringLiteral("url"));
  }
  void setDynAttachmentID(const std::optional<QString>& identifier);
  std::optional<QString> fileName() const { return stringValue(*this, QStringLiteral("fileName")); }
  bool isFileAttachment() const { return !externalURL(); }
  bool isExternalResourceURL() const {
    const auto url = externalURL();
    return url && !url->isEmpty();
  }

  // The attachment's local path: a resource link's file (only when expanding), a cloud
  // document's own link (only when opening a link), a global file, or the file of its own.
  std::optional<QString> pathForAttachmentByExpandingResourceURLs(bool expand,
                                                                  bool forOpeningLink = false);
  // The name to show and export under.
  std::optional<QString> attachmentFileName() const { return attachmentFileNameOf(*this); }
  // True when no download is needed; a URL whose global file is already there adopts
  // fileModTime as its localFileModTime.
  bool haveAttachmentOnDisk();
  // The file is on disk now: localFileModTime takes fileModTime, and the card and the
  // views hear of it (the task manager only from the main-queue context).
  void noteAttachmentWasSavedToDiskAndTouchParentObject(
      bool touch, const store::ManagedObjectContextPtr& context, bool isSyncing);
  // Removes the file of its own once it was saved here; global and resource files stay.
  void deleteAttachmentOnDisk();

  // The local path of the global file of a URL, in the attachment store folder.
  static std::optional<QString> pathForGlobalFileURL(const std::optional<QString>& url,
                                                     bool createDirectory = true);
  // The attachment store folder; none when it cannot be resolved.
  static std::optional<QString> attachmentStoreFolder(bool createDirectory);
  // The cloud document services whose links are opened, never downloaded.
  static inline const QString kDocsHost = QStringLiteral("docs.google.com");
  static inline const QString kDriveHost = QStringLiteral("drive.google.com");
  static inline const QString kResourceScheme = QStringLiteral("zentact://");
};
class ContactAttachmentExtraMO : public FileAttachmentExtraMO {
public:
  using FileAttachmentExtraMO::FileAttachmentExtraMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("ContactAttachmentExtra"));
  }
  // 0 file, 1 photo, 2 logo, 3 sound, 4 key.
  std::uint64_t attachmentTypeInt() const {
    return unsignedValue(*this, QStringLiteral("attachmentType"));
  }
  void setAttachmentTypeInt(std::uint64_t type);
  // The record is a card attachment (entity "ContactAttachmentExtra").
  bool isAttachment() const;
  // The file belongs to this card alone: it has a file name or a server identifier, or
  // its link lies on the domain of the server of the card's own account.
  bool isUniqueAttachment() const;
  // Hands the record's link to the shared attachment fetcher.
  void downloadGlobalFileIfNeeded();
};

// Attribute names of the attachment records.
struct FileAttachmentExtraAttribute {
  static QString uid() { return QStringLiteral("uid"); }
  static QString fileModTime() { return QStringLiteral("fileModTime"); }
  static QString fileName() { return QStringLiteral("fileName"); }
  static QString fileURL() { return QStringLiteral("fileURL"); }
  static QString externalURL() { return QStringLiteral("fileURL"); }
  static QString localFileModTime() { return QStringLiteral("localFileModTime"); }
  static QString localFilePath() { return QStringLiteral("localFilePath"); }
  static QString localOwnerModTime() { return QStringLiteral("localOwnerModTime"); }
  static QString note() { return QStringLiteral("note"); }
  static QString title() { return QStringLiteral("title"); }
  static QString url() { return QStringLiteral("url"); }
  static QString needsToBeFetched() { return QStringLiteral("needsToBeFetched"); }
  static QString needsToBeStored() { return QStringLiteral("needsToBeStored"); }
  static QString parentObject() { return QStringLiteral("parentObject"); }
};
// The legacy records' attribute names: the current ones but for uid and parentObject.
struct FileAttachmentAttribute {
  static QString fileModTime() { return FileAttachmentExtraAttribute::fileModTime(); }
  static QString fileName() { return FileAttachmentExtraAttribute::fileName(); }
  static QString fileURL() { return FileAttachmentExtraAttribute::fileURL(); }
  static QString externalURL() { return FileAttachmentExtraAttribute::externalURL(); }
  static QString localFileModTime() { return FileAttachmentExtraAttribute::localFileModTime(); }
  static QString localFilePath() { return FileAttachmentExtraAttribute::localFilePath(); }
  static QString localOwnerModTime() { return FileAttachmentExtraAttribute::localOwnerModTime(); }
  static QString note() { return FileAttachmentExtraAttribute::note(); }
  static QString title() { return FileAttachmentExtraAttribute::title(); }
  static QString url() { return FileAttachmentExtraAttribute::url(); }
  static QString needsToBeFetched() { return FileAttachmentExtraAttribute::needsToBeFetched(); }
  static QString needsToBeStored() { return FileAttachmentExtraAttribute::needsToBeStored(); }
};
struct ContactAttachmentExtraAttribute {
  static QString attachmentType() { return QStringLiteral("attachmentType"); }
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
