#pragma once
// Running session tasks to their end in tests.

#include "net/session/URLSession.h"

#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace net::testing {

struct TaskResult {
  QByteArray body;
  std::optional<HTTPURLResponse> response;
  std::optional<basis::Error> error;
  std::atomic<bool> done{false};
  std::atomic<int> completions{0};

  int status() const { return response ? response->statusCode() : 0; }
  long long errorCode() const { return error ? error->code() : 0; }
};

// Starts a data task whose completion fills the result.
inline std::shared_ptr<TaskResult> start(URLSession& session, const URLRequest& request,
                                         std::shared_ptr<URLSessionTask>* taskOut = nullptr) {
  auto result = std::make_shared<TaskResult>();
  auto task = session.dataTask(
      request, [result](const QByteArray& body, const std::optional<HTTPURLResponse>& response,
                        const std::optional<basis::Error>& error) {
        result->body = body;
        result->response = response;
        result->error = error;
        ++result->completions;
        result->done = true;
      });
  task->resume();
  if (taskOut) *taskOut = task;
  return result;
}

// Runs a data task to its end over real sockets (no virtual time passes).
inline std::shared_ptr<TaskResult> fetch(basis::TestLoop& loop, URLSession& session,
                                         const URLRequest& request) {
  auto result = start(session, request);
  EXPECT_TRUE(loop.pumpUntil([&] { return result->done.load(); }, 20)) << "task did not end";
  return result;
}

inline URLRequest request(const QString& url) {
  return URLRequest(*basis::Url::fromString(url));
}

// A delegate that answers challenges from a list of scripted answers and records
// what it was asked.
struct RecordingDelegate : URLSessionDelegate {
  struct Answer {
    ChallengeDisposition disposition;
    std::optional<Credential> credential;
  };
  std::mutex mutex;
  QList<Answer> answers;
  QList<AuthenticationChallenge> challenges;
  bool trustChallenges = false;
  // Streaming.
  QList<QByteArray> chunks;
  std::optional<HTTPURLResponse> streamed;
  std::optional<basis::Error> streamError;
  std::atomic<bool> streamDone{false};
  std::atomic<bool> responded{false};

  void didReceiveChallenge(URLSessionTask&, const AuthenticationChallenge& ch,
                           ChallengeCompletion completion) override {
    Answer a{ChallengeDisposition::PerformDefaultHandling, std::nullopt};
    {
      std::lock_guard lock(mutex);
      challenges.append(ch);
      if (!answers.isEmpty()) a = answers.takeFirst();
    }
    completion(a.disposition, a.credential);
  }
  bool wantsServerTrustChallenges() const override { return trustChallenges; }
  void didReceiveResponse(URLSessionTask&, const HTTPURLResponse& r) override {
    streamed = r;
    responded = true;
  }
  void didReceiveData(URLSessionTask&, const QByteArray& d) override { chunks.append(d); }
  void didComplete(URLSessionTask&, const std::optional<basis::Error>& e) override {
    streamError = e;
    streamDone = true;
  }
  QList<AuthenticationChallenge> seen() {
    std::lock_guard lock(mutex);
    return challenges;
  }
};

} // namespace net::testing
