#include "basis/dispatch/WaitGraph.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace basis::detail::waits {

namespace {
struct Graph {
  std::mutex mutex;
  std::map<std::uint64_t, std::set<std::uint64_t>> edges;
  std::map<std::uint64_t, QString> labels;
};

Graph& graph() {
  static Graph* g = new Graph; // outlives static destruction: queues die late
  return *g;
}

std::atomic<std::uint64_t> g_nextNode{1};

// Path from `from` to `to` along recorded edges, empty when there is none.
bool findPath(const Graph& g, std::uint64_t from, std::uint64_t to,
              std::vector<std::uint64_t>& path, std::set<std::uint64_t>& seen) {
  path.push_back(from);
  if (from == to) return true;
  if (seen.insert(from).second) {
    if (auto it = g.edges.find(from); it != g.edges.end()) {
      for (auto next : it->second)
        if (findPath(g, next, to, path, seen)) return true;
    }
  }
  path.pop_back();
  return false;
}

std::string nameOf(const Graph& g, std::uint64_t node) {
  auto it = g.labels.find(node);
  return it == g.labels.end() ? std::string("?") : ("\"" + it->second.toStdString() + "\"");
}
} // namespace

bool enabled() {
#ifndef NDEBUG
  return true;
#else
  static const bool testing = std::getenv("ZENTACT_TESTING") != nullptr;
  return testing;
#endif
}

std::uint64_t newNode(const QString& label) {
  const auto node = g_nextNode.fetch_add(1);
  if (enabled()) {
    Graph& g = graph();
    std::lock_guard lock(g.mutex);
    g.labels.emplace(node, label);
  }
  return node;
}

void forget(std::uint64_t node) {
  if (!enabled()) return;
  Graph& g = graph();
  std::lock_guard lock(g.mutex);
  g.edges.erase(node);
  for (auto& [from, to] : g.edges) to.erase(node);
  g.labels.erase(node);
}

void recordWait(std::span<const std::uint64_t> waiters, std::span<const std::uint64_t> waitedOn,
                const char* what) {
  if (!enabled() || waiters.empty() || waitedOn.empty()) return;
  Graph& g = graph();
  std::lock_guard lock(g.mutex);
  for (auto from : waiters) {
    for (auto to : waitedOn) {
      if (from == to) continue; // a queue in its own chain: the caller checks self-waits
      std::vector<std::uint64_t> path;
      std::set<std::uint64_t> seen;
      if (findPath(g, to, from, path, seen)) {
        std::string text;
        for (auto node : path) text += nameOf(g, node) + " -> ";
        text += nameOf(g, to);
        std::fprintf(
            stderr, "basis: %s from %s on %s closes a wait cycle (%s); waiting here can deadlock\n",
            what, nameOf(g, from).c_str(), nameOf(g, to).c_str(), text.c_str());
        std::abort();
      }
      g.edges[from].insert(to);
    }
  }
}

} // namespace basis::detail::waits
