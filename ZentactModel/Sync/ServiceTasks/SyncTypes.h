#pragma once
// The values every account sync engine and the task manager share: the sync state of an
// account task and the reason a run starts.

#include <QString>

#include <cstdint>

namespace zentact {

// The sync state of an account task. Values above 10 may occur (they have no name).
enum class RemoteServiceState : std::int64_t {
  idle = 0,
  running = 1,
  authError = 2,
  quotaError = 3,
  networkError = 4,
  versionError = 5,
  internalError = 6,
  offline = 7,
  disabled = 8,
  noInternet = 9,
  retryLater = 10
};

// "IDLE" … "RETRY LATER"; the empty text above 10.
QString syncStateName(RemoteServiceState state);

// Text in double quotes for log lines, inner quotes, backslashes and control characters
// escaped.
QString quotedLogText(const QString& text);

// Why a run starts.
enum class SyncStartReason : std::int64_t {
  none = 0,
  manualRefresh = 1,
  localChanges = 2,
  push = 3
};

// How an account's last run ended as far as its health goes.
enum class CompletedSyncOutcome : std::int64_t { none = 0, healthy = 1, refused = 2 };

} // namespace zentact
