#include "Fundex/Codable/CodableAnyHashable.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

DynamicValue roundTrip(const DynamicValue& value) {
  return basis::decodeJsonBytes<CodableAnyHashable>(
             basis::encodeJsonBytes(CodableAnyHashable{value}))
      .value;
}

QByteArray written(const DynamicValue& value) {
  return basis::encodeJsonBytes(CodableAnyHashable{value});
}
DynamicValue read(const char* json) {
  return basis::decodeJsonBytes<CodableAnyHashable>(QByteArray(json)).value;
}

TEST(CodableAnyHashable, WrittenForms) {
  const QUuid uuid = QUuid::fromString(QStringLiteral("6f2b1c3e-8d4a-4b5c-9e7f-0a1b2c3d4e5f"));
  const struct {
    DynamicValue value;
    const char* json;
    const char* proves;
  } rows[] = {
      {QStringLiteral("hello"), R"("hello")", "string"},
      {true, "true", "bool"},
      {std::int64_t{3}, "3", "integer"},
      {3.5, "3.5", "double"},
      {uuid, R"("6F2B1C3E-8D4A-4B5C-9E7F-0A1B2C3D4E5F")", "a UUID in upper case"},
      {QByteArray("\x69\xb7\x1d"), R"("abcd")", "data as Base64"},
      {basis::Date(0.75), R"("2001-01-01T00:00:00Z")", "a date without its fraction"},
      {DynamicValue::Array{std::int64_t{1}, QStringLiteral("x"), OtherValue{"closure", false}},
       R"([1,"x"])", "an element that is not hashable is left out"},
      {DynamicValue::Map{{"a", true}, {"f", OtherValue{"closure", false}}}, R"({"a":true})",
       "so is a map entry"},
  };
  for (const auto& row : rows) EXPECT_EQ(written(row.value).toStdString(), row.json) << row.proves;
  try {
    written(DynamicValue::Array{OtherValue{"set"}});
    FAIL() << "a hashable value of another kind cannot be written";
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.reason(), "Unsupported type");
    EXPECT_EQ(e.path(), "[0]");
  }
}

TEST(CodableAnyHashable, ReadingGuessesTheKindOfText) {
  const QUuid uuid = QUuid::fromString(QStringLiteral("6f2b1c3e-8d4a-4b5c-9e7f-0a1b2c3d4e5f"));
  EXPECT_EQ(read(R"("abcd")"), DynamicValue(QByteArray("\x69\xb7\x1d")))
      << "valid Base64 reads back as data";
  EXPECT_EQ(read(R"("")"), DynamicValue(QByteArray())) << "the empty string is empty data";
  EXPECT_EQ(read(R"("6f2b1c3e-8d4a-4b5c-9e7f-0a1b2c3d4e5f")"), DynamicValue(uuid))
      << "lower-case UUID text";
  EXPECT_EQ(written(read(R"("6f2b1c3e-8d4a-4b5c-9e7f-0a1b2c3d4e5f")")),
            R"("6F2B1C3E-8D4A-4B5C-9E7F-0A1B2C3D4E5F")");
  EXPECT_EQ(roundTrip(basis::Date(100.25)), DynamicValue(basis::Date(100)));
  EXPECT_EQ(read(R"("2001-01-01T01:00:00+01:00")"), DynamicValue(basis::Date(0)));
  EXPECT_EQ(read(R"("2001-01-01T00:00:00.5Z")"),
            DynamicValue(QStringLiteral("2001-01-01T00:00:00.5Z")))
      << "a fraction makes it no date, and it is no Base64 either";
  EXPECT_EQ(read("true"), DynamicValue(true));
  EXPECT_EQ(read("3"), DynamicValue(std::int64_t{3}));
  EXPECT_EQ(read("3.5"), DynamicValue(3.5));
  EXPECT_EQ(read(R"([1,"hi!"])"),
            DynamicValue(DynamicValue::Array{std::int64_t{1}, QStringLiteral("hi!")}));
  EXPECT_THROW(read("null"), basis::CodingException);
}

TEST(CodableDictionary, WholeMapsOrNothing) {
  const CodableDictionary empty;
  EXPECT_EQ(basis::encodeJsonBytes(empty), "{}");
  EXPECT_EQ(basis::decodeJsonBytes<CodableDictionary>(QByteArray("{}")), empty);

  CodableDictionary d;
  d.dictionary = {{"count", std::int64_t{2}},
                  {"name", QStringLiteral("Ann!")},
                  {"list", DynamicValue::Array{true}}};
  EXPECT_EQ(basis::decodeJsonBytes<CodableDictionary>(basis::encodeJsonBytes(d)), d);
  try {
    basis::decodeJsonBytes<CodableDictionary>(QByteArray(R"({"a":1,"b":null})"));
    FAIL() << "a null fails the whole dictionary";
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.path(), "b");
  }
}

} // namespace
