#include "TagSorting.h"

#include "Fundex/String/StringEmoji.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Shared/Utilities/TolerantStrings.h"
#include "basis/text/CaseMapping.h"

namespace zentact {

namespace {

std::optional<QString> trimmedName(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

// On two trimmed, non-blank names: by sort key, then by the whole names, so names that
// differ only in their emoji prefix still have an order.
int compareTagNamesByName(const QString& x, const QString& y) {
  const int byKey = localizedCaseAndDiacriticInsensitiveCompare(
      strings::sortKeyByIgnoringEmojiPrefix(x), strings::sortKeyByIgnoringEmojiPrefix(y));
  if (byKey != 0) return sign(byKey);
  return sign(localizedCaseAndDiacriticInsensitiveCompare(x, y));
}

// Both none: same; names come before no name. nullopt when both are names.
std::optional<int> compareAbsence(const std::optional<QString>& a,
                                  const std::optional<QString>& b) {
  if (!a && !b) return 0;
  if (!b) return -1;
  if (!a) return 1;
  return std::nullopt;
}

} // namespace

std::optional<QString> TagSorting::normalizedComparisonKeyForTagName(
    const std::optional<QString>& name) {
  const auto trimmed = trimmedName(name);
  if (!trimmed) return std::nullopt;
  // folded() composes its result (NFC).
  return basis::folded(*trimmed, basis::FoldCase);
}

bool TagSorting::tagNameMatchesTagName(const std::optional<QString>& name,
                                       const std::optional<QString>& other) {
  const auto a = normalizedComparisonKeyForTagName(name);
  const auto b = normalizedComparisonKeyForTagName(other);
  return a && b && *a == *b;
}

QSet<QString> TagSorting::normalizedComparisonKeysFromTagNames(const QStringList& names) {
  QSet<QString> keys;
  for (const QString& name : names)
    if (const auto key = normalizedComparisonKeyForTagName(name)) keys.insert(*key);
  return keys;
}

std::optional<QString> TagSorting::sortKeyForTagName(const std::optional<QString>& name) {
  const auto trimmed = trimmedName(name);
  if (!trimmed) return std::nullopt;
  return strings::sortKeyByIgnoringEmojiPrefix(*trimmed);
}

int TagSorting::compareTagName(const std::optional<QString>& name,
                               const std::optional<QString>& other) {
  const auto a = trimmedName(name);
  const auto b = trimmedName(other);
  if (const auto absent = compareAbsence(a, b)) return *absent;
  return compareTagNamesByName(*a, *b);
}

int TagSorting::compareTagName(const std::optional<QString>& name, long long frequency,
                               const std::optional<QString>& other, long long otherFrequency) {
  const auto a = trimmedName(name);
  const auto b = trimmedName(other);
  if (const auto absent = compareAbsence(a, b)) return *absent;
  if (Preferences::tagListSortChoice() == TagListSortChoice::byFrequency &&
      frequency != otherFrequency)
    return frequency > otherFrequency ? -1 : 1;
  return compareTagNamesByName(*a, *b);
}

} // namespace zentact
