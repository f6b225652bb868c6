#pragma once
// Shared pieces of the model's tests: a log recorder installed as the model's log, and a
// controller with a private application-group container on a pumped main loop.

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/testing/TestSupport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <memory>
#include <mutex>

namespace modeltest {

// Fonts need a QGuiApplication: one offscreen application for the whole program.
inline void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ZentactModel_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

class LogRecorder {
public:
  LogRecorder() : state_(std::make_shared<State>()) {
    zentact::setModelLog(
        zentact::Logwell([state = state_](const QString& m, zentact::Logwell::LogType) {
          std::lock_guard lock(state->mutex);
          state->lines.append(m);
        }));
  }
  ~LogRecorder() { zentact::setModelLog(zentact::Logwell::ignoring()); }
  QStringList lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
  }
  int count(const QString& start) const {
    int n = 0;
    for (const QString& line : lines()) n += line.startsWith(start) ? 1 : 0;
    return n;
  }

private:
  struct State {
    std::mutex mutex;
    QStringList lines;
  };
  std::shared_ptr<State> state_;
};

// A controller whose group container is a fresh folder, and an application name of its
// own (so the legacy folder is fresh too).
class ControllerFixture {
public:
  ControllerFixture() {
    container = basis::testing::makeTempDir(QStringLiteral("group"));
    appName = QStringLiteral("Zentact") + QFileInfo(container).fileName();
    zentact::DBController::setAppGroupContainerResolver([c = container] { return c; });
    controller = std::make_shared<zentact::DBController>();
    controller->setRemoteChangeCheckInterval(3600);
  }
  ~ControllerFixture() { zentact::DBController::setAppGroupContainerResolver({}); }

  // Opens and pumps until the handler ran; the handler's error.
  std::optional<basis::Error> open(
      zentact::DBStorageMode mode = zentact::DBStorageMode::appGroup, bool vacuum = false,
      zentact::OpenMigrationPolicy policy = zentact::OpenMigrationPolicy::migrateIfNeeded) {
    bool done = false;
    std::optional<basis::Error> result;
    controller->openDb(
        mode, appName, vacuum,
        [&](std::optional<basis::Error> e) {
          result = e;
          done = true;
        },
        policy);
    loop.runUntil([&] { return done; }, 30);
    return result;
  }
  QString databasePath(zentact::DBStorageMode mode = zentact::DBStorageMode::appGroup) const {
    return zentact::DBController::getSupportPath(zentact::SupportPathType::database, mode, appName,
                                                 true);
  }

  basis::TestLoop loop;
  QString container;
  QString appName;
  std::shared_ptr<zentact::DBController> controller;
};

} // namespace modeltest
