// The installer program end to end: a real process, a real host process that the test
// ends, a signed staged bundle and an installed one whose executable records its start.

#include "BundleFixture.h"

#include "updater/installer/BundleSeal.h"
#include "updater/installer/InstallerMain.h"

#include "basis/data/Uuid.h"
#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;

namespace {

struct ProgramRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ProgramRun runInstaller(const QStringList& arguments, QProcess* host = nullptr) {
  QProcess installer;
  installer.start(QStringLiteral(ZENTACT_TEST_INSTALLER), arguments);
  EXPECT_TRUE(installer.waitForStarted(60000));
  if (host) {
    host->kill();
    host->waitForFinished(60000);
  }
  EXPECT_TRUE(installer.waitForFinished(120000));
  return {installer.exitCode(), QString::fromUtf8(installer.readAllStandardOutput()),
          QString::fromUtf8(installer.readAllStandardError())};
}

// An installed application whose executable appends a line to `marker` when it starts.
QString makeRecordingBundle(const QString& folder, BundleSpec spec, const QString& marker) {
  spec.sign = false;
  const QString bundle = makeBundle(folder, spec);
  writeFile(bundle + u"/Contents/MacOS/Zentact"_qs,
            ("#!/bin/sh\necho " + spec.version + " >> '" + marker + "'\n").toUtf8());
  QFile::setPermissions(bundle + u"/Contents/MacOS/Zentact"_qs,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther);
  signBundle(bundle, testSeed(), spec.team);
  return bundle;
}

// Waits for the relaunched application's record; the relaunch is asynchronous by nature.
QString awaitMarker(const QString& marker) {
  for (int i = 0; i < 600 && !QFileInfo::exists(marker); ++i) QThread::msleep(50);
  QFile f(marker);
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll()).trimmed();
}

QString plistlib(const QString& path) {
  QProcess p;
  p.start(
      u"/usr/bin/python3"_qs,
      {u"-c"_qs,
       u"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
       "print(d['errorDescription'], d.get('attemptIdentifier'), type(d['failedAt']).__name__)"_qs,
       path});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct Scene {
  QString root = basis::testing::makeTempDir();
  QString marker = root + u"/started.txt"_qs;
  QString installed;
  QString staged;
  QString report =
      root +
      u"/support/com.example.zentact/SeamlessInstaller/VantoLicensingUpdateInstallerFailure.plist"_qs;

  explicit Scene(BundleSpec newer = {}) {
    BundleSpec old;
    old.version = u"1.0"_qs;
    old.build = u"100"_qs;
    installed = makeRecordingBundle(root + u"/Applications"_qs, old, marker);
    staged = makeRecordingBundle(root + u"/SeamlessInstaller/"_qs +
                                     basis::Uuid::random().toString().toUpper() + u"/Payload"_qs,
                                 newer, marker);
  }
  QStringList arguments(qint64 hostPid) {
    VantoAppBundleReplacementRequest request;
    request.stagedApplicationURL = staged;
    request.installedApplicationURL = installed;
    request.hostIdentity = testHost();
    request.failureReportURL = report;
    request.failureReportAttemptIdentifier = u"attempt-1"_qs;
    return request.helperArguments(static_cast<std::int32_t>(hostPid),
                                   VantoAppBundleLaunchdUserContext::currentProcess());
  }
};

TEST(InstallerProgram, AnswersTheRuntimeCheck) {
  ProgramRun run = runInstaller({u"--check-runtime"_qs});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, u"VantoLicensing updater runtime check passed\n"_qs);
  run = runInstaller({u"--check-runtime"_qs, u"x"_qs});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            u"VantoLicensingUpdateInstaller failed: Missing required argument: --staged-app\n"_qs);
}

TEST(InstallerProgram, ArgumentErrorsWriteNoReport) {
  Scene scene;
  QStringList arguments = scene.arguments(0);
  arguments.replace(arguments.indexOf(u"--app-build"_qs) + 1, u"1a"_qs);
  const ProgramRun run = runInstaller(arguments);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, u"VantoLicensingUpdateInstaller failed: Invalid application build\n"_qs);
  EXPECT_FALSE(QFileInfo::exists(scene.report));
}

