#pragma once
// Starting a program that outlives its starter: double fork and setsid, so it is nobody's
// child and has no controlling terminal, from an argument vector (never a shell line).
// With a user given, the grandchild drops to that user's groups, group and user before
// exec (only a root starter can). Any thread.

#include <QStringList>

#include <cstdint>
#include <optional>

namespace zentact {

struct ProcessUser {
  std::uint32_t userIdentifier = 0;
  std::uint32_t groupIdentifier = 0;
  QString userName;      // for the supplementary groups; empty: none
  QString homeDirectory; // HOME of the started program; empty: inherited
};

// True once the program has been exec'd; false when forking, dropping rights or exec
// failed (reported back through a close-on-exec pipe).
bool spawnDetached(const QStringList& arguments,
                   const std::optional<ProcessUser>& user = std::nullopt);

} // namespace zentact
