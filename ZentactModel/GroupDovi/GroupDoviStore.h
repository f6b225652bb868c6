#pragma once
// The Group Dovi model's one gateway to the object store: the user's templates with
// their fill-in fields. It works on a main-queue context attached to the store itself
// (not a child) and runs every operation synchronously on the main thread.
//
// Every writing operation refuses a context with unsaved changes (so a roll-back never
// discards someone else's work), checks that its objects belong to its context and are
// not deleted, validates before the first write, saves only when there are changes, and
// rolls the context back before it throws a failure that comes after a write. Failures
// are GroupDoviStoreError, the errors of the name-field and reuse-record coding, or
// basis::ErrorException carrying the store's error of a failed fetch or save.

#include "ZentactModel/GroupDovi/GroupDoviDrafts.h"
#include "ZentactModel/GroupDovi/GroupDoviRecords.h"

#include "basis/data/Uuid.h"
#include "basis/time/Date.h"
#include "store/ManagedObjectContext.h"

#include <memory>
#include <optional>

namespace zentact {

class GroupDoviStore {
public:
  // A store on a new main-queue context of the shared database, with the controller's
  // history author, merging changes saved elsewhere and failing a save that conflicts
  // with them.
  static std::unique_ptr<GroupDoviStore> makeProductionStore();
  // The context must have main-queue concurrency (else contextRequiresMainQueue); its
  // merge policy becomes the error policy. Without a session, the process's own.
  explicit GroupDoviStore(store::ManagedObjectContextPtr context,
                          std::optional<basis::Uuid> dispatchSessionID = std::nullopt);

  // One random identity per process, made on first use.
  static const basis::Uuid& processSessionID();

  const store::ManagedObjectContextPtr& context() const { return context_; }
  const basis::Uuid& dispatchSessionID() const { return dispatchSessionID_; }

  // By sort order, then title (file-browser order), then identity.
  QList<std::shared_ptr<GroupDoviTemplateMO>> fetchTemplates();
  std::shared_ptr<GroupDoviTemplateMO> createTemplate(const GroupDoviTemplateDraft& draft,
                                                      basis::Date now);
  // With expectedModifiedAt, a template saved since then (any difference) is refused
  // with templateModifiedSinceComposition. Fields keep their rows by identity.
  void updateTemplate(const std::shared_ptr<GroupDoviTemplateMO>& templateObject,
                      const GroupDoviTemplateDraft& draft,
                      std::optional<basis::Date> expectedModifiedAt, basis::Date now);
  // Without a title, "%@ (Copy)" of the template's; sorted right after it.
  std::shared_ptr<GroupDoviTemplateMO> duplicateTemplate(
      const std::shared_ptr<GroupDoviTemplateMO>& templateObject,
      const std::optional<QString>& title, basis::Date now);
  void deleteTemplate(const std::shared_ptr<GroupDoviTemplateMO>& templateObject);
  // The policies of the template's stored fields, in field order.
  QList<GroupDoviTokenPolicy> tokenPolicies(
      const std::shared_ptr<GroupDoviTemplateMO>& templateObject);

private:
  struct ValidatedPlaceholder;
  struct ValidatedTemplate;

  void requireNoUnsavedChanges() const;
  void checkObject(const store::ManagedObject& object) const;
  // Saves when there are changes; a failed save rolls back and throws its error.
  void saveIfChanged();
  store::ManagedObjectPtr insert(const QString& entityName);
  ValidatedTemplate validated(const GroupDoviTemplateDraft& draft) const;
  void writeTemplate(GroupDoviTemplateMO& object, const ValidatedTemplate& draft);
  void writePlaceholder(GroupDoviPlaceholderMO& object, const ValidatedPlaceholder& placeholder,
                        const basis::Uuid& uuid, const std::shared_ptr<GroupDoviTemplateMO>& owner);
  QList<std::shared_ptr<GroupDoviPlaceholderMO>> placeholders(
      const GroupDoviTemplateMO& templateObject) const;

  store::ManagedObjectContextPtr context_;
  basis::Uuid dispatchSessionID_;
};

} // namespace zentact
