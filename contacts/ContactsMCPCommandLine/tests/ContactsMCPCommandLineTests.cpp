#include "ContactsMCPCommandLine/ContactsMCPCommandLine.h"

#include "ContactsMCPHTTP/ContactsMCPHTTPServer.h"
#include "MCPPeerSupport.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>

namespace zentact {
namespace {

const QString kAccount = QStringLiteral("Q7MX2KD5TL.com.ostrel.zentact");
const QByteArray kKey(64, 'c');
const QByteArray kCannotRead = "Zentact could not read its automation connection.\n";
const QByteArray kTurnOn = "Turn on Automation in Zentact Settings first.\n";
const QByteArray kCannotConnect = "Zentact could not complete the local connection.\n";

TEST(CommandLineArguments, OnlyASingleExactOptionRunsTheCommandLine) {
  struct Row {
    std::vector<const char*> argv;
    std::optional<bool> mode;
  };
  const Row rows[] = {
      {{"zentact", "--mcp-access-key"}, true},
      {{"zentact", "--mcp-stdio"}, false},
      {{"zentact", "--mcp-stdio", "x"}, std::nullopt},
      {{"zentact", "--mcp-stdio", "--mcp-stdio"}, std::nullopt},
      {{"zentact", "--MCP-STDIO"}, std::nullopt},
      {{"zentact", "--mcp-stdio "}, std::nullopt},
      {{"zentact"}, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ContactsMCPCommandLine::modeForArguments(static_cast<int>(row.argv.size()),
                                                       row.argv.data()),
              row.mode)
        << row.argv.size();
  }
}

// The command line over an in-memory keychain, its output and error in files.
class CommandLineTest : public ::testing::Test {
protected:
  struct Outcome {
    std::variant<int, ContactsMCPCommandLine::RelayStart> result;
    QByteArray output;
    QByteArray error;
  };

