// The first-run values of the preferences and the view-state snapshots of smart groups
// and list layouts.

#include "PreferenceAccessors.h"
#include "Preferences.h"
#include "SharedPreferences.h"

#include "Fundex/Locale/LocaleExtensions.h"
#include "Fundex/NSSortDescriptor/SortDescriptorText.h"
#include "Fundex/UserDefaults/UbiquitousController.h"
#include "Fundex/UserDefaults/UserDefault.h"

#include <QRandomGenerator>

#include <algorithm>

namespace zentact {

namespace {

using preferences_detail::textDictionary;
using S = Preferences::SmartGroupPreferenceKeys;
using L = Preferences::ListViewPreferenceKeys;

const QStringList kAddedTimelineServices = {
    QStringLiteral("twitter"),  QStringLiteral("bluesky"),   QStringLiteral("mastodon"),
    QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("tiktok"),
    QStringLiteral("youtube"),  QStringLiteral("threads"),   QStringLiteral("reddit"),
    QStringLiteral("dribbble"), QStringLiteral("github"),    QStringLiteral("pinterest"),
    QStringLiteral("linkedin")};

// Property names of the smart-group keys, in declaration order.
const QStringList kSmartGroupNames = {
    QStringLiteral("tagListSortChoice"), QStringLiteral("showTagCount"),
    QStringLiteral("columnViewSortChoice"), QStringLiteral("showLinkedCardsCombined"),
    QStringLiteral("timelineFilter")};

QString smartGroupName(S key) {
  return kSmartGroupNames.at(static_cast<qsizetype>(key));
}

// Preferences first, then SharedPreferences.
basis::Value valueByName(const QString& name, bool* answered) {
  *answered = true;
  if (Preferences::respondsToKey(name)) return Preferences::valueForKey(name);
  if (SharedPreferences::respondsToKey(name)) return SharedPreferences::valueForKey(name);
  *answered = false;
  return {};
}

void setByName(const QString& name, const basis::Value& value) {
  if (Preferences::respondsToKey(name))
    Preferences::setValueForKey(name, value);
  else if (SharedPreferences::respondsToKey(name))
    SharedPreferences::setValueForKey(name, value);
}

// A text becomes the whole number or truth value it spells, else the trimmed text.
basis::Value normalizedSnapshotValue(const basis::Value& value) {
  const QString* text = value.stringIf();
  if (!text) return value;
  const QString trimmed = text->trimmed();
  const qsizetype digitsFrom =
      trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-')) ? 1 : 0;
  const bool wholeNumber = trimmed.size() > digitsFrom &&
                           std::all_of(trimmed.cbegin() + digitsFrom, trimmed.cend(), [](QChar c) {
                             return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                           });
  if (wholeNumber) {
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok);
    if (ok) return basis::Value(static_cast<long long>(number));
  }
  const QString lower = trimmed.toLower();
  if (lower == QLatin1String("true") || lower == QLatin1String("yes")) return basis::Value(true);
  if (lower == QLatin1String("false") || lower == QLatin1String("no")) return basis::Value(false);
  return basis::Value(trimmed);
}

std::optional<QList<predicate::SortDescriptor>> sortFromTexts(const basis::Value& value) {
  const auto texts = userDefaultExactValue<QStringList>(value);
  if (!texts) return std::nullopt;
  QList<predicate::SortDescriptor> sort;
  for (const QString& text : *texts) sort.append(sortDescriptorWithStringRepresentation(text));
  return sort;
}

void extendTimelineFilterOnce() {
  const auto defaults = effectiveUserDefaults(std::nullopt);
  if (defaults->boolForKey(Preferences::kTimelineFilterExtendedKey)) return;
  defaults->set(Preferences::kTimelineFilterExtendedKey, true);
  QStringList filter = Preferences::timelineFilter().value_or(QStringList());
  if (filter.isEmpty()) return;
  for (const QString& service : kAddedTimelineServices)
    if (!filter.contains(service)) filter.append(service);
  filter.removeDuplicates();
  Preferences::setTimelineFilter(filter);
}

} // namespace

void Preferences::assignInitialDefaults() {
  SharedPreferences::migrateToAppGroupSuiteFromHostIfNeeded();
  const auto& mirror = UbiquitousController::shared();
  mirror->start(true);
  if (!initialWelcomeDisplayed()) mirror->syncAll(UbiquitousControllerDataStore::remote);
  if (!defaultAddressFormat()) setDefaultAddressFormat(countryCode());
  if (userStaggerGroup() == -1)
    setUserStaggerGroup(static_cast<std::int64_t>(QRandomGenerator::global()->bounded(7)));
  extendTimelineFilterOnce();
}

basis::Value::Dictionary Preferences::snapshotOfValuesForSmartGroupPreferences() {
  basis::Value::Dictionary snapshot;
  for (qsizetype i = 0; i < kSmartGroupNames.size(); ++i) {
    const auto key = static_cast<S>(i);
    bool answered = false;
    const basis::Value value = valueByName(smartGroupName(key), &answered);
    if (answered && !value.isNull()) snapshot.insert(rawValue(key), value);
  }
  return snapshot;
}

void Preferences::restoreValuesForSmartGroupPreferences(const basis::Value::Dictionary& snapshot) {
  for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
    const auto key = smartGroupPreferenceKey(it.key());
    if (!key) continue;
    if (*key == S::timelineFilter) {
      setTimelineFilter(userDefaultExactValue<QStringList>(it.value()));
      continue;
    }
    setByName(smartGroupName(*key), normalizedSnapshotValue(it.value()));
  }
}

basis::Value::Dictionary Preferences::snapshotOfValuesForListViewPreferences() {
  basis::Value::Dictionary snapshot;
  basis::Value::Array sortTexts;
  for (const auto& descriptor : listViewSort().value_or(QList<predicate::SortDescriptor>()))
    sortTexts.append(stringRepresentation(descriptor));
  snapshot.insert(rawValue(L::listViewSort), sortTexts);
  const std::pair<L, const char*> others[] = {
      {L::listCustomColumnDict, "listCustomColumnDict"},
      {L::listViewNameSortChoice, "listViewNameSortChoice"},
      {L::listViewUsesAlternatingRows, "listViewUsesAlternatingRows"}};
  for (const auto& [key, name] : others) {
    const basis::Value value = valueForKey(QString::fromLatin1(name));
    if (!value.isNull()) snapshot.insert(rawValue(key), value);
  }
  return snapshot;
}

void Preferences::restoreValuesForListViewPreferences(const basis::Value::Dictionary& snapshot) {
  for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
    const auto key = listViewPreferenceKey(it.key());
    if (key == L::listViewSort) {
      setListViewSort(sortFromTexts(it.value()));
    } else if (key == L::listCustomColumnDict) {
      setListCustomColumnDict(textDictionary(it.value()));
    } else if (key == L::listViewNameSortChoice) {
      if (const auto raw = it.value().isInteger() || it.value().isUnsigned()
                               ? userDefaultExactValue<std::uint64_t>(it.value())
                               : std::nullopt)
        setListViewNameSortChoice(static_cast<ListViewNameSortChoice>(*raw));
    }
  }
}

} // namespace zentact
