#include "VantoCore/Workspace/DefaultBrowserAppUtilities.h"

#include "os/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;

class BrowserApps : public ::testing::Test {
protected:
  QString add(const QString& id, const QString& display, const QString& file = {}) {
    os::ApplicationInfo info;
    info.bundleIdentifier = id;
    info.displayName = display;
    info.fileDisplayName = file;
    return workspace.addApplication(info);
  }
  os::FakeWorkspace workspace;
};

TEST_F(BrowserApps, ListsWithTheDefaultFirst) {
  const QString firefox = add("org.mozilla.firefox", "Firefox");
  const QString chromium = add("org.chromium.Chromium", "", "chromium");
  const QString copy = add("ORG.MOZILLA.FIREFOX", "Firefox (copy)", "x");
  const QString nameless = add("org.example.Nameless", "");
  workspace.setHandlers("https", {chromium, firefox, copy, nameless, firefox}, QString());
  const auto noDefault = DefaultBrowserAppUtilities::fetchBrowserAppList(workspace);
  QStringList names;
  for (const auto& app : noDefault) {
    names.append(app.name);
    EXPECT_FALSE(app.isDefault);
  }
  EXPECT_EQ(names, QStringList({"chromium", "Firefox", "org.example.Nameless"}))
      << "system order; case-insensitive identifiers once; identifier when every name is empty";

  workspace.setHandlers("https", {chromium, firefox}, firefox);
  const auto withDefault = DefaultBrowserAppUtilities::fetchAppList(
      *basis::Url::fromString(QStringLiteral("https://a.example/")), QStringLiteral("sms"),
      QStringLiteral("imessage"), workspace);
  ASSERT_EQ(withDefault.size(), 2);
  EXPECT_EQ(withDefault[0].bundleIdentifier, QStringLiteral("org.mozilla.firefox"));
  EXPECT_TRUE(withDefault[0].isDefault);
  EXPECT_EQ(withDefault, DefaultBrowserAppUtilities::fetchAppList(
                             *basis::Url::fromString(QStringLiteral("https://a.example/")),
                             QStringLiteral("x"), std::nullopt, workspace));
}

TEST_F(BrowserApps, OpensWithTheChosenApplicationOnlyForWebSchemes) {
  const QString firefox = add("org.mozilla.firefox", "Firefox");
  struct Row {
    const char* why;
    QString url;
    std::optional<QString> app;
    QString openedWith; // empty: the default application
  } rows[] = {
      {"https with a chosen browser", "https://a.example/", "org.mozilla.firefox", firefox},
      {"mailto goes to the default", "mailto:a@x.org", "org.mozilla.firefox", ""},
      {"an app that is not installed", "https://a.example/", "org.none", ""},
      {"no app chosen", "ftp://a.example/", std::nullopt, ""},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(DefaultBrowserAppUtilities::openURL(row.url, row.app, workspace)) << row.why;
    EXPECT_EQ(workspace.openRequests().last().applicationLocation, row.openedWith) << row.why;
  }
  EXPECT_FALSE(
      DefaultBrowserAppUtilities::openURL(QStringLiteral("http://a b"), std::nullopt, workspace));
  ASSERT_TRUE(DefaultBrowserAppUtilities::openPhoneCallURL(
      *basis::Url::fromString(QStringLiteral("tel:+15555550100")),
      QStringLiteral("org.mozilla.firefox"), workspace));
  EXPECT_EQ(workspace.openRequests().last().applicationLocation, firefox)
      << "phone links take any scheme";
}

} // namespace
