// The tag menu and the autocompletion list: read-only views of the catalogue.
#include "TagManager.h"

#include "Hexhue/ColorVisibility.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Shared/Utilities/ThemeManager.h"
#include "basis/text/Collator.h"
#include "basis/time/Locale.h"

#include <QCoreApplication>

#include <algorithm>

namespace zentact {

TagMenu TagManager::tagMenuWithTagAction(const std::optional<QString>& tagAction,
                                         const std::optional<QString>& editAction,
                                         const std::optional<QString>& removeAction,
                                         const std::optional<QSet<QString>>& mustIncludeTags) {
  // Only the copy is made under the state queue: sorting and colour work would block
  // the other users of the manager.
  TagHistory live;
  bool showAll = true;
  std::function<bool()> appearanceDark;
  onState([&] {
    live = nonDeleted_;
    showAll = showAllTags_;
    appearanceDark = appearanceDark_;
  });
  if (!appearanceDark) appearanceDark = [] { return ThemeManager::shared().isAppearanceDark(); };

  const QSet<QString> must = mustIncludeTags.value_or(QSet<QString>{});
  QSet<QString> candidateSet(live.keyBegin(), live.keyEnd());
  candidateSet.unite(must);
  QStringList candidates(candidateSet.cbegin(), candidateSet.cend());
  const basis::Collator collator =
      basis::Collator::caseAndDiacriticInsensitive(basis::Locale::current().identifier());
  std::stable_sort(candidates.begin(), candidates.end(), [&](const QString& x, const QString& y) {
    const bool xHash = x.startsWith(QLatin1Char('#'));
    const bool yHash = y.startsWith(QLatin1Char('#'));
    if (xHash != yHash) return yHash;
    return collator.compare(x, y) < 0;
  });

  TagMenu menu;
  int tagItems = 0;
  for (const QString& name : candidates) {
    const auto record = live.constFind(name);
    const bool hasRecord = record != live.cend();
    if (!(hasRecord && record->contains(TagInfoKeys::showInMenu())) && !showAll &&
        !must.contains(name))
      continue;
    std::optional<QColor> color;
    if (hasRecord)
      if (const auto rgb = rgbValue(record->value(TagInfoKeys::color())))
        color = colorFromRGBInt(*rgb);
    if (color && appearanceDark()) color = visibleColorAgainst(*color, std::nullopt, true, 0.4);
    menu.items.append(TagMenuItem{false, name, color, tagAction, true});
    ++tagItems;
  }

  bool separatorAdded = false;
  if (editAction) {
    if (tagItems > 0) {
      menu.items.append(TagMenuItem{true});
      separatorAdded = true;
    }
    menu.items.append(TagMenuItem{false,
                                  QCoreApplication::translate("tag contextual menu", "Edit Tags…"),
                                  std::nullopt, editAction, true});
  }
  if (removeAction) {
    if (!separatorAdded && !menu.items.isEmpty()) menu.items.append(TagMenuItem{true});
    menu.items.append(TagMenuItem{false, QCoreApplication::translate("To localize", "Remove Tags"),
                                  std::nullopt, removeAction, !must.isEmpty()});
  }
  return menu;
}

QSet<QString> TagManager::tagsForAutoCompleteMustIncludeTags(
    const std::optional<QSet<QString>>& mustIncludeTags) {
  QSet<QString> names = onState([&] {
    QSet<QString> out;
    for (auto it = history_.cbegin(); it != history_.cend(); ++it) {
      if (boolValue(it.value().value(TagInfoKeys::isMarkedDeleted()))) continue;
      if (showAllTags_ || boolValue(it.value().value(TagInfoKeys::showInMenu())))
        out.insert(it.key());
    }
    return out;
  });
  if (mustIncludeTags) names.unite(*mustIncludeTags);
  return names;
}

} // namespace zentact
