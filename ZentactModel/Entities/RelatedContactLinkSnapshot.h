#pragma once
// Links from a card's related-name fields to other cards, kept across a reload of the
// card from a vCard or an Exchange item (which carry names only): taken just before the
// reload, restored once after it. A reloaded plain name that matches exactly one earlier
// link (by label, custom label and name, ignoring case and surrounding blanks) becomes
// that link again; ambiguous matches stay plain names.
//
// Used on the queue of the card's context; the snapshot holds no record.

#include "ContactMO.h"

#include <QHash>

#include <variant>

namespace zentact {

enum class RelatedContactImportFormat : int { vCard = 0, exchange = 1 };

class RelatedContactLinkSnapshot {
public:
  struct Key {
    std::uint64_t labelType = 0;
    QString customLabel;
    QString name;
    bool operator==(const Key& other) const;
  };
  struct Unique {
    long long index = 0;
    std::optional<QString> identifier;
  };
  struct Ambiguous {};
  using PreviousRow = std::variant<Unique, Ambiguous>;

  RelatedContactLinkSnapshot(ContactMO& card, RelatedContactImportFormat format,
                             const store::ManagedObjectContextPtr& context);
  // Sets fieldString on the fields that regain their link; saves nothing.
  void restoreOnContact(ContactMO& card) const;

  const QHash<Key, PreviousRow>& previousRows() const { return previousRows_; }

private:
  QHash<Key, PreviousRow> previousRows_;
};

size_t qHash(const RelatedContactLinkSnapshot::Key& key, size_t seed = 0);

} // namespace zentact
