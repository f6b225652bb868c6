#include "ZentactModel/automation/transport/ToolCatalog.h"

#include <gtest/gtest.h>

using namespace zentact::automation;
using JV = AutomationMachineJSONValue;

namespace {

JV parse(const char* text) {
  return JV::decode(QByteArray(text));
}

// One tool wrapped into a catalog; `tool` is the JSON of its changing members.
ToolDefinition decodeTool(const QString& tool) {
  const QString text = QStringLiteral(R"({"tools":[{"commandName":"c","toolName":"t","title":"T",
      "description":"D","annotations":{},"parameters":[]%1}]})")
                           .arg(tool);
  return ToolMetadataDocument::decode(text.toUtf8()).tools.at(0);
}

JV inputSchema(const ToolDefinition& tool) {
  return tool.toolsListEntry().objectIfAny()->at(QStringLiteral("inputSchema"));
}

JV renderedSchema(const char* schema) {
  return JV(ToolSchemaDescriptor::fromJSON(parse(schema), {})->jsonSchema(std::nullopt));
}

} // namespace

TEST(ToolCatalog, EntryOfAToolWithoutParameters) {
  const auto tool = decodeTool({});
  EXPECT_EQ(tool.toolsListEntry(), parse(R"({"name":"t","title":"T","description":"D",
                      "inputSchema":{"type":"object","properties":{}},"annotations":{}})"));
}

TEST(ToolCatalog, RequiredKeysAndConstraints) {
  const QString parameters = QStringLiteral(
      R"(,"parameters":[{"name":"a_1","key":"a","description":"first","required":%1,"schema":{"type":"string"}},
                        {"name":"b","key":"b","description":"","required":false,"schema":{"type":"integer"}}])");
  // No required parameter: the constraints' "required" stays.
  EXPECT_EQ(
      inputSchema(decodeTool(
          parameters.arg(QStringLiteral("false")) +
          QStringLiteral(
              R"(,"inputSchemaConstraints":{"required":["b"],"additionalProperties":false})"))),
      parse(R"({"type":"object","required":["b"],"additionalProperties":false,
                      "properties":{"a":{"type":"string","description":"first"},"b":{"type":"integer"}}})"));
  // A required parameter replaces it.
  EXPECT_EQ(inputSchema(decodeTool(
                parameters.arg(QStringLiteral("true")) +
                QStringLiteral(
                    R"(,"inputSchemaConstraints":{"required":["b"],"type":"x","properties":{}})"))),
            parse(R"({"type":"x","properties":{},"required":["a"]})"));
  // The same key twice: the later schema wins, and a required key is listed twice.
  const auto twice = decodeTool(QStringLiteral(
      R"(,"parameters":[{"name":"a","key":"k","description":"","required":true,"schema":{"type":"string"}},
                        {"name":"b","key":"k","description":"","required":true,"schema":{"type":"integer"}}])"));
  EXPECT_EQ(
      inputSchema(twice),
      parse(R"({"type":"object","properties":{"k":{"type":"integer"}},"required":["k","k"]})"));
}

TEST(ToolCatalog, SchemaRendering) {
  struct Case {
    const char* schema;
    const char* rendered;
  };
  const Case cases[] = {
      {R"({"type":"object","items":{"type":"string"}})", R"({"type":"object"})"},
      {R"({"type":"array","items":{"type":"string","description":"dropped"}})",
       R"({"type":"array","items":{"type":"string"}})"},
      {R"({"type":"Array","items":{"type":"string"}})", R"({"type":"Array"})"},
      {R"({"enum":[],"required":[],"oneOf":[],"properties":{},"pattern":"","examples":[]})",
       R"({"pattern":"","examples":[]})"},
      {R"({"minimum":0,"maximum":2.5})", R"({"minimum":0,"maximum":2.5})"},
      {R"({"minimum":2.0,"maxItems":3,"minLength":1})",
       R"({"minimum":2,"maxItems":3,"minLength":1})"},
      {R"({"default":null,"type":""})", R"({})"},
      {R"({"default":false,"format":"date","additionalProperties":false})",
       R"({"default":false,"format":"date","additionalProperties":false})"},
      {R"({"oneOf":[{"type":"string"},{"type":"array","items":{"type":"integer"}}],"enum":["a"],
           "properties":{"p":{"type":"string","description":"x"}},"required":["p"]})",
       R"({"oneOf":[{"type":"string"},{"type":"array","items":{"type":"integer"}}],"enum":["a"],
           "properties":{"p":{"type":"string"}},"required":["p"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema);
    EXPECT_EQ(renderedSchema(c.schema), parse(c.rendered));
  }
}

TEST(ToolCatalog, Annotations) {
  EXPECT_EQ(decodeTool({}).annotations.jsonValue(), parse("{}"));
  const auto annotations =
      ToolAnnotations::fromJSON(parse(R"({"readOnlyHint":true,"openWorldHint":null})"), {});
  EXPECT_EQ(annotations.jsonValue(), parse(R"({"readOnlyHint":true})"));
}

TEST(ToolCatalog, MalformedCatalogsFailAsAWhole) {
  const char* bad[] = {
      R"({"tools":[{"commandName":"c","toolName":"t","title":"T","description":"D","parameters":[]}]})",
      R"({"tools":[{"commandName":"c","toolName":"t","title":"T","description":"D","annotations":{},
         "parameters":[{"name":"n","description":"","required":true,"schema":{}}]}]})",
      R"({"tools":[{"commandName":"c","toolName":null,"title":"T","description":"D","annotations":{},"parameters":[]}]})",
      R"({"tools":[{"commandName":"c","toolName":"t","title":"T","description":"D","annotations":{},
         "parameters":[{"name":"n","key":"k","description":"","required":true,"schema":{"maxItems":1.5}}]}]})",
      R"({"tools":{}})",
      "not json",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ToolMetadataDocument::decode(QByteArray(text)), AutomationDecodingError);
  }
}

TEST(ToolCatalog, DeepItemChainIsReleasedWithoutRecursion) {
  auto root = std::make_shared<ToolSchemaDescriptor>();
  ToolSchemaDescriptor* level = root.get();
  for (int i = 0; i < 200000; ++i) {
    auto next = std::make_shared<ToolSchemaDescriptor>();
    ToolSchemaDescriptor* raw = next.get();
    level->items = std::move(next);
    level = raw;
  }
  auto kept = level->items = std::make_shared<ToolSchemaDescriptor>();
  root.reset();
  EXPECT_EQ(kept.use_count(), 1); // the shared tail outlives the chain
}
