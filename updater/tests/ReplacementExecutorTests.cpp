#include "BundleFixture.h"

#include "updater/installer/ReplacementExecutor.h"

#include "basis/data/Uuid.h"
#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using C = VantoUpdateInstallerError::Case;

namespace {

struct FakeRelauncher : VantoAppBundleReplacementRelaunching {
  QStringList calls;
  QList<bool> answers; // answered in order; true once they run out
  QStringList versionsSeen;
  bool relaunchApplication(const QString& path) override {
    calls << path;
    QFile f(path + u"/Contents/Info.plist"_qs);
    f.open(QIODevice::ReadOnly);
    versionsSeen << QString::fromUtf8(f.readAll())
                        .section(u"<key>CFBundleShortVersionString</key>"_qs, 1)
                        .section(u"</string>"_qs, 0, 0)
                        .section(u'>', 1);
    return answers.isEmpty() ? true : answers.takeFirst();
  }
};
struct Flag : VantoAppBundleReplacementPermissionChecking,
              VantoAppBundleReplacementPrivilegeChecking {
  bool value = true;
  bool destinationParentIsWritable(const QString&) override { return value; }
  bool processCanReplaceNonWritableDestination() override { return value; }
};
struct NoOwnership : VantoAppBundleReplacementOwnershipMatching {
  bool processCanMatchInstalledOwnership(const QString&) override { return true; }
  void matchOwnerAndGroupOfItem(const QString&, const QString&) override {}
};

struct Fixture {
  QString root = basis::testing::makeTempDir();
  QString installed;
  QString staged;
  std::shared_ptr<FakeRelauncher> relauncher = std::make_shared<FakeRelauncher>();
  std::shared_ptr<Flag> writable = std::make_shared<Flag>();
  std::shared_ptr<Flag> privileged = std::make_shared<Flag>();
  QStringList lines;

