#pragma once
// Completion values for the fields the user edits on a card (company, department, job
// title, city, state, country): the distinct texts already used in stored fields of that
// kind, merged with the unsaved changes of the caller's context, sorted for display. The
// loading runs on a private context of its own and reports on the main queue; the
// caller keeps the progress and can cancel it.
//
// The look-up helpers below are the edit controller's class operations the loading
// relies on, in the least form it needs.

#include "basis/core/Error.h"
#include "basis/values/Value.h"
#include "store/ManagedObjectContext.h"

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
store::FetchRequest fieldFetchRequestForAutocomplete(int fieldType, int labelType);
// The value when it is a non-empty text.
std::optional<QString> validatedAutocompleteStringValue(const basis::Value& value);
// Entry `index` of the "|&|"-separated list the value holds, validated.
std::optional<QString> validatedAutocompleteStringListEntry(const basis::Value& value,
                                                            qsizetype index);
// "country": the entry trimmed; any other key: the entry when the address has a street.
std::optional<QString> suggestionForAddressKey(const QString& key, const basis::Value& address);

std::optional<QString> completionValue(const FieldDataMO& field, ContactCompletionKind kind);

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
