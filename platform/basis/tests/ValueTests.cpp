#include "basis/core/Error.h"
#include "basis/values/NumberText.h"
#include "basis/values/PlistDateText.h"
#include "basis/values/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using basis::Value;

namespace {

struct NumberRow {
  const char* proves;
  Value value;
  std::optional<std::int64_t> int64;
  std::optional<std::uint64_t> uint64;
  std::optional<int> int32;
  std::optional<double> real;
  std::optional<bool> boolean;
};

TEST(ValueTest, NumberConversionsAreExact) {
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
  const NumberRow rows[] = {
      {"3 converts to real", Value(3), 3, 3u, 3, 3.0, {}},
      {"4.0 converts to integer", Value(4.0), 4, 4u, 4, 4.0, {}},
      {"4.9 does not convert to an integer", Value(4.9), {}, {}, {}, 4.9, {}},
      {"-4.0 is no unsigned", Value(-4.0), -4, {}, -4, -4.0, {}},
      {"bool is not a number", Value(true), {}, {}, {}, {}, true},
      {"negative is no unsigned", Value(-1), -1, {}, -1, -1.0, {}},
      {"unsigned max stays unsigned and is no int64", Value(u64max), {}, u64max, {}, {}, {}},
      {"int64 max has no exact double",
       Value(i64max),
       i64max,
       static_cast<std::uint64_t>(i64max),
       {},
       {},
       {}},
      {"int64 min is exactly -2^63", Value(i64min), i64min, {}, {}, -9223372036854775808.0, {}},
      {"2^53+1 is no exact double",
       Value(std::int64_t{9007199254740993}),
       9007199254740993,
       9007199254740993u,
       {},
       {},
       {}},
      {"2^53 is an exact double",
       Value(std::int64_t{9007199254740992}),
       9007199254740992,
       9007199254740992u,
       {},
       9007199254740992.0,
       {}},
      {"2^63 as real is out of int64 range",
       Value(9223372036854775808.0),
       {},
       9223372036854775808u,
       {},
       9223372036854775808.0,
       {}},
      {"2^64 as real is out of every range",
       Value(18446744073709551616.0),
       {},
       {},
       {},
       18446744073709551616.0,
       {}},
      {"3e9 is out of int range",
       Value(std::int64_t{3000000000}),
       3000000000,
       3000000000u,
       {},
       3e9,
       {}},
      {"NaN converts to no integer", Value(std::nan("")), {}, {}, {}, std::nullopt, {}},
      {"infinity converts to no integer", Value(INFINITY), {}, {}, {}, INFINITY, {}},
      {"a string is no number", Value("3"), {}, {}, {}, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    EXPECT_EQ(row.value.toInt64(), row.int64);
    EXPECT_EQ(row.value.toUInt64(), row.uint64);
    EXPECT_EQ(row.value.toInt(), row.int32);
    if (row.value.isReal() && std::isnan(*row.value.toDouble())) continue;
    EXPECT_EQ(row.value.toDouble(), row.real);
    EXPECT_EQ(row.value.toBool(), row.boolean);
  }
}

TEST(ValueTest, KindsAndEquality) {
  struct Row {
    const char* proves;
    Value a, b;
    bool equal;
  };
  const Row rows[] = {
      {"signed and unsigned of one number are equal", Value(5), Value(5u), true},
      {"signed -1 is not unsigned max", Value(-1), Value(std::numeric_limits<std::uint64_t>::max()),
       false},
      {"integer is not real", Value(3), Value(3.0), false},
      {"bool is not integer", Value(true), Value(1), false},
      {"null equals null", Value(), Value(nullptr), true},
      {"a literal is a string, not a bool", Value("x"), Value(QStringLiteral("x")), true},
      {"data is not string", Value(QByteArray("x")), Value("x"), false},
      {"dates compare by seconds", Value(basis::Date(1.5)), Value(basis::Date(1.5)), true},
      {"arrays compare deeply", Value(Value::Array{1, "a", Value::Array{true}}),
       Value(Value::Array{1, "a", Value::Array{true}}), true},
      {"array order matters", Value(Value::Array{1, 2}), Value(Value::Array{2, 1}), false},
      {"dictionaries ignore insertion order", Value(Value::Dictionary{{"a", 1}, {"b", 2}}),
       Value(Value::Dictionary{{"b", 2}, {"a", 1}}), true},
      {"dictionary values compare deeply", Value(Value::Dictionary{{"a", 1}}),
       Value(Value::Dictionary{{"a", 2}}), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    EXPECT_EQ(row.a == row.b, row.equal);
    if (row.equal) {
      EXPECT_EQ(qHash(row.a), qHash(row.b));
    }
  }
  EXPECT_EQ(Value(5u).type(), Value::Type::Integer);
  EXPECT_EQ(Value(5.0).type(), Value::Type::Real);
  EXPECT_EQ(Value(true).type(), Value::Type::Bool);
  EXPECT_FALSE(Value(true).isNumber());
}

TEST(ValueTest, CopiesAreDeepAndBuildingWorks) {
  Value original;
  original.insert(QStringLiteral("list"), Value::Array{1, 2});
  original.insert(QStringLiteral("name"), "Ann");
  Value copy = original;
  copy.mutableDictionaryIf()->insert(QStringLiteral("name"), "Bob");
  (*copy.mutableDictionaryIf())[QStringLiteral("list")].append(3);
  EXPECT_EQ(original["name"], Value("Ann"));
  EXPECT_EQ(original["list"].size(), 2);
  EXPECT_EQ(copy["list"].size(), 3);
  EXPECT_TRUE(original["missing"].isNull());
  EXPECT_TRUE(original["list"][5].isNull());
  EXPECT_TRUE(copy.remove(QStringLiteral("name")));
  EXPECT_FALSE(copy.remove(QStringLiteral("name")));
  Value number(1);
  EXPECT_THROW(number.append(2), basis::Exception);
  EXPECT_THROW(number.insert(QStringLiteral("k"), 2), basis::Exception);
}

TEST(ValueTest, DebugDescriptionShowsKindsAndSortedKeys) {
  Value v;
  v.insert(QStringLiteral("z"),
           Value::Array{true, 2.5, QByteArray("\x0a\xff", 2), basis::Date(0), Value()});
  v.insert(QStringLiteral("a"), "q\"uote");
  v.insert(QStringLiteral("n"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(
      v.debugDescription(),
      QStringLiteral(
          R"({"a" = "q\"uote"; "n" = 18446744073709551615; "z" = (true, 2.5, <0aff>, @2001-01-01T00:00:00Z, null)})"));
}

TEST(NumberTextTest, WritesShortestAndReadsWholeText) {
  const struct {
    double value;
    const char* text;
  } writes[] = {{0.1, "0.1"},
                {1e100, "1e+100"},
                {100.0, "100"},
                {-0.0, "-0"},
                {1.0 / 3, "0.3333333333333333"},
                {5e-324, "5e-324"},
                {INFINITY, "inf"}};
  for (const auto& row : writes) {
    EXPECT_EQ(basis::realText(row.value), QByteArray(row.text));
    EXPECT_EQ(basis::parseReal(QByteArrayView(row.text)), row.value);
  }
  EXPECT_EQ(basis::integerText(std::numeric_limits<std::int64_t>::min()),
            QByteArray("-9223372036854775808"));
  EXPECT_EQ(basis::integerText(std::numeric_limits<std::uint64_t>::max()),
            QByteArray("18446744073709551615"));
  const struct {
    const char* text;
    bool readsAsInt64;
    const char* proves;
  } reads[] = {{"42", true, "plain"},
               {"-42", true, "sign"},
               {"+42", false, "no plus"},
               {" 42", false, "no white space"},
               {"42x", false, "no trailing"},
               {"", false, "empty"},
               {"9223372036854775808", false, "overflow is none, not clamped"}};
  for (const auto& row : reads) {
    SCOPED_TRACE(row.proves);
    EXPECT_EQ(basis::parseInt64(QByteArrayView(row.text)).has_value(), row.readsAsInt64);
    EXPECT_EQ(basis::parseInt64(QString::fromLatin1(row.text)).has_value(), row.readsAsInt64);
  }
  EXPECT_EQ(basis::parseUInt64(QByteArrayView("18446744073709551615")),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(basis::parseUInt64(QByteArrayView("-1")));
  EXPECT_FALSE(basis::parseReal(QStringLiteral("1\u00e9")));
  EXPECT_FALSE(basis::parseReal(QByteArrayView("1e400")));
}

TEST(PlistDateTextTest, CalendarEdges) {
  const struct {
    double seconds;
    const char* text;
  } rows[] = {{0, "2001-01-01T00:00:00Z"},
              {-63113904000.0, "0001-01-01T00:00:00Z"},
              {-3187296000.0, "1900-01-01T00:00:00Z"},
              {63113904000.0, "4001-01-01T00:00:00Z"},
              {-0.5, "2000-12-31T23:59:59Z"},
              {5014923.0, "2001-02-28T01:02:03Z"},
              {-26438400.0, "2000-03-01T00:00:00Z"},
              {-26438401.0, "2000-02-29T23:59:59Z"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(basis::plistDateText(basis::Date(row.seconds)), QByteArray(row.text));
    if (row.seconds == std::floor(row.seconds)) {
      EXPECT_EQ(basis::parsePlistDateText(row.text), basis::Date(row.seconds));
    }
  }
  EXPECT_EQ(basis::parsePlistDateText("2001-02Z"), basis::Date(2678400.0));
  for (const char* bad : {"2001-02-29T00:00:00Z", "2001-13-01T00:00:00Z", "2001-01-01T24:00:00Z",
                          "2001-01-01T00:00:00", "2001-1-01T00:00:00Z", "-001-01-01T00:00:00Z", ""})
    EXPECT_FALSE(basis::parsePlistDateText(bad)) << bad;
  EXPECT_FALSE(basis::plistDateText(basis::Date(NAN)));
}

TEST(ErrorTest, DescriptionAndUserInfo) {
  const basis::Error plain(QStringLiteral("Store"), 7);
  EXPECT_EQ(plain.localizedDescription(), QStringLiteral("Store error 7"));
  EXPECT_TRUE(plain.userInfo().isDictionary());
  basis::Error described =
      basis::Error::withDescription(QStringLiteral("Store"), 7, QStringLiteral("Disk full"));
  EXPECT_EQ(described.localizedDescription(), QStringLiteral("Disk full"));
  EXPECT_EQ(described, plain);
  basis::Error copy = described;
  copy.userInfo().insert(QStringLiteral("extra"), 1);
  EXPECT_FALSE(described.userInfo().contains(QStringLiteral("extra")));
  basis::Error moved = std::move(copy);
  EXPECT_TRUE(copy.userInfo().isDictionary());
  try {
    throw basis::ErrorException(described);
  } catch (const basis::Exception& e) {
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

} // namespace
