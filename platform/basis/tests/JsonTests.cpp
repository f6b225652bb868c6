#include "basis/values/JsonCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using basis::Json;
using basis::JsonException;
using basis::Value;

namespace {

TEST(JsonTest, ValuesReadAndWriteWithTheirKinds) {
  const struct {
    const char* text;
    Value value;
    const char* writtenBack;
    const char* proves;
  } rows[] = {
      {"3", Value(3), "3", "an integer stays an integer"},
      {"3.0", Value(3.0), "3.0", "a real stays a real, even when integral"},
      {"true", Value(true), "true", "a bool is no number"},
      {"null", Value(), "null", "null"},
      {"18446744073709551615", Value(std::numeric_limits<std::uint64_t>::max()),
       "18446744073709551615", "uint64 beyond int64"},
      {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min()),
       "-9223372036854775808", "int64 minimum"},
      {"0.1", Value(0.1), "0.1", "shortest real text"},
      {R"("\ud83d\ude00 \u00e9")", Value("\U0001F600 \u00e9"), "\"\U0001F600 \u00e9\"",
       "escapes read, UTF-8 written"},
      {R"({"b":[1,{"c":null}],"a":"x"})",
       Value(Value::Dictionary{{"b", Value::Array{1, Value::Dictionary{{"c", Value()}}}},
                               {"a", "x"}}),
       R"({"a":"x","b":[1,{"c":null}]})", "a Value dictionary writes its keys sorted"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    const Value v = basis::readJson(row.text);
    EXPECT_EQ(v, row.value) << v.debugDescription().toStdString();
    EXPECT_EQ(v.type(), row.value.type());
    EXPECT_EQ(basis::writeJson(row.value), QByteArray(row.writtenBack));
  }
  EXPECT_TRUE(basis::readJson("9223372036854775807").isUnsigned() == false);
}

TEST(JsonTest, OrderedJsonKeepsTheWritersKeyOrder) {
  const QByteArray text = R"({"zeta":1,"alpha":{"y":2,"x":3},"mid":[]})";
  EXPECT_EQ(basis::serializeJson(basis::parseJson(text)), text);
  Json built;
  built["second"] = 2;
  built["first"] = 1;
  EXPECT_EQ(basis::serializeJson(built), QByteArray(R"({"second":2,"first":1})"));
  EXPECT_EQ(basis::serializeJson(built, 2), QByteArray("{\n  \"second\": 2,\n  \"first\": 1\n}"));
}

TEST(JsonTest, ErrorsNameThePlace) {
  const struct {
    QByteArray text;
    const char* message;
  } parse[] = {
      {"", "line 1, column 1"},
      {"[1,]", "line 1, column 4"},
      {"{\"a\" 1}", "line 1, column 6"},
      {"{\n\"a\": tru}", "line 2, column 9"},
      {"\"\xff\"", "ill-formed UTF-8"},
      {"1 2", "end of input"},
      {"1e400", "overflow"},
      {QByteArray(600, '[') + QByteArray(600, ']'), "deeper than 512"},
  };
  for (const auto& row : parse) {
    try {
      basis::parseJson(row.text);
      ADD_FAILURE() << "parsed: " << row.text.toStdString();
    } catch (const JsonException& e) {
      EXPECT_TRUE(e.message().contains(QLatin1String(row.message))) << e.message().toStdString();
    }
  }
  Value withDate;
  withDate.insert(QStringLiteral("a"), Value::Array{1, basis::Date(0)});
  const struct {
    Value value;
    const char* message;
  } write[] = {
      {withDate, "a[1]: a date has no JSON form"},
      {Value(Value::Dictionary{{"d", QByteArray("x")}}), "d: data has no JSON form"},
      {Value(Value::Array{std::nan("")}), "[0]: nan has no JSON form"},
      {Value(Value::Array{INFINITY}), "[0]: inf has no JSON form"},
      {Value(QString(QChar(0xDC00))), "string with a lone surrogate has no JSON form"},
  };
  for (const auto& row : write) {
    try {
      basis::writeJson(row.value);
      ADD_FAILURE() << "wrote: " << row.value.debugDescription().toStdString();
    } catch (const JsonException& e) {
      EXPECT_EQ(e.message(), QLatin1String(row.message));
    }
  }
}

struct Contact {
  QString name;
  std::vector<QString> emails;
  std::optional<int> age;
  QByteArray photo;
};

void jsonEncode(basis::JsonEncoder& out, const Contact& c) {
  out.set("name", c.name);
  out.set("emails", c.emails);
  out.setIfPresent("age", c.age);
  out.set("photo", c.photo);
}

void jsonDecode(const basis::JsonDecoder& in, Contact& c) {
  c.name = in.get<QString>("name");
  c.emails = in.getIfPresent<std::vector<QString>>("emails").value_or(std::vector<QString>{});
  c.age = in.getIfPresent<int>("age");
  c.photo = in.getIfPresent<QByteArray>("photo").value_or(QByteArray());
}

struct Book {
  QList<Contact> contacts;
  QMap<QString, std::uint8_t> tags;
};

void jsonEncode(basis::JsonEncoder& out, const Book& b) {
  out.set("contacts", b.contacts);
  out.set("tags", b.tags);
}

void jsonDecode(const basis::JsonDecoder& in, Book& b) {
  b.contacts = in.get<QList<Contact>>("contacts");
  b.tags =
      in.getIfPresent<QMap<QString, std::uint8_t>>("tags").value_or(QMap<QString, std::uint8_t>{});
}

TEST(JsonCodingTest, RecordsRoundTripInFieldOrder) {
  Book book;
  book.contacts.append(Contact{
      QStringLiteral("Zoë"), {QStringLiteral("z@example.com")}, 41, QByteArray("\x01\x02", 2)});
  book.contacts.append(Contact{QStringLiteral("Al"), {}, std::nullopt, {}});
  book.tags.insert(QStringLiteral("b"), 2);
  const QByteArray text = basis::encodeJsonBytes(book);
  EXPECT_EQ(text,
            QByteArray(
                R"({"contacts":[{"name":"Zoë","emails":["z@example.com"],"age":41,"photo":"AQI="},)"
                R"({"name":"Al","emails":[],"photo":""}],"tags":{"b":2}})"));
  const Book back = basis::decodeJsonBytes<Book>(text);
  ASSERT_EQ(back.contacts.size(), 2);
  EXPECT_EQ(back.contacts[0].name, QStringLiteral("Zoë"));
  EXPECT_EQ(back.contacts[0].age, 41);
  EXPECT_EQ(back.contacts[0].photo, QByteArray("\x01\x02", 2));
  EXPECT_EQ(back.contacts[1].age, std::nullopt);
  EXPECT_EQ(back.tags.value(QStringLiteral("b")), 2);
}

TEST(JsonCodingTest, DecodingErrorsCarryTheCodingPath) {
  const struct {
    const char* json;
    const char* message;
    const char* proves;
  } rows[] = {
      {R"({"contacts":[{"name":"a"},{"name":"b"},{"name":7}]})",
       "contacts[2].name: expected string, found number", "wrong kind deep inside"},
      {R"({"contacts":[{"name":"a"},{}]})", "contacts[1].name: missing", "missing key"},
      {R"({"contacts":{}})", "contacts: expected array, found object",
       "object where an array belongs"},
      {R"({"contacts":[{"name":"a","age":4.5}]})", "contacts[0].age: expected integer, found 4.5",
       "4.5 is no integer"},
      {R"({"contacts":[{"name":"a","age":4.0}]})", "", "4.0 is the integer 4"},
      {R"({"contacts":[{"name":"a","age":true}]})",
       "contacts[0].age: expected integer, found boolean", "a bool is no integer"},
      {R"({"contacts":[{"name":"a","age":3000000000}]})", "contacts[0].age: integer out of range",
       "beyond int"},
      {R"({"contacts":[],"tags":{"x":256}})", "tags.x: integer out of range", "beyond uint8"},
      {R"({"contacts":[],"tags":{"x":-1}})", "tags.x: integer out of range",
       "negative into unsigned"},
      {R"({"contacts":[{"name":"a","photo":"AQI"}]})", "contacts[0].photo: invalid Base64",
       "strict Base64"},
      {R"([])", "expected object, found array", "the top has an empty path"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    try {
      basis::decodeJsonBytes<Book>(row.json);
      EXPECT_STREQ(row.message, "");
    } catch (const basis::CodingException& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(row.message));
    }
  }
}

TEST(JsonCodingTest, EncodingErrorsCarryTheCodingPath) {
  Book book;
  book.contacts.append(Contact{QString(QChar(0xD800)), {}, {}, {}});
  try {
    basis::encodeJson(book);
    ADD_FAILURE() << "encoded a lone surrogate";
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.path(), QStringLiteral("contacts[0].name"));
  }
  try {
    basis::encodeJson(std::vector<double>{1.0, NAN});
    ADD_FAILURE() << "encoded NaN";
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("[1]: nan has no JSON form"));
  }
}

} // namespace
