// Awaiting requests from tasks.

#include "SessionTestSupport.h"

#include "net/http/URLError.h"
#include "net/testing/ScriptedTransport.h"

#include "basis/tasks/TaskHandle.h"

#include <cmath>

using namespace net;
using namespace net::testing;

TEST(SessionAsync, AnAwaitedRequestGivesTheAnswerOrThrowsItsError) {
  basis::TestLoop loop;
  auto transport = std::make_shared<ScriptedTransport>();
  URLSessionConfiguration config;
  config.transport = transport;
  URLSession session(config, nullptr, basis::DispatchQueue(QStringLiteral("net.test.async")));
  ScriptedResponse created;
  created.statusCode = 201;
  created.body = R"({"success":true})";
  transport->enqueue(created);
  transport->enqueue(ScriptedResponse::failure(URLError::NotConnectedToInternet));
  ScriptedResponse never;
  never.delay = INFINITY;
  transport->enqueue(never);

  const URLRequest req = request("https://short.example.test/short_urls");
  struct Outcome {
    std::optional<DataResponse> answer;
    std::optional<basis::Error> error;
    bool cancelled = false;
  };
  auto await = [](URLSession& s, URLRequest r, std::shared_ptr<Outcome> out) -> basis::Task<void> {
    try {
      out->answer = co_await s.data(r);
    } catch (const basis::ErrorException& e) {
      out->error = e.error();
    } catch (const basis::CancellationError&) {
      out->cancelled = true;
    }
  };

  auto ok = std::make_shared<Outcome>();
  auto first = basis::detach(await(session, req, ok));
  loop.runUntil([&] { return first.isFinished(); }, 1);
  ASSERT_TRUE(ok->answer);
  EXPECT_EQ(ok->answer->response.statusCode(), 201);
  EXPECT_EQ(ok->answer->body, R"({"success":true})");

  auto offline = std::make_shared<Outcome>();
  auto second = basis::detach(await(session, req, offline));
  loop.runUntil([&] { return second.isFinished(); }, 1);
  ASSERT_TRUE(offline->error);
  EXPECT_EQ(offline->error->code(), URLError::NotConnectedToInternet);

  auto stopped = std::make_shared<Outcome>();
  auto third = basis::detach(await(session, req, stopped));
  loop.drain();
  EXPECT_FALSE(third.isFinished());
  third.cancel();
  loop.runUntil([&] { return third.isFinished(); }, 1);
  EXPECT_TRUE(stopped->cancelled);
  EXPECT_EQ(transport->requests().size(), 3);
}
