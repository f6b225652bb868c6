#include "Fundex/Bundle/BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zentact::bundleinfo;

namespace {

// A bundle folder whose Info.plist holds the given string entries.
basis::Bundle bundleWith(const QTemporaryDir& folder, const QMap<QString, QString>& info) {
  QString plist =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");
  for (auto it = info.begin(); it != info.end(); ++it) {
    plist += QStringLiteral("<key>%1</key><string>%2</string>").arg(it.key(), it.value());
  }
  plist += QStringLiteral("</dict></plist>\n");
  QFile file(folder.path() + QStringLiteral("/Info.plist"));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(plist.toUtf8());
  file.close();
  return *basis::Bundle::fromPath(folder.path());
}

} // namespace

TEST(BundleInfo, PrettyReleaseVersions) {
  struct Row {
    const char* version;
    const char* pretty;
  } rows[] = {{"10", "X"},           {"10.0", "X"},   {"10.05", "X"}, {"10.1", "v10.1"},
              {"10.0.1", "v10.0.1"}, {"9.5", "v9.5"}, {"", "v"}};
  for (const Row& row : rows) {
    QTemporaryDir folder;
    const auto bundle = bundleWith(folder, {{"CFBundleShortVersionString", row.version}});
    EXPECT_EQ(releaseVersionNumberPretty(bundle), QString::fromUtf8(row.pretty)) << row.version;
  }
}

TEST(BundleInfo, ApplicationEntries) {
  QTemporaryDir folder;
  const auto bundle = bundleWith(folder, {{"CFBundleShortVersionString", "1.2"},
                                          {"CFBundleVersion", "42MS"},
                                          {"CFBundleName", "Zentact"},
                                          {"NSHumanReadableCopyright", "(c) us"},
                                          {"CFBundleIconName", "AppIcon"}});
  EXPECT_EQ(releaseVersionNumber(bundle), u"1.2");
  EXPECT_EQ(buildVersionNumber(bundle), u"42MS");
  EXPECT_EQ(applicationBuild(bundle), u"42");
  EXPECT_EQ(applicationVersionBuild(bundle), u"1.2 (42)");
  EXPECT_EQ(applicationName(bundle), u"Zentact");
  EXPECT_EQ(applicationDisplayName(bundle), u""); // missing entry: empty text
  EXPECT_EQ(applicationCopyright(bundle), u"(c) us");
  EXPECT_EQ(applicationIconName(bundle), u"AppIcon");
}
