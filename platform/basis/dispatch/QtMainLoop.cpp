#include "basis/dispatch/QtMainLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace basis {

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()), thread_(std::this_thread::get_id()) {}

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

bool QtMainLoop::isMainThread() const { return std::this_thread::get_id() == thread_; }

} // namespace basis
