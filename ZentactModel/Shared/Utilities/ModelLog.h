#pragma once
// The model's log: one Logwell for the whole library, which the application points at
// its own log at launch (tests point it at a recorder). Until then messages are
// dropped. The leveled functions below build their message only when the level is on.
//
// Threads: any thread may log. setModelLog() replaces the handler under a lock; a
// message being logged meanwhile reaches the old or the new handler.

#include "Logwell/Logwell.h"

namespace zentact {

Logwell modelLog();
void setModelLog(Logwell log);

// VantoCore's log declares functions of the same names and message types, and the model
// links it: the tag makes these distinct templates, so that an instantiation for a plain
// message (a string literal of some length) in one library never replaces the other's
// when the loader merges them.
struct ModelLogTag {};

template <LogMessage M, typename = ModelLogTag>
void logError(M&& m) {
  modelLog().errorLog(std::forward<M>(m));
}
template <LogMessage M, typename = ModelLogTag>
void logWarn(M&& m) {
  modelLog().warnLog(std::forward<M>(m));
}
template <LogMessage M, typename = ModelLogTag>
void logInfo(M&& m) {
  modelLog().infoLog(std::forward<M>(m));
}
template <LogMessage M, typename = ModelLogTag>
void logDetailed(M&& m) {
  modelLog().detailedLog(std::forward<M>(m));
}
template <LogMessage M, typename = ModelLogTag>
void logLowLevel(M&& m) {
  modelLog().lowLevelLog(std::forward<M>(m));
}
template <LogMessage M, typename = ModelLogTag>
void logDebug(M&& m) {
  modelLog().debugLog(std::forward<M>(m));
}

} // namespace zentact
