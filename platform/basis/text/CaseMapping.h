#pragma once
// Case mapping and folding.
//
// Mapping is the full Unicode mapping (one character may become several: "ß" upper-cases
// to "SS"). Without a locale the default (root) mappings apply; with a locale its special
// rules do (Turkish and Azeri dotted and dotless i, Lithuanian, ...). A locale is an
// identifier such as "tr", "tr_TR" or "en-US"; an empty one means no locale.
//
// Folding makes texts that differ only in case, diacritics or width equal, for
// insensitive comparison and search keys; the result is meant to be compared, not shown.
// Free functions, any thread.

#include <QString>
#include <QStringView>

namespace basis {

QString toUpper(QStringView text, QStringView locale = {});
QString toLower(QStringView text, QStringView locale = {});

enum FoldOption : unsigned {
  FoldCase = 1u << 0,       // Unicode case folding ("Straße" and "STRASSE" fold alike)
  FoldDiacritics = 1u << 1, // remove combining marks after canonical decomposition ("é" -> "e")
  FoldWidth = 1u << 2,      // full-width and half-width forms to their ordinary forms
};
using FoldOptions = unsigned;

// The folded text, in NFC. With a Turkish or Azeri locale, case folding keeps the dotted
// and dotless i apart the way that language does ("I" folds to "ı", "İ" to "i").
QString folded(QStringView text, FoldOptions options, QStringView locale = {});

// Whether the two texts are equal once folded with the options (canonically equivalent
// texts are equal with any options).
bool equalFolded(QStringView a, QStringView b, FoldOptions options, QStringView locale = {});

} // namespace basis