TEST(InstallerProgram, ReplacesAfterTheHostQuitsAndRelaunches) {
  Scene scene;
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    // The installed application belongs to nobody: the new one must too.
    QProcess::execute(u"chown"_qs, {u"-R"_qs, u"65534:65534"_qs, scene.installed});
  }
  QProcess host;
  host.start(u"sleep"_qs, {u"600"_qs});
  ASSERT_TRUE(host.waitForStarted());
  const ProgramRun run = runInstaller(scene.arguments(host.processId()), &host);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.err, QString());
  EXPECT_EQ(awaitMarker(scene.marker), u"2.0"_qs);
  EXPECT_EQ(
      QDir(scene.root + u"/Applications"_qs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
      QStringList{u"Zentact.app"_qs});
  EXPECT_TRUE(QDir(scene.root + u"/SeamlessInstaller"_qs).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(scene.report));
  if (asRoot) {
    struct stat st {};
    ASSERT_EQ(
        stat(QFile::encodeName(scene.installed + u"/Contents/MacOS/Zentact"_qs).constData(), &st),
        0);
    EXPECT_EQ(st.st_uid, 65534u);
  }
}

TEST(InstallerProgram, RejectedBundlesLeaveTheOldApplicationAndAReport) {
  struct Row {
    std::function<void(BundleSpec&)> spec;
    std::function<void(const QString&)> tamper;
    QString error;
  };
  const std::vector<Row> rows = {
      {[](BundleSpec&) {},
       [](const QString& s) { writeFile(s + u"/Contents/Resources/evil"_qs, "x"); },
       u"signatureValidationFailed"_qs},
      {[](BundleSpec& s) { s.identifier = u"com.example.other"_qs; },
       {},
       u"bundleIdentifierMismatch"_qs},
      {[](BundleSpec& s) { s.build = u"99"_qs; }, {}, u"nonNewerBundleVersion"_qs},
      {[](BundleSpec& s) { s.executable = u"Gone"_qs; }, {}, u"missingExecutable"_qs},
  };
  for (const Row& row : rows) {
    BundleSpec spec;
    row.spec(spec);
    Scene scene(spec);
    if (row.tamper) row.tamper(scene.staged);
    const ProgramRun run = runInstaller(scene.arguments(0));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, u"VantoLicensingUpdateInstaller failed: "_qs + row.error + u"\n"_qs);
    // The old application is in place and was started again.
    EXPECT_EQ(awaitMarker(scene.marker), u"1.0"_qs);
    EXPECT_EQ(
        QDir(scene.root + u"/Applications"_qs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{u"Zentact.app"_qs});
    EXPECT_EQ(plistlib(scene.report), row.error + u" attempt-1 datetime"_qs);
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(scene.report).path() +
                                  u"/VantoLicensingUpdateInstallerFailure-attempt-1.plist"_qs));
  }
}

TEST(InstallerProgram, ReportOwnerChangeNeverFollowsALink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const QString dir = basis::testing::makeTempDir();
  const QString victim = dir + u"/victim"_qs;
  writeFile(victim, "precious");
  QFile::link(victim, dir + u"/report.plist"_qs);
  VantoLicensingUpdateInstallerMain::setFailureReportOwnerIfPossible(
      dir + u"/report.plist"_qs, "precious", {65534, 65534, u"nobody"_qs, u"/"_qs});
  struct stat st {};
  stat(QFile::encodeName(victim).constData(), &st);
  EXPECT_EQ(st.st_uid, 0u);
  writeFile(dir + u"/real.plist"_qs, "report");
  VantoLicensingUpdateInstallerMain::setFailureReportOwnerIfPossible(
      dir + u"/real.plist"_qs, "report", {65534, 65534, u"nobody"_qs, u"/"_qs});
  stat(QFile::encodeName(dir + u"/real.plist"_qs).constData(), &st);
  EXPECT_EQ(st.st_uid, 65534u);
}

} // namespace
