#include "Parsella/Text/DebugOutput.h"

#include "Logwell/Logwell.h"

namespace zentact {

void writeParsellaDebugLine(const QString& line) {
  // The debug lines are part of the parser's contract, so they go through a printing
  // handler of their own rather than the application's log.
  static const Logwell printer = Logwell::printing({Logwell::LogType::debug});
  printer.debugLog([&] { return line; });
}

} // namespace zentact
