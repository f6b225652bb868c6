#include "ZentactModel/automation/transport/AutomationMCPToolService.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace zentact::automation;
using JV = AutomationMachineJSONValue;
using Service = AutomationMCPToolService;

namespace {

const char* kCatalog = R"({"tools":[{"commandName":"listTags","toolName":"list_tags","title":"T",
  "description":"D","annotations":{"readOnlyHint":true},"parameters":[]}]})";

JV parse(const QByteArray& text) {
  return JV::decode(text);
}

// A service whose executor records each request and answers with `answer`.
struct Fixture {
  explicit Fixture(qint64 limit = 8 * 1024 * 1024)
      : service(QStringLiteral("Zentact"), QStringLiteral("1.0.0"),
                QStringLiteral("https://example.org/mcp"), QByteArray(kCatalog), limit,
                [this](const AutomationMachineRequest& request, Service::Completion done) {
                  requests.push_back(request);
                  done(answer);
                }) {}

  Service::Reply send(const QByteArray& body, const QStringList& versions = {},
                      std::stop_token cancel = {}) {
    Service::Reply result;
    service.reply(body, versions, cancel, [&](Service::Reply r) { result = std::move(r); });
    return result;
  }
  JV call(const QByteArray& params = R"({"name":"list_tags"})") {
    const auto reply =
        send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + params + "}");
    EXPECT_EQ(reply.status, 200);
    return parse(*reply.body);
  }

  Service::ExecutionOutcome answer = AutomationMachineResponse(true);
  std::vector<AutomationMachineRequest> requests;
  Service service;
};

JV at(const JV& value, std::initializer_list<const char*> path) {
  JV current = value;
  for (const char* key : path) current = current.objectIfAny()->at(QString::fromLatin1(key));
  return current;
}

} // namespace

TEST(MCPToolService, ProtocolErrors) {
  struct Case {
    QByteArray body;
    QStringList versions;
    int status;
    QByteArray reply; // empty: no body
  };
  const QByteArray notJSON =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})";
  const auto invalid = [](const char* message, const char* id = "null", int code = -32600) {
    return QByteArray(R"({"jsonrpc":"2.0","id":)") + id + R"(,"error":{"code":)" +
           QByteArray::number(code) + R"(,"message":")" + message + R"("}})";
  };
  const QStringList two{QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18")};
  const QStringList old{QStringLiteral("2024-11-05")};
  const Case cases[] = {
      {"", {}, 400, notJSON},
      {"nope", {}, 400, notJSON},
      {"{}", {}, 400, invalid("Invalid Request")},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", {}, 400, invalid("Invalid Request")},
      {R"({"jsonrpc":2,"id":1,"method":"ping"})", {}, 400, invalid("Invalid Request")},
      {R"({"jsonrpc":"2.0","id":1,"method":3})", {}, 400, invalid("Invalid Request")},
      {R"({"jsonrpc":"2.0","id":7.5,"method":"ping"})", {}, 400, invalid("Invalid request ID")},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", {}, 400, invalid("Invalid request ID")},
      {R"({"jsonrpc":"2.0","method":"initialize"})", {}, 400, invalid("Missing request ID")},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", {}, 202, {}},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", old, 400,
       invalid("Unsupported MCP protocol version")},
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
       two, 400, invalid("Unsupported MCP protocol version")},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", old, 400,
       invalid("Unsupported MCP protocol version")},
      {R"({"jsonrpc":"2.0","id":1,"method":"notifications/initialized"})",
       {},
       200,
       invalid("Method not found", "1", -32601)},
      {R"({"jsonrpc":"2.0","id":"a","method":"ping","params":[]})",
       {},
       200,
       invalid("Invalid params", "\"a\"", -32602)},
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":5}})",
       {},
       200,
       invalid("Missing protocolVersion", "1", -32602)},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_tags","arguments":[]}})",
       {},
       200,
       invalid("Unknown tool or invalid arguments", "1", -32602)},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"nope"}})",
       {},
       200,
       invalid("Unknown tool or invalid arguments", "1", -32602)},
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})",
       {},
       200,
       R"({"jsonrpc":"2.0","id":7,"result":{}})"},
      {R"({"jsonrpc":"2.0","id":7.0,"method":"ping"})",
       {},
       200,
       R"({"jsonrpc":"2.0","id":7,"result":{}})"},
  };
  Fixture f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    const auto reply = f.send(c.body, c.versions);
    EXPECT_EQ(reply.status, c.status);
    if (c.reply.isEmpty())
      EXPECT_FALSE(reply.body);
    else
      EXPECT_EQ(parse(reply.body.value_or("")), parse(c.reply));
  }
  EXPECT_TRUE(f.requests.empty());
}

