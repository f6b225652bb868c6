#pragma once
// The one debug-log format of HTTP traffic that every network client of the system
// writes: the request line and header fields, the response status and header fields,
// and bodies cut at a fixed size.
//
// Credentials never reach the log: the values of "Authorization", "Proxy-Authorization",
// "Cookie" and "Set-Cookie" are shown as "<>", and so are the bodies of form posts and of
// responses that carry tokens. Pure formatting plus logging; any thread.

#include "net/http/HTTPURLResponse.h"
#include "net/http/URLRequest.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace zentact {

// Bodies longer than this are cut and marked "...truncated...".
inline constexpr qsizetype kRequestLogBodyLimit = 1536000;

// The UTF-8 text of at most the first kRequestLogBodyLimit bytes (empty when they are not
// UTF-8), followed by "...truncated..." when the data was longer.
QString bodyStringFromData(const QByteArray& data);

// The request as logged: "METHOD URL\n", one "Name: value\n" per header field, and, when
// the level has any of its four lowest bits set, the body text and "\n".
QString requestLogText(const net::URLRequest& request, std::uint32_t level);
// Logs requestLogText as "send request =>\n…" at debug level.
void logWithBodyAtLevel(const net::URLRequest& request, std::uint32_t level);
// When the level's four lowest bits are all clear (the body was not logged with the
// request), logs the body as "request body:\n…\n" or, after a failure,
// "request body for failed response:\n…\n".
void logBodyIfNotAlreadyLoggedAtLevel(const net::URLRequest& request, std::uint32_t level,
                                      bool wasSuccess);

// The response as logged: "HTTP status\n", "URL: …\n", the header fields (or
// "NO HEADERS\n"), and the body text when the status is not 2xx or the level has any of
// its four lowest bits set.
QString responseLogText(const net::HTTPURLResponse& response, const QByteArray& body,
                        std::uint32_t level);
// Logs a failure at info level ("received N response =>\n…"), a success at debug level
// ("received response =>\n…"); true when the status is 200-299.
bool logResponse(const net::HTTPURLResponse& response, const QByteArray& body, std::uint32_t level);

} // namespace zentact
