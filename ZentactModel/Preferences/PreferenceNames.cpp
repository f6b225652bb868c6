// Access to preferences by property name, as the view-state snapshots use it.

#include "Preferences.h"

#include "Fundex/NSSortDescriptor/SortDescriptorText.h"
#include "Fundex/UserDefaults/UserDefaultValue.h"

#include <QHash>

#include <functional>

namespace zentact {

namespace {

struct Accessor {
  std::function<basis::Value()> get;
  // False when the value does not fit.
  std::function<bool(const basis::Value&)> set;
};

template <class T>
basis::Value asValue(const T& value) {
  return userDefaultStoredValue(value);
}
template <class T>
basis::Value asValue(const std::optional<T>& value) {
  return value ? asValue(*value) : basis::Value();
}

template <class T>
Accessor scalar(T (*get)(), void (*set)(T)) {
  return {[get] { return asValue(get()); },
          [set](const basis::Value& v) {
            const auto typed = typedUserDefaultScalarValue<T>(v);
            if (typed) set(*typed);
            return typed.has_value();
          }};
}

template <class E>
Accessor enumeration(E (*get)(), void (*set)(E)) {
  using Raw = std::underlying_type_t<E>;
  return {[get] { return asValue(static_cast<Raw>(get())); },
          [set](const basis::Value& v) {
            const auto raw = typedUserDefaultScalarValue<Raw>(v);
            if (!raw) return false;
            for (E candidate : UserDefaultEnumCases<E>::all)
              if (static_cast<Raw>(candidate) == *raw) {
                set(candidate);
                return true;
              }
            return false;
          }};
}

template <class T>
Accessor optional(std::optional<T> (*get)(), void (*set)(const std::optional<T>&)) {
  return {[get] { return asValue(get()); },
          [set](const basis::Value& v) {
            if (v.isNull()) {
              set(std::nullopt);
              return true;
            }
            const auto typed = userDefaultExactValue<T>(v);
            if (typed) set(*typed);
            return typed.has_value();
          }};
}

template <class T>
Accessor text(T (*get)(), void (*set)(const T&)) {
  return {[get] { return asValue(get()); },
          [set](const basis::Value& v) {
            const auto typed = userDefaultExactValue<T>(v);
            if (typed) set(*typed);
            return typed.has_value();
          }};
}

Accessor listViewSortAccessor() {
  return {[] {
            const auto sort = Preferences::listViewSort();
            if (!sort) return basis::Value();
            basis::Value::Array texts;
            for (const auto& d : *sort) texts.append(stringRepresentation(d));
            return basis::Value(texts);
          },
          [](const basis::Value& v) {
            if (v.isNull()) {
              Preferences::setListViewSort(std::nullopt);
              return true;
            }
            const auto texts = userDefaultExactValue<QStringList>(v);
            if (!texts) return false;
            QList<predicate::SortDescriptor> sort;
            for (const QString& t : *texts) sort.append(sortDescriptorWithStringRepresentation(t));
            Preferences::setListViewSort(sort);
            return true;
          }};
}

Accessor customColumnsAccessor() {
  return {[] {
            const auto columns = Preferences::listCustomColumnDict();
            if (!columns) return basis::Value();
            basis::Value::Dictionary out;
            for (auto it = columns->cbegin(); it != columns->cend(); ++it)
              out.insert(it.key(), basis::Value(it.value()));
            return basis::Value(out);
          },
          [](const basis::Value& v) {
            if (v.isNull()) {
              Preferences::setListCustomColumnDict(std::nullopt);
              return true;
            }
            const auto* dictionary = v.dictionaryIf();
            if (!dictionary) return false;
            QMap<QString, QString> columns;
            for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it) {
              const QString* t = it.value().stringIf();
              if (!t) return false;
              columns.insert(it.key(), *t);
            }
            Preferences::setListCustomColumnDict(columns);
            return true;
          }};
}

using P = Preferences;

const QHash<QString, Accessor>& accessors() {
  static const QHash<QString, Accessor> table = {
      {QStringLiteral("backupInterval"), scalar(&P::backupInterval, &P::setBackupInterval)},
      {QStringLiteral("backupsToKeep"), scalar(&P::backupsToKeep, &P::setBackupsToKeep)},
      {QStringLiteral("backupFolder"), optional(&P::backupFolder, &P::setBackupFolder)},
      {QStringLiteral("backupFolderBookmark"),
       optional(&P::backupFolderBookmark, &P::setBackupFolderBookmark)},
      {QStringLiteral("backupTime"), optional(&P::backupTime, &P::setBackupTime)},
      {QStringLiteral("tagListSortChoice"),
       enumeration(&P::tagListSortChoice, &P::setTagListSortChoice)},
      {QStringLiteral("showTagCount"), scalar(&P::showTagCount, &P::setShowTagCount)},
      {QStringLiteral("columnViewSortChoice"),
       scalar(&P::columnViewSortChoice, &P::setColumnViewSortChoice)},
      {QStringLiteral("showLinkedCardsCombined"),
       scalar(&P::showLinkedCardsCombined, &P::setShowLinkedCardsCombined)},
      {QStringLiteral("timelineFilter"), optional(&P::timelineFilter, &P::setTimelineFilter)},
      {QStringLiteral("listViewSort"), listViewSortAccessor()},
      {QStringLiteral("listCustomColumnDict"), customColumnsAccessor()},
      {QStringLiteral("listViewNameSortChoice"),
       enumeration(&P::listViewNameSortChoice, &P::setListViewNameSortChoice)},
      {QStringLiteral("listViewUsesAlternatingRows"),
       scalar(&P::listViewUsesAlternatingRows, &P::setListViewUsesAlternatingRows)},
  };
  return table;
}

} // namespace

bool Preferences::respondsToKey(const QString& name) {
  return accessors().contains(name);
}

basis::Value Preferences::valueForKey(const QString& name) {
  const auto found = accessors().constFind(name);
  return found == accessors().cend() ? basis::Value() : found->get();
}

bool Preferences::setValueForKey(const QString& name, const basis::Value& value) {
  const auto found = accessors().constFind(name);
  return found != accessors().cend() && found->set(value);
}

} // namespace zentact
