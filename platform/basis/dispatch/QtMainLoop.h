#pragma once
// basis::QtMainLoop: runs the main queue inside Qt's event loop.
//
// The application creates its QCoreApplication (or QApplication) and then calls
// QtMainLoop::install() on that thread. From then on every main-queue drain is
// posted as a queued call to a context object living on the application's thread,
// so it runs between Qt's own events, also inside nested loops (modal dialogs).
// Deadlines stay with the timer service, which posts due main-queue blocks here.
// Uninstall (MainLoop::install(nullptr)) before the application object goes away.
//
// Thread-safety: post() and isMainThread() from any thread; they touch no Qt object
// but the context, through QMetaObject::invokeMethod's queued path.

#include "basis/dispatch/MainLoop.h"

#include <memory>
#include <thread>

class QObject;

namespace basis {

class QtMainLoop final : public MainLoop {
public:
  // Aborts when no QCoreApplication exists or the caller is not on its thread.
  static std::shared_ptr<QtMainLoop> install();
  ~QtMainLoop() override;

  void post(std::function<void()> fn) override;
  bool isMainThread() const override;
  // A nested QEventLoop, ended by a main-queue timer on the installed clock.
  void runBriefly(double seconds) override;

private:
  QtMainLoop();
  std::unique_ptr<QObject> context_;
  std::thread::id thread_;
};

} // namespace basis
