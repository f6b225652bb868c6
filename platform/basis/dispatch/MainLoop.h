#pragma once
// basis::MainLoop: what runs the main queue on the main thread.
//
// The application installs a QtMainLoop (Qt's event loop); tests and headless
// programs install a TestLoop that they pump. The main queue hands its drains to the
// installed loop through post(); blocks given to the main queue while no loop is
// installed are kept and handed to the next loop installed.
//
// Thread-safety: post() and isMainThread() may be called from any thread;
// install() from the thread that becomes the main thread, runBriefly() on it.

#include <functional>
#include <memory>

namespace basis {

class MainLoop {
public:
  virtual ~MainLoop() = default;
  // Runs fn on the main thread later, after everything posted before it. Called with
  // MainLoop's own lock held: it only queues, and never calls back into MainLoop.
  virtual void post(std::function<void()> fn) = 0;
  virtual bool isMainThread() const = 0;
  // Runs the loop on the main thread (nested) until seconds of the installed clock have
  // passed, so that events and main-queue blocks keep flowing while the caller waits.
  // Main thread only.
  virtual void runBriefly(double seconds) = 0;

  // Installs loop as the process's main loop; nullptr uninstalls. Posts that were
  // waiting for a loop are handed to the new one, ahead of any later post. Once this
  // returns, the loop it replaced receives no further post.
  static void install(std::shared_ptr<MainLoop> loop);
  static std::shared_ptr<MainLoop> installed();
  // Hands fn to the installed loop, or keeps it for the next one.
  static void postToInstalled(std::function<void()> fn);
};

} // namespace basis
