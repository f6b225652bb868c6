#include "os/XdgEmail.h"
#include "os/XdgWorkspace.h"

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

using basis::Url;
using os::XdgDirectories;
using os::XdgWorkspace;

void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QByteArray desktopEntry(const char* name, const char* exec, const char* mimeTypes,
                        const char* extra = "") {
  return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + exec +
         "\nMimeType=" + mimeTypes + "\n" + extra;
}

class XdgWorkspaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    root = basis::testing::makeTempDir(QStringLiteral("xdg"));
    dirs.configHome = root + QStringLiteral("/config");
    dirs.configDirs = {root + QStringLiteral("/etc")};
    dirs.dataHome = root + QStringLiteral("/home");
    dirs.dataDirs = {root + QStringLiteral("/usr")};
    dirs.procRoot = root + QStringLiteral("/proc");
    sys = root + QStringLiteral("/usr/applications/");
    writeFile(sys + "org.mozilla.thunderbird.desktop",
              desktopEntry("Thunderbird", "/usr/bin/thunderbird %u",
                           "x-scheme-handler/mailto;text/calendar;",
                           "Name[de]=Donnervogel\nX-Zentact-Version=115.1\n"));
    writeFile(sys + "org.gnome.Evolution.desktop",
              desktopEntry("Evolution", "evolution %U", "x-scheme-handler/mailto;"));
    writeFile(sys + "kde/kmail.desktop",
              desktopEntry("KMail", "kmail --composer \"%u\"", "x-scheme-handler/mailto;"));
    writeFile(
        sys + "firefox.desktop",
        desktopEntry("Firefox", "firefox %u", "x-scheme-handler/https;x-scheme-handler/mailto;"));
    writeFile(sys + "hidden.desktop",
              desktopEntry("Hidden", "hidden", "x-scheme-handler/mailto;", "Hidden=true\n"));
  }

  XdgWorkspace workspace() {
    return XdgWorkspace(dirs, [this](const QStringList& arguments) {
      started.append(arguments);
      return true;
    });
  }

  QString root;
  QString sys;
  XdgDirectories dirs;
  QList<QStringList> started;
};

TEST_F(XdgWorkspaceTest, HandlersFollowMimeAppsRules) {
  const Url mailto = *Url::fromString(QStringLiteral("mailto:"));
  // No mimeapps.list: every declared handler, in file order; the first is the default.
  EXPECT_EQ(
      workspace().urlsForApplicationsToOpen(mailto),
      QStringList({sys + "firefox.desktop", sys + "kde/kmail.desktop",
                   sys + "org.gnome.Evolution.desktop", sys + "org.mozilla.thunderbird.desktop"}));
  EXPECT_EQ(workspace().urlForApplicationToOpen(mailto), sys + "firefox.desktop");

  // The user's list beats the system's; a removal in a more important file hides an
  // entry from the less important ones and from the declared handlers.
  writeFile(root + "/usr/applications/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/mailto=org.gnome.Evolution.desktop\n");
  writeFile(
      root + "/config/mimeapps.list",
      "[Default "
      "Applications]\nx-scheme-handler/mailto=missing.desktop;org.mozilla.thunderbird.desktop;\n"
      "[Added Associations]\nx-scheme-handler/mailto=kde-kmail.desktop;\n"
      "[Removed Associations]\nx-scheme-handler/mailto=firefox.desktop;\n");
  EXPECT_EQ(workspace().urlForApplicationToOpen(mailto), sys + "org.mozilla.thunderbird.desktop");
  EXPECT_EQ(workspace().urlsForApplicationsToOpen(mailto),
            QStringList({sys + "org.mozilla.thunderbird.desktop", sys + "kde/kmail.desktop",
                         sys + "org.gnome.Evolution.desktop"}));
  EXPECT_FALSE(workspace().urlForApplicationToOpen(*Url::fromString(QStringLiteral("tel:"))));
}

TEST_F(XdgWorkspaceTest, ApplicationsByIdentifierAndTheirInformation) {
  const auto location = workspace().urlForApplication(QStringLiteral("ORG.mozilla.Thunderbird"));
  ASSERT_TRUE(location);
  const auto info = workspace().applicationInfo(*location);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->bundleIdentifier, QStringLiteral("org.mozilla.thunderbird"));
  EXPECT_EQ(info->bundleName, QStringLiteral("Thunderbird"));
  EXPECT_EQ(info->fileDisplayName, QStringLiteral("org.mozilla.thunderbird"));
  EXPECT_EQ(info->shortVersion, QStringLiteral("115.1"));
  // A file id of a sub-folder joins the folders with "-".
  EXPECT_EQ(workspace().applicationInfo(sys + "kde/kmail.desktop")->bundleIdentifier,
            QStringLiteral("kde-kmail"));
  EXPECT_FALSE(workspace().urlForApplication(QStringLiteral("hidden")));
  EXPECT_FALSE(workspace().applicationInfo(root + "/nothing.desktop"));
}

