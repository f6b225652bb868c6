// The program entry's dispatch, as the application's main() does it: exactly one
// argument "--mcp-access-key" or "--mcp-stdio" runs the command line instead of the
// application. Any other argument list stands for the normal start here: the program
// says so and exits with 3.
#include "ContactsMCPCommandLine/ContactsMCPCommandLine.h"

#include <unistd.h>

int main(int argc, char** argv) {
  if (const auto mode = zentact::ContactsMCPCommandLine::modeForArguments(argc, argv)) {
    return zentact::ContactsMCPCommandLine::runWithPrintAccessKey(*mode);
  }
  static const char kNormalStart[] = "normal start\n";
  (void)!::write(STDOUT_FILENO, kNormalStart, sizeof kNormalStart - 1);
  return 3;
}
