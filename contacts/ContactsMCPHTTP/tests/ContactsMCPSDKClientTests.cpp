// The MCP SDK client (npm, run by node) against the listener in this process.
#include "ContactsMCPHTTP/ContactsMCPHTTPServer.h"
#include "ContactsMCPHTTP/ContactsMCPProfile.h"
#include "MCPPeerSupport.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

TEST(SDKClient, StreamableHTTPSessionsOfBothProtocolVersions) {
  const std::string missing = mcptest::sdkClientMissing();
  ASSERT_TRUE(missing.empty()) << missing;
  basis::TestLoop loop;
  mcptest::FakeExecutor fake;
  int observed = 0;
  const QString key = generateContactsMCPAccessKey();
  auto server = ContactsMCPHTTPServer::withExecutor(
      0, key, std::nullopt, [&] { ++observed; }, fake.executor());
  auto client = mcptest::startProcess(
      {mcptest::kNode, mcptest::sdkScript("http-client.mjs"),
       "http://127.0.0.1:" + std::to_string(server->port()) + "/mcp", key.toStdString()});
  ASSERT_TRUE(loop.pumpUntil(
      [&] { return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120));
  const auto result = client.get();
  EXPECT_EQ(result.status, 0) << result.output.toStdString() << result.error.toStdString();
  EXPECT_EQ(result.output, "session 2025-11-25 ok\nsession 2025-06-18 ok\n");

  ASSERT_EQ(fake.requests.size(), 8u);
  EXPECT_EQ(fake.requests[0].command(), QStringLiteral("listAddressBooks"));
  EXPECT_EQ(fake.requests[0].arguments().size(), 2u);
  EXPECT_EQ(fake.requests[1].command(), QStringLiteral("deleteContacts"));
  EXPECT_EQ(fake.requests[4].command(), QStringLiteral("listAddressBooks"));
  // Each session: initialize, initialized, ping, tools/list and four calls; the SDK's
  // GET for an event stream is refused (405) and does not count.
  EXPECT_EQ(observed, 16);
}

} // namespace
} // namespace zentact
