#pragma once
// predicate::SortDescriptor: an order of objects by the value at a key path, ascending
// or descending, compared by a comparison selector named as the platform names it:
//   "compare:" (or none)        numbers, dates and texts by value, texts unit by unit
//                               after canonical composition
//   "caseInsensitiveCompare:"   the same, ignoring case
//   "localizedCompare:"         the current locale's collation
//   "localizedCaseInsensitiveCompare:"  the same, ignoring case
//   "localizedCaseAndDiacriticInsensitiveCompare:"  the same, ignoring case and accents
//   "localizedStandardCompare:" the order a file browser uses (digit runs by value)
// The localized selectors apply to texts; other values compare as "compare:" does. Nil
// sorts before every value, in ascending order. A selector of another name is kept (a
// stored sort order written by a later version) and makes comparing fail loudly.
//
// A plain value: copies share the collator made at construction (for the locale current
// then); any thread may use a descriptor and its copies at the same time.

#include "predicate/Expression.h"

#include "basis/text/Collator.h"

#include <QList>
#include <QString>

#include <optional>

namespace predicate {

class SortDescriptor {
public:
  enum class Comparison {
    Compare,
    CaseInsensitiveCompare,
    LocalizedCompare,
    LocalizedCaseInsensitiveCompare,
    LocalizedCaseAndDiacriticInsensitiveCompare,
    LocalizedStandardCompare,
    Unknown,
  };

  explicit SortDescriptor(QString keyPath, bool ascending = true, QString selectorName = {});

  const QString& keyPath() const { return keyPath_; }
  bool ascending() const { return ascending_; }
  // As given; empty when none was given.
  const QString& selectorName() const { return selector_; }
  // Compare for none and for "compare:".
  Comparison comparison() const { return comparison_; }
  SortDescriptor reversed() const { return SortDescriptor(keyPath_, !ascending_, selector_); }

  // <0, 0 or >0 as the object sorts before, with or after the other, by the values at the
  // key path. Throws EvaluationException for an unknown selector and
  // basis::KeyValueException for a key the objects do not know.
  int compareObjects(const KeyValue& a, const KeyValue& b) const;
  // The same for two values already read.
  int compareValues(const KeyValue& a, const KeyValue& b) const;

  // Same key path, order and comparison (none and "compare:" alike).
  bool operator==(const SortDescriptor& other) const;
  bool operator!=(const SortDescriptor& other) const { return !(*this == other); }

private:
  QString keyPath_;
  bool ascending_;
  QString selector_;
  Comparison comparison_;
  std::optional<basis::Collator> collator_;
};

// The objects ordered by the descriptors (the first decides, later ones break ties);
// objects that compare equal by all of them keep their order. Each object's values are
// read once. Throws as SortDescriptor::compareObjects() does.
QList<KeyValue> sortedArray(const QList<KeyValue>& objects,
                            const QList<SortDescriptor>& descriptors);

} // namespace predicate
