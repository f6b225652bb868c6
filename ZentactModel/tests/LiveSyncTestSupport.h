#pragma once
// Requests for the tests of the live-sync gates.

#include "net/http/URLRequest.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace livesynctest {

inline net::URLRequest request(const char* method, const char* target,
                               std::optional<QByteArray> body = {},
                               QList<std::pair<QString, QString>> headers = {}) {
  net::URLRequest r(*basis::Url::fromString(QString::fromUtf8(target)));
  r.setHttpMethod(QString::fromUtf8(method));
  if (body) r.setHttpBody(*body);
  for (const auto& [name, value] : headers) r.setValue(value, name);
  return r;
}

} // namespace livesynctest
