// 1,000 tools/call round trips through the local MCP endpoint (listener, request gate
// and tool service, with an executor that answers at once), one after the other and
// with 16 clients in flight. Beside them, as the floor of the same HTTP client on
// loopback, 1,000 GETs to the network layer's loopback server.
//
// The endpoint answers one request per connection, and judges each request on the
// main queue, which this thread pumps.

#include "ContactsMCPHTTP/ContactsMCPHTTPServer.h"
#include "basis/dispatch/TestLoop.h"
#include "net/session/URLSession.h"
#include "net/testing/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>

namespace {

using namespace zentact;

constexpr int kRequests = 1000;
const QString kKey = QString(64, QLatin1Char('b'));

// Sends kRequests copies of `request`, at most `inFlight` at once, pumping the main
// queue until every answer is in. False when one failed.
bool roundTrips(basis::TestLoop& loop, net::URLSession& session, const net::URLRequest& request,
                int inFlight) {
  std::atomic<int> done = 0;
  std::atomic<int> failed = 0;
  std::atomic<int> started = inFlight;
  std::function<void()> send = [&] {
    session
        .dataTask(request,
                  [&](const QByteArray&, const std::optional<net::HTTPURLResponse>& response,
                      const std::optional<basis::Error>& error) {
                    if (error || !response || response->statusCode() != 200) ++failed;
                    if (started.fetch_add(1) < kRequests) send();
                    ++done;
                    basis::DispatchQueue::main().async([] {});
                  })
        ->resume();
  };
  for (int i = 0; i < inFlight; ++i) send();
  loop.pumpUntil([&] { return done == kRequests; }, 600);
  return done == kRequests && failed == 0;
}

net::URLSession makeSession() {
  return net::URLSession({}, std::make_shared<net::URLSessionDelegate>(),
                         basis::DispatchQueue(QStringLiteral("bench.mcp")));
}

void toolCalls(benchmark::State& state, int inFlight) {
  basis::TestLoop loop;
  auto server = ContactsMCPHTTPServer::withExecutor(
      0, kKey, std::nullopt, nullptr,
      [](const automation::AutomationMachineRequest& request,
         automation::AutomationMCPToolService::Completion done) {
        done(automation::AutomationMachineResponse(
            true, automation::AutomationMachineJSONValue(request.arguments())));
      });
  net::URLRequest request(*basis::Url::fromString(QStringLiteral("http://127.0.0.1:") +
                                                  QString::number(server->port()) +
                                                  QStringLiteral("/mcp")));
  request.setHttpMethod(QStringLiteral("POST"));
  request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
  request.setValue(QStringLiteral("Bearer ") + kKey, QStringLiteral("Authorization"));
  request.setHttpBody(QByteArray(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_tags","arguments":{"limit":10}}})"));
  auto session = makeSession();
  for (auto _ : state) {
    if (!roundTrips(loop, session, request, inFlight)) {
      state.SkipWithError("a tool call failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void loopbackGets(benchmark::State& state, int inFlight) {
  basis::TestLoop loop;
  net::LoopbackServer server(
      [](const net::LoopbackRequest&) { return net::LoopbackResponse::text(200, "hello"); });
  const net::URLRequest request(*basis::Url::fromString(server.url(QStringLiteral("/x"))));
  auto session = makeSession();
  for (auto _ : state) {
    if (!roundTrips(loop, session, request, inFlight)) {
      state.SkipWithError("a request failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_ToolCall1000Sequential(benchmark::State& state) {
  toolCalls(state, 1);
}
void BM_ToolCall1000With16Clients(benchmark::State& state) {
  toolCalls(state, 16);
}
void BM_LoopbackGet1000Sequential(benchmark::State& state) {
  loopbackGets(state, 1);
}
void BM_LoopbackGet1000With16InFlight(benchmark::State& state) {
  loopbackGets(state, 16);
}

} // namespace

BENCHMARK(BM_ToolCall1000Sequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolCall1000With16Clients)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopbackGet1000Sequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopbackGet1000With16InFlight)->Unit(benchmark::kMillisecond)->UseRealTime();
