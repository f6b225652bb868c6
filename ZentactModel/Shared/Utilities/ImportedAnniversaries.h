#pragma once
// Collapsing the anniversaries a vCard brought more than once (a structured date and
// the same date again as text): one field survives per distinct anniversary.
//
// A field takes part when it is a date field (type 3) with the anniversary label (low
// 12 bits of the label type 2) and no custom label. Its key is its stored date
// components, else its text read as "yyyy-mm-dd" (three groups of 4, 2 and 2 digits, a
// plus sign allowed), else the text itself. Among equal keys a field with a stored date
// beats one without; otherwise the smaller sort index wins, the earlier field on a tie.
//
// The key and survivor rules are pure functions (any thread);
// collapseDuplicateImportedAnniversaries() runs them over a card's fields on the card's
// context queue and deletes the losers.

#include "store/ManagedObjectContext.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentact {

class ImportedAnniversaryValue {
public:
  static ImportedAnniversaryValue date(std::optional<std::int64_t> year,
                                       std::optional<std::int64_t> month,
                                       std::optional<std::int64_t> day);
  static ImportedAnniversaryValue text(QString text);

  bool isDate() const { return isDate_; }
  // "year=1990 month=5 day=undefined" or "text=May 3".
  QString description() const;
  bool operator==(const ImportedAnniversaryValue&) const = default;
  // Agrees with ==: the kind, then each part's presence and value, or the text.
  size_t hash(size_t seed) const;

private:
  bool isDate_ = false;
  std::optional<std::int64_t> year_, month_, day_;
  QString text_;
};

inline size_t qHash(const ImportedAnniversaryValue& value, size_t seed = 0) {
  return value.hash(seed);
}

// What the collapsing reads of one field of a card.
struct AnniversaryFieldFacts {
  int fieldType = 0;
  std::int64_t labelType = 0;
  std::optional<QString> customLabel;
  std::optional<std::int64_t> year, month, day; // stored date components
  std::optional<QString> text;
  std::int64_t sortIndex = 0;
};

inline constexpr int kDateFieldType = 3;
inline constexpr std::int64_t kAnniversaryLabelType = 2;

// None for a field that takes no part.
std::optional<ImportedAnniversaryValue> importedAnniversaryKey(const AnniversaryFieldFacts& field);

struct AnniversaryDeletion {
  std::size_t fieldIndex;
  ImportedAnniversaryValue key;
};
// The fields to delete, in the order found, for fields in the card's order.
std::vector<AnniversaryDeletion> duplicateImportedAnniversaries(
    const std::vector<AnniversaryFieldFacts>& fields);

class ContactMO;

// Deletes every anniversary field of the card that repeats an earlier one, marking the
// card as changed (syncing flag passed on), and logs each at the info level. The vCard
// reader calls it once after it has applied every property of a vCard to the card.
void collapseDuplicateImportedAnniversaries(const std::shared_ptr<ContactMO>& contact,
                                            const store::ManagedObjectContextPtr& context,
                                            bool isSyncing);

} // namespace zentact
