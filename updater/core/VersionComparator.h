#pragma once
// The one order of human-written version strings in the updater ("2.4", "2.5b3",
// "2.5 beta 3"). Stateless; any thread.
//
// A version splits into numbers, words and separators. A word after the last number
// makes a pre-release ("2.5b3" < "2.5"), "d" ranks like "b", trailing zero components do
// not count ("2.5" == "2.5.0"), and any separator matches any other ("2-1" == "2.1").

#include <QString>

#include <optional>

namespace zentact {

// The three-way result, by value: the first version is older (-1), the same (0), newer (+1).
enum class ComparisonResult : int { Ascending = -1, Same = 0, Descending = 1 };

class VantoVersionComparator {
public:
  // Where `version` stands relative to `toVersion`; an absent version is the empty one.
  static ComparisonResult compareVersion(const std::optional<QString>& version,
                                         const std::optional<QString>& toVersion);
};

// The entry point the install machinery uses: the comparator's answer for (a, b).
struct VantoUpdateVersionComparison {
  static ComparisonResult compare(const QString& a, const QString& b) {
    return VantoVersionComparator::compareVersion(a, b);
  }
};

} // namespace zentact
