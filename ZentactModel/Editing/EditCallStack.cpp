#include "EditCallStack.h"

#include <QStringList>

#include <execinfo.h>
#include <cstdlib>

namespace zentact {

QString editCallStackText() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  QStringList parts;
  for (int i = 0; i < count && symbols; ++i) parts << QString::fromLocal8Bit(symbols[i]);
  std::free(symbols);
  return parts.join(QStringLiteral(" | "));
}

} // namespace zentact
