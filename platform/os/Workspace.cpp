#include "os/Workspace.h"

#include "os/XdgWorkspace.h"

#include <mutex>

namespace os {

namespace {
std::mutex g_mutex;
std::shared_ptr<Workspace> g_workspace;
} // namespace

std::shared_ptr<Workspace> sharedWorkspace() {
  std::lock_guard lock(g_mutex);
  if (!g_workspace) g_workspace = std::make_shared<XdgWorkspace>();
  return g_workspace;
}

void installWorkspace(std::shared_ptr<Workspace> workspace) {
  std::lock_guard lock(g_mutex);
  g_workspace = std::move(workspace);
}

} // namespace os
