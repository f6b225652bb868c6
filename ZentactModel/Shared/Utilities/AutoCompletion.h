#pragma once
// Completion values for the fields the user edits on a card (company, department, job
// title, city, state, country): the distinct texts already used in stored fields of that
// kind, merged with the unsaved changes of the caller's context, sorted for display. The
// loading runs on a private context of its own and reports on the main queue; the
// caller keeps the progress and can cancel it.
//
// The look-up helpers below are shared by that loading and by the finding operations
// (AutoCompletion+Matching.cpp) that offer values while the user types: e-mail
// addresses from known domains, entries of multi-part fields, address parts, field
// values and card attribute values, each list ranked by how often the value occurs.
// A finding operation runs synchronously on the context's queue (the forms without a
// context use the database controller's main-queue context, from the main thread), sees
// at most 2000 rows, and answers an empty list when a fetch fails.

#include "basis/core/Error.h"
#include "basis/values/Value.h"
#include "store/ManagedObjectContext.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class FieldDataMO;

enum class ContactCompletionKind {
  company = 0,
  department = 1,
  jobTitle = 2,
  city = 3,
  state = 4,
  country = 5
};

// The loading's progress: one unit, completed when the values are delivered.
class CompletionLoadProgress {
public:
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  long long completedUnitCount() const { return completed_; }
  long long totalUnitCount() const { return 1; }

private:
  friend struct CompletionLoading;
  std::atomic<bool> cancelled_ = false;
  std::atomic<long long> completed_ = 0;
};

namespace AutoCompletion {

// Any label.
inline constexpr int kAnyLabelType = 4095;
// The store-operation error of a context without a store.
inline constexpr long long kNoStoreErrorCode = 134070;

// Fields of the type (and label type, unless any), as full objects, at most 2000, by uid.
predicate::PredicatePtr fieldFetchPredicateForAutocomplete(int fieldType, int labelType);
store::FetchRequest fieldFetchRequestForAutocomplete(int fieldType, int labelType);
// The value when it is a non-empty text.
std::optional<QString> validatedAutocompleteStringValue(const basis::Value& value);
// Entry `index` of the "|&|"-separated list the value holds, validated.
std::optional<QString> validatedAutocompleteStringListEntry(const basis::Value& value,
                                                            qsizetype index);
// "country": the entry trimmed; any other key: the entry when the address has a street.
std::optional<QString> suggestionForAddressKey(const QString& key, const basis::Value& address);

std::optional<QString> completionValue(const FieldDataMO& field, ContactCompletionKind kind);

// --- Finding values while the user types (AutoCompletion+Matching.cpp). A prefix of none
// takes every value; an empty prefix takes none.

// The field rows of the query, in pages of at most 256 and 2000 rows in all, in uid
// order; false (with the error) when a page cannot be fetched. Call on the context's queue.
[[nodiscard]] bool enumerateAutocompleteFieldRows(int fieldType, int labelType,
                                                  const store::ManagedObjectContextPtr& context,
                                                  basis::Error* error,
                                                  const std::function<void(FieldDataMO&)>& matcher);
// "%K BEGINSWITH[cd] %@" with the attribute name and the prefix.
predicate::PredicatePtr searchDBPredicateForPrefix(const QString& prefix, const QString& key);
// The candidates, most frequent first; equal counts in literal (code unit) order.
QStringList frequencyDictKeysSortedByValue(const QHash<QString, long long>& frequencies);

// "local@do" gives the typed local part with each stored domain beginning with "@do"
// (ignoring case); nothing without "@" or with "@" alone.
QStringList findMatchingEmailDomains(const QString& typed,
                                     const store::ManagedObjectContextPtr& context);
QStringList findMatchingEmailDomains(const QString& typed);
// Entry `index` of the multi-part fields of the type that begins with the prefix,
// ignoring case.
QStringList findMatchingFieldStringList(const std::optional<QString>& prefix, int fieldType,
                                        qsizetype index,
                                        const store::ManagedObjectContextPtr& context);
QStringList findMatchingFieldStringList(const std::optional<QString>& prefix, int fieldType,
                                        qsizetype index);
// The address part `key` of stored addresses (cities only of addresses with a street). A
// suggestion from an address that agrees with more of the parts already entered (ignoring
// case) ranks first; with `isRequired` an address that disagrees with an entered part, or
// lacks it, offers nothing.
QStringList findMatchingAddressStrings(const std::optional<QString>& prefix, const QString& key,
                                       const std::optional<basis::Value::Dictionary>& relatedDict,
                                       bool isRequired,
                                       const store::ManagedObjectContextPtr& context);
QStringList findMatchingAddressStrings(const std::optional<QString>& prefix, const QString& key,
                                       const std::optional<basis::Value::Dictionary>& relatedDict,
                                       bool isRequired);
// Field texts of the type and label type that begin with the prefix, ignoring case and
// diacritics.
QStringList findMatchingFieldStrings(const std::optional<QString>& prefix, int fieldType,
                                     int labelType, const store::ManagedObjectContextPtr& context);
QStringList findMatchingFieldStrings(const std::optional<QString>& prefix, int fieldType,
                                     int labelType);
// Text values of the card attribute that begin with the prefix (ignoring case and
// diacritics), from at most 2000 cards.
QStringList findMatchingDatabaseStrings(const QString& prefix, const QString& key,
                                        const store::ManagedObjectContextPtr& context);
QStringList findMatchingDatabaseStrings(const QString& prefix, const QString& key);

using Completion = std::function<void(const std::optional<QStringList>& values,
                                      const std::optional<basis::Error>& error)>;
// Call on the context's queue. The completion runs once on the main queue, never once
// the progress is cancelled first, or at once (with an error, answering no progress)
// when the context has no store.
std::shared_ptr<CompletionLoadProgress> loadCompletionValues(
    ContactCompletionKind kind, const store::ManagedObjectContextPtr& context,
    Completion completion);

} // namespace AutoCompletion

} // namespace zentact
