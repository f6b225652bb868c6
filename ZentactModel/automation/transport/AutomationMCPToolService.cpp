#include "AutomationMCPToolService.h"

namespace zentact::automation {

namespace {

using JV = AutomationMachineJSONValue;
using Reply = AutomationMCPToolService::Reply;

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;

Reply encodeReply(int status, const JV& message) {
  try {
    return Reply{status, message.encoded()};
  } catch (const AutomationEncodingError&) {
    return Reply{500, std::nullopt};
  }
}

JV errorMessage(const JV& id, int code, const QString& message) {
  return JV(JV::Object{
      {QStringLiteral("jsonrpc"), JV(QStringLiteral("2.0"))},
      {QStringLiteral("id"), id},
      {QStringLiteral("error"), JV(JV::Object{{QStringLiteral("code"), JV(code)},
                                              {QStringLiteral("message"), JV(message)}})}});
}

Reply errorReply(int status, const JV& id, int code, const QString& message) {
  return encodeReply(status, errorMessage(id, code, message));
}

JV successMessage(const JV& id, JV result) {
  return JV(JV::Object{{QStringLiteral("jsonrpc"), JV(QStringLiteral("2.0"))},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("result"), std::move(result)}});
}

JV toolResult(const QString& key, const JV& value, bool isError, const QString& text) {
  return JV(
      JV::Object{{QStringLiteral("structuredContent"), JV(JV::Object{{key, value}})},
                 {QStringLiteral("isError"), JV(isError)},
                 {QStringLiteral("content"),
                  JV(JV::Array{JV(JV::Object{{QStringLiteral("type"), JV(QStringLiteral("text"))},
                                             {QStringLiteral("text"), JV(text)}})})}});
}

} // namespace

