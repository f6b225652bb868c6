#include "basis/defaults/DefaultsWatcher.h"

#include "basis/defaults/DefaultsDomain.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <climits>
#include <vector>

namespace basis::detail {

namespace {
// A finished replacement (rename), a finished in-place write, or the file's removal.
constexpr uint32_t kEvents = IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM;
} // namespace

DefaultsWatcher& DefaultsWatcher::shared() {
  static DefaultsWatcher watcher;
  return watcher;
}

DefaultsWatcher::DefaultsWatcher() {
  inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Without inotify other processes' changes arrive only through synchronize() and
  // the next write (both re-read a replaced file); this process's own stay exact.
  if (inotifyFd_ >= 0 && wakeFd_ >= 0) thread_ = std::thread([this] { run(); });
}

DefaultsWatcher::~DefaultsWatcher() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {}
    thread_.join();
  }
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void DefaultsWatcher::watch(const QString& folder, const QString& fileName,
                            const std::weak_ptr<DefaultsDomain>& domain) {
  if (inotifyFd_ < 0) return;
  std::lock_guard lock(mutex_);
  // Adding a watch for a folder already watched returns the same descriptor.
  const int wd = ::inotify_add_watch(inotifyFd_, QFile::encodeName(folder).constData(), kEvents);
  if (wd >= 0) watched_[wd].insert(fileName, domain);
}

void DefaultsWatcher::run() {
  alignas(struct inotify_event) char buffer[8192]; // room for many events, at least one of any name
  for (;;) {
    pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    // Drain everything that is ready, then re-read each touched domain once.
    QSet<QPair<int, QString>> touched;
    bool overflowed = false;
    for (;;) {
      const ssize_t n = ::read(inotifyFd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t offset = 0; offset < n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          overflowed = true; // the kernel dropped events: which files changed is unknown
        } else if (event->mask & IN_IGNORED) {
          std::lock_guard lock(mutex_);
          watched_.remove(event->wd); // the folder is gone
        } else if (event->len > 0) {
          touched.insert({event->wd, QFile::decodeName(event->name)});
        }
      }
    }
    std::vector<std::shared_ptr<DefaultsDomain>> domains;
    {
      std::lock_guard lock(mutex_);
      if (overflowed) {
        for (const auto& files : std::as_const(watched_))
          for (const auto& weak : files)
            if (auto domain = weak.lock()) domains.push_back(std::move(domain));
      } else {
        for (const auto& [wd, name] : touched) {
          const auto folder = watched_.constFind(wd);
          if (folder == watched_.constEnd()) continue;
          if (auto domain = folder->value(name).lock()) domains.push_back(std::move(domain));
        }
      }
    }
    for (const auto& domain : domains) domain->reloadFromDisk();
  }
}

} // namespace basis::detail
