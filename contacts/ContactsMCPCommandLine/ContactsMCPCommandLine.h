#pragma once
// The program's windowless modes for MCP clients: with "--mcp-access-key" it prints
// the endpoint's access key; with "--mcp-stdio" it relays between its standard input
// and output and the running application's loopback endpoint. Either way it reads the
// MCP profile from the application-group keychain and touches nothing else of the
// application: no database, no window, and the running application only through its
// endpoint. Its messages are fixed English lines on standard error; it logs nothing.
//
// Threads: runWithPrintAccessKey() belongs to the main thread, before anything else
// of the program runs. In relay mode that thread then serves the main queue for good
// while the relay runs on a thread of its own, which ends the process.

#include "ContactsMCPHTTP/ContactsMCPProfile.h"
#include "basis/url/Url.h"

#include <QString>

#include <optional>
#include <variant>

namespace zentact {

class ContactsMCPCommandLine {
public:
  ContactsMCPCommandLine() = delete;

  // For the program entry: true (print the key) or false (relay) when the only
  // argument is exactly "--mcp-access-key" or "--mcp-stdio"; none for every other
  // argument list, which starts the application normally.
  static std::optional<bool> modeForArguments(int argc, const char* const* argv);

  // 0 or 1 for the process's exit status. Once the relay has started it does not
  // return: the process exits with 0 when the input ends and 1 when the relay fails.
  static int runWithPrintAccessKey(bool printAccessKey);

  // What the relay needs, once the profile has been read.
  struct RelayStart {
    basis::Url endpoint;
    QString accessKey;
  };
  // Reads the profile and, when printing, prints the key to `output`. The exit status,
  // or what the relay needs in relay mode; failures are written to `error`.
  static std::variant<int, RelayStart> prepare(bool printAccessKey,
                                               const ContactsMCPProfileStoring& profiles,
                                               int output, int error);
  // Runs the relay to its end and returns the exit status; a failure is written to
  // `error`.
  static int relay(const RelayStart& start, int input, int output, int error);
};

} // namespace zentact
