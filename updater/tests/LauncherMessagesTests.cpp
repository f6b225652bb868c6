#include "updater/installer/LauncherMessages.h"

#include <gtest/gtest.h>

using namespace zentact;
using Refusal = VantoAppBundleInstallerLaunchRefusal;
using Dictionary = basis::Value::Dictionary;
using Phase = VantoAppBundleInstallerLaunchPhase;
using R = VantoAppBundleReplacementLaunchResult;

namespace {

VantoAppBundleReplacementRequest fullRequest() {
  VantoAppBundleReplacementRequest request;
  request.stagedApplicationURL = u"/s/Zentact.app"_qs;
  request.installedApplicationURL = u"/i/Zentact.app"_qs;
  request.hostIdentity =
      VantoAppBundleUpdateHostIdentity{u"com.example.z"_qs, u"1.0"_qs, 100, u"TEAM"_qs, false};
  request.shouldRequestAuthorizationIfNeeded = true;
  request.launchUserContext = VantoAppBundleLaunchdUserContext{1000, 1000, u"u"_qs, u"/home/u"_qs};
  request.failureReportURL = u"/home/u/report.plist"_qs;
  request.failureReportAttemptIdentifier = u"A1"_qs;
  return request;
}

std::optional<Refusal> refusalOf(const Dictionary& message) {
  try {
    VantoAppBundleXPCReplacementMessage::parse(basis::Value(message));
  } catch (const Refusal& r) {
    return r;
  }
  return std::nullopt;
}

TEST(LauncherMessage, RoundTripsARequest) {
  const auto request = fullRequest();
  EXPECT_EQ(VantoAppBundleXPCReplacementMessage::parse(
                VantoAppBundleXPCReplacementMessage{request}.propertyList()),
            request);
}

TEST(LauncherMessage, ReadsValuesByTypeAndNamesTheFaults) {
  const Dictionary base =
      *VantoAppBundleXPCReplacementMessage{fullRequest()}.propertyList().toDictionary();
  struct Row {
    const char* key;
    basis::Value value;
    QString refusal; // empty: accepted
  };
  const QString malformed =
      u"The launcher message is missing required values or contains invalid values; fields="_qs;
  const QString user =
      u"The launch user context is incomplete or contains invalid values; fields="_qs;
  const std::vector<Row> rows = {
      {"applicationBuild", u"42"_qs, {}},
      {"applicationBuild", 4.7, {}},
      {"applicationBuild", u"4.2"_qs, malformed + u"applicationBuild(invalid: 4.2)"_qs},
      {"allowsSameBuildReplacement", u"yes"_qs,
       malformed + u"allowsSameBuildReplacement(invalid: yes)"_qs},
      {"allowsSameBuildReplacement", 2, {}},
      {"stagedApplicationPath", u""_qs, {}},
      {"stagedApplicationPath", basis::Value(basis::Value::Array{}),
       malformed + u"stagedApplicationPath(invalid: "_qs},
      {"bundleIdentifier", u"a\nb"_qs, {}},
      {"applicationBuild", u"a\nb"_qs, malformed + u"applicationBuild(invalid: a\\nb)"_qs},
      {"launchUserName", u""_qs, user + u"launchUserName(invalid: <empty>)"_qs},
      {"launchUserIdentifier", -1, user + u"launchUserIdentifier(invalid: -1)"_qs},
      {"launchUserIdentifier", u"4294967296"_qs,
       user + u"launchUserIdentifier(invalid: 4294967296)"_qs},
      {"launchUserIdentifier", u"-0"_qs, {}},
      {"failureReportPath", 3, {}},
  };
  for (const Row& row : rows) {
    Dictionary message = base;
    message.insert(QString::fromLatin1(row.key), row.value);
    const auto refusal = refusalOf(message);
    if (row.refusal.isEmpty()) {
      EXPECT_FALSE(refusal) << row.key << ": " << refusal->description().toStdString();
    } else {
      ASSERT_TRUE(refusal) << row.key;
      EXPECT_TRUE(refusal->description().startsWith(row.refusal))
          << refusal->description().toStdString();
    }
  }
  EXPECT_EQ(refusalOf({})->description(),
            malformed +
                u"stagedApplicationPath(missing),installedApplicationPath(missing),"
                u"bundleIdentifier(missing),"
                "applicationVersion(missing),applicationBuild(missing),allowsSameBuildReplacement("
                "missing),"
                "shouldRequestAuthorizationIfNeeded(missing)"_qs);
  auto request = fullRequest();
  request.hostIdentity.reset();
  EXPECT_EQ(refusalOf(*VantoAppBundleXPCReplacementMessage{request}.propertyList().toDictionary())
                ->fields()
                .size(),
            4u);
  // A lone unreadable launch-user key means no launch user at all.
  request = fullRequest();
  request.launchUserContext.reset();
  Dictionary lone = *VantoAppBundleXPCReplacementMessage{request}.propertyList().toDictionary();
  lone.insert(u"launchUserIdentifier"_qs, u"abc"_qs);
  EXPECT_EQ(VantoAppBundleXPCReplacementMessage::parse(basis::Value(lone)).launchUserContext,
            std::nullopt);
}

TEST(LauncherMessage, RepliesDecodeOrBecomeTheFixedProtocolFailure) {
  const R invalid =
      R::protocolFailure({Phase::xpcReply, u"VantoLicensing.XPCReply"_qs, std::nullopt,
                          u"The launcher service returned an invalid result."_qs});
  const std::vector<R> results = {R::launched(),
                                  R::helperUnavailable(),
                                  R::timedOut(Phase::postAuthorization),
                                  R::authorizationDenied(-60005),
                                  R::authorizationCancelled(-128),
                                  R::launchFailed({Phase::jobSubmission, u"d"_qs, 3, u"x"_qs}),
                                  invalid};
  for (const R& result : results)
    EXPECT_EQ(launchResultFromXpcDictionary(xpcDictionary(result)), result);
  struct Row {
    Dictionary reply;
    R expected;
  };
  const std::vector<Row> rows = {
      {{{u"result"_qs, u"timedOut"_qs}, {u"phase"_qs, u"later"_qs}}, invalid},
      {{{u"result"_qs, u"authorizationDenied"_qs},
        {u"phase"_qs, u"jobSubmission"_qs},
        {u"errorCode"_qs, 1}},
       invalid},
      {{{u"result"_qs, u"authorizationDenied"_qs},
        {u"phase"_qs, u"authorization"_qs},
        {u"errorCode"_qs, u"1"_qs}},
       invalid},
      {{{u"result"_qs, u"authorizationDenied"_qs},
        {u"phase"_qs, u"authorization"_qs},
        {u"errorCode"_qs, 4294967296LL}},
       invalid},
      {{{u"result"_qs, u"launchFailed"_qs},
        {u"phase"_qs, u"jobSubmission"_qs},
        {u"errorCode"_qs, u"7"_qs}},
       R::launchFailed({Phase::jobSubmission, std::nullopt, std::nullopt, std::nullopt})},
      {{}, invalid},
  };
  for (const Row& row : rows)
    EXPECT_EQ(launchResultFromXpcDictionary(basis::Value(row.reply)), row.expected);
}

TEST(LauncherMessage, ProgressEvents) {
  using P = VantoAppBundleInstallerLaunchProgress;
  for (const P& p : {P::handoffStarted(), P::authorizationRequired(true, false),
                     P::authorizationBegan(), P::authorizationEnded(5), P::jobSubmitted()})
    EXPECT_EQ(launchProgressFromXpcDictionary(xpcDictionary(p)), p);
  EXPECT_EQ(launchProgressFromXpcDictionary(basis::Value(Dictionary{
                {u"event"_qs, u"authorizationEnded"_qs}, {u"elapsedNanoseconds"_qs, -1}})),
            std::nullopt);
  EXPECT_EQ(launchProgressFromXpcDictionary(basis::Value(Dictionary{
                {u"event"_qs, u"authorizationEnded"_qs}, {u"elapsedNanoseconds"_qs, 0}})),
            P::authorizationEnded(0));
}

TEST(LaunchRefusal, TextsAndServiceName) {
  EXPECT_EQ(Refusal::failureReportPathNotAllowed(u"/x"_qs, {}).description(),
            u"The failure report path sent by the host is not allowed for the verified app; "
            u"requestedPath=/x "
            "allowedPaths=<empty>"_qs);
  EXPECT_EQ(
      Refusal::withTexts(Refusal::Case::bundleIdentifierMismatch, {u"a\r\nb"_qs, u""_qs})
          .description(),
      u"The bundle identifier sent by the host does not match the app that embeds this service; "
      "requestedBundleIdentifier=a\\r\\nb containingBundleIdentifier=<empty>"_qs);
  EXPECT_FALSE(Refusal::hostProcessIdentifierUnavailable(1) ==
               Refusal::hostProcessIdentifierUnavailable(2));
  EXPECT_EQ(VantoAppBundleInstallerLauncherServiceInfo::serviceName(std::nullopt),
            u"com.ostrel.VantoLicensing.UpdateInstallerLauncherService"_qs);
  EXPECT_EQ(VantoAppBundleInstallerLauncherServiceInfo::serviceName(u"com.example.z"_qs),
            u"com.example.z.VantoLicensing.UpdateInstallerLauncherService"_qs);
}

} // namespace
