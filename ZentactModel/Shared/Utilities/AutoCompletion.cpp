#include "AutoCompletion.h"

#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/RecordValues.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Collator.h"
#include "basis/time/Locale.h"

#include <QSet>

#include <algorithm>

namespace zentact {

struct CompletionLoading {
  static void complete(CompletionLoadProgress& progress) { progress.completed_ = 1; }
};

namespace AutoCompletion {

namespace {

constexpr int kPostalAddressFieldType = 0;
constexpr int kOrganizationFieldType = 14;
constexpr int kJobTitleFieldType = 19;
constexpr long long kFetchLimit = 2000;
constexpr long long kFetchBatchSize = 256;

int fieldTypeOf(ContactCompletionKind kind) {
  switch (kind) {
    case ContactCompletionKind::company:
    case ContactCompletionKind::department:
      return kOrganizationFieldType;
    case ContactCompletionKind::jobTitle:
      return kJobTitleFieldType;
    case ContactCompletionKind::city:
    case ContactCompletionKind::state:
    case ContactCompletionKind::country:
      return kPostalAddressFieldType;
  }
  return kPostalAddressFieldType;
}

struct CompletionRow {
  std::optional<QString> uid;
  std::optional<QString> value;
};

CompletionRow rowOf(const FieldDataMO& field, ContactCompletionKind kind) {
  return {field.uid(), completionValue(field, kind)};
}

} // namespace

predicate::PredicatePtr fieldFetchPredicateForAutocomplete(int fieldType, int labelType) {
  return labelType == kAnyLabelType
             ? predicate::Predicate::withFormat(QStringLiteral("(%K == %d)"),
                                                {FieldAttribute::fieldType(), fieldType})
             : predicate::Predicate::withFormat(QStringLiteral("(%K == %d) && (%K == %d)"),
                                                {FieldAttribute::fieldType(), fieldType,
                                                 FieldAttribute::fieldLabelType(), labelType});
}

store::FetchRequest fieldFetchRequestForAutocomplete(int fieldType, int labelType) {
  store::FetchRequest request(QStringLiteral("FieldData"));
  request.predicate = fieldFetchPredicateForAutocomplete(fieldType, labelType);
  request.fetchBatchSize = kFetchBatchSize;
  request.fetchLimit = kFetchLimit;
  request.sortedBy(FieldAttribute::uid(), true);
  return request;
}

std::optional<QString> validatedAutocompleteStringValue(const basis::Value& value) {
  const QString* text = value.stringIf();
  if (!text || text->isEmpty()) return std::nullopt;
  return *text;
}

std::optional<QString> validatedAutocompleteStringListEntry(const basis::Value& value,
                                                            qsizetype index) {
  const auto text = validatedAutocompleteStringValue(value);
  if (!text) return std::nullopt;
  const QStringList entries = text->split(QStringLiteral("|&|"));
  if (index < 0 || index >= entries.size()) return std::nullopt;
  return validatedAutocompleteStringValue(entries[index]);
}

std::optional<QString> suggestionForAddressKey(const QString& key, const basis::Value& address) {
  const auto* dictionary = address.dictionaryIf();
  if (!dictionary) return std::nullopt;
  const auto entry = validatedAutocompleteStringValue(dictionary->value(key));
  if (key == QLatin1String("country")) {
    if (!entry) return std::nullopt;
    const QString trimmed = basis::trimmed(*entry, basis::CharacterSet::whitespaceAndNewlines());
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
  }
  if (!validatedAutocompleteStringValue(dictionary->value(QStringLiteral("street"))))
    return std::nullopt;
  return entry;
}

std::optional<QString> completionValue(const FieldDataMO& field, ContactCompletionKind kind) {
  const basis::Value text =
      field.fieldString() ? basis::Value(*field.fieldString()) : basis::Value();
  const auto address = [&] {
    const auto dict = field.fieldDictAsDictionary();
    return dict ? basis::Value(*dict) : basis::Value();
  };
  switch (kind) {
    case ContactCompletionKind::company:
      return validatedAutocompleteStringListEntry(text, 0);
    case ContactCompletionKind::department:
      return validatedAutocompleteStringListEntry(text, 1);
    case ContactCompletionKind::jobTitle:
      return validatedAutocompleteStringValue(text);
    case ContactCompletionKind::city:
      return suggestionForAddressKey(QStringLiteral("city"), address());
    case ContactCompletionKind::state:
      return suggestionForAddressKey(QStringLiteral("state"), address());
    case ContactCompletionKind::country:
      return suggestionForAddressKey(QStringLiteral("country"), address());
  }
  return std::nullopt;
}

std::shared_ptr<CompletionLoadProgress> loadCompletionValues(
    ContactCompletionKind kind, const store::ManagedObjectContextPtr& context,
    Completion completion) {
  const store::PersistentStorePtr store = context->persistentStore();
  if (!store) {
    basis::Error error(
        QStringLiteral("NSCocoaErrorDomain"), kNoStoreErrorCode,
        {{QStringLiteral("NSLocalizedDescription"),
          QStringLiteral("The contact lookup has no persistent store coordinator.")}});
    completion(std::nullopt, error);
    return nullptr;
  }
  store::FetchRequest request = fieldFetchRequestForAutocomplete(fieldTypeOf(kind), kAnyLabelType);
  const long long limit = request.fetchLimit;

  // Unsaved changes enter as pending rows; their stored copies stay out of the fetch.
  std::vector<CompletionRow> pending;
  QStringList excluded;
  QList<store::ManagedObjectPtr> changed = context->insertedObjects();
  changed += context->updatedObjects();
  changed += context->deletedObjects();
  for (const store::ManagedObjectPtr& object : changed) {
    const auto field = as<FieldDataMO>(object);
    if (!field) continue;
    if (!field->isDeleted() &&
        request.predicate->evaluate(basis::KeyValue(basis::KeyValueObject(object))))
      pending.push_back(rowOf(*field, kind));
    if (!field->objectID().isTemporaryID()) excluded.append(field->objectID().uriRepresentation());
  }
  if (!excluded.isEmpty()) {
    basis::Value::Array uris;
    for (const QString& uri : excluded) uris.append(uri);
    request.predicate = predicate::Predicate::andPredicate(
        {request.predicate, predicate::Predicate::withFormat(QStringLiteral("NOT (objectID IN %@)"),
                                                             {basis::Value(uris)})});
  }
  request.fetchBatchSize = 0;
  request.includesPendingChanges = false;

  auto privateContext = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
  auto progress = std::make_shared<CompletionLoadProgress>();
  privateContext->perform([privateContext, progress, request, pending = std::move(pending), limit,
                           kind, completion = std::move(completion)]() mutable {
    if (progress->isCancelled()) return;
    const auto report = [progress, completion](std::optional<QStringList> values,
                                               std::optional<basis::Error> error) {
      basis::DispatchQueue::main().async([progress, completion, values, error] {
        if (progress->isCancelled()) return;
        CompletionLoading::complete(*progress);
        completion(values, error);
      });
    };
    std::vector<CompletionRow> rows;
    try {
      for (const store::ManagedObjectPtr& object : privateContext->fetch(request)) {
        if (const auto field = as<FieldDataMO>(object)) rows.push_back(rowOf(*field, kind));
      }
    } catch (const basis::ErrorException& error) {
      report(std::nullopt, error.error());
      return;
    }
    rows.insert(rows.end(), pending.begin(), pending.end());
    std::stable_sort(rows.begin(), rows.end(), [](const CompletionRow& a, const CompletionRow& b) {
      if (!a.uid || !b.uid) return !a.uid && b.uid;
      return QString::compare(*a.uid, *b.uid, Qt::CaseSensitive) < 0;
    });
    if (rows.size() > static_cast<size_t>(limit)) rows.resize(static_cast<size_t>(limit));
    QStringList values;
    QSet<QString> seen;
    for (const CompletionRow& row : rows) {
      if (!row.value || seen.contains(*row.value)) continue;
      seen.insert(*row.value);
      values.append(*row.value);
    }
    const basis::Collator collator =
        basis::Collator::standard(basis::Locale::current().identifier());
    std::stable_sort(values.begin(), values.end(),
                     [&](const QString& a, const QString& b) { return collator.lessThan(a, b); });
    report(values, std::nullopt);
  });
  return progress;
}

} // namespace AutoCompletion

} // namespace zentact
