#include "ui/events/EventMonitor.h"

#include <vector>

namespace ui {

namespace {

struct Monitor {
  std::uint64_t token;
  unsigned long long mask;
  EventMonitor::Handler handler;
};

std::vector<Monitor>& monitors() {
  static std::vector<Monitor> list;
  return list;
}

std::uint64_t nextToken = 1;

} // namespace

std::uint64_t EventMonitor::addLocalMonitor(unsigned long long mask, Handler handler) {
  const std::uint64_t token = nextToken++;
  monitors().push_back({token, mask, std::move(handler)});
  return token;
}

void EventMonitor::removeMonitor(std::uint64_t token) {
  auto& list = monitors();
  std::erase_if(list, [token](const Monitor& m) { return m.token == token; });
}

std::optional<Event> EventMonitor::filter(const Event& event) {
  std::optional<Event> current = event;
  // Newest first; a handler may add or remove monitors, so walk a copy.
  const std::vector<Monitor> list = monitors();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const Monitor& m = *it;
    if (!(m.mask & Event::maskOf(current->type))) continue;
    current = m.handler(*current);
    if (!current) return std::nullopt;
  }
  return current;
}

} // namespace ui
