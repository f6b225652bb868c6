// Finding the values a field editor offers while the user types, ranked by frequency.

#include "AutoCompletion.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/text/CaseMapping.h"

#include <algorithm>

namespace zentact {

namespace AutoCompletion {

namespace {

constexpr int kAddressFieldType = 0;
constexpr int kEmailFieldType = 4;
constexpr long long kRowLimit = 2000;
constexpr long long kPageSize = 256;
constexpr long long kCardBatchSize = 100;
// An address agreeing with one more of the entered parts outranks any frequency.
constexpr long long kAgreementWeight = 100000;

// None takes every value, the empty prefix none.
bool beginsWith(const QString& value, const std::optional<QString>& prefix,
                basis::FoldOptions folding) {
  if (!prefix) return true;
  if (prefix->isEmpty()) return false;
  return basis::folded(value, folding).startsWith(basis::folded(*prefix, folding));
}

bool beginsWithIgnoringCase(const QString& value, const std::optional<QString>& prefix) {
  return beginsWith(value, prefix, basis::FoldCase);
}

const store::ManagedObjectContextPtr& mainContext() {
  return DBController::shared()->mainQueueObjectContext();
}

// Runs the counting on the context's queue; a failed fetch gives no candidates.
QStringList ranked(const store::ManagedObjectContextPtr& context,
                   const std::function<bool(QHash<QString, long long>&)>& count) {
  QStringList result;
  context->performAndWait([&] {
    QHash<QString, long long> frequencies;
    if (count(frequencies)) result = frequencyDictKeysSortedByValue(frequencies);
  });
  return result;
}

bool enumerateLogged(int fieldType, int labelType, const store::ManagedObjectContextPtr& context,
                     const std::function<void(FieldDataMO&)>& matcher) {
  basis::Error error;
  if (enumerateAutocompleteFieldRows(fieldType, labelType, context, &error, matcher)) return true;
  logError([&] {
    return QStringLiteral("Autocompletion fetch failed: ") + error.localizedDescription();
  });
  return false;
}

} // namespace

bool enumerateAutocompleteFieldRows(int fieldType, int labelType,
                                    const store::ManagedObjectContextPtr& context,
                                    basis::Error* error,
                                    const std::function<void(FieldDataMO&)>& matcher) {
  store::FetchRequest request = fieldFetchRequestForAutocomplete(fieldType, labelType);
  long long offset = 0, total = 0;
  while (total < kRowLimit) {
    request.fetchOffset = offset;
    request.fetchLimit = std::min(kPageSize, kRowLimit - total);
    QList<store::ManagedObjectPtr> page;
    try {
      page = context->fetch(request);
    } catch (const basis::ErrorException& failure) {
      if (error) *error = failure.error();
      return false;
    }
    if (page.isEmpty()) break;
    for (const store::ManagedObjectPtr& object : page)
      if (const auto field = std::dynamic_pointer_cast<FieldDataMO>(object)) matcher(*field);
    total += page.size();
    offset += page.size();
  }
  return true;
}

predicate::PredicatePtr searchDBPredicateForPrefix(const QString& prefix, const QString& key) {
  return predicate::Predicate::withFormat(QStringLiteral("%K BEGINSWITH[cd] %@"), {key, prefix});
}

QStringList frequencyDictKeysSortedByValue(const QHash<QString, long long>& frequencies) {
  QStringList keys = frequencies.keys();
  std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
    const long long countA = frequencies.value(a), countB = frequencies.value(b);
    if (countA != countB) return countA > countB;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
  return keys;
}

QStringList findMatchingEmailDomains(const QString& typed,
                                     const store::ManagedObjectContextPtr& context) {
  const qsizetype at = typed.indexOf(u'@');
  if (at < 0) return {};
  const QString local = typed.left(at);
  const QString domainPrefix = typed.mid(at);
  if (domainPrefix.size() == 1) return {};
  return ranked(context, [&](QHash<QString, long long>& frequencies) {
    return enumerateLogged(kEmailFieldType, kAnyLabelType, context, [&](FieldDataMO& field) {
      const auto text =
          validatedAutocompleteStringValue(field.value(FieldAttribute::fieldString()));
      if (!text) return;
      const qsizetype storedAt = text->indexOf(u'@');
      if (storedAt < 0) return;
      const QString domain = text->mid(storedAt);
      if (beginsWithIgnoringCase(domain, domainPrefix)) ++frequencies[local + domain];
    });
  });
}

QStringList findMatchingFieldStringList(const std::optional<QString>& prefix, int fieldType,
                                        qsizetype index,
                                        const store::ManagedObjectContextPtr& context) {
  return ranked(context, [&](QHash<QString, long long>& frequencies) {
    return enumerateLogged(fieldType, kAnyLabelType, context, [&](FieldDataMO& field) {
      const auto entry =
          validatedAutocompleteStringListEntry(field.value(FieldAttribute::fieldString()), index);
      if (entry && beginsWithIgnoringCase(*entry, prefix)) ++frequencies[*entry];
    });
  });
}

QStringList findMatchingAddressStrings(const std::optional<QString>& prefix, const QString& key,
                                       const std::optional<basis::Value::Dictionary>& relatedDict,
                                       bool isRequired,
                                       const store::ManagedObjectContextPtr& context) {
  return ranked(context, [&](QHash<QString, long long>& frequencies) {
    return enumerateLogged(kAddressFieldType, kAnyLabelType, context, [&](FieldDataMO& field) {
      const auto address = field.fieldDictAsDictionary();
      if (!address) return;
      const auto suggestion = suggestionForAddressKey(key, basis::Value(*address));
      if (!suggestion || !beginsWithIgnoringCase(*suggestion, prefix)) return;
      long long count = frequencies.value(*suggestion);
      if (relatedDict)
        for (auto it = relatedDict->cbegin(); it != relatedDict->cend(); ++it) {
          const auto entered = validatedAutocompleteStringValue(it.value());
          const auto stored = validatedAutocompleteStringValue(address->value(it.key()));
          if (entered && stored && entered->compare(*stored, Qt::CaseInsensitive) == 0)
            count += kAgreementWeight;
          else if (entered && isRequired)
            return;
        }
      frequencies[*suggestion] = count + 1;
    });
  });
}

QStringList findMatchingFieldStrings(const std::optional<QString>& prefix, int fieldType,
                                     int labelType, const store::ManagedObjectContextPtr& context) {
  return ranked(context, [&](QHash<QString, long long>& frequencies) {
    return enumerateLogged(fieldType, labelType, context, [&](FieldDataMO& field) {
      const auto text =
          validatedAutocompleteStringValue(field.value(FieldAttribute::fieldString()));
      if (text && beginsWith(*text, prefix, basis::FoldCase | basis::FoldDiacritics))
        ++frequencies[*text];
    });
  });
}

QStringList findMatchingDatabaseStrings(const QString& prefix, const QString& key,
                                        const store::ManagedObjectContextPtr& context) {
  return ranked(context, [&](QHash<QString, long long>& frequencies) {
    store::FetchRequest request(QStringLiteral("Contact"));
    request.predicate = searchDBPredicateForPrefix(prefix, key);
    request.fetchLimit = kRowLimit;
    request.fetchBatchSize = kCardBatchSize;
    try {
      for (const store::ManagedObjectPtr& card : context->fetch(request))
        // BEGINSWITH takes texts only, so every value found is one.
        if (const QString* text = card->value(key).stringIf()) ++frequencies[*text];
    } catch (const basis::ErrorException& failure) {
      logError([&] {
        return QStringLiteral("Autocompletion fetch failed: ") +
               failure.error().localizedDescription();
      });
      return false;
    }
    return true;
  });
}

QStringList findMatchingEmailDomains(const QString& typed) {
  return findMatchingEmailDomains(typed, mainContext());
}

QStringList findMatchingFieldStringList(const std::optional<QString>& prefix, int fieldType,
                                        qsizetype index) {
  return findMatchingFieldStringList(prefix, fieldType, index, mainContext());
}

QStringList findMatchingAddressStrings(const std::optional<QString>& prefix, const QString& key,
                                       const std::optional<basis::Value::Dictionary>& relatedDict,
                                       bool isRequired) {
  return findMatchingAddressStrings(prefix, key, relatedDict, isRequired, mainContext());
}

QStringList findMatchingFieldStrings(const std::optional<QString>& prefix, int fieldType,
                                     int labelType) {
  return findMatchingFieldStrings(prefix, fieldType, labelType, mainContext());
}

QStringList findMatchingDatabaseStrings(const QString& prefix, const QString& key) {
  return findMatchingDatabaseStrings(prefix, key, mainContext());
}

} // namespace AutoCompletion

} // namespace zentact
