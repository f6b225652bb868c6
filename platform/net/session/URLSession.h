#pragma once
// net::URLSession: runs HTTP tasks and reports them on one serial delegate queue.
//
// Contract:
// - Every callback of the session (task completions, the delegate's challenge,
//   response, data and completion calls) runs on the delegate queue given at
//   creation, one at a time, in the order the events happened.
// - Every task that was resumed or cancelled ends exactly once: with a response or
//   with an error of the URL domain (net/http/URLError.h). Idle and total time-outs
//   run on basis::Clock, so a server that never answers ends in -1001.
// - Redirects are followed only when the delegate decides them (wantsRedirectDecisions)
//   and answers with the request to send; otherwise a 3xx answer is the task's
//   response. At most 16 redirects of one task are put to the delegate.
// - 401/407 answers with offers go to the delegate first (didReceiveChallenge); so do
//   server-trust checks of https tasks when the delegate asks for them
//   (wantsServerTrustChallenges). A challenge's completion handler may be called
//   later and from any thread, exactly once.
// - Nothing is cached and the session keeps no cookies. The session itself never
//   logs requests, credentials, cookies or bodies.
//
// Threads: URLSession and URLSessionTask members may be called from any thread;
// task accessors (state, response) are meant for the delegate queue.
// Ownership: the session holds its delegate until it is invalidated and its last
// task has ended; destroying the URLSession object invalidates it and cancels its
// running tasks (they end with -999).

#include "net/http/Authentication.h"
#include "net/http/HTTPURLResponse.h"
#include "net/http/URLRequest.h"
#include "net/session/Transport.h"

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/Task.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace net {

class URLSessionTask;
struct SessionCore;

using ChallengeCompletion = std::function<void(ChallengeDisposition, std::optional<Credential>)>;
// The request to send next, or none to end the task with the redirect answer.
using RedirectCompletion = std::function<void(std::optional<URLRequest>)>;

// Callbacks run on the session's delegate queue. The defaults give default handling.
class URLSessionDelegate {
public:
  virtual ~URLSessionDelegate() = default;
  virtual void didReceiveChallenge(URLSessionTask& task, const AuthenticationChallenge& challenge,
                                   ChallengeCompletion completion);
  // True to be asked about every https server's certificate chain (once per host
  // and port for the session's life); otherwise the system's verdict stands.
  virtual bool wantsServerTrustChallenges() const { return false; }
  // True to decide redirects: every 3xx answer with a Location (301, 302, 303, 307,
  // 308) is then held back and put to willPerformHTTPRedirection with the request the
  // session would send next: the Location resolved against the request's URL, a GET
  // without body after a 303 (and after a 301 or 302 of a POST), no Authorization
  // header for another origin. The completion may be called later and from any thread,
  // exactly once. The default answers none.
  virtual bool wantsRedirectDecisions() const { return false; }
  virtual void willPerformHTTPRedirection(URLSessionTask& task, const HTTPURLResponse& response,
                                          const URLRequest& proposed,
                                          RedirectCompletion completion);
  // The next three are called only for tasks made without a completion (streaming).
  virtual void didReceiveResponse(URLSessionTask& task, const HTTPURLResponse& response);
  virtual void didReceiveData(URLSessionTask& task, const QByteArray& data);
  virtual void didComplete(URLSessionTask& task, const std::optional<basis::Error>& error);
};

struct URLSessionConfiguration {
  // Bounds every task's whole exchange unless its request sets its own total time-out.
  std::optional<double> timeoutIntervalForResource;
  // Applied to requests that leave their TLS floor at Default.
  TLSVersion minimumTLSVersion = TLSVersion::Default;
  // Sent with every request that does not set the same field.
  HTTPHeaders additionalHeaders;
  // None: the shared libcurl transport.
  std::shared_ptr<Transport> transport;
};

class URLSessionTask {
public:
  enum class State { Suspended, Running, Completed };

  ~URLSessionTask();
  URLSessionTask(const URLSessionTask&) = delete;
  URLSessionTask& operator=(const URLSessionTask&) = delete;

  // Unique within the process.
  std::uint64_t taskIdentifier() const { return id_; }
  const URLRequest& originalRequest() const { return original_; }
  State state() const;
  // The final response, once it arrived.
  std::optional<HTTPURLResponse> response() const;

  // Starts a suspended task; no effect otherwise.
  void resume();
  // Ends the task with -999 unless it has already ended.
  void cancel();

private:
  friend struct SessionCore;
  friend class URLSession;
  URLSessionTask(std::uint64_t id, URLRequest request, std::weak_ptr<SessionCore> core);
  std::uint64_t id_;
  URLRequest original_;
  std::weak_ptr<SessionCore> core_;
};

// What an awaited request gives: the body and the response, whatever its status.
struct DataResponse {
  QByteArray body;
  HTTPURLResponse response;
};

class URLSession {
public:
  using DataCompletion =
      std::function<void(const QByteArray& body, const std::optional<HTTPURLResponse>& response,
                         const std::optional<basis::Error>& error)>;
  // The file is removed after the completion returns: move it away to keep it.
  using DownloadCompletion = std::function<void(const QString& temporaryFile,
                                                const std::optional<HTTPURLResponse>& response,
                                                const std::optional<basis::Error>& error)>;

  URLSession(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate,
             basis::DispatchQueue delegateQueue);
  ~URLSession();
  URLSession(const URLSession&) = delete;
  URLSession& operator=(const URLSession&) = delete;

  // The process's session without a delegate (default handling of every challenge),
  // for callers that send a request and wait for its answer.
  static URLSession& shared();

  const basis::DispatchQueue& delegateQueue() const;

  // Sends the request as a data task and resumes with its answer. Throws
  // basis::ErrorException with the URL error when the exchange fails, and
  // basis::CancellationError when the awaiting task is cancelled (the request is
  // cancelled with it).
  basis::Task<DataResponse> data(URLRequest request);

  // Tasks start suspended; resume() sends them.
  // The body in memory, then the completion.
  std::shared_ptr<URLSessionTask> dataTask(const URLRequest& request, DataCompletion completion);
  // Streaming: the delegate's didReceiveResponse, didReceiveData and didComplete.
  std::shared_ptr<URLSessionTask> dataTask(const URLRequest& request);
  // The body written to a temporary file as it arrives, whatever the status.
  std::shared_ptr<URLSessionTask> downloadTask(const URLRequest& request,
                                               DownloadCompletion completion);

  // Lets running tasks end; tasks made afterwards end with -999 when resumed.
  void finishTasksAndInvalidate();
  // Cancels every task and invalidates the session.
  void invalidateAndCancel();

private:
  std::shared_ptr<SessionCore> core_;
};

} // namespace net
