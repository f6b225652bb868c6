#include "ZentactModel/automation/transport/AutomationMachineValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::automation;
using JV = AutomationMachineJSONValue;

namespace {

JV parse(const char* text) {
  return JV::decode(QByteArray(text));
}

} // namespace

TEST(AutomationMachineJSON, NumbersDecodeAsIntegerWhenWhole) {
  struct Case {
    const char* text;
    JV expected;
  };
  const Case cases[] = {
      {"2.0", JV(std::int64_t{2})},
      {"-0", JV(std::int64_t{0})},
      {"1e3", JV(std::int64_t{1000})},
      {"2.5", JV(2.5)},
      {"1e-3", JV(0.001)},
      {"9223372036854775807", JV(std::numeric_limits<std::int64_t>::max())},
      {"-9223372036854775808", JV(std::numeric_limits<std::int64_t>::min())},
      {"9223372036854775808", JV(9223372036854775808.0)},
      {"true", JV(true)},
      {"\"1\"", JV(QStringLiteral("1"))},
      {"null", JV()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text), c.expected);
  }
  EXPECT_NE(JV(std::int64_t{1}), JV(1.0));
  EXPECT_NE(JV(true), JV(std::int64_t{1}));
}

TEST(AutomationMachineJSON, DecodingRefusesWhatItCannotHold) {
  for (const char* text : {"1e400", "", "[1,", "{\"a\":}", "nul"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parse(text), AutomationDecodingError);
  }
  try {
    parse("1e400");
  } catch (const AutomationDecodingError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("Unsupported machine JSON value")));
  }
}

TEST(AutomationMachineJSON, EncodingIsCompactAndRoundTrips) {
  const JV value = parse(R"({"a":[1,2.5,"x/y",true,null,{"b":"\"\n"}]})");
  EXPECT_EQ(value.encoded(), QByteArray(R"({"a":[1,2.5,"x\/y",true,null,{"b":"\"\n"}]})"));
  EXPECT_EQ(JV::decode(value.encoded()), value);
  // A whole double is written without a fraction and reads back as an integer.
  EXPECT_EQ(JV(2.0).encoded(), QByteArray("2"));
  EXPECT_EQ(JV::decode(JV(2.0).encoded()), JV(std::int64_t{2}));
  EXPECT_EQ(JV(QStringLiteral("é")).encoded(), QByteArray("\"é\""));
  const JV nan(JV::Array{JV(std::nan(""))});
  EXPECT_THROW(nan.encoded(), AutomationEncodingError);
  EXPECT_THROW(JV(std::numeric_limits<double>::infinity()).encoded(), AutomationEncodingError);
}

TEST(AutomationMachineJSON, EqualityOfDoublesAndContainers) {
  EXPECT_EQ(JV(0.0), JV(-0.0));
  EXPECT_NE(JV(std::nan("")), JV(std::nan("")));
  EXPECT_EQ(parse(R"({"a":1,"b":[1,2]})"), parse(R"({"b":[1,2],"a":1})"));
  EXPECT_NE(parse("[1,2]"), parse("[2,1]"));
  EXPECT_NE(parse(R"({"a":1})"), parse(R"({"a":1,"b":1})"));
}

TEST(AutomationMachineJSON, AccessorsAnswerOnlyForTheirCase) {
  EXPECT_FALSE(parse("[1]").objectValue());
  EXPECT_FALSE(parse("{}").arrayValue());
  EXPECT_FALSE(parse("1").stringValue());
  EXPECT_EQ(parse("\"a\"").stringValue(), QStringLiteral("a"));
  EXPECT_EQ(parse("[1]").arrayValue()->size(), 1u);
}

TEST(AutomationMachineJSON, PrettyPrintedAndPlainDescriptions) {
  EXPECT_EQ(JV(QStringLiteral("abc")).prettyPrintedString(), QStringLiteral("abc"));
  EXPECT_EQ(JV(5).prettyPrintedString(), QStringLiteral("5"));
  EXPECT_EQ(JV(2.0).prettyPrintedString(), QStringLiteral("2.0"));
  EXPECT_EQ(JV().prettyPrintedString(), QStringLiteral("<null>"));
  EXPECT_EQ(JV(false).prettyPrintedString(), QStringLiteral("false"));
  EXPECT_EQ(parse(R"({"b":[1],"a":"x"})").prettyPrintedString(),
            QStringLiteral("{\n  \"a\" : \"x\",\n  \"b\" : [\n    1\n  ]\n}"));
  const JV nan(JV::Array{JV(std::nan(""))});
  EXPECT_EQ(nan.prettyPrintedString(), QStringLiteral("(nan)"));
}

TEST(AutomationMachineJSON, FoundationObjectKeepsTheCases) {
  const basis::Value value = parse(R"({"a":[1,2.5,"t",false,null]})").foundationObject();
  const auto list = value.toDictionary()->value(QStringLiteral("a")).toArray().value();
  ASSERT_EQ(list.size(), 5);
  EXPECT_EQ(list[0].type(), basis::Value::Type::Integer);
  EXPECT_EQ(list[1].type(), basis::Value::Type::Real);
  EXPECT_EQ(list[2].type(), basis::Value::Type::String);
  EXPECT_EQ(list[3].type(), basis::Value::Type::Bool);
  EXPECT_EQ(list[4].type(), basis::Value::Type::Null);
}

TEST(AutomationMachineStructures, EncodeAndDecode) {
  const AutomationMachineRequest request(QStringLiteral("listContacts"), {});
  EXPECT_EQ(request.jsonValue().encoded(),
            QByteArray(R"({"arguments":{},"command":"listContacts"})"));
  EXPECT_EQ(AutomationMachineRequest::fromJSON(request.jsonValue()), request);

  const auto lenient = AutomationMachineRequest::fromJSON(
      parse(R"({"command":"c","arguments":{"a":1},"mcpServerVersion":5})"));
  EXPECT_FALSE(lenient.mcpServerVersion());
  EXPECT_EQ(AutomationMachineRequest::fromJSON(
                parse(R"({"command":"c","arguments":{},"mcpServerVersion":"1.0"})"))
                .mcpServerVersion(),
            QStringLiteral("1.0"));
  for (const char* bad : {R"({"command":"c"})", R"({"command":1,"arguments":{}})",
                          R"({"command":"c","arguments":[]})", "[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(AutomationMachineRequest::fromJSON(parse(bad)), AutomationDecodingError);
  }

  const AutomationMachineResponse nullResult(true, JV());
  EXPECT_EQ(nullResult.jsonValue().encoded(), QByteArray(R"({"ok":true,"result":null})"));
  EXPECT_FALSE(AutomationMachineResponse::fromJSON(nullResult.jsonValue()).result());

  const AutomationMachineResponse failed(
      false, std::nullopt,
      AutomationMachineError(QStringLiteral("notFound"), QStringLiteral("No."),
                             QStringLiteral("id 4")));
  EXPECT_EQ(AutomationMachineResponse::fromJSON(JV::decode(failed.jsonValue().encoded())), failed);
  for (const char* bad : {R"({"ok":1})", R"({})", R"({"ok":true,"error":"x"})",
                          R"({"ok":false,"error":{"code":"c","message":"m","details":5}})",
                          R"({"ok":false,"error":{"code":"c"}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(AutomationMachineResponse::fromJSON(parse(bad)), AutomationDecodingError);
  }
  EXPECT_EQ(AutomationMachineError::fromJSON(parse(R"({"code":"c","message":"m","details":null})")),
            AutomationMachineError(QStringLiteral("c"), QStringLiteral("m")));
}
