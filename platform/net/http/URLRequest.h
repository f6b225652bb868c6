#pragma once
// net::URLRequest: what a task sends.
//
// Nothing is cached and no cookie is stored or sent by the session: a caller that
// wants cookies sets the "Cookie" header itself. The time-out is an idle time-out
// (the task fails with -1001 when no byte moves for that long, connecting included);
// a total time-out bounds the whole exchange where a caller asks for one.
//
// Thread-safety: a value type; distinct objects may be used on distinct threads.

#include "net/http/HTTPHeaders.h"

#include "basis/url/Url.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace net {

// The lowest TLS version a request accepts; Default leaves the TLS library's floor.
enum class TLSVersion { Default, TLS10, TLS11, TLS12, TLS13 };

class URLRequest {
public:
  explicit URLRequest(basis::Url url, double timeoutInterval = 60.0);

  const basis::Url& url() const { return url_; }
  void setUrl(basis::Url url) { url_ = std::move(url); }

  // "GET" unless set; any token ("PROPFIND", "REPORT", ...).
  const QString& httpMethod() const { return method_; }
  void setHttpMethod(const QString& method) { method_ = method; }

  const HTTPHeaders& headers() const { return headers_; }
  HTTPHeaders& headers() { return headers_; }
  std::optional<QString> valueForHTTPHeaderField(const QString& name) const {
    return headers_.value(name);
  }
  void setValue(const QString& value, const QString& headerField) {
    headers_.set(headerField, value);
  }
  // Joins the value to an existing field with ",".
  void addValue(const QString& value, const QString& headerField) {
    headers_.append(headerField, value);
  }

  // The body from memory; clears a body file.
  const std::optional<QByteArray>& httpBody() const { return body_; }
  void setHttpBody(std::optional<QByteArray> body);
  // The body read from a local file when the request is sent; clears a memory body.
  const std::optional<QString>& httpBodyFile() const { return bodyFile_; }
  void setHttpBodyFile(std::optional<QString> path);

  // Seconds without any byte moving (and for connecting) before the task fails.
  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }
  // Seconds for the whole exchange; none means no bound beyond the idle time-out.
  std::optional<double> totalTimeout() const { return totalTimeout_; }
  void setTotalTimeout(std::optional<double> seconds) { totalTimeout_ = seconds; }

  TLSVersion minimumTLSVersion() const { return minimumTLS_; }
  void setMinimumTLSVersion(TLSVersion version) { minimumTLS_ = version; }

private:
  basis::Url url_;
  QString method_ = QStringLiteral("GET");
  HTTPHeaders headers_;
  std::optional<QByteArray> body_;
  std::optional<QString> bodyFile_;
  double timeout_;
  std::optional<double> totalTimeout_;
  TLSVersion minimumTLS_ = TLSVersion::Default;
};

} // namespace net
