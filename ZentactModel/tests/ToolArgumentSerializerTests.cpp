#include "ZentactModel/automation/transport/ToolArgumentSerializer.h"

#include <gtest/gtest.h>

using namespace zentact::automation;
using JV = AutomationMachineJSONValue;

namespace {

ToolDefinition tool(const char* parameters) {
  const QByteArray text = QByteArray(R"({"tools":[{"commandName":"c","toolName":"t","title":"",
      "description":"","annotations":{},"parameters":)") +
                          parameters + "}]}";
  return ToolMetadataDocument::decode(text).tools.at(0);
}

AutomationMachineArguments args(const char* json) {
  return *JV::decode(QByteArray(json)).objectIfAny();
}

const ToolDefinition kContacts = tool(R"([
  {"name":"contact_ids","key":"contactIDs","description":"","required":true,"schema":{},
   "acceptedKeys":["ids","people"]},
  {"name":"tags","key":"tags","description":"","required":false,"schema":{},"transport":{"array":"csv"}},
  {"name":"raw","key":"raw","description":"","required":false,"schema":{},"transport":{"array":"CSV"}},
  {"name":"plain","key":"plain","description":"","required":false,"schema":{}}])");

} // namespace

TEST(ToolArgumentSerializer, FindsParametersUnderEverySpelling) {
  const ToolArgumentSerializer serializer;
  for (const char* key :
       {"contactIDs", "contact_ids", "ContactIDs", "contact-ids", "Contact IDs", "ids", "PEOPLE"}) {
    SCOPED_TRACE(key);
    const auto result = serializer.serializeArguments(
        kContacts, AutomationMachineArguments{{QString::fromLatin1(key), JV("x")}});
    EXPECT_EQ(result, args(R"({"contact_ids":"x"})"));
  }
  EXPECT_EQ(serializer.serializeArguments(kContacts, args(R"({"contactids":1,"contactIDs":2})")),
            args(R"({"contact_ids":2})"));
  EXPECT_EQ(serializer.serializeArguments(kContacts, args(R"({"ids":1,"contactIds":2})")),
            args(R"({"contact_ids":2})")); // the name's loose match wins over an alias
  EXPECT_TRUE(serializer.serializeArguments(kContacts, args(R"({"other":1})")).empty());
  EXPECT_TRUE(serializer.serializeArguments(kContacts, {}).empty());
  EXPECT_TRUE(serializer.serializeArguments(tool("[]"), args(R"({"a":1})")).empty());
}

TEST(ToolArgumentSerializer, CsvTransport) {
  const ToolArgumentSerializer serializer;
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"({"tags":["a",1,"b"]})", R"({"tags":"a, b"})"},
      {R"({"tags":[]})", R"({"tags":""})"},
      {R"({"tags":"a"})", R"({"tags":"a"})"},
      {R"({"tags":{"a":1}})", R"({"tags":{"a":1}})"},
      {R"({"raw":["a","b"]})", R"({"raw":["a","b"]})"},
      {R"({"plain":["a","b"]})", R"({"plain":["a","b"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(serializer.serializeArguments(kContacts, args(c.in)), args(c.out));
  }
}
