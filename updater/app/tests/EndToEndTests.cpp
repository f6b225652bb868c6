// The whole update, for real: a loopback feed offers 2.0 (101) to an application at 1.0
// (100); the application's coordinator prompts (answered "Install Update"), writes its
// recovery record, downloads the signed archive, unpacks and checks it, waits for
// "Install and Relaunch" and hands it to the launcher service embedded in its bundle,
// which starts the installer. The installer replaces the application and starts the new
// one, whose first start finds no failure report and completes the record. In the
// failing variant the installer leaves a report, and the old application's next start
// consumes it and offers the manual download once.

#include "BundleFixture.h"

#include "updater/installer/BundleSeal.h"
#include "updater/installer/LauncherMessages.h"
#include "updater/installer/LauncherServiceMain.h"

#include "net/testing/LoopbackServer.h"

#include "basis/testing/TestSupport.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;

namespace {

void copyExecutable(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).path());
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
  QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Zips a folder with Python's zipfile, links kept as links and modes kept.
QByteArray zipFolder(const QString& parent, const QString& name) {
  const QString script = uR"(
import os, sys, zipfile, io
root, name = sys.argv[1], sys.argv[2]
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(os.path.join(root, name)):
        for entry in sorted(dirs + files):
            path = os.path.join(folder, entry)
            arc = os.path.relpath(path, root)
            st = os.lstat(path)
            if os.path.islink(path):
                info = zipfile.ZipInfo(arc)
                info.external_attr = (0o120777 << 16)
                z.writestr(info, os.readlink(path))
            elif os.path.isfile(path):
                info = zipfile.ZipInfo(arc)
                info.external_attr = (st.st_mode & 0xFFFF) << 16
                with open(path, "rb") as f:
                    z.writestr(info, f.read())
sys.stdout.buffer.write(out.getvalue())
)"_qs;
  QProcess python;
  python.start(u"/usr/bin/python3"_qs, {u"-c"_qs, script, parent, name});
  EXPECT_TRUE(python.waitForFinished(60000));
  return python.readAllStandardOutput();
}

struct UpdateScene {
  QString root = basis::testing::makeTempDir(u"e2e"_qs);
  // The user the launcher service launches for, and the application's data under it.
  QString userHome = root + u"/home"_qs;
  QString app;
  QString marker = root + u"/marker.txt"_qs;
  QByteArray archive;
  std::unique_ptr<net::LoopbackServer> server;

  // The launcher service's bundle, named for the application's service.
  static QString serviceExecutable(const QString& bundle) {
    return bundle + u"/Contents/XPCServices/"_qs +
           VantoAppBundleInstallerLauncherServiceInfo::serviceName(u"com.example.zentact"_qs) +
           u".xpc/Contents/MacOS/"_qs + QString::fromLatin1(kLauncherServiceExecutableName);
  }

  // A complete application bundle: the test host as its program, the installer and the
  // launcher service beside it; sealed with the fixtures' key.
  static QString makeApplication(const QString& folder, const char* version, const char* build,
                                 const QString& installer) {
    BundleSpec spec;
    spec.version = QString::fromLatin1(version);
    spec.build = QString::fromLatin1(build);
    spec.sign = false;
    const QString bundle = makeBundle(folder, spec);
    copyExecutable(QStringLiteral(ZENTACT_TEST_HOST), bundle + u"/Contents/MacOS/Zentact"_qs);
    copyExecutable(installer, bundle + u"/Contents/MacOS/VantoLicensingUpdateInstaller"_qs);
    copyExecutable(QStringLiteral(ZENTACT_TEST_LAUNCHER_SERVICE), serviceExecutable(bundle));
    signBundle(bundle, testSeed(), u"TEAM123456"_qs);
    return bundle;
  }

  explicit UpdateScene(const QString& installer) {
    app = makeApplication(root + u"/Applications"_qs, "1.0", "100", installer);
    const QString staging = root + u"/release"_qs;
    makeApplication(staging, "2.0", "101", installer);
    archive = zipFolder(staging, u"Zentact.app"_qs);
    server = std::make_unique<net::LoopbackServer>([this](const net::LoopbackRequest& request) {
      if (request.target == "/Zentact-2.0.zip") {
        net::LoopbackResponse r;
        r.addHeader("Content-Type", "application/zip");
        r.body = archive;
        return r;
      }
      if (request.target == "/news.plist") {
        const basis::Value::Dictionary entry{
            {u"type"_qs, u"update"_qs},
            {u"id"_qs, u"zentact-2.0"_qs},
            {u"current"_qs, u"2.0"_qs},
            {u"currentbuild"_qs, u"101"_qs},
            {u"url"_qs, server->url(u"/notes.html"_qs)},
            {u"app-installer"_qs, server->url(u"/Zentact-2.0.zip"_qs)}};
        net::LoopbackResponse r;
        r.body = basis::writePropertyList(basis::Value(basis::Value::Array{entry}), basis::PropertyListFormat::Xml);
        return r;
      }
      return net::LoopbackResponse::text(200, "<h1>Zentact 2.0</h1>");
    });
  }

