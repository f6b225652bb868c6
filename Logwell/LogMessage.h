#pragma once
// A log message passed unevaluated: a callable returning the text, or a string
// literal. Logging code calls build() only once it knows the message will be used,
// so a message that is not logged costs nothing to "pass".

#include <QString>

#include <type_traits>

namespace zentact {

template <class M>
concept LogMessage = std::is_invocable_v<M&> || std::is_convertible_v<M, const char*>;

// Evaluates a deferred message (once).
template <LogMessage M>
QString buildLogMessage(M&& message) {
  if constexpr (std::is_invocable_v<M&>)
    return QString(message());
  else
    return QString::fromUtf8(static_cast<const char*>(message));
}

} // namespace zentact
