// Access to preferences by property name, as the view-state snapshots use it.

#include "PreferenceAccessors.h"
#include "Preferences.h"

#include "Fundex/NSSortDescriptor/SortDescriptorText.h"

#include <QHash>

namespace zentact {

namespace {

using namespace preferences_detail;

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
            const auto columns = textDictionary(v);
            if (!columns) return false;
            Preferences::setListCustomColumnDict(*columns);
            return true;
          }};
}

using P = Preferences;

const QHash<QString, Accessor>& accessors() {
  static const QHash<QString, Accessor> table = {
      {QStringLiteral("showContactActionsInCardView"),
       scalar(&P::showContactActionsInCardView, &P::setShowContactActionsInCardView)},
      {QStringLiteral("showContactActionsInListView"),
       scalar(&P::showContactActionsInListView, &P::setShowContactActionsInListView)},
      {QStringLiteral("showContactActionsInInfoPanel"),
       scalar(&P::showContactActionsInInfoPanel, &P::setShowContactActionsInInfoPanel)},
      {QStringLiteral("contactActionSlotsJSON"),
       exact(&P::contactActionSlotsJSON, &P::setContactActionSlotsJSON)},
      {QStringLiteral("contactActionOverridesJSON"),
       exact(&P::contactActionOverridesJSON, &P::setContactActionOverridesJSON)},
      {QStringLiteral("contactActionDefaultCallApp"),
       exact(&P::contactActionDefaultCallApp, &P::setContactActionDefaultCallApp)},
      {QStringLiteral("contactActionDefaultMessageApp"),
       exact(&P::contactActionDefaultMessageApp, &P::setContactActionDefaultMessageApp)},
      {QStringLiteral("contactActionDefaultEmailApp"),
       exact(&P::contactActionDefaultEmailApp, &P::setContactActionDefaultEmailApp)},
      {QStringLiteral("contactActionDefaultWebBrowserApp"),
       exact(&P::contactActionDefaultWebBrowserApp, &P::setContactActionDefaultWebBrowserApp)},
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
