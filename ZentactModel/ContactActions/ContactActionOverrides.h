#pragma once
// Finding a contact's action override. Which record belongs to a card is decided by the
// card's portable identity (and its legacy UIDs), which the contact-identity subsystem
// owns: it implements ContactActionOverrideMatching and the application installs it at
// launch; tests install fakes. An override operation that needs it while none is
// installed throws ContactActionServiceMissing rather than guess a match.
//
// ContactActionOverrideCache keeps the records of the overrides text it decoded last and,
// per managed-object context, the record each card matched, so that resolving a card's
// slots neither decodes JSON nor searches the records each time. Everything it holds is
// guarded by its recursive lock; records() expects the caller to hold it.

#include "ContactActionValues.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "basis/core/Error.h"
#include "store/ObjectID.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <utility>

namespace zentact {

class SyncableContactMO;

class ContactActionServiceMissing : public basis::Exception {
public:
  ContactActionServiceMissing()
      : basis::Exception(QStringLiteral("No contact-action override matching installed")) {}
};

class ContactActionOverrideMatching {
public:
  using Records = QList<ContactActionOverrideRecord>;
  virtual ~ContactActionOverrideMatching() = default;
  // The id of the record that best matches the card, or none.
  virtual std::optional<QUuid> bestMatch(ContactMO& contact, const Records& records) = 0;
  // The records with the card's configuration written: its matching record replaced (same
  // id, merged identity, modifiedAt now, current names) or a new record appended; and
  // that record's id. None when the card has no portable identity.
  virtual std::optional<std::pair<Records, QUuid>> upserting(
      const ContactActionSlotConfiguration& configuration, ContactMO& contact,
      const Records& records, NameOrderType defaultNameOrder, const basis::Date& now) = 0;
  // The records without the one that best matches the card.
  virtual Records removingMatch(ContactMO& contact, const Records& records) = 0;
  // After a sync batch: the records whose cards changed identity re-matched, and whether
  // anything changed.
  virtual std::pair<Records, bool> reconcilingPublishedSyncableContacts(
      const QList<std::shared_ptr<SyncableContactMO>>& changed, const Records& records,
      bool isSyncBatch) = 0;
};

void installContactActionOverrideMatching(std::shared_ptr<ContactActionOverrideMatching> matching);
// Throws ContactActionServiceMissing when none is installed.
ContactActionOverrideMatching& contactActionOverrideMatching();

class ContactActionOverrideCache {
public:
  static ContactActionOverrideCache& shared();

  std::recursive_mutex& lock() { return mutex_; }
  // The records of the text; decoded only when the text differs from the last one,
  // which also forgets every match. Hold lock().
  const QList<ContactActionOverrideRecord>& records(const QString& overridesText);
  // The record of the card under the text, remembered per context; none without one.
  std::optional<ContactActionOverrideRecord> matchingRecord(ContactMO& contact,
                                                            const QString& overridesText);
  // Forgets every match (not the decoded records).
  void invalidate();

private:
  std::recursive_mutex mutex_;
  std::optional<QString> rawText_;
  QList<ContactActionOverrideRecord> records_;
  QHash<std::pair<const void*, store::ObjectID>, std::optional<QUuid>> matches_;
};

} // namespace zentact
