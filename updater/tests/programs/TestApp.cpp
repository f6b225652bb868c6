// The application's side of a hand-off for the tests: run from a bundle's Contents/MacOS,
// it starts the bundle's launcher service over a socket pair, sends one replacement
// message and prints each progress event and the reply, one line each.
//   updater_test_app STAGED_APP REPORT_PATH (empty: none)
#include "updater/installer/LauncherMessages.h"
#include "updater/installer/LauncherServiceMain.h"
#include "updater/installer/LocalChannel.h"

#include <QDir>
#include <QFileInfo>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  using namespace zentact;
  if (argc != 3) return 2;
  const QString app =
      QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() +
                      QStringLiteral("/../../.."));
  const QString service = app +
                          QStringLiteral("/Contents/XPCServices/Launcher.xpc/Contents/MacOS/") +
                          QString::fromLatin1(kLauncherServiceExecutableName);
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kLauncherServiceSocket);
  const QByteArray path = QFile::encodeName(service);
  char* childArgv[] = {const_cast<char*>(path.constData()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, path.constData(), &actions, nullptr, childArgv, environ) != 0) return 2;
  ::close(fds[1]);

  VantoAppBundleReplacementRequest request;
  request.stagedApplicationURL = QString::fromLocal8Bit(argv[1]);
  request.installedApplicationURL = app;
  request.hostIdentity =
      VantoAppBundleUpdateHostIdentity{QStringLiteral("com.example.zentact"), QStringLiteral("1.0"),
                                       100, QStringLiteral("TEAM123456"), false};
  if (argv[2][0] != '\0') request.failureReportURL = QString::fromLocal8Bit(argv[2]);
  if (!writeFrame(fds[0], VantoAppBundleXPCReplacementMessage{request}.propertyList())) return 2;
  while (const auto frame = readFrame(fds[0])) {
    if (const auto progress = launchProgressFromXpcDictionary((*frame)["progress"])) {
      std::printf("progress %s\n", (*frame)["progress"]["event"].toString()->toUtf8().constData());
    } else if ((*frame).contains(QStringLiteral("reply"))) {
      const auto result = launchResultFromXpcDictionary((*frame)["reply"]);
      std::printf("reply %s %s\n",
                  (*frame)["reply"]["result"].toString().value_or(QString()).toUtf8().constData(),
                  result.diagnostic ? result.diagnostic->description().toUtf8().constData() : "");
      break;
    }
    std::fflush(stdout);
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::fflush(stdout);
  return 0;
}
