#include "net/http/URLRequest.h"

namespace net {

URLRequest::URLRequest(basis::Url url, double timeoutInterval)
    : url_(std::move(url)), timeout_(timeoutInterval) {}

void URLRequest::setHttpBody(std::optional<QByteArray> body) {
  body_ = std::move(body);
  if (body_) bodyFile_.reset();
}

void URLRequest::setHttpBodyFile(std::optional<QString> path) {
  bodyFile_ = std::move(path);
  if (bodyFile_) body_.reset();
}

} // namespace net