  explicit Fixture(const QString& stageFolder = basis::Uuid::random().toString()) {
    QDir().mkpath(root + u"/apps"_qs);
    BundleSpec old;
    old.version = u"1.0"_qs;
    old.build = u"100"_qs;
    installed = makeBundle(root + u"/apps"_qs, old);
    staged = makeBundle(root + u"/SeamlessInstaller/"_qs + stageFolder + u"/Payload"_qs);
  }
  VantoAppBundleReplacementExecutor executor() {
    return VantoAppBundleReplacementExecutor(
        relauncher, writable, privileged, std::make_shared<NoOwnership>(),
        [this](const QString& l) { lines << l; },
        std::make_shared<VantoAppBundleCodeSignatureValidator>(
            [](const QString&) {}, std::vector<QByteArray>{testPublicKey()},
            SystemVersion{12, 0, 0}));
  }
  VantoAppBundleReplacementRequest request(bool withHost = true) {
    VantoAppBundleReplacementRequest r;
    r.stagedApplicationURL = staged;
    r.installedApplicationURL = installed;
    if (withHost) r.hostIdentity = testHost();
    return r;
  }
  std::optional<C> run(bool withHost = true) {
    try {
      executor().executeReplacement(request(withHost));
      return std::nullopt;
    } catch (const VantoUpdateInstallerException& e) {
      return e.error().errorCase;
    }
  }
  QStringList siblings() {
    return QDir(root + u"/apps"_qs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }
};

TEST(ReplacementExecutor, ReplacesRelaunchesAndCleansUp) {
  Fixture f;
  setxattr(QFile::encodeName(f.staged + u"/Contents/MacOS/Zentact"_qs).constData(),
           "user.xdg.origin.url", "https://x", 9, 0);
  VantoAppBundleReplacementResult result = f.executor().executeReplacement(f.request());
  EXPECT_EQ(result.installedApplicationURL, f.installed);
  EXPECT_TRUE(QFileInfo(result.backupApplicationURL)
                  .fileName()
                  .startsWith(u"Zentact.app.vanto-update-backup-"_qs));
  EXPECT_EQ(QFileInfo(result.backupApplicationURL).fileName().size(), 11 + 21 + 36);
  EXPECT_EQ(f.siblings(), QStringList{u"Zentact.app"_qs}) << "backup removed";
  EXPECT_EQ(f.relauncher->versionsSeen, QStringList{u"2.0"_qs});
  EXPECT_FALSE(QFileInfo::exists(f.root + u"/SeamlessInstaller"_qs + u"/x"_qs));
  EXPECT_TRUE(QDir(f.root + u"/SeamlessInstaller"_qs).isEmpty()) << "attempt folder removed";
  char value[16];
  EXPECT_LT(getxattr(QFile::encodeName(f.installed + u"/Contents/MacOS/Zentact"_qs).constData(),
                     "user.xdg.origin.url", value, sizeof value),
            0);
  EXPECT_TRUE(f.lines.isEmpty()) << f.lines.join(u'\n').toStdString();
}

TEST(ReplacementExecutor, FailedRelaunchRestoresTheOldApplication) {
  Fixture f;
  f.relauncher->answers = {false};
  EXPECT_EQ(f.run(), C::relaunchFailed);
  EXPECT_EQ(f.relauncher->versionsSeen, (QStringList{u"2.0"_qs, u"1.0"_qs}));
  EXPECT_EQ(f.siblings(), QStringList{u"Zentact.app"_qs});
  EXPECT_FALSE(QFileInfo::exists(f.staged));
}

TEST(ReplacementExecutor, RefusalsLeaveTheInstalledApplication) {
  struct Row {
    std::function<void(Fixture&)> arrange;
    C expected;
    int relaunches;
  };
  const std::vector<Row> rows = {
      {[](Fixture& f) {
         const QString real = f.staged + u"-real.app"_qs;
         QFile::rename(f.staged, real);
         QFile::link(real, f.staged);
       },
       C::replacementFailed, 1},
      {[](Fixture& f) { QDir(f.installed).removeRecursively(); }, C::replacementFailed, 0},
      {[](Fixture& f) {
         BundleSpec other;
         other.identifier = u"com.example.other"_qs;
         f.staged = makeBundle(f.root + u"/other"_qs, other);
       },
       C::bundleIdentifierMismatch, 1},
      {[](Fixture& f) {
         f.writable->value = false;
         f.privileged->value = false;
       },
       C::destinationNotWritable, 1},
  };
  for (const Row& row : rows) {
    Fixture f;
    row.arrange(f);
    EXPECT_EQ(f.run(), row.expected);
    EXPECT_EQ(f.relauncher->calls.size(), row.relaunches);
    if (row.relaunches) {
      EXPECT_EQ(f.relauncher->versionsSeen, QStringList{u"1.0"_qs});
    }
  }
  Fixture privileged;
  privileged.writable->value = false;
  EXPECT_EQ(privileged.run(), std::nullopt) << "root may replace a read-only destination";
}

TEST(ReplacementExecutor, FindsAttemptFoldersOnlyUnderSeamlessInstaller) {
  const QString uuid = u"0F3C7B4E-2D5A-4C1B-9E8F-1A2B3C4D5E6F"_qs;
  using E = VantoAppBundleReplacementExecutor;
  EXPECT_EQ(E::seamlessInstallerAttemptRoot(u"/a/SeamlessInstaller/"_qs + uuid + u"/Payload"_qs),
            u"/a/SeamlessInstaller/"_qs + uuid);
  EXPECT_EQ(E::seamlessInstallerAttemptRoot(u"/a/SeamlessInstaller/"_qs + uuid.toLower()),
            u"/a/SeamlessInstaller/"_qs + uuid.toLower());
  EXPECT_EQ(E::seamlessInstallerAttemptRoot(u"/a/SeamlessInstaller/notauuid/Payload"_qs),
            std::nullopt);
  EXPECT_EQ(E::seamlessInstallerAttemptRoot(u"/a/SeamlessInstaller"_qs), std::nullopt);
  EXPECT_EQ(
      E::seamlessInstallerAttemptRoot(u"/a/SeamlessInstaller/"_qs + uuid + u"/1/2/3/4/5/6/7/8"_qs),
      std::nullopt);
  EXPECT_EQ(E::seamlessInstallerAttemptRoot(u"/a/b/c"_qs), std::nullopt);
}

TEST(ReplacementExecutor, StagingFolderOutsideAnAttemptIsRemovedOnlyWhenEmpty) {
  Fixture f(u"plain"_qs);
  writeFile(f.root + u"/SeamlessInstaller/plain/Payload/.hidden"_qs, "x");
  EXPECT_EQ(f.run(), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(f.root + u"/SeamlessInstaller/plain/Payload"_qs));
  Fixture g(u"busy"_qs);
  writeFile(g.root + u"/SeamlessInstaller/busy/Payload/notes.txt"_qs, "x");
  EXPECT_EQ(g.run(), std::nullopt);
  EXPECT_TRUE(QFileInfo::exists(g.root + u"/SeamlessInstaller/busy/Payload/notes.txt"_qs));
}

// Real ownership changes need root (CI runs as root): the staged tree, links included,
// takes the owner and group of the installed application.
TEST(OwnershipMatcher, GivesTheStagedTreeTheInstalledOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const QString dir = basis::testing::makeTempDir();
  const QString installed = makeBundle(dir + u"/i"_qs);
  const QString staged = makeBundle(dir + u"/s"_qs);
  ASSERT_EQ(lchown(QFile::encodeName(installed).constData(), 65534, 65534), 0);
  VantoAppBundleReplacementOwnershipMatcher matcher;
  matcher.matchOwnerAndGroupOfItem(staged, installed);
  for (const QString& item : {staged, staged + u"/Contents/MacOS/Zentact"_qs,
                              staged + u"/Contents/Resources/en.lproj/Alias.strings"_qs}) {
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(item).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << item.toStdString();
    EXPECT_EQ(st.st_gid, 65534u) << item.toStdString();
  }
  struct stat target {};
  lstat(QFile::encodeName(staged + u"/Contents/Resources/en.lproj/Localizable.strings"_qs)
            .constData(),
        &target);
  EXPECT_EQ(target.st_uid, 65534u);
  EXPECT_TRUE(matcher.processCanMatchInstalledOwnership(installed));
}

} // namespace
