#pragma once
// TagSorting: when two tag names are the same tag, and in which order tag names are
// listed. Two normalisations, not to be confused:
//   - the comparison key (matching): trimmed, case-folded without a locale, composed
//     (NFC); diacritics and emoji count;
//   - the sort key (ordering): trimmed, without a leading emoji prefix; the comparison
//     itself then ignores case, diacritics and width and compares digit runs as numbers.
// An absent name and a name that is blank after trimming white space and line ends are
// "no name": they match nothing and sort after every name.
//
// Pure functions (the frequency-aware comparison also reads the tag-list sort
// preference at every call); any thread.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

class TagSorting {
public:
  TagSorting() = delete;

  static bool tagNameMatchesTagName(const std::optional<QString>& name,
                                    const std::optional<QString>& other);
  static std::optional<QString> normalizedComparisonKeyForTagName(
      const std::optional<QString>& name);
  static QSet<QString> normalizedComparisonKeysFromTagNames(const QStringList& names);
  // Empty (not none) for a name made of emoji only.
  static std::optional<QString> sortKeyForTagName(const std::optional<QString>& name);
  // <0 ascending, 0 same, >0 descending.
  static int compareTagName(const std::optional<QString>& name,
                            const std::optional<QString>& other);
  // By frequency first (more frequent first) when the tag list sorts by frequency.
  static int compareTagName(const std::optional<QString>& name, long long frequency,
                            const std::optional<QString>& other, long long otherFrequency);
};

} // namespace zentact
