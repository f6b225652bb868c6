#pragma once
// Defensive helpers over lists, maps and string lists, and the conversion of a thrown
// exception into an error value.
//
// A string list keeps a missing entry as the empty string, so that positions stay
// meaningful. The helpers take no lock: they have the thread rules of the collection
// they are given.

#include "basis/archive/KeyedUnarchiver.h"
#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace zentact {

// Whether some element equals the text ignoring case; false for a null text.
bool caseInsensitiveContainsString(const QStringList& list, const QString& text);
// The elements that are not empty, order kept.
QStringList arrayByRemovingEmptiesInStringList(const QStringList& list);
void removeEmptiesInStringList(QStringList& list);
// Appends the text (the empty string for a null one).
void addStringListEntry(QStringList& list, const QString& text);
// Pads with empty strings while the count is below the index, then inserts.
void insertStringListEntry(QStringList& list, const QString& text, qsizetype index);
// Pads with empty strings while the index is not below the count, then replaces.
void replaceStringListEntry(QStringList& list, qsizetype index, const QString& text);

// Whether some member equals the text ignoring case; false for a null text.
bool caseInsensitiveContainsString(const QSet<QString>& set, const QString& text);
// Sorts in place ignoring case.
void caseInsensitiveSort(QStringList& list);

// The members common to both lists, duplicates removed, in no particular order.
template <typename T>
QList<T> arrayByIntersectingArray(const QList<T>& list, const QList<T>& other) {
  return QSet<T>(list.begin(), list.end()).intersect(QSet<T>(other.begin(), other.end())).values();
}

// Whether any element of other is in the list.
template <typename T>
bool containsObjectInArray(const QList<T>& list, const QList<T>& other) {
  return std::any_of(other.begin(), other.end(),
                     [&](const T& element) { return list.contains(element); });
}

// Removes element 0 when there is one.
template <typename T>
void removeFirstObject(QList<T>& list) {
  if (!list.isEmpty()) list.removeFirst();
}

// Sets the value under the key, or removes the key for a null value; a null key changes
// nothing.
void setObjectIfNotNil(basis::Value::Dictionary& dictionary, const QString& key,
                       const basis::Value& value);

// A copy of the value that is safe to keep: none for null; a dictionary keeps only the
// entries whose value has a safe copy (nested dictionaries likewise); an array keeps its
// elements as they are. A copy that fails (memory exhausted) logs a warning and gives none.
std::optional<basis::Value> copySafely(const basis::Value& value);

// Lists longer than this are left unsorted by limitedSort (sorting them would stall the caller).
inline constexpr qsizetype kLimitedSortMaximum = 200;

// Sorts with `less` only when the list has at most 200 elements.
template <typename T, typename Less>
void limitedSort(QList<T>& list, Less less) {
  if (list.size() <= kLimitedSortMaximum) std::stable_sort(list.begin(), list.end(), less);
}

// The value under the exact key; else under the first key (in the map's order) equal to
// it ignoring case; else none.
template <typename T>
std::optional<T> objectForCaseInsensitiveKey(const QMap<QString, T>& map, const QString& key) {
  if (auto it = map.constFind(key); it != map.cend()) return it.value();
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.value();
  return std::nullopt;
}

// Runs the block: true when it returns normally. When it throws, false, and `error` (when
// given) receives: for a basis::ErrorException its error; for another exception the
// domain "NSGenericException" (the C++ type is not a name), code 0, its message as the
// failure reason and the call stack; for anything else the domain
// "ForeignExceptionDomain", code -1, a fixed description.
[[nodiscard]] bool catchException(const std::function<void()>& block,
                                  basis::Error* error = nullptr);

// The keyed archive's root object of type T, or none when the data is no such archive
// or unarchiving throws (a damaged archive from another machine must not stop the caller).
template <typename T>
std::shared_ptr<T> unarchiveObjectWithDataSafely(const QByteArray& data,
                                                 const QStringList& allowedClasses) {
  try {
    return basis::KeyedUnarchiver::unarchivedObject<T>(data, allowedClasses);
  } catch (...) {
    return nullptr;
  }
}

// Logs "Stack Trace:" and the calling thread's call stack at error level.
void printStackTrace();

// The failure-reason key of the error user info.
inline constexpr const char* kLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";

} // namespace zentact
