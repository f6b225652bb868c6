#include "updater/installer/InstallerArguments.h"

#include <gtest/gtest.h>

using namespace zentact;
using ArgError = VantoLicensingUpdateInstallerArgumentError;

namespace {

VantoAppBundleReplacementRequest sampleRequest() {
  VantoAppBundleReplacementRequest request;
  request.stagedApplicationURL = u"/tmp/stage dir/Zentact.app"_qs;
  request.installedApplicationURL = u"/opt/Zentact.app"_qs;
  request.hostIdentity = VantoAppBundleUpdateHostIdentity{u"com.example.zentact"_qs, u"1.0"_qs, -3,
                                                          std::nullopt, true};
  return request;
}

TEST(ReplacementRequest, WritesTheInstallerCommandLine) {
  auto request = sampleRequest();
  EXPECT_EQ(
      request.helperArguments(42),
      (QStringList{u"--staged-app"_qs, u"/tmp/stage dir/Zentact.app"_qs, u"--installed-app"_qs,
                   u"/opt/Zentact.app"_qs, u"--host-pid"_qs, u"42"_qs, u"--bundle-id"_qs,
                   u"com.example.zentact"_qs, u"--app-version"_qs, u"1.0"_qs, u"--app-build"_qs,
                   u"-3"_qs, u"--allows-same-build-replacement"_qs, u"1"_qs}));
  request.hostIdentity->expectedTeamIdentifier = u"TEAM"_qs;
  request.shouldRequestAuthorizationIfNeeded = true;
  request.launchUserContext = VantoAppBundleLaunchdUserContext{1, 2, u"own"_qs, u"/home/own"_qs};
  request.failureReportURL = u"/own/report.plist"_qs;
  request.failureReportAttemptIdentifier = QString();
  const VantoAppBundleLaunchdUserContext other{7, 8, u"other"_qs, u"/home/other"_qs};
  const QStringList arguments = request.helperArguments(5, other, u"/other/r.plist"_qs);
  EXPECT_EQ(arguments.mid(14),
            (QStringList{u"--expected-team-id"_qs, u"TEAM"_qs, u"--authorize-if-needed"_qs,
                         u"--launch-user-id"_qs, u"7"_qs, u"--launch-group-id"_qs, u"8"_qs,
                         u"--launch-user-name"_qs, u"other"_qs, u"--launch-user-home"_qs,
                         u"/home/other"_qs, u"--failure-report-url"_qs, u"/other/r.plist"_qs,
                         u"--failure-report-attempt-id"_qs, QString()}));

  // What is written reads back to the same job.
  const auto parsed = VantoLicensingUpdateInstallerArguments::parse(arguments);
  EXPECT_EQ(parsed.stagedApplicationURL, request.stagedApplicationURL);
  EXPECT_EQ(parsed.hostProcessIdentifier, 5);
  EXPECT_EQ(parsed.hostIdentity, *request.hostIdentity);
  EXPECT_TRUE(parsed.shouldRequestAuthorizationIfNeeded);
  EXPECT_EQ(parsed.launchUserContext, other);
  EXPECT_EQ(parsed.failureReportURL, u"/other/r.plist"_qs);
  EXPECT_EQ(parsed.failureReportAttemptIdentifier, QString());
}

TEST(UpdateRequest, ReadsTheArchiveFromTheFeed) {
  const VantoAppBundleUpdateHostIdentity host;
  auto make = [&](const basis::Value& value) {
    return VantoAppBundleUpdateRequest::makeFromFeed({{u"app-installer"_qs, value}}, u"Zentact"_qs,
                                                     u"/opt/Z.app"_qs, host, std::nullopt,
                                                     u"SeamlessInstaller"_qs, std::nullopt);
  };
  auto request = make(u"https://example.invalid/dl/Zentact-2.zip?x=1"_qs);
  EXPECT_EQ(request.archiveURL, QUrl(u"https://example.invalid/dl/Zentact-2.zip?x=1"_qs));
  EXPECT_EQ(request.archiveFileName, u"Zentact-2.zip"_qs);
  EXPECT_EQ(make(u"https://example.invalid/dl/"_qs).archiveFileName, u"dl"_qs);
  request = make(basis::Value(3));
  EXPECT_EQ(request.archiveURL, std::nullopt);
  EXPECT_EQ(request.archiveFileName, QString());
}

TEST(InstallerRequest, ReadsThePackageFromTheFeed) {
  auto make = [](FeedEntry entry) {
    return VantoUpdateInstallerRequest::makeFromFeed(entry, u"Zentact"_qs, u"%@ Installer.pkg"_qs,
                                                     u"Legacy"_qs);
  };
  const auto request = make({{u"installer"_qs, u"https://example.invalid/p/Z-2.zip?t=9"_qs},
                             {u"installer-name"_qs, u"Setup.mpkg"_qs}});
  const VantoUpdateInstallerRequest expected{QUrl(u"https://example.invalid/p/Z-2.zip?t=9"_qs),
                                             std::nullopt,
                                             u"Z-2.zip"_qs,
                                             u"Setup.mpkg"_qs,
                                             u"Zentact"_qs,
                                             u"Legacy"_qs};
  EXPECT_EQ(request, expected);

  // Missing, wrong-typed or malformed sources, and an empty name, fall back.
  const std::vector<FeedEntry> fallbacks = {
      {},
      {{u"installer"_qs, basis::Value(4)}, {u"installer-name"_qs, u""_qs}},
      {{u"installer"_qs, u"http://[bad"_qs}, {u"installer-name"_qs, basis::Value(true)}},
      {{u"app-installer"_qs, u"https://example.invalid/a.zip"_qs}},
  };
  for (const auto& entry : fallbacks) {
    const auto r = make(entry);
    EXPECT_EQ(r.archiveURL, std::nullopt);
    EXPECT_EQ(r.archiveFileName, QString());
    EXPECT_EQ(r.installerFileName, u"Zentact Installer.pkg"_qs);
    EXPECT_EQ(r.fallbackArchiveURL, std::nullopt);
  }
}

QStringList complete() {
  return {u"--staged-app"_qs,
          u"/s.app"_qs,
          u"--installed-app"_qs,
          u"/i.app"_qs,
          u"--host-pid"_qs,
          u"1"_qs,
          u"--bundle-id"_qs,
          u"b"_qs,
          u"--app-version"_qs,
          u"1"_qs,
          u"--app-build"_qs,
          u"1"_qs,
          u"--allows-same-build-replacement"_qs,
          u"0"_qs};
}

TEST(InstallerArguments, RefusesWithTheFirstFaultInOrder) {
  struct Row {
    QStringList arguments;
    std::optional<QString> message;
  };
  auto with = [](QStringList extra) { return complete() + extra; };
  const std::vector<Row> rows = {
      {{}, u"Missing required argument: --staged-app"_qs},
      {{u"--staged-app"_qs}, u"Missing value for argument: --staged-app"_qs},
      {{u"--staged-app"_qs, u"--installed-app"_qs, u"/i"_qs},
       u"Missing value for argument: --staged-app"_qs},
      {{u"--staged-app"_qs, u"/s"_qs, u"--host-pid"_qs, u"x"_qs},
       u"Missing required argument: --installed-app"_qs},
      {with({u"--bundle-id"_qs, u"--authorize-if-needed"_qs}),
       u"Missing value for argument: --bundle-id"_qs},
      {with({u"--authorize-if-needed"_qs, u"word"_qs}), std::nullopt},
      {with({u"--unknown"_qs, u"v"_qs, u"stray"_qs}), std::nullopt},
      {with({u"--unknown"_qs}), u"Missing value for argument: --unknown"_qs},
      {with({u"--host-pid"_qs, u"+42"_qs}), std::nullopt},
      {with({u"--host-pid"_qs, u"-1"_qs}), std::nullopt},
      {with({u"--host-pid"_qs, u"4294967296"_qs}), u"Invalid host process identifier"_qs},
      {with({u"--host-pid"_qs, u" 1"_qs}), u"Invalid host process identifier"_qs},
      {with({u"--host-pid"_qs, QString()}), u"Invalid host process identifier"_qs},
      {with({u"--app-build"_qs, u"1.2"_qs}), u"Invalid application build"_qs},
      {with({u"--allows-same-build-replacement"_qs, u"true"_qs}),
       u"Invalid same-build replacement policy"_qs},
      {with({u"--allows-same-build-replacement"_qs, u"01"_qs}),
       u"Invalid same-build replacement policy"_qs},
      {with({u"--launch-user-id"_qs, u"1"_qs, u"--launch-group-id"_qs, u"1"_qs,
             u"--launch-user-name"_qs, u"u"_qs}),
       u"Invalid launch user context"_qs},
      {with({u"--launch-user-id"_qs, u"-1"_qs, u"--launch-group-id"_qs, u"1"_qs,
             u"--launch-user-name"_qs, u"u"_qs, u"--launch-user-home"_qs, u"/h"_qs}),
       u"Invalid launch user context"_qs},
      {with({u"--launch-user-id"_qs, u"1"_qs, u"--launch-group-id"_qs, u"4294967296"_qs,
             u"--launch-user-name"_qs, u"u"_qs, u"--launch-user-home"_qs, u"/h"_qs}),
       u"Invalid launch user context"_qs},
      {with({u"--launch-user-id"_qs, u"1"_qs, u"--launch-group-id"_qs, u"1"_qs,
             u"--launch-user-name"_qs, u""_qs, u"--launch-user-home"_qs, u"/h"_qs}),
       u"Invalid launch user context"_qs},
  };
  for (const Row& row : rows) {
    try {
      VantoLicensingUpdateInstallerArguments::parse(row.arguments);
      EXPECT_FALSE(row.message) << row.arguments.join(u' ').toStdString();
    } catch (const ArgError& e) {
      EXPECT_EQ(e.message(), row.message.value_or(u"(accepted)"_qs))
          << row.arguments.join(u' ').toStdString();
    }
  }
  EXPECT_EQ(VantoLicensingUpdateInstallerArguments::parse(with({u"--host-pid"_qs, u"9"_qs}))
                .hostProcessIdentifier,
            9)
      << "the last value counts";
}

} // namespace
