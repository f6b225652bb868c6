#include "updater/installer/DownloadClient.h"

#include "updater/core/TextFormat.h"

#include "net/http/HTTPURLResponse.h"
#include "net/http/URLError.h"
#include "net/http/URLRequest.h"
#include "net/session/URLSession.h"

#include "basis/bundle/Bundle.h"
#include "basis/dispatch/DispatchQueue.h"

#include <algorithm>
#include <mutex>

namespace zentact {
namespace {

// The URL loading system's code for a load that ended without any response.
constexpr long long kBadServerResponse = -1011;

class DownloadDelegate final : public net::URLSessionDelegate {
public:
  DownloadDelegate(VantoUpdateInstallerNetworkClient::ProgressHandler progress,
                   VantoUpdateInstallerNetworkClient::Completion completion)
      : progress_(std::move(progress)), completion_(std::move(completion)) {}

  void didReceiveResponse(net::URLSessionTask&, const net::HTTPURLResponse& response) override {
    receivedResponse_ = true;
    result_.statusCode = response.statusCode();
    const auto length = response.expectedContentLength();
    result_.expectedContentLength = length && *length > 0 ? length : std::nullopt;
    if (progress_) progress_({0, result_.expectedContentLength});
  }
  void didReceiveData(net::URLSessionTask&, const QByteArray& data) override {
    result_.data += data;
    if (progress_) progress_({result_.data.size(), result_.expectedContentLength});
  }
  void didComplete(net::URLSessionTask&, const std::optional<basis::Error>& error) override {
    result_.error = error;
    if (!error && !receivedResponse_)
      result_.error = basis::Error(net::kURLErrorDomain, kBadServerResponse);
    // Once only: a late completion changes nothing.
    if (auto completion = std::exchange(completion_, nullptr)) completion(result_);
  }

private:
  VantoUpdateInstallerNetworkClient::ProgressHandler progress_;
  VantoUpdateInstallerNetworkClient::Completion completion_;
  VantoUpdateDownloadResult result_;
  bool receivedResponse_ = false;
};

} // namespace

std::optional<double> VantoUpdateInstallerDownloadProgress::progressFraction() const {
  if (!expectedBytes || *expectedBytes <= 0) return std::nullopt;
  return std::clamp(double(bytesReceived) / double(*expectedBytes), 0.0, 1.0);
}

QString formattedFileSize(std::int64_t bytes) {
  if (bytes < 1000)
    return QString::number(bytes) +
           (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
  static const char* const units[] = {"KB", "MB", "GB", "TB"};
  double value = double(bytes);
  int unit = -1;
  while (value >= 1000 && unit < 3) {
    value /= 1000;
    ++unit;
  }
  // One fraction digit below 100, none above, as file sizes are usually shown.
  return QString::number(value, 'f', value < 100 ? 1 : 0) + u' ' + QString::fromLatin1(units[unit]);
}

namespace {

// A localized format with its places filled.
QString localizedFormat(const QString& key, const QStringList& arguments) {
  return formatWithObjects(basis::Bundle::main().localizedString(key), arguments);
}

} // namespace

QString VantoUpdateInstallerDownloadProgress::statusText() const {
  const QString received = formattedFileSize(bytesReceived);
  if (!expectedBytes || *expectedBytes <= 0)
    return localizedFormat(QStringLiteral("%@ downloaded"), {received});
  return localizedFormat(QStringLiteral("%@ of %@"),
                         {received, formattedFileSize(std::max(bytesReceived, *expectedBytes))});
}

std::function<void()> VantoUpdateInstallerNetworkClient::data(const basis::Url& url,
                                                              ProgressHandler progressHandler,
                                                              Completion completion) {
  if (!progressHandler) return data(url, std::move(completion));
  return data(url, [progressHandler = std::move(progressHandler),
                    completion = std::move(completion)](const VantoUpdateDownloadResult& r) {
    if (!r.error) {
      const std::int64_t size = r.data.size();
      const auto announced = r.expectedContentLength;
      progressHandler({size, announced && *announced > 0 ? *announced : size});
    }
    completion(r);
  });
}

VantoUpdateURLSessionInstallerNetworkClient::VantoUpdateURLSessionInstallerNetworkClient(
    std::function<net::URLSessionConfiguration()> configuration)
    : configuration_(std::move(configuration)) {}

std::function<void()> VantoUpdateURLSessionInstallerNetworkClient::data(const basis::Url& url,
                                                                        Completion completion) {
  return data(url, nullptr, std::move(completion));
}

std::function<void()> VantoUpdateURLSessionInstallerNetworkClient::data(
    const basis::Url& url, ProgressHandler progressHandler, Completion completion) {
  // The session lives until its one task completes; then it is let go off the delegate's
  // queue, so it is never destroyed from inside its own callback.
  auto holder = std::make_shared<std::shared_ptr<net::URLSession>>();
  auto delegate = std::make_shared<DownloadDelegate>(
      std::move(progressHandler),
      [holder, completion = std::move(completion)](const VantoUpdateDownloadResult& r) {
        completion(r);
        if (auto session = std::exchange(*holder, nullptr))
          basis::DispatchQueue::global().async([session] { session->finishTasksAndInvalidate(); });
      });
  *holder = std::make_shared<net::URLSession>(
      configuration_ ? configuration_() : net::URLSessionConfiguration{}, delegate,
      basis::DispatchQueue(QStringLiteral("updater.download")));
  auto task = (*holder)->dataTask(net::URLRequest(url));
  task->resume();
  return [task] { task->cancel(); };
}

} // namespace zentact