TEST(MCPToolService, InitializeNegotiatesTheVersion) {
  Fixture f;
  const auto older = parse(
      *f.send(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
            {QStringLiteral("2024-01-01")})
           .body);
  EXPECT_EQ(at(older, {"result", "protocolVersion"}), JV("2025-06-18"));
  EXPECT_EQ(at(older, {"result", "serverInfo"}), parse(R"({"name":"Zentact","version":"1.0.0"})"));
  const auto other = parse(
      *f.send(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})")
           .body);
  EXPECT_EQ(at(other, {"result"}),
            parse(R"({"protocolVersion":"2025-11-25","capabilities":{"tools":{}},
                      "serverInfo":{"name":"Zentact","version":"1.0.0","websiteUrl":"https://example.org/mcp"},
                      "instructions":"For setup, tool examples, and access settings, see https://example.org/mcp"})"));
  const auto list = parse(*f.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})").body);
  EXPECT_EQ(at(list, {"result", "tools"}), JV(JV::Array{f.service.tools().at(0).toolsListEntry()}));
}

TEST(MCPToolService, ToolCallsCarryTheMachineResponse) {
  Fixture f;
  f.answer = AutomationMachineResponse(true);
  EXPECT_EQ(
      at(f.call(), {"result"}),
      parse(
          R"({"structuredContent":{"result":null},"isError":false,"content":[{"type":"text","text":"null"}]})"));
  ASSERT_EQ(f.requests.size(), 1u);
  EXPECT_EQ(f.requests[0], AutomationMachineRequest(QStringLiteral("listTags"), {}));

  f.call(R"({"name":"list_tags","arguments":{"Any Key":[1]}})");
  EXPECT_EQ(f.requests.back().arguments(), *parse(R"({"Any Key":[1]})").objectIfAny());

  f.answer = AutomationMachineResponse(false, JV(1));
  EXPECT_EQ(
      at(f.call(), {"result"}),
      parse(
          R"({"structuredContent":{"error":{"code":"unexpectedError","message":"Zentact could not complete the command."}},
                      "isError":true,"content":[{"type":"text","text":"{\"code\":\"unexpectedError\",\"message\":\"Zentact could not complete the command.\"}"}]})"));
  f.answer = AutomationMachineResponse(
      false, std::nullopt,
      AutomationMachineError(QStringLiteral("notFound"), QStringLiteral("m"), QStringLiteral("d")));
  EXPECT_EQ(at(f.call(), {"result", "structuredContent"}),
            parse(R"({"error":{"code":"notFound","message":"m","details":"d"}})"));

  const auto failure = [&](Service::ExecutionOutcome outcome, std::stop_token cancel = {}) {
    f.answer = std::move(outcome);
    return parse(
        *f.send(R"({"jsonrpc":"2.0","id":"x","method":"tools/call","params":{"name":"list_tags"}})",
                {}, cancel)
             .body);
  };
  EXPECT_EQ(
      failure(Service::ExecutionFailure::Failed),
      parse(
          R"({"jsonrpc":"2.0","id":"x","error":{"code":-32603,"message":"Zentact could not execute the request"}})"));
  EXPECT_EQ(at(failure(Service::ExecutionFailure::Cancelled), {"error", "message"}),
            JV("Request cancelled"));
  EXPECT_EQ(at(failure(AutomationMachineResponse(true, JV(std::nan("")))), {"error", "message"}),
            JV("Zentact could not execute the request"));
  // A cancelled task never reaches the executor.
  std::stop_source stop;
  stop.request_stop();
  const auto before = f.requests.size();
  EXPECT_EQ(at(failure(AutomationMachineResponse(true), stop.get_token()), {"error", "message"}),
            JV("Request cancelled"));
  EXPECT_EQ(f.requests.size(), before);
}

TEST(MCPToolService, ResultsStayWithinTheByteLimit) {
  constexpr qint64 kLimit = 1000;
  const auto textOf = [](const JV& reply) {
    return *at(reply, {"result"})
                .objectIfAny()
                ->at(QStringLiteral("content"))
                .arrayIfAny()
                ->at(0)
                .objectIfAny()
                ->at(QStringLiteral("text"))
                .stringIfAny();
  };
  const auto withPayload = [](qint64 bytes) { // a string result whose JSON is `bytes` long
    return AutomationMachineResponse(true, JV(QString(bytes - 2, u'a')));
  };
  Fixture f(kLimit);
  f.answer = withPayload(100);
  EXPECT_EQ(textOf(f.call()).size(), 100);
  f.answer = withPayload(kLimit / 2 + 50);
  EXPECT_EQ(textOf(f.call()),
            QStringLiteral("See structuredContent.result for the full response."));
  const QString tooLarge =
      QStringLiteral("The response is too large. Request a smaller selection.");
  for (const qint64 bytes : {kLimit, kLimit + 1}) {
    f.answer = withPayload(bytes);
    const auto reply = f.call();
    EXPECT_EQ(textOf(reply), tooLarge);
    EXPECT_EQ(at(reply, {"result", "structuredContent", "error", "code"}), JV("payloadTooLarge"));
    EXPECT_EQ(at(reply, {"result", "isError"}), JV(true));
  }
  Fixture zero(0);
  EXPECT_EQ(textOf(zero.call()), tooLarge);
  // Every reply that is not the too-large form fits the limit exactly or below.
  for (qint64 bytes = 300; bytes < 700; bytes += 7) {
    f.answer = withPayload(bytes);
    const auto reply =
        f.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_tags"}})");
    if (textOf(parse(*reply.body)) != tooLarge) EXPECT_LE(reply.body->size(), kLimit);
  }
}

