// One machine of the two-process mirroring test: a program with its own state root
// ($ZENTACT_HOME) and the shared cloud folder ($ZENTACT_CLOUD_HOME), run without
// ZENTACT_TESTING so that it mirrors like the application. It mirrors one preference,
// "mirroredText", through a wrapper made with its iCloud flag, and talks over its
// standard streams, one line each:
//   in:  "set <text>"  writes the preference through the wrapper (on the main thread)
//        "quit"        ends the program (as does the end of input)
//   out: "ready"       once the cloud store is attached and activated, and what the
//                      activation handed to the queues has run
//        "changed <text> main=<0|1> udcDate=<0|1> udcDate.mirroredText=<0|1>"
//                      when "UbiquitousControllerKeysDidChangeOnCloudNotification"
//                      arrives: the preference's value, whether the notification
//                      came on the main thread, and whether the local store holds the
//                      two stamps
//        "error <text>" when the program cannot mirror (it then exits with 1)

#include "Fundex/UserDefaults/UbiquitousController.h"
#include "Fundex/UserDefaults/UserDefault.h"

#include "basis/dispatch/QtMainLoop.h"
#include "basis/dispatch/ThreadPool.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

using namespace zentact;

namespace {
void say(const QString& line) {
  std::fputs((line + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}
QString flag(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto mainLoop = basis::QtMainLoop::install();
  if (!UbiquitousController::canUseICloudKeyValueStore()) {
    say(QStringLiteral("error this process may not use the cloud store"));
    return 1;
  }
  const QString key = QStringLiteral("mirroredText");
  UserDefault<QString> text(key, QString(), {.iCloud = true});
  const auto& controller = UbiquitousController::shared();
  controller->setLogwell(Logwell::ignoring());
  controller->start(true);

  auto changed = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(UbiquitousController::kKeysDidChangeOnCloudNotification), nullptr,
      [&](const basis::Notification&) {
        const auto local = controller->localDefaults();
        say(QStringLiteral("changed ") + text.wrappedValue() + QStringLiteral(" main=") +
            flag(basis::DispatchQueue::isMainThread()) + QStringLiteral(" udcDate=") +
            flag(local->objectForKey(QStringLiteral("udcDate")).isDate()) +
            QStringLiteral(" udcDate.") + key + u'=' +
            flag(local->objectForKey(QStringLiteral("udcDate.") + key).isDate()));
      });

  // Activation reports finished before its reconciliation has reached the cloud
  // store: the writes that push this machine's side go out on the remote-io queue
  // afterwards. Were the other machine's first write to land before them, this
  // machine's start-up state would overwrite it. So "ready" also waits until every
  // block dispatched so far has run (the pool counts what is queued or running).
  QTimer readiness;
  QObject::connect(&readiness, &QTimer::timeout, [&] {
    if (!controller->didFinishRemoteDefaultsActivation() ||
        basis::detail::ThreadPool::shared().busyCount() != 0)
      return;
    readiness.stop();
    say(QStringLiteral("ready"));
  });
  readiness.start(10);

  std::thread input([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      const QString command = QString::fromStdString(line);
      if (command == QStringLiteral("quit")) break;
      if (command.startsWith(QStringLiteral("set ")))
        basis::DispatchQueue::main().async(
            [&text, value = command.mid(4)] { text.setWrappedValue(value); });
    }
    basis::DispatchQueue::main().async([] { QCoreApplication::quit(); });
  });
  const int status = app.exec();
  input.join();
  changed.cancel();
  basis::MainLoop::install(nullptr);
  // The controller and its queues live until the process ends; leave without tearing
  // down static objects under queue threads that may still be finishing work.
  std::fflush(stdout);
  std::_Exit(status);
}
