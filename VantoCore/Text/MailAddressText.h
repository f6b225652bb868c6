#pragma once
// Text tests and edits around e-mail addresses and mail links, the Latin-only filter,
// and insertion into a sorted list by a halving search.
//
// Pure functions apart from insertSorted(), which changes the list it is given; any thread.

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace zentact {

// Whether the text, trimmed of white space and newlines, contains an e-mail address
// anywhere (the pattern is not anchored; case ignored).
bool isValidEmail(QStringView text);
// Whether a link made of the text needs "mailto:" in front: not for a path ("/…") or a
// text that starts with a URL scheme; else exactly when it holds "@".
bool requiresMailtoScheme(QStringView text);
// Whether the text is one mailbox address alone: no display name, angle brackets or scheme.
bool isMailboxContactAddress(QStringView text);
// The text escaped for use after "mailto:": "?", "#", "&" and "%" are escaped everywhere,
// so an address cannot add fields to a link; with a quoted local part, its "@" become
// "%40" too and the rest stays; otherwise the query-value escaping. None when escaping fails.
std::optional<QString> stringByAddingMailtoPercentEscapes(const QString& text);
// The characters (graphemes) of the text that are members of the fixed Latin set.
QString removeNonLatinCharacters(QStringView text);
// The second text, a space and the first.
QString NameSpace(QStringView first, QStringView second);

// The result of a comparison: the first argument sorts before, with or after the second.
enum class ComparisonResult { ascending = -1, same = 0, descending = 1 };

// The first index whose element is not ordered before `object` in a list sorted by
// `compare`; equal elements come after the new one.
template <typename T>
qsizetype indexForInsertingObject(
    const QList<T>& list, const T& object,
    const std::function<ComparisonResult(const T&, const T&)>& compare) {
  qsizetype low = 0;
  qsizetype high = list.size();
  while (low < high) {
    const qsizetype middle = (low + high) / 2;
    if (compare(object, list.at(middle)) == ComparisonResult::descending)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

template <typename T>
void insertObjectSorted(QList<T>& list, const T& object,
                        const std::function<ComparisonResult(const T&, const T&)>& compare) {
  list.insert(indexForInsertingObject(list, object, compare), object);
}

} // namespace zentact