TEST(MCPToolService, RefusesACatalogThatDoesNotDecode) {
  EXPECT_THROW(Service(QStringLiteral("Z"), QStringLiteral("1"), QStringLiteral("u"),
                       QByteArray(R"({"tools":[{}]})"), 10,
                       [](const AutomationMachineRequest&, Service::Completion) {}),
               AutomationDecodingError);
}

// The shipped catalog: one tool per command of the automation API, with its arguments.
TEST(MCPToolCatalog, ShippedCatalogCoversEveryCommand) {
  QFile file(QStringLiteral(ZENTACT_TEST_DATA_DIR
                            "/../automation/transport/Resources/tool-metadata.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto document = ToolMetadataDocument::decode(file.readAll());
  const QStringList query{"addressBookIDs", "smartFilterID", "tagsAny",      "tagsAll",
                          "tagsExactly",    "tagScope",      "company",      "email",
                          "phone",          "phoneCountry",  "hasFields",    "lacksFields",
                          "birthdayStart",  "birthdayEnd",   "createdSince", "modifiedSince",
                          "sort",           "descending",    "offset",       "limit",
                          "includePrivate", "timeZone"};
  const std::map<QString, QStringList> commands{
      {"listAddressBooks", {"accountID", "writableOnly", "offset", "limit"}},
      {"listTags", {"addressBookIDs", "scope", "includePrivate", "offset", "limit"}},
      {"listSmartFilters", {"offset", "limit"}},
      {"searchContacts", QStringList{"text", "includeAllCards"} + query},
      {"getContact", {"contactID", "includeAllCards", "includePrivate"}},
      {"selectedContacts", {"includeAllCards", "includePrivate", "offset", "limit"}},
      {"listUpcomingDates",
       {"start", "end", "kinds", "addressBookIDs", "timeZone", "offset", "limit"}},
      {"queryActivity", {"contactID", "kinds", "start", "end", "limit"}},
      {"exportContacts",
       {"contactIDs", "addressBookID", "tag", "mergeLinked", "includeNotes", "includePhotos",
        "outputFile", "overwrite"}},
      {"getContactPhoto", {"contactID", "outputFile", "overwrite"}},
      {"compareAddressBooks",
       {"sourceAddressBookID", "targetAddressBookID", "matchBy", "offset", "limit"}},
      {"listContacts", QStringList{"view"} + query},
      {"openContact", {"contactID", "floating"}},
      {"showSmartFilter", {"smartFilterID"}},
      {"createContact", {"contact", "addressBookID"}},
      {"createContactFromText", {"text", "addressBookID"}},
      {"parseContactText", {"text", "addressBookID"}},
      {"importContacts", {"vcardText", "inputFile", "addressBookID"}},
      {"updateContact", {"changes", "contactID"}},
      {"addContactField", {"field", "contactID"}},
      {"updateContactField", {"contactID", "fieldID", "changes"}},
      {"removeContactField", {"contactID", "fieldID"}},
      {"appendNote", {"contactID", "text", "dated", "private"}},
      {"addTags", {"contactIDs", "tags", "scope"}},
      {"removeTags", {"contactIDs", "tags", "scope"}},
      {"moveContacts", {"contactIDs", "addressBookID"}},
      {"setContactPhoto", {"inputFile", "contactID"}},
      {"duplicateContact", {"contactID", "addressBookID"}},
      {"linkContacts", {"contactIDs"}},
      {"unlinkContacts", {"contactIDs", "includeLinkedCards"}},
      {"mergeContacts", {"contactIDs", "includeLinkedCards"}},
      {"updateContacts", {"updates"}},
      {"deleteContacts", {"contactIDs", "includeLinkedCards"}},
  };
  const std::set<QString> destructive{"deleteContacts", "mergeContacts", "removeContactField",
                                      "unlinkContacts"};
  ASSERT_EQ(document.tools.size(), commands.size());
  std::set<QString> seen;
  for (const auto& tool : document.tools) {
    SCOPED_TRACE(tool.commandName.toStdString());
    ASSERT_TRUE(commands.contains(tool.commandName));
    EXPECT_TRUE(seen.insert(tool.toolName).second);
    QStringList names;
    for (const auto& p : tool.parameters) names << p.name;
    EXPECT_EQ(names, commands.at(tool.commandName));
    EXPECT_EQ(tool.annotations.destructiveHint.value_or(false),
              destructive.contains(tool.commandName));
    EXPECT_EQ(at(tool.toolsListEntry(), {"inputSchema", "additionalProperties"}), JV(false));
  }
}
