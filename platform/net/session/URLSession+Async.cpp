#include "net/session/URLSession.h"

#include "net/http/URLError.h"

#include "basis/tasks/CheckedContinuation.h"

#include <mutex>
#include <stop_token>
#include <variant>

namespace net {

URLSession& URLSession::shared() {
  // Never destroyed: requests may still be running while static objects go away.
  static auto* session =
      new URLSession({}, nullptr, basis::DispatchQueue(QStringLiteral("net.shared-session")));
  return *session;
}

basis::Task<DataResponse> URLSession::data(URLRequest request) {
  co_await basis::checkCancellation();
  const std::stop_token token = co_await basis::currentStopToken();

  struct Running {
    std::mutex mutex;
    std::shared_ptr<URLSessionTask> task;
  };
  auto running = std::make_shared<Running>();
  std::stop_callback onStop(token, [running] {
    std::lock_guard lock(running->mutex);
    if (running->task) running->task->cancel();
  });

  using Outcome = std::variant<DataResponse, basis::Error>;
  Outcome outcome =
      co_await basis::withCheckedContinuation<Outcome>([&](basis::CheckedContinuation<Outcome> c) {
        auto task = dataTask(
            request, [c](const QByteArray& body, const std::optional<HTTPURLResponse>& response,
                         const std::optional<basis::Error>& error) {
              if (error)
                c.resume(Outcome(*error));
              else
                c.resume(Outcome(DataResponse{body, *response}));
            });
        {
          std::lock_guard lock(running->mutex);
          running->task = task;
        }
        task->resume();
        // A stop requested before the task was known is honoured here.
        if (token.stop_requested()) task->cancel();
      });

  if (auto* error = std::get_if<basis::Error>(&outcome)) {
    if (error->code() == URLError::Cancelled && token.stop_requested())
      throw basis::CancellationError();
    throw basis::ErrorException(*error);
  }
  co_return std::get<DataResponse>(std::move(outcome));
}

} // namespace net
