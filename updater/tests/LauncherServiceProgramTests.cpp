// The application played towards the real launcher service program, which checks its
// peer, resolves the message against its bundle and starts the real installer.

#include "BundleFixture.h"

#include "updater/installer/BundleSeal.h"
#include "updater/installer/LauncherServiceMain.h"

#include "basis/data/Uuid.h"
#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;

namespace {

void copyExecutable(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).path());
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(from, to));
  QFile::setPermissions(to,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString awaitMarker(const QString& marker) {
  for (int i = 0; i < 600 && !QFileInfo::exists(marker); ++i) QThread::msleep(50);
  QFile f(marker);
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll()).trimmed();
}

struct AppScene {
  QString root = basis::testing::makeTempDir();
  QString app;
  QString staged;
  QString marker = root + u"/started.txt"_qs;

  AppScene() {
    BundleSpec old;
    old.version = u"1.0"_qs;
    old.build = u"100"_qs;
    old.sign = false;
    app = makeBundle(root + u"/Applications"_qs, old);
    copyExecutable(QStringLiteral(ZENTACT_TEST_APP), app + u"/Contents/MacOS/Zentact"_qs);
    copyExecutable(QStringLiteral(ZENTACT_TEST_INSTALLER),
                   app + u"/Contents/MacOS/VantoLicensingUpdateInstaller"_qs);
    copyExecutable(QStringLiteral(ZENTACT_LAUNCHER_SERVICE),
                   app + u"/Contents/XPCServices/Launcher.xpc/Contents/MacOS/"_qs +
                       kLauncherServiceExecutableName);
    signBundle(app, testSeed(), u"TEAM123456"_qs);

    BundleSpec newer;
    newer.sign = false;
    staged = makeBundle(root + u"/SeamlessInstaller/"_qs +
                            basis::Uuid::random().toString().toUpper() + u"/Payload"_qs,
                        newer);
    writeFile(staged + u"/Contents/MacOS/Zentact"_qs,
              ("#!/bin/sh\necho 2.0 >> '" + marker + "'\n").toUtf8());
    QFile::setPermissions(staged + u"/Contents/MacOS/Zentact"_qs,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    signBundle(staged, testSeed(), u"TEAM123456"_qs);
  }
};

TEST(LauncherServiceProgram, HandsOffToTheInstallerWhichReplacesTheApplication) {
  AppScene scene;
  QProcess application;
  application.start(scene.app + u"/Contents/MacOS/Zentact"_qs, {scene.staged, QString()});
  ASSERT_TRUE(application.waitForFinished(120000));
  EXPECT_EQ(QString::fromUtf8(application.readAllStandardOutput()),
            u"progress handoffStarted\nprogress jobSubmitted\nreply launched \n"_qs)
      << application.readAllStandardError().toStdString();
  // The application has quit; the installer puts the new one in place and starts it.
  EXPECT_EQ(awaitMarker(scene.marker), u"2.0"_qs);
  // The detached installer removes the backup after the relaunch: wait for it to finish.
  const auto applications = [&] {
    return QDir(scene.root + u"/Applications"_qs)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  };
  for (int i = 0; i < 600 && applications().size() > 1; ++i) QThread::msleep(50);
  EXPECT_EQ(applications(), QStringList{u"Zentact.app"_qs});
}

TEST(LauncherServiceProgram, RefusesAReportPathOutsideTheUsersFolders) {
  AppScene scene;
  QProcess application;
  application.start(scene.app + u"/Contents/MacOS/Zentact"_qs,
                    {scene.staged, scene.root + u"/evil.plist"_qs});
  ASSERT_TRUE(application.waitForFinished(120000));
  const QString out = QString::fromUtf8(application.readAllStandardOutput());
  EXPECT_TRUE(
      out.startsWith(u"progress handoffStarted\nreply protocolFailure phase=messageResolution"_qs))
      << out.toStdString();
  EXPECT_TRUE(out.contains(u"The failure report path sent by the host is not allowed"_qs))
      << out.toStdString();
}

// A peer that is not the embedding application (here: the test itself) gets nothing.
TEST(LauncherServiceProgram, RefusesAnotherExecutableAsPeer) {
  AppScene scene;
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kLauncherServiceSocket);
  const QByteArray path =
      QFile::encodeName(scene.app + u"/Contents/XPCServices/Launcher.xpc/Contents/MacOS/"_qs +
                        kLauncherServiceExecutableName);
  char* argv[] = {const_cast<char*>(path.constData()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, path.constData(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  char byte;
  EXPECT_EQ(read(fds[0], &byte, 1), 0) << "nothing was sent";
  close(fds[0]);
  QProcess check;
  check.start(QString::fromLocal8Bit(path), {u"--check-runtime"_qs});
  check.waitForFinished(60000);
  EXPECT_EQ(check.readAllStandardOutput(), "VantoLicensing updater runtime check passed\n");
}

} // namespace
