#pragma once
// The protocol logic of the MCP server: answers one JSON-RPC 2.0 message (the body of one
// HTTP POST) with an HTTP status and an optional reply body. initialize, ping and
// tools/list are answered here; tools/call hands a machine request to the executor and
// packs its response into a tool result that stays within the byte limit. Everything else
// about HTTP (host, origin, keys, sizes, content types) belongs to the endpoint.
//
// Threads: built and called on the main thread; the executor is called there and may
// complete later, so several calls can be in progress and finish in any order. The
// service keeps nothing per client and never changes after construction; a pending call
// holds what it needs, so the service may go before the executor completes.

#include "ZentactModel/automation/transport/AutomationMachineValues.h"
#include "ZentactModel/automation/transport/ToolCatalog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>
#include <variant>

namespace zentact::automation {

class AutomationMCPToolService {
public:
  struct Reply {
    int status = 0;
    std::optional<QByteArray> body;
  };
  // Why an execution ended without a response.
  enum class ExecutionFailure { Cancelled, Failed };
  using ExecutionOutcome = std::variant<AutomationMachineResponse, ExecutionFailure>;
  using Completion = std::function<void(ExecutionOutcome)>;
  // Runs one machine request; calls the completion exactly once, now or later.
  using Executor = std::function<void(const AutomationMachineRequest&, Completion)>;

  // Latest first; the first is offered to clients that ask for another.
  static const QStringList& supportedProtocolVersions();

  // Throws AutomationDecodingError when the catalog does not decode.
  AutomationMCPToolService(QString name, QString version, QString documentationURL,
                           const QByteArray& catalog, qint64 maximumResponseBytes,
                           Executor execute);

  // `protocolVersions` are the values of every MCP-Protocol-Version header, in order.
  // `cancellation` is asked once, just before the executor runs. `done` is called
  // exactly once.
  void reply(const QByteArray& body, const QStringList& protocolVersions,
             std::stop_token cancellation, std::function<void(Reply)> done) const;

  const QString& name() const { return name_; }
  const QString& versionString() const { return versionString_; }
  const QString& documentationURL() const { return documentationURL_; }
  const std::vector<ToolDefinition>& tools() const { return tools_; }
  const AutomationMachineJSONValue& entries() const { return entries_; }
  qint64 maximumResponseBytes() const { return maximumResponseBytes_; }

  // The tool result of a machine response within `limit` bytes, as a whole reply.
  static Reply toolResultReply(const AutomationMachineJSONValue& id,
                               const ExecutionOutcome& outcome, const QString& name, qint64 limit);

private:
  QString name_;
  QString versionString_;
  QString documentationURL_;
  std::vector<ToolDefinition> tools_;
  AutomationMachineJSONValue entries_;
  qint64 maximumResponseBytes_;
  Executor execute_;
};

} // namespace zentact::automation
