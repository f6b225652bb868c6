#pragma once
// net::HTTPURLResponse: the status line and header fields of an answer (the body
// travels apart). Redirects are never followed, so a 3xx answer is a response like
// any other, with its "Location" header.
//
// Thread-safety: a value type.

#include "net/http/HTTPHeaders.h"

#include "basis/url/Url.h"

namespace net {

class HTTPURLResponse {
public:
  HTTPURLResponse(basis::Url url, int statusCode, HTTPHeaders headers)
      : url_(std::move(url)), status_(statusCode), headers_(std::move(headers)) {}

  // The URL of the request that was answered.
  const basis::Url& url() const { return url_; }
  int statusCode() const { return status_; }
  const HTTPHeaders& headers() const { return headers_; }
  std::optional<QString> valueForHTTPHeaderField(const QString& name) const {
    return headers_.value(name);
  }
  // The "Content-Length" value when it is a plain non-negative number.
  std::optional<qint64> expectedContentLength() const;
  // The media type of "Content-Type", lowercase, without parameters.
  std::optional<QString> mimeType() const;

private:
  basis::Url url_;
  int status_;
  HTTPHeaders headers_;
};

} // namespace net
