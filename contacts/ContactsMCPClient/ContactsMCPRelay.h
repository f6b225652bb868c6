#pragma once
// The stdio relay: reads JSON-RPC messages from an input descriptor, one per line,
// posts each to the local MCP endpoint with the bearer key, and writes each reply as
// one line of compact JSON. Every failure on the HTTP side becomes a JSON-RPC error for
// a request that has an id, so a waiting client always hears back; nothing else is
// written, and nothing is logged.
//
// Threads: run() blocks the calling thread (reading input blocks it) until input ends;
// it handles one line at a time, so replies come out in the order of the lines. It
// keeps nothing between runs: only the negotiated protocol version lives from one
// line to the next.

#include "basis/url/Url.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <unistd.h>

namespace zentact {

class ContactsMCPRelay {
public:
  ContactsMCPRelay() = delete;

  // The URL for an exact loopback endpoint: scheme "http", host "127.0.0.1", a port
  // from 1 to 65535, path "/mcp", and no user, password, query or fragment (all
  // case-sensitive). None otherwise.
  static std::optional<basis::Url> localEndpoint(const QString& text);

  // Relays until the input ends. Throws basis::ErrorException: NSURLErrorDomain -1000
  // (before reading anything) when the endpoint is not accepted by localEndpoint() or
  // the key is empty; the POSIX error when writing a reply fails.
  static void run(const basis::Url& endpoint, const QString& accessKey, int input = STDIN_FILENO,
                  int output = STDOUT_FILENO);
};

// Writes every byte to `fd`, going on after interruptions; false (errno set) when a
// write fails.
[[nodiscard]] bool contactsMCPWriteAll(int fd, const QByteArray& bytes);

// Largest line the relay sends; longer ones are answered locally.
inline constexpr qsizetype kContactsMCPRelayMaximumLineBytes = 8'388'608;

} // namespace zentact
