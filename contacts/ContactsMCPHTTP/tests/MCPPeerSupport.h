#pragma once
// What the endpoint's peer tests share: running another program (the MCP SDK client
// under node, the command-line program) on a thread of its own while the test pumps
// the main queue, and a fake executor that answers by command.

#include "ZentactModel/automation/transport/AutomationMCPToolService.h"
#include "basis/dispatch/DispatchQueue.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace zentact::mcptest {

inline const char* const kNode = "/usr/bin/node";

struct ProcessResult {
  int status = -1; // the exit status; -1 when the program could not run or was killed
  QByteArray output;
  QByteArray error;
};

// Runs `argv` with `input` on its standard input. The end wakes the main queue, so a
// test can pump it until the future is ready.
inline std::future<ProcessResult> startProcess(std::vector<std::string> argv,
                                               QByteArray input = {}) {
  auto promise = std::make_shared<std::promise<ProcessResult>>();
  auto future = promise->get_future();
  std::thread([argv = std::move(argv), input = std::move(input), promise] {
    ProcessResult result;
    QTemporaryDir dir;
    const QByteArray in = dir.filePath(QStringLiteral("in")).toLocal8Bit();
    const QByteArray out = dir.filePath(QStringLiteral("out")).toLocal8Bit();
    const QByteArray err = dir.filePath(QStringLiteral("err")).toLocal8Bit();
    {
      QFile file(QString::fromLocal8Bit(in));
      if (file.open(QIODevice::WriteOnly)) file.write(input);
    }
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fds[] = {::open(in.constData(), O_RDONLY),
                         ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                         ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
      for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    }
    for (auto [path, into] : {std::pair{out, &result.output}, std::pair{err, &result.error}}) {
      QFile file(QString::fromLocal8Bit(path));
      if (file.open(QIODevice::ReadOnly)) *into = file.readAll();
    }
    promise->set_value(std::move(result));
    basis::DispatchQueue::main().async([] {});
  }).detach();
  return future;
}

// A loopback port that was free a moment ago and on which nothing listens.
inline quint16 unusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  quint16 port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// The folder of the SDK client's scripts, and where scripts/setup installed the SDK.
inline std::string sdkScript(const char* name) {
  return std::string(ZENTACT_MCP_SDK_SCRIPTS) + "/" + name;
}

// Why the SDK client cannot run here, or empty when it can.
inline std::string sdkClientMissing() {
  if (::access(kNode, X_OK) != 0)
    return "node is not installed at /usr/bin/node: run scripts/setup";
  const std::string package = std::string(ZENTACT_MCP_SDK_CLIENT_DIR) +
                              "/node_modules/@modelcontextprotocol/sdk/package.json";
  if (::access(package.c_str(), R_OK) != 0) {
    return "the MCP SDK client is not installed in " + std::string(ZENTACT_MCP_SDK_CLIENT_DIR) +
           ": run scripts/setup (it runs npm ci there)";
  }
  ::setenv("ZENTACT_MCP_SDK_CLIENT_DIR", ZENTACT_MCP_SDK_CLIENT_DIR, 1);
  return {};
}

// A fake executor: list_address_books answers with its arguments, delete_contacts with
// a command error, get_contact with a result of the size asked for in "contactID".
struct FakeExecutor {
  std::vector<automation::AutomationMachineRequest> requests;

  automation::AutomationMCPToolService::Executor executor() {
    return [this](const automation::AutomationMachineRequest& request,
                  automation::AutomationMCPToolService::Completion done) {
      using automation::AutomationMachineJSONValue;
      using automation::AutomationMachineResponse;
      requests.push_back(request);
      if (request.command() == QLatin1String("deleteContacts")) {
        return done(AutomationMachineResponse(
            false, std::nullopt,
            automation::AutomationMachineError(QStringLiteral("contactNotFound"),
                                               QStringLiteral("No contact matches."),
                                               QStringLiteral("x-1"))));
      }
      if (request.command() == QLatin1String("getContact")) {
        const auto* id = request.arguments().count(QStringLiteral("contactID"))
                             ? request.arguments().at(QStringLiteral("contactID")).stringIfAny()
                             : nullptr;
        const qsizetype size = id ? id->toLongLong() : 0;
        return done(AutomationMachineResponse(
            true, AutomationMachineJSONValue(AutomationMachineJSONValue::Object{
                      {QStringLiteral("note"), AutomationMachineJSONValue(QString(size, 'n'))}})));
      }
      done(AutomationMachineResponse(true, AutomationMachineJSONValue(request.arguments())));
    };
  }
};

} // namespace zentact::mcptest
