#pragma once
// Downloading an update archive into memory with progress, behind a small interface so
// another transport can stand in. The progress record also gives what the progress
// window shows (a fraction and a status line).

#include "basis/core/Error.h"
#include "basis/url/Url.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace net {
class HTTPURLResponse;
class URLSession;
struct URLSessionConfiguration;
} // namespace net

namespace zentact {

struct VantoUpdateInstallerDownloadProgress {
  std::int64_t bytesReceived = 0;
  std::optional<std::int64_t> expectedBytes;
  VantoUpdateInstallerDownloadProgress(std::int64_t received, std::optional<std::int64_t> expected)
      : bytesReceived(received > 0 ? received : 0), expectedBytes(expected) {}
  // received / expected within [0, 1]; none without a positive expected length.
  std::optional<double> progressFraction() const;
  // "12.3 MB downloaded" or "12.3 MB of 40 MB" (decimal units, as file sizes are shown),
  // localized through the main bundle's strings.
  QString statusText() const;
  bool operator==(const VantoUpdateInstallerDownloadProgress&) const = default;
};

struct VantoUpdateDownloadResult {
  QByteArray data;
  int statusCode = 0;
  std::optional<std::int64_t> expectedContentLength;
  std::optional<basis::Error> error;
};

class VantoUpdateInstallerNetworkClient {
public:
  using ProgressHandler = std::function<void(const VantoUpdateInstallerDownloadProgress&)>;
  using Completion = std::function<void(const VantoUpdateDownloadResult&)>;
  virtual ~VantoUpdateInstallerNetworkClient() = default;
  // Calls completion once; the returned function cancels the download (-999). Any HTTP
  // status arrives as a result: the caller judges it.
  virtual std::function<void()> data(const basis::Url& url, Completion completion) = 0;
  // The same with progress, reported on any thread. By default it serves clients that only
  // fetch: one report after a successful download, its total the announced length when
  // there is one, else the body's length.
  virtual std::function<void()> data(const basis::Url& url, ProgressHandler progressHandler,
                                     Completion completion);
};

// Over net::URLSession (its transport injectable for tests), one session per download.
class VantoUpdateURLSessionInstallerNetworkClient final : public VantoUpdateInstallerNetworkClient {
public:
  explicit VantoUpdateURLSessionInstallerNetworkClient(
      std::function<net::URLSessionConfiguration()> configuration = {});
  std::function<void()> data(const basis::Url& url, Completion completion) override;
  std::function<void()> data(const basis::Url& url, ProgressHandler progressHandler,
                             Completion completion) override;

private:
  std::function<net::URLSessionConfiguration()> configuration_;
};

// The status line's byte count ("0 bytes", "999 bytes", "1.5 KB", "12.3 MB").
QString formattedFileSize(std::int64_t bytes);

} // namespace zentact
