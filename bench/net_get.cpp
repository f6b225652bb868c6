// Small GETs through net::URLSession against the loopback server: 1,000 one after
// the other, and 1,000 with 16 in flight. The baseline is the curl program doing the
// same against the same server: one curl process given the 1,000 URLs in a config
// file, without and with --parallel --parallel-max 16 (its transfer engine alone,
// no process start per request).

#include "net/session/URLSession.h"
#include "net/testing/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

namespace {

constexpr int kRequests = 1000;

struct Counter {
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  int failed = 0;
};

void run(benchmark::State& state, int inFlight) {
  net::LoopbackServer server(
      [](const net::LoopbackRequest&) { return net::LoopbackResponse::text(200, "hello"); });
  const net::URLRequest request(*basis::Url::fromString(server.url(QStringLiteral("/x"))));
  net::URLSession session({}, std::make_shared<net::URLSessionDelegate>(),
                          basis::DispatchQueue(QStringLiteral("bench.net")));
  for (auto _ : state) {
    Counter counter;
    int started = 0;
    std::function<void()> startOne;
    // Each completion starts the next request, so at most inFlight run at once.
    startOne = [&] {
      ++started;
      session
          .dataTask(request,
                    [&](const QByteArray&, const std::optional<net::HTTPURLResponse>& r,
                        const std::optional<basis::Error>& e) {
                      std::lock_guard lock(counter.mutex);
                      ++counter.done;
                      if (e || !r || r->statusCode() != 200) ++counter.failed;
                      if (started < kRequests) startOne();
                      counter.changed.notify_all();
                    })
          ->resume();
    };
    {
      std::lock_guard lock(counter.mutex);
      for (int i = 0; i < inFlight; ++i) startOne();
    }
    std::unique_lock lock(counter.mutex);
    counter.changed.wait(lock, [&] { return counter.done == kRequests; });
    if (counter.failed) state.SkipWithError("a request failed");
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void runCurl(benchmark::State& state, bool parallel) {
  net::LoopbackServer server(
      [](const net::LoopbackRequest&) { return net::LoopbackResponse::text(200, "hello"); });
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("urls.txt"));
  {
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    const QByteArray url = server.url(QStringLiteral("/x")).toUtf8();
    for (int i = 0; i < kRequests; ++i) f.write("url = \"" + url + "\"\noutput = \"/dev/null\"\n");
  }
  QStringList args{QStringLiteral("-s"), QStringLiteral("--config"), config};
  if (parallel)
    args << QStringLiteral("--parallel") << QStringLiteral("--parallel-max")
         << QStringLiteral("16");
  for (auto _ : state) {
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
      state.SkipWithError("the curl program is missing or failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_Get1000Sequential(benchmark::State& state) {
  run(state, 1);
}
void BM_CurlProgram1000Sequential(benchmark::State& state) {
  runCurl(state, false);
}
void BM_CurlProgram1000With16InFlight(benchmark::State& state) {
  runCurl(state, true);
}
void BM_Get1000With16InFlight(benchmark::State& state) {
  run(state, 16);
}

} // namespace

BENCHMARK(BM_Get1000Sequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Get1000With16InFlight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlProgram1000Sequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlProgram1000With16InFlight)->Unit(benchmark::kMillisecond)->UseRealTime();
