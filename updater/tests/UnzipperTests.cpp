#include "updater/installer/Unzipper.h"

#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace zentact;
using O = VantoUpdateUnzipOutcome;

namespace {

// Writes a zip with Python's zipfile: entries are (name, content) or (name, "->target")
// for a symbolic link.
QString makeZip(const QString& folder, const QStringList& entries) {
  const QString path = folder + u"/a.zip"_qs;
  QStringList args{u"-c"_qs,
                   u"import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                   "for e in sys.argv[2:]:\n"
                   "    name, data = e.split('=', 1)\n"
                   "    if data.startswith('->'):\n"
                   "        i = zipfile.ZipInfo(name); i.external_attr = (0o120777 << 16)\n"
                   "        z.writestr(i, data[2:])\n"
                   "    else:\n"
                   "        i = zipfile.ZipInfo(name); i.external_attr = (0o100755 << 16)\n"
                   "        z.writestr(i, data)\n"
                   "z.close()\n"_qs,
                   path};
  args += entries;
  QProcess p;
  p.start(u"/usr/bin/python3"_qs, args);
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return path;
}

TEST(Unzipper, UnpacksWithPermissionsAndInsideLinks) {
  const QString dir = basis::testing::makeTempDir();
  const QString zip =
      makeZip(dir, {u"Z.app/Contents/MacOS/Z=run"_qs, u"Z.app/Contents/Link=->MacOS/Z"_qs});
  ASSERT_EQ(VantoUpdateSystemUnzipper::unzipWithOutcome(zip, dir + u"/out"_qs), O::unpacked);
  EXPECT_TRUE(QFileInfo(dir + u"/out/Z.app/Contents/MacOS/Z"_qs).isExecutable());
  EXPECT_EQ(QFileInfo(dir + u"/out/Z.app/Contents/Link"_qs).symLinkTarget(),
            QFileInfo(dir + u"/out/Z.app/Contents/MacOS/Z"_qs).absoluteFilePath());
}

TEST(Unzipper, RefusesUnsafeAndUnreadableArchives) {
  struct Row {
    QStringList entries;
    O expected;
  };
  const std::vector<Row> rows = {
      {{u"../evil=x"_qs}, O::unsafe},
      {{u"a/../../evil=x"_qs}, O::unsafe},
      {{u"/tmp/evil=x"_qs}, O::unsafe},
      {{u"Z.app/out=->/etc"_qs}, O::unsafe},
      {{u"Z.app/up=->../../x"_qs}, O::unsafe},
      {{u"Z.app/dir=->."_qs, u"Z.app/dir/f=x"_qs}, O::unsafe}, // written through a link
  };
  for (const Row& row : rows) {
    const QString dir = basis::testing::makeTempDir();
    EXPECT_EQ(
        VantoUpdateSystemUnzipper::unzipWithOutcome(makeZip(dir, row.entries), dir + u"/out"_qs),
        row.expected)
        << row.entries.join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + u"/evil"_qs));
  }
  const QString dir = basis::testing::makeTempDir();
  QFile junk(dir + u"/junk.zip"_qs);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("PK\x03\x04 truncated");
  junk.close();
  VantoUpdateSystemUnzipper unzipper;
  EXPECT_FALSE(unzipper.unzip(junk.fileName(), dir + u"/out"_qs));
  EXPECT_FALSE(unzipper.unzip(dir + u"/missing.zip"_qs, dir + u"/out2"_qs));
}

} // namespace