const QStringList& AutomationMCPToolService::supportedProtocolVersions() {
  static const QStringList versions{QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18")};
  return versions;
}

AutomationMCPToolService::AutomationMCPToolService(QString name, QString version,
                                                   QString documentationURL,
                                                   const QByteArray& catalog,
                                                   qint64 maximumResponseBytes, Executor execute)
    : name_(std::move(name)),
      versionString_(std::move(version)),
      documentationURL_(std::move(documentationURL)),
      tools_(ToolMetadataDocument::decode(catalog).tools),
      maximumResponseBytes_(maximumResponseBytes),
      execute_(std::move(execute)) {
  JV::Array entries;
  entries.reserve(tools_.size());
  for (const auto& tool : tools_) entries.push_back(tool.toolsListEntry());
  entries_ = JV(std::move(entries));
}

Reply AutomationMCPToolService::toolResultReply(const JV& id, const ExecutionOutcome& outcome,
                                                const QString& name, qint64 limit) {
  const auto* response = std::get_if<AutomationMachineResponse>(&outcome);
  if (!response) {
    const bool cancelled = std::get<ExecutionFailure>(outcome) == ExecutionFailure::Cancelled;
    return errorReply(200, id, kInternalError,
                      cancelled ? QStringLiteral("Request cancelled")
                                : name + QStringLiteral(" could not execute the request"));
  }
  QString key;
  JV value;
  if (response->ok()) {
    key = QStringLiteral("result");
    value = response->result().value_or(JV());
  } else {
    key = QStringLiteral("error");
    JV::Object error;
    if (const auto& e = response->error()) {
      error = {{QStringLiteral("code"), JV(e->code())},
               {QStringLiteral("message"), JV(e->message())}};
      if (e->details()) error.emplace(QStringLiteral("details"), JV(*e->details()));
    } else {
      error = {{QStringLiteral("code"), JV(QStringLiteral("unexpectedError"))},
               {QStringLiteral("message"),
                JV(name + QStringLiteral(" could not complete the command."))}};
    }
    value = JV(std::move(error));
  }
  const bool isError = !response->ok();
  QByteArray payload;
  try {
    payload = value.encoded();
  } catch (const AutomationEncodingError&) {
    return errorReply(200, id, kInternalError,
                      name + QStringLiteral(" could not execute the request"));
  }
  if (payload.size() <= limit) {
    const QString forms[] = {
        QString::fromUtf8(payload),
        QStringLiteral("See structuredContent.") + key + QStringLiteral(" for the full response.")};
    for (const QString& text : forms) {
      const Reply reply =
          encodeReply(200, successMessage(id, toolResult(key, value, isError, text)));
      if (reply.body && reply.body->size() <= limit) return reply;
    }
  }
  const QString tooLarge =
      QStringLiteral("The response is too large. Request a smaller selection.");
  const JV error(JV::Object{{QStringLiteral("code"), JV(QStringLiteral("payloadTooLarge"))},
                            {QStringLiteral("message"), JV(tooLarge)}});
  return encodeReply(
      200, successMessage(id, toolResult(QStringLiteral("error"), error, true, tooLarge)));
}

void AutomationMCPToolService::reply(const QByteArray& body, const QStringList& protocolVersions,
                                     std::stop_token cancellation,
                                     std::function<void(Reply)> done) const {
  const JV null;
  JV message;
  try {
    message = JV::decode(body);
  } catch (const AutomationDecodingError&) {
    return done(errorReply(400, null, kParseError, QStringLiteral("Parse error")));
  }
  const auto* object = message.objectIfAny();
  const JV* jsonrpc = object ? member(*object, QStringLiteral("jsonrpc")) : nullptr;
  const JV* method = object ? member(*object, QStringLiteral("method")) : nullptr;
  if (!jsonrpc || jsonrpc->stringValue() != QStringLiteral("2.0") || !method ||
      !method->stringIfAny())
    return done(errorReply(400, null, kInvalidRequest, QStringLiteral("Invalid Request")));
  const QString methodName = *method->stringIfAny();

  const bool isInitialize = methodName == QLatin1String("initialize");
  if (protocolVersions.size() > 1 ||
      (protocolVersions.size() == 1 && !isInitialize &&
       !supportedProtocolVersions().contains(protocolVersions.front())))
    return done(
        errorReply(400, null, kInvalidRequest, QStringLiteral("Unsupported MCP protocol version")));

  const JV* idMember = member(*object, QStringLiteral("id"));
  if (!idMember) {
    if (methodName.startsWith(QLatin1String("notifications/")))
      return done(Reply{202, std::nullopt});
    return done(errorReply(400, null, kInvalidRequest, QStringLiteral("Missing request ID")));
  }
  if (idMember->kind() != JV::Kind::String && idMember->kind() != JV::Kind::Integer)
    return done(errorReply(400, null, kInvalidRequest, QStringLiteral("Invalid request ID")));
  const JV id = *idMember;

  JV::Object params;
  if (const JV* p = member(*object, QStringLiteral("params"))) {
    if (!p->objectIfAny())
      return done(errorReply(200, id, kInvalidParams, QStringLiteral("Invalid params")));
    params = *p->objectIfAny();
  }

  if (isInitialize) {
    const JV* requested = member(params, QStringLiteral("protocolVersion"));
    if (!requested || !requested->stringIfAny())
      return done(errorReply(200, id, kInvalidParams, QStringLiteral("Missing protocolVersion")));
    const QString negotiated = supportedProtocolVersions().contains(*requested->stringIfAny())
                                   ? *requested->stringIfAny()
                                   : supportedProtocolVersions().front();
    JV::Object serverInfo{{QStringLiteral("name"), JV(name_)},
                          {QStringLiteral("version"), JV(versionString_)}};
    if (negotiated == supportedProtocolVersions().front())
      serverInfo.emplace(QStringLiteral("websiteUrl"), JV(documentationURL_));
    JV result(JV::Object{{QStringLiteral("protocolVersion"), JV(negotiated)},
                         {QStringLiteral("capabilities"),
                          JV(JV::Object{{QStringLiteral("tools"), JV(JV::Object{})}})},
                         {QStringLiteral("serverInfo"), JV(std::move(serverInfo))},
                         {QStringLiteral("instructions"),
                          JV(QStringLiteral("For setup, tool examples, and access settings, see ") +
                             documentationURL_)}});
    return done(encodeReply(200, successMessage(id, std::move(result))));
  }
  if (methodName == QLatin1String("ping"))
    return done(encodeReply(200, successMessage(id, JV(JV::Object{}))));
  if (methodName == QLatin1String("tools/list"))
    return done(
        encodeReply(200, successMessage(id, JV(JV::Object{{QStringLiteral("tools"), entries_}}))));
  if (methodName != QLatin1String("tools/call"))
    return done(errorReply(200, id, kMethodNotFound, QStringLiteral("Method not found")));

  const ToolDefinition* tool = nullptr;
  if (const JV* toolName = member(params, QStringLiteral("name"));
      toolName && toolName->stringIfAny())
    for (const auto& candidate : tools_)
      if (candidate.toolName == *toolName->stringIfAny()) {
        tool = &candidate;
        break;
      }
  JV::Object arguments;
  bool argumentsOK = true;
  if (const JV* a = member(params, QStringLiteral("arguments"))) {
    if (a->objectIfAny())
      arguments = *a->objectIfAny();
    else
      argumentsOK = false;
  }
  if (!tool || !argumentsOK)
    return done(
        errorReply(200, id, kInvalidParams, QStringLiteral("Unknown tool or invalid arguments")));

  if (cancellation.stop_requested())
    return done(toolResultReply(id, ExecutionFailure::Cancelled, name_, maximumResponseBytes_));
  execute_(AutomationMachineRequest(tool->commandName, std::move(arguments)),
           [id, name = name_, limit = maximumResponseBytes_, done = std::move(done)](
               ExecutionOutcome outcome) { done(toolResultReply(id, outcome, name, limit)); });
}

} // namespace zentact::automation