  QProcessEnvironment environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ZENTACT_HOME"_qs, userHome + u"/.local/share/zentact"_qs);
    env.insert(u"ZENTACT_TEST_USER_HOME"_qs, userHome);
    env.insert(u"ZENTACT_TEST_MARKER"_qs, marker);
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.remove(u"ZENTACT_BUNDLE_ROOT"_qs);
    return env;
  }

  // Runs the application; waits for it to quit.
  void run(const QStringList& arguments) {
    QProcess application;
    application.setProcessEnvironment(environment());
    application.start(app + u"/Contents/MacOS/Zentact"_qs, arguments);
    ASSERT_TRUE(application.waitForFinished(180000));
    EXPECT_EQ(application.exitCode(), 0) << readAll(marker).toStdString();
  }

  QStringList lines() const { return QString::fromUtf8(readAll(marker)).split(u'\n', Qt::SkipEmptyParts); }

  bool waitForLine(const QString& line) const {
    for (int i = 0; i < 1200; ++i) {
      if (lines().contains(line)) return true;
      QThread::msleep(100);
    }
    return false;
  }
};

TEST(EndToEndUpdate, InstallsTheNewVersionAndCompletesItsRecordAtTheNextStart) {
  UpdateScene scene(QStringLiteral(ZENTACT_TEST_INSTALLER));
  scene.run({u"check"_qs, scene.server->url(u"/news.plist"_qs)});
  const QStringList first = scene.lines();
  EXPECT_TRUE(first.contains(u"prompt 2.0"_qs)) << first.join(u'\n').toStdString();
  EXPECT_TRUE(first.contains(u"confirm"_qs)) << first.join(u'\n').toStdString();
  EXPECT_TRUE(first.contains(u"terminate"_qs)) << first.join(u'\n').toStdString();

  // The installer replaces the application and starts the new one.
  ASSERT_TRUE(scene.waitForLine(u"done"_qs)) << scene.lines().join(u'\n').toStdString();
  const QStringList lines = scene.lines();
  EXPECT_TRUE(lines.contains(u"running 2.0 start"_qs)) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(u"pending none"_qs)) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(u"completed 1.0(100)->2.0(101)"_qs)) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.filter(u"alert"_qs).isEmpty()) << lines.join(u'\n').toStdString();
  const auto info = basis::readPropertyList(readAll(scene.app + u"/Contents/Info.plist"_qs));
  EXPECT_EQ(info[u"CFBundleVersion"_qs], basis::Value(u"101"_qs));
}

TEST(EndToEndUpdate, AFailedReplacementOffersTheManualDownloadOnce) {
  UpdateScene scene(QStringLiteral(ZENTACT_TEST_FAILING_INSTALLER));
  scene.run({u"check"_qs, scene.server->url(u"/news.plist"_qs)});
  ASSERT_TRUE(scene.lines().contains(u"terminate"_qs)) << scene.lines().join(u'\n').toStdString();
  // The failing installer leaves its report in the application's data.
  const QString reports = scene.userHome +
                          u"/.local/share/zentact/Application Support/com.example.zentact/SeamlessInstaller"_qs;
  bool written = false;
  for (int i = 0; i < 600 && !written; ++i) {
    written = !QDir(reports).entryList({u"VantoLicensingUpdateInstallerFailure*.plist"_qs}, QDir::Files).isEmpty();
    if (!written) QThread::msleep(100);
  }
  ASSERT_TRUE(written);

  scene.run({});
  const QStringList lines = scene.lines();
  EXPECT_TRUE(lines.contains(u"running 1.0 start"_qs)) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.filter(u"alert "_qs), QStringList{u"alert Update Failed"_qs}) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(u"log UpdateCoordinator: seamless update helper failed: destination is read-only"_qs))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(u"pending none"_qs));
}

} // namespace
