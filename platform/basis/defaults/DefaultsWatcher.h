#pragma once
// Internal to UserDefaults: the one basis thread that watches the folders of open
// preference domains (inotify) and has a domain re-read its file when another
// process replaces it. The folder is watched, not the file: an atomic write renames
// a new file over the old one, which ends any watch on the old file's inode.
//
// Events that arrive together are coalesced: the thread drains every event that is
// ready before it re-reads, so a burst of writes costs one re-read per domain, and a
// domain whose file still holds the bytes it last wrote or read (its own write)
// changes nothing. When the kernel's event queue overflows (it then drops events and
// says only that it did), every watched domain re-reads its file.
//
// Thread-safety: watch() may be called from any thread. The watcher lives until the
// process ends; its destructor stops and joins the thread.

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <thread>

namespace basis::detail {

class DefaultsDomain;

class DefaultsWatcher {
public:
  static DefaultsWatcher& shared();
  ~DefaultsWatcher();

  // Re-reads `domain` whenever the file `fileName` in `folder` changes.
  void watch(const QString& folder, const QString& fileName,
             const std::weak_ptr<DefaultsDomain>& domain);

private:
  DefaultsWatcher();
  void run();

  int inotifyFd_ = -1;
  int wakeFd_ = -1; // eventfd that ends the thread
  std::mutex mutex_;
  QHash<int, QHash<QString, std::weak_ptr<DefaultsDomain>>>
      watched_; // watch descriptor -> file name -> domain
  std::thread thread_;
};

} // namespace basis::detail