  Outcome prepare(bool printKey, const char* outputPath = nullptr) {
    const QString out = dir_.filePath(QStringLiteral("out"));
    const QString err = dir_.filePath(QStringLiteral("err"));
    const int outFd = ::open(outputPath ? outputPath : out.toLocal8Bit().constData(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto result = ContactsMCPCommandLine::prepare(printKey, store_, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    return {std::move(result), read(out), read(err)};
  }

  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void put(const QByteArray& json) {
    keychain_->write(kContactsMCPKeychainService, kAccount, json);
  }

  QTemporaryDir dir_;
  std::shared_ptr<secrets::MemoryKeychain> keychain_ = std::make_shared<secrets::MemoryKeychain>();
  ContactsMCPKeychain store_{kContactsMCPKeychainService, keychain_};
};

TEST_F(CommandLineTest, ProfileFailuresInBothModes) {
  struct Row {
    const char* proves;
    std::function<void()> arrange;
    QByteArray message;
  };
  const Row rows[] = {
      {"automation off", [] {}, kTurnOn},
      {"key of the wrong length",
       [&] { put(R"({"port":4242,"key":")" + QByteArray(63, 'c') + R"("})"); }, kCannotRead},
      {"stored proxy no longer valid",
       [&] { put(R"({"port":4242,"key":")" + kKey + R"(","proxy":"http://x.example/mcp"})"); },
       kCannotRead},
      {"keychain locked",
       [&] {
         put(R"({"port":4242,"key":")" + kKey + R"("})");
         keychain_->failWith(secrets::Status::interactionNotAllowed);
       },
       kCannotRead},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    keychain_->failWith(secrets::Status::success);
    keychain_->remove(kContactsMCPKeychainService, kAccount);
    row.arrange();
    for (bool printKey : {true, false}) {
      const Outcome outcome = prepare(printKey);
      ASSERT_TRUE(std::holds_alternative<int>(outcome.result));
      EXPECT_EQ(std::get<int>(outcome.result), 1);
      EXPECT_EQ(outcome.output, "");
      EXPECT_EQ(outcome.error, row.message);
    }
  }
}

TEST_F(CommandLineTest, PrintsTheKeyAndRelaysToLoopbackEvenWithAProxy) {
  put(R"({"port":4242,"key":")" + kKey + R"(","proxy":"https://proxy.example/mcp"})");
  const Outcome printed = prepare(true);
  EXPECT_EQ(std::get<int>(printed.result), 0);
  EXPECT_EQ(printed.output, kKey + '\n');
  EXPECT_EQ(printed.output.size(), 65);
  EXPECT_EQ(printed.error, "");

  const Outcome relaying = prepare(false);
  const auto& start = std::get<ContactsMCPCommandLine::RelayStart>(relaying.result);
  EXPECT_EQ(start.endpoint.absoluteString(), QStringLiteral("http://127.0.0.1:4242/mcp"));
  EXPECT_EQ(start.accessKey, QString::fromLatin1(kKey));
  EXPECT_EQ(relaying.output + relaying.error, "");

  const Outcome unwritable = prepare(true, "/dev/full");
  EXPECT_EQ(std::get<int>(unwritable.result), 1);
  EXPECT_EQ(unwritable.error, kCannotRead);
}

TEST_F(CommandLineTest, RelayStatusFollowsHowTheRelayEnds) {
  const QString in = dir_.filePath(QStringLiteral("in"));
  const QString err = dir_.filePath(QStringLiteral("err"));
  const auto run = [&](const ContactsMCPCommandLine::RelayStart& start, const QByteArray& input,
                       const char* output) {
    QFile file(in);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(input);
    file.close();
    const int inFd = ::open(in.toLocal8Bit().constData(), O_RDONLY);
    const int outFd = ::open(output, O_WRONLY);
    const int errFd = ::open(err.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int status = ContactsMCPCommandLine::relay(start, inFd, outFd, errFd);
    for (int fd : {inFd, outFd, errFd}) ::close(fd);
    return status;
  };
  const auto endpoint = *basis::Url::fromString(QStringLiteral("http://127.0.0.1:") +
                                                QString::number(mcptest::unusedLoopbackPort()) +
                                                QStringLiteral("/mcp"));
  // The application is not running: the reply is the relay's own error, and the end
  // of input ends the run normally.
  EXPECT_EQ(run({endpoint, QStringLiteral("k")}, "", "/dev/null"), 0);
  EXPECT_EQ(read(err), "");
  EXPECT_EQ(run({endpoint, QStringLiteral("k")}, R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
                "/dev/full"),
            1);
  EXPECT_EQ(read(err), kCannotConnect);
  EXPECT_EQ(run({endpoint, QString()}, "", "/dev/null"), 1);
  EXPECT_EQ(read(err), kCannotConnect);
}

// The program itself, reading the profile from a real Secret Service: these run under
// the ContactsMCPCommandLine_secret_service entry, which starts one on a private bus.
class SecretServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("ZENTACT_SECRET_SERVICE"))
      GTEST_SKIP() << "runs under the ContactsMCPCommandLine_secret_service entry";
    profiles_.save(std::nullopt);
  }
  void TearDown() override {
    if (!qEnvironmentVariableIsEmpty("ZENTACT_SECRET_SERVICE")) profiles_.save(std::nullopt);
  }

  // The command-line program with these arguments.
  mcptest::ProcessResult program(std::vector<std::string> arguments, QByteArray input = {}) {
    arguments.insert(arguments.begin(), ZENTACT_MCP_COMMAND_LINE);
    return run(std::move(arguments), std::move(input));
  }

  mcptest::ProcessResult run(std::vector<std::string> argv, QByteArray input = {}) {
    auto running = mcptest::startProcess(std::move(argv), std::move(input));
    EXPECT_TRUE(loop_.pumpUntil(
        [&] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        120));
    return running.get();
  }

  basis::TestLoop loop_;
  ContactsMCPKeychain profiles_{kContactsMCPKeychainService};
};

TEST_F(SecretServiceTest, ProgramPrintsTheStoredKeyOrStartsNormally) {
  const auto off = program({"--mcp-access-key"});
  EXPECT_EQ(off.status, 1);
  EXPECT_EQ(off.output, "");
  EXPECT_EQ(off.error, kTurnOn);

  profiles_.save(
      ContactsMCPProfile{mcptest::unusedLoopbackPort(), QString::fromLatin1(kKey), std::nullopt});
  const auto printed = program({"--mcp-access-key"});
  EXPECT_EQ(printed.status, 0) << printed.error.toStdString();
  EXPECT_EQ(printed.output, kKey + '\n');
  EXPECT_EQ(printed.error, "");

  const auto normal = program({"--mcp-stdio", "extra"});
  EXPECT_EQ(normal.status, 3);
  EXPECT_EQ(normal.output, "normal start\n");

  // Nothing listens on the stored port: the request still hears back, and the end
  // of input ends the process with 0.
  const auto relayed = program({"--mcp-stdio"}, R"({"jsonrpc":"2.0","id":"a","method":"ping"})"
                                                "\n");
  EXPECT_EQ(relayed.status, 0) << relayed.error.toStdString();
  EXPECT_EQ(relayed.output,
            R"({"jsonrpc":"2.0","id":"a","error":{"code":-32603,"message":"Zentact could not )"
            R"(complete the HTTP request. Check Settings > Automation."}})"
            "\n");
  EXPECT_EQ(relayed.error, "");
}

TEST_F(SecretServiceTest, SDKStdioClientThroughTheRelay) {
  const std::string missing = mcptest::sdkClientMissing();
  ASSERT_TRUE(missing.empty()) << missing;
  mcptest::FakeExecutor fake;
  const QString key = generateContactsMCPAccessKey();
  auto server = ContactsMCPHTTPServer::withExecutor(0, key, std::nullopt, nullptr, fake.executor());
  profiles_.save(ContactsMCPProfile{server->port(), key, std::nullopt});

  const auto client =
      run({mcptest::kNode, mcptest::sdkScript("stdio-client.mjs"), ZENTACT_MCP_COMMAND_LINE});
  EXPECT_EQ(client.status, 0) << client.output.toStdString() << client.error.toStdString();
  EXPECT_EQ(client.output, "session 2025-11-25 ok\nsession 2025-06-18 ok\n");
  ASSERT_EQ(fake.requests.size(), 8u);
  EXPECT_EQ(fake.requests[1].command(), QStringLiteral("deleteContacts"));
}

} // namespace
} // namespace zentact
