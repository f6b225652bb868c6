#include "Logwell/Logwell.h"

#include <cstdio>

namespace zentact {

Logwell::Logwell(Callback callback, LogTypes enabledLogTypes)
    : callback_(std::make_shared<const Callback>(std::move(callback))), enabled_(enabledLogTypes) {}

Logwell Logwell::printing(LogTypes enabledLogTypes) {
  return Logwell(
      [](const QString& message, LogType) {
        const QByteArray line = message.toUtf8() + '\n';
        // One fwrite per line, so lines of concurrent loggers do not interleave.
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
      },
      enabledLogTypes);
}

Logwell Logwell::ignoring() {
  return Logwell([](const QString&, LogType) {}, LogTypes());
}

} // namespace zentact
