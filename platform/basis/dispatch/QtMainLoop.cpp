#include "basis/dispatch/QtMainLoop.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace basis {

QtMainLoop::QtMainLoop()
    : context_(std::make_unique<QObject>()), thread_(std::this_thread::get_id()) {}

QtMainLoop::~QtMainLoop() = default;

std::shared_ptr<QtMainLoop> QtMainLoop::install() {
  auto* app = QCoreApplication::instance();
  if (!app || app->thread() != QThread::currentThread()) {
    std::fprintf(stderr, "basis: QtMainLoop::install needs a QCoreApplication and its thread\n");
    std::abort();
  }
  std::shared_ptr<QtMainLoop> loop(new QtMainLoop);
  MainLoop::install(loop);
  return loop;
}

void QtMainLoop::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

bool QtMainLoop::isMainThread() const {
  return std::this_thread::get_id() == thread_;
}

void QtMainLoop::runBriefly(double seconds) {
  if (!isMainThread()) {
    std::fprintf(stderr, "basis: QtMainLoop::runBriefly called off the main thread\n");
    std::abort();
  }
  // The loop may also end early (the application quitting); the timer then finds it gone.
  auto loop = std::make_shared<QEventLoop>();
  std::weak_ptr<QEventLoop> weak = loop;
  DispatchQueue::main().asyncAfter(seconds, [weak] {
    if (auto running = weak.lock()) running->quit();
  });
  loop->exec();
}

} // namespace basis