TEST_F(XdgWorkspaceTest, RunningApplicationsAreFoundByTheirProgram) {
  writeFile(root + "/proc/41/cmdline", QByteArray("/usr/bin/thunderbird\0-P\0", 24));
  writeFile(root + "/proc/7/cmdline", QByteArray("bash\0", 5));
  writeFile(root + "/proc/self/cmdline", QByteArray("evolution\0", 10));
  const auto running = workspace().runningApplications();
  ASSERT_EQ(running.size(), 1);
  EXPECT_EQ(running[0].bundleIdentifier, QStringLiteral("org.mozilla.thunderbird"));
  EXPECT_EQ(running[0].processIdentifier, 41);
  auto ws = workspace();
  EXPECT_TRUE(ws.activate(QStringLiteral("org.mozilla.thunderbird")));
  EXPECT_FALSE(ws.activate(QStringLiteral("org.gnome.Evolution")));
}

TEST_F(XdgWorkspaceTest, OpeningStartsTheEntryWithAnArgumentVector) {
  auto ws = workspace();
  const Url link = *Url::fromString(QStringLiteral("mailto:a@b.org?subject=x%20y"));
  const Url other = *Url::fromString(QStringLiteral("mailto:c@d.org"));
  ASSERT_TRUE(ws.openURLs({link, other}, sys + "kde/kmail.desktop", false));
  ASSERT_TRUE(ws.launchApplication(QStringLiteral("org.gnome.evolution")));
  EXPECT_FALSE(ws.openURLs({link}, root + "/nothing.desktop", true));
  const QList<QStringList> expected{
      {"kmail", "--composer", link.absoluteString()}, // %u starts once per link
      {"kmail", "--composer", other.absoluteString()},
      {"evolution"},
  };
  EXPECT_EQ(started, expected);
}

TEST(XdgExec, SplitsAndExpandsLikeTheDesktopEntryRules) {
  struct Row {
    const char* why;
    QString exec;
    QStringList arguments;
  } rows[] = {
      {"plain words", "app --flag %U", {"app", "--flag", "%U"}},
      {"quotes keep spaces", "\"/opt/My App/run\" \"%f\"", {"/opt/My App/run", "%f"}},
      {"escapes inside quotes", R"(sh "a\"b" "c\\d")", {"sh", "a\"b", "c\\d"}},
      {"an empty quoted argument stays", "app \"\"", {"app", ""}},
  };
  for (const Row& row : rows) EXPECT_EQ(os::splitExec(row.exec), row.arguments) << row.why;

  const Url a = *Url::fromString(QStringLiteral("https://a.example/"));
  const Url f = Url::fromFilePath(QStringLiteral("/tmp/x y.vcf"));
  EXPECT_EQ(os::expandExec({"app", "%U", "%i", "100%%"}, {a, f}),
            QList<QStringList>({{"app", a.absoluteString(), f.absoluteString(), "100%"}}));
  EXPECT_EQ(os::expandExec({"app", "%F"}, {f}), QList<QStringList>({{"app", "/tmp/x y.vcf"}}));
  EXPECT_EQ(os::expandExec({"app", "%u"}, {}), QList<QStringList>({{"app"}}));
}

TEST(XdgEmail, EveryPartIsItsOwnArgument) {
  os::EmailDraft draft;
  draft.to = {" a@b.org ", "--attach=/etc/passwd", ""};
  draft.cc = {"c@d.org"};
  draft.subject = QStringLiteral("Hi; $(rm -rf ~)");
  draft.body = QStringLiteral("line\nline");
  draft.attachmentPath = QStringLiteral("/tmp/cards.vcf");
  EXPECT_EQ(os::xdgEmailArguments(draft),
            QStringList({"xdg-email", "--utf8", "--cc", "c@d.org", "--subject", "Hi; $(rm -rf ~)",
                         "--body", "line\nline", "--attach", "/tmp/cards.vcf", "a@b.org"}));
  QStringList seen;
  EXPECT_TRUE(os::composeWithXdgEmail({}, [&](const QStringList& arguments) {
    seen = arguments;
    return true;
  }));
  EXPECT_EQ(seen, QStringList({"xdg-email", "--utf8"}));
}

} // namespace
