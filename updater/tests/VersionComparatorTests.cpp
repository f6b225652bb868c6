#include "updater/core/VersionComparator.h"

#include <gtest/gtest.h>

using zentact::ComparisonResult;
using zentact::VantoVersionComparator;

namespace {

struct Row {
  std::optional<QString> a;
  std::optional<QString> b;
  ComparisonResult expected;
  const char* proves;
};

TEST(VersionComparator, OrdersVersionsAsWritten) {
  const auto asc = ComparisonResult::Ascending, same = ComparisonResult::Same,
             desc = ComparisonResult::Descending;
  const std::vector<Row> rows = {
      {u"2.5"_qs, u"2.5.0"_qs, same, "trailing zero component"},
      {u"2.5.0.0"_qs, u"2.5"_qs, same, "several trailing zeros"},
      {u""_qs, u"0.0"_qs, same, "empty equals zeros"},
      {std::nullopt, u"0"_qs, same, "absent equals zero"},
      {std::nullopt, u"1.0"_qs, asc, "absent is older than 1.0"},
      {std::nullopt, std::nullopt, same, "two absent"},
      {u"2.5"_qs, u"2.5b1"_qs, desc, "release after its beta"},
      {u"2.5b1"_qs, u"2.5"_qs, asc, "beta before release"},
      {u"2.5b2"_qs, u"2.5b10"_qs, asc, "beta numbers compare as numbers"},
      {u"2.5 beta 2"_qs, u"2.5b2"_qs, same, "spelled-out beta"},
      {u"2.5 Beta2"_qs, u"2.5b2"_qs, same, "capital Beta"},
      {u"2.5 d2"_qs, u"2.5b2"_qs, same, "d ranks like b"},
      {u"2.5beta2"_qs, u"2.5b2"_qs, same, "beta word without blank"},
      {u"2.5a1"_qs, u"2.5b1"_qs, asc, "alpha before beta"},
      {u"2.5RC1"_qs, u"2.5rc1"_qs, asc, "capitals first"},
      {u"1.9"_qs, u"1.10"_qs, asc, "numeric, not textual"},
      {u"1.01"_qs, u"1.1"_qs, same, "leading zeros"},
      {u"2-1"_qs, u"2.1"_qs, same, "separators match each other"},
      {u"2.5.1"_qs, u"2.5"_qs, desc, "extra component is newer"},
      {u"2.5"_qs, u"2.5."_qs, asc, "trailing separator is significant"},
      {u"2.5 (41)"_qs, u"2.5"_qs, desc, "tail with a number"},
      {u"1.99999999999"_qs, u"1.99999999998"_qs, same, "overlong numbers saturate"},
      {u"2.5\u00A0beta\u00A03"_qs, u"2.5b3"_qs, same, "no-break spaces"},
      {u"2.\u0665"_qs, u"2.5"_qs, same, "Arabic-Indic digit"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(VantoVersionComparator::compareVersion(row.a, row.b), row.expected) << row.proves;
}

} // namespace
