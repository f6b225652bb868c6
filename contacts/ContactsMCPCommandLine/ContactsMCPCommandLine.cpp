#include "ContactsMCPCommandLine/ContactsMCPCommandLine.h"

#include "ContactsMCPClient/ContactsMCPRelay.h"
#include "basis/dispatch/QtMainLoop.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace zentact {

namespace {

const char* const kCannotRead = "Zentact could not read its automation connection.\n";
const char* const kTurnOn = "Turn on Automation in Zentact Settings first.\n";
const char* const kCannotConnect = "Zentact could not complete the local connection.\n";

void say(int fd, const char* line) {
  (void)contactsMCPWriteAll(fd, QByteArray(line));
}

} // namespace

std::optional<bool> ContactsMCPCommandLine::modeForArguments(int argc, const char* const* argv) {
  if (argc != 2 || !argv[1]) return std::nullopt;
  if (std::strcmp(argv[1], "--mcp-access-key") == 0) return true;
  if (std::strcmp(argv[1], "--mcp-stdio") == 0) return false;
  return std::nullopt;
}

std::variant<int, ContactsMCPCommandLine::RelayStart> ContactsMCPCommandLine::prepare(
    bool printAccessKey, const ContactsMCPProfileStoring& profiles, int output, int error) {
  std::optional<ContactsMCPProfile> profile;
  try {
    profile = profiles.load();
  } catch (...) {
    // Every kind of read failure has the one message; the cause is not shown.
    say(error, kCannotRead);
    return 1;
  }
  if (!profile) {
    say(error, kTurnOn);
    return 1;
  }
  // The proxy is never used here: this instance always talks to the loopback endpoint.
  const auto endpoint =
      ContactsMCPRelay::localEndpoint(QStringLiteral("http://127.0.0.1:") +
                                      QString::number(profile->port) + QStringLiteral("/mcp"));
  if (!endpoint) {
    say(error, kTurnOn);
    return 1;
  }
  if (!printAccessKey) return RelayStart{*endpoint, profile->key};
  if (!contactsMCPWriteAll(output, profile->key.toUtf8() + '\n')) {
    say(error, kCannotRead);
    return 1;
  }
  return 0;
}

int ContactsMCPCommandLine::relay(const RelayStart& start, int input, int output, int error) {
  try {
    ContactsMCPRelay::run(start.endpoint, start.accessKey, input, output);
    return 0;
  } catch (...) {
    say(error, kCannotConnect);
    return 1;
  }
}

int ContactsMCPCommandLine::runWithPrintAccessKey(bool printAccessKey) {
  const ContactsMCPKeychain profiles(kContactsMCPKeychainService);
  auto prepared = prepare(printAccessKey, profiles, STDOUT_FILENO, STDERR_FILENO);
  if (const int* status = std::get_if<int>(&prepared)) return *status;

  // The main thread serves the main queue from here on and never comes back; the
  // relay's thread ends the process. Its output went out unbuffered, and nothing of
  // the process needs tearing down, so it exits at once rather than running static
  // destructors while the main thread is still in its loop.
  static int argc = 1;
  static char name[] = "zentact";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  basis::QtMainLoop::install();
  std::thread([start = std::get<RelayStart>(std::move(prepared))] {
    std::_Exit(relay(start, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO));
  }).detach();
  QCoreApplication::exec();
  std::_Exit(1);
}

} // namespace zentact
