// One check of the update feed: its values, its session's trust, and whole runs against
// a loopback server and a scripted transport.

#include "updater/feedrun/FeedRun.h"

#include "net/http/URLError.h"
#include "net/session/URLSession.h"
#include "net/testing/LoopbackServer.h"
#include "net/testing/ScriptedTransport.h"

#include "basis/bundle/Bundle.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/testing/TestSupport.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using D = basis::Value::Dictionary;
using Channel = VantoLicensingUpdatesDistributionChannel;

// ---- values -------------------------------------------------------------------------

TEST(FeedTrustPolicy, NormalisesAndAdmitsHosts) {
  const VantoLicensingUpdatesFeedServerTrustPolicy policy(
      {u"  Updates.Example.COM\n"_qs, u"   "_qs}, {u"*.Example.org "_qs, u".cdn.test"_qs, u"*."_qs, u"*..odd"_qs});
  EXPECT_EQ(policy.exactHosts(), QSet<QString>{u"updates.example.com"_qs});
  EXPECT_EQ(policy.parentDomains(), (QSet<QString>{u"example.org"_qs, u"cdn.test"_qs, u".odd"_qs}));
  EXPECT_EQ(VantoLicensingUpdatesFeedServerTrustPolicy::normalizedHost(u" \tA.B\n"_qs), u"a.b"_qs);
  EXPECT_FALSE(VantoLicensingUpdatesFeedServerTrustPolicy::normalizedHost(u"  \n"_qs));

  const std::pair<const char*, bool> rows[] = {
      {"updates.example.com", true}, {"UPDATES.example.com ", true}, {"other.example.com", false},
      {"example.org", true},         {"a.b.example.org", true},      {"badexample.org", false},
      {"x.cdn.test", true},          {"", false},
  };
  for (const auto& [host, admitted] : rows) EXPECT_EQ(policy.allows(QString::fromUtf8(host)), admitted) << host;
  EXPECT_EQ(policy.including(u" NEW.host "_qs).exactHosts(),
            (QSet<QString>{u"updates.example.com"_qs, u"new.host"_qs}));
  const VantoLicensingUpdatesFeedServerTrustPolicy plain({u"a.test"_qs}, {u"b.test"_qs});
  EXPECT_EQ(plain.including(u" "_qs), plain);
}

TEST(FeedTrustPolicy, TheSessionDelegateAdmitsOnlyTheFeedHostWhoseChainVerifies) {
  const auto delegate = makeFeedSessionDelegate(u"https://Feeds.Example.com/app/news.plist"_qs,
                                                VantoLicensingUpdatesFeedServerTrustPolicy());
  EXPECT_TRUE(delegate->wantsServerTrustChallenges());
  EXPECT_TRUE(delegate->serverTrustPolicy().allows(u"FEEDS.example.com"_qs));
  EXPECT_FALSE(delegate->serverTrustPolicy().allows(u"example.com"_qs));
  EXPECT_EQ(makeFeedSessionDelegate(u"not a url"_qs, VantoLicensingUpdatesFeedServerTrustPolicy())
                ->serverTrustPolicy(),
            VantoLicensingUpdatesFeedServerTrustPolicy());

  auto challenge = [](net::AuthScheme scheme, const char* host, std::optional<bool> trusted) {
    net::AuthenticationChallenge c;
    c.protectionSpace.host = QString::fromUtf8(host);
    c.protectionSpace.authenticationMethod = scheme;
    if (trusted) {
      net::ServerTrust trust;
      trust.certificateChain = {QByteArray("leaf")};
      trust.trustedBySystem = *trusted;
      c.protectionSpace.serverTrust = trust;
    }
    return c;
  };
  using Disposition = net::ChallengeDisposition;
  struct Row {
    const char* why;
    net::AuthenticationChallenge challenge;
    Disposition expected;
    bool credential;
  };
  const Row rows[] = {
      {"basic authentication, any host", challenge(net::AuthScheme::Basic, "elsewhere.test", std::nullopt),
       Disposition::PerformDefaultHandling, false},
      {"another host", challenge(net::AuthScheme::ServerTrust, "evil.test", true),
       Disposition::CancelAuthenticationChallenge, false},
      {"the feed host, verified", challenge(net::AuthScheme::ServerTrust, "feeds.example.com", true),
       Disposition::UseCredential, true},
      {"the feed host, chain refused", challenge(net::AuthScheme::ServerTrust, "feeds.example.com", false),
       Disposition::CancelAuthenticationChallenge, false},
      {"the feed host, no trust object", challenge(net::AuthScheme::ServerTrust, "feeds.example.com", std::nullopt),
       Disposition::PerformDefaultHandling, false},
  };
  auto session = makeFeedURLSession(u"https://feeds.example.com/"_qs, {});
  auto task = session->dataTask(net::URLRequest(*basis::Url::fromString(u"https://feeds.example.com/"_qs)),
                                [](auto&&...) {});
  for (const Row& row : rows) {
    int calls = 0;
    delegate->didReceiveChallenge(*task, row.challenge,
                                  [&](Disposition d, std::optional<net::Credential> credential) {
                                    ++calls;
                                    EXPECT_EQ(d, row.expected) << row.why;
                                    EXPECT_EQ(credential.has_value(), row.credential) << row.why;
                                  });
    EXPECT_EQ(calls, 1) << row.why;
  }
  session->invalidateAndCancel();
}

VantoLicensingUpdatesFeedHostContext hostContext(Channel channel = Channel::direct) {
  VantoLicensingUpdatesFeedHostContext h;
  h.appVersion = u"3.0"_qs;
  h.appBuild = 40;
  h.currentOSVersion = u"12.0.0"_qs;
  h.preferredLanguageCode = u"en"_qs;
  h.distributionChannel = channel;
  h.now = basis::Date(800'000'000);
  return h;
}

TEST(FeedHostContext, ChoosesTheFeedFileAndDerivesItsFlags) {
  struct Row {
    const char* why;
    Channel channel;
    bool debug, beta, prefersBeta;
    const char* base;
    const char* expected;
    bool canProcess, betaEnabled;
  };
  const Row rows[] = {
      {"a release build", Channel::direct, false, false, false, "https://h/news.plist", "https://h/news.plist", true, false},
      {"debug wins over beta", Channel::direct, true, true, true, "https://h/news.plist", "https://h/debug.plist", true, true},
      {"a beta build", Channel::direct, false, true, false, "https://h/news.plist", "https://h/beta.plist", true, true},
      {"beta opt-in", Channel::direct, false, false, true, "https://h/news.plist", "https://h/beta.plist", true, true},
      {"the store edition never reads betas", Channel::appStore, false, true, true, "https://h/news.plist",
       "https://h/news.plist", false, false},
      {"no news.plist", Channel::direct, true, false, true, "https://h/feed.xml", "https://h/feed.xml", true, true},
      {"letter case counts", Channel::direct, true, false, false, "https://h/News.plist", "https://h/News.plist", true, false},
  };
  for (const Row& row : rows) {
    auto h = hostContext(row.channel);
    h.isDebugBuild = row.debug;
    h.isBetaBuild = row.beta;
    h.userPrefersBetaReleases = row.prefersBeta;
    EXPECT_EQ(h.feedURLString(QString::fromUtf8(row.base)), QString::fromUtf8(row.expected)) << row.why;
    EXPECT_EQ(h.canProcessUpdateFeeds(), row.canProcess) << row.why;
    EXPECT_EQ(h.checkForBetaReleasesEnabled(), row.betaEnabled) << row.why;
    EXPECT_EQ(h.makeApplicabilityInput().canProcessUpdateFeeds, row.canProcess) << row.why;
    EXPECT_EQ(h.makeApplicabilityInput().checkForBetaReleasesEnabled, row.betaEnabled) << row.why;
  }
  EXPECT_EQ(VantoLicensingUpdatesFeedHostContext::operatingSystemVersionText(14, 5, 0), u"14.5.0"_qs);
  EXPECT_EQ(VantoLicensingUpdatesFeedHostContext::operatingSystemVersionText(26, 0, 1), u"26.0.1"_qs);
}

TEST(FeedRunConfiguration, BuildsTheSameRunInputForEveryRun) {
  for (Channel channel : {Channel::direct, Channel::appStore}) {
    VantoLicensingUpdatesFeedRunPreferenceSnapshot snapshot(D{{u"update"_qs, u"u-1"_qs}, {u"x"_qs, 1}},
                                                            u"update"_qs, basis::Date(5), 24);
    const auto configuration = VantoLicensingUpdatesFeedRunConfiguration::make(
        hostContext(channel), snapshot, true, VantoLicensingUpdatesFeedServerTrustPolicy());
    const auto input = configuration.makePipelineRunInput();
    const bool direct = channel == Channel::direct;
    EXPECT_EQ(input.applicabilityInput.canProcessUpdateFeeds, direct);
    EXPECT_EQ(input.displayInput, (VantoLicensingUpdatesFeedDisplayInput{u"3.0"_qs, direct, basis::Date(800'000'000),
                                                                        basis::Date(5), 24, false, u"u-1"_qs, false}));
    const auto& a = input.applicationInput;
    EXPECT_EQ(a.canProcessUpdateFeeds, direct);
    EXPECT_TRUE(a.shouldConfirmNoUpdatesDialog);
    EXPECT_TRUE(a.shouldSetSleepInterval);
    EXPECT_EQ(a.existingNewsDictionary, snapshot.newsDictionary);
    EXPECT_EQ(a.feedTypeKey, u"update"_qs);
    EXPECT_EQ(a.defaultRefetchIntervalSeconds, 72000);
    EXPECT_EQ(a.minimumRefetchIntervalSeconds, 60);
  }
}

TEST(FeedRunPreferences, ReadsTheSnapshotLenientlyAndPersistsTheRecord) {
  auto defaults = basis::UserDefaults::suite(u"feed-run-preferences"_qs);
  ASSERT_TRUE(defaults);
  VantoLicensingUpdatesRunPreferences preferences{defaults, {u"newsDict"_qs, u"newsDisplayedTime"_qs}, 12};

  auto snapshot = preferences.makeSnapshot();
  EXPECT_TRUE(snapshot.newsDictionary.isEmpty());
  EXPECT_FALSE(snapshot.storedFeedIdentifier);
  EXPECT_FALSE(snapshot.lastNewsDisplayedDate);
  EXPECT_EQ(snapshot.checkUpdatesAfterHours, 12);

  defaults->set(u"newsDict"_qs, basis::Value(D{{u"update"_qs, 7}}));
  defaults->set(u"newsDisplayedTime"_qs, basis::Value(86400.5));
  snapshot = preferences.makeSnapshot();
  EXPECT_FALSE(snapshot.storedFeedIdentifier) << "a number is no identifier";
  EXPECT_FALSE(snapshot.lastNewsDisplayedDate) << "the display time is stored as text";

  preferences.persistNewsDictionary(D{{u"update"_qs, u"u-2"_qs}});
  defaults->set(u"newsDisplayedTime"_qs, basis::Value(u"86400.5"_qs));
  snapshot = preferences.makeSnapshot();
  EXPECT_EQ(snapshot.storedFeedIdentifier, u"u-2"_qs);
  EXPECT_EQ(snapshot.lastNewsDisplayedDate, basis::Date(86400.5));
  EXPECT_EQ(basis::UserDefaults::persistentDomain(u"feed-run-preferences"_qs)->value(u"newsDict"_qs),
            basis::Value(D{{u"update"_qs, u"u-2"_qs}}))
      << "written through at once";

  preferences.persistNewsDictionary({});
  EXPECT_EQ(defaults->objectForKey(u"newsDict"_qs), basis::Value(D{})) << "an empty record replaces the stored one";

  const std::pair<std::optional<QString>, std::optional<basis::Date>> rows[] = {
      {std::nullopt, std::nullopt},   {u"0"_qs, basis::Date(0)},  {u"86400.5"_qs, basis::Date(86400.5)},
      {u"-1.5"_qs, basis::Date(-1.5)}, {u" 12"_qs, std::nullopt}, {u"12 "_qs, std::nullopt},
      {u"abc"_qs, std::nullopt},      {u""_qs, std::nullopt},     {u"nan"_qs, std::nullopt},
  };
  for (const auto& [stored, expected] : rows)
    EXPECT_EQ(displayedDate(stored), expected) << stored.value_or(u"<none>"_qs).toStdString();
}

// A bundle folder whose Info.plist holds `info`.
basis::Bundle bundleWith(const D& info) {
  const QString dir = basis::testing::makeTempDir(u"bundle"_qs);
  QFile file(dir + u"/Info.plist"_qs);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(basis::writePropertyList(basis::Value(info), basis::PropertyListFormat::Xml));
  file.close();
  return *basis::Bundle::fromPath(dir);
}

TEST(FeedHostContext, ReadsVersionsFromTheBundleLeniently) {
  struct Row {
    D info;
    QString version;
    std::int64_t build;
  };
  const Row rows[] = {
      {D{{u"CFBundleShortVersionString"_qs, u"3.1"_qs}, {u"CFBundleVersion"_qs, u"1234"_qs}}, u"3.1"_qs, 1234},
      {D{{u"CFBundleShortVersionString"_qs, 3}, {u"CFBundleVersion"_qs, u"12a"_qs}}, u"0"_qs, 0},
      {D{{u"CFBundleVersion"_qs, u""_qs}}, u"0"_qs, 0},
      {D{{u"CFBundleVersion"_qs, u"+"_qs}}, u"0"_qs, 0},
      {D{{u"CFBundleVersion"_qs, 1234}}, u"0"_qs, 0},
      {D{}, u"0"_qs, 0},
  };
  VantoLicensingUpdatesRunEnvironment environment;
  environment.isManualCheck = true;
  environment.userStaggerGroup = 4;
  environment.now = basis::Date(77);
  for (const Row& row : rows) {
    const auto h = makeHostContext(bundleWith(row.info), environment);
    EXPECT_EQ(h.appVersion, row.version);
    EXPECT_EQ(h.appBuild, row.build);
    EXPECT_TRUE(h.isManualCheck);
    EXPECT_EQ(h.userStaggerGroup, 4);
    EXPECT_EQ(h.now, basis::Date(77));
    EXPECT_EQ(h.currentOSVersion.count(u'.'), 2);
  }
}

TEST(FeedExecutionError, ComparesByCaseAndPayload) {
  using E = VantoLicensingUpdatesFeedExecutionError;
  EXPECT_EQ(E::feedFailedToFetch(true), E::feedFailedToFetch(true));
  EXPECT_FALSE(E::feedFailedToFetch(true) == E::feedFailedToFetch(false));
  EXPECT_EQ(E::invalidResolvedURL(u"a"_qs), E::invalidResolvedURL(u"a"_qs));
  EXPECT_FALSE(E::invalidResolvedURL(u"a"_qs) == E::invalidResolvedURL(u"b"_qs));
  EXPECT_FALSE(E::feedFailedToParse() == E::feedNotFound());
  EXPECT_EQ(E::feedFailedToFetch(true).description(), u"feedFailedToFetch(isOffline: true)"_qs);
  EXPECT_EQ(E::invalidResolvedURL(u"x y"_qs).description(), u"invalidResolvedURL(\"x y\")"_qs);
  using N = VantoLicensingUpdatesNetworkError;
  EXPECT_EQ(N::requestFailed(-1001), N::requestFailed(-1001));
  EXPECT_FALSE(N::requestFailed(std::nullopt) == N::requestFailed(0));
}

TEST(FeedFacade, ParsesFeedsAnIndependentWriterMade) {
  const QString script = uR"(
import plistlib, sys
feed = [{"type": "update", "id": "u-1", "current": "3.1", "interval": 3600}, {"type": "news"}]
sys.stdout.buffer.write(plistlib.dumps(feed, fmt=plistlib.FMT_XML if sys.argv[1] == "xml" else plistlib.FMT_BINARY))
)"_qs;
  const VantoLicensingUpdatesFacade facade;
  for (const char* format : {"xml", "binary"}) {
    QProcess python;
    python.start(u"/usr/bin/python3"_qs, {u"-c"_qs, script, QString::fromLatin1(format)});
    ASSERT_TRUE(python.waitForFinished(30000));
    const auto entries = facade.parseFeed(python.readAllStandardOutput());
    ASSERT_EQ(entries.size(), 2u) << format;
    EXPECT_EQ(entries[0].value(u"interval"_qs), basis::Value(3600)) << format;
    EXPECT_EQ(feedString(entries[1], u"type"_qs), u"news"_qs) << format;
  }
  auto parseError = [&](const std::optional<QByteArray>& data) {
    try {
      facade.parseFeed(data);
    } catch (const VantoLicensingUpdatesParseException& e) {
      return e.error();
    }
    ADD_FAILURE();
    return VantoLicensingUpdatesParseError::feedNotFound;
  };
  EXPECT_EQ(parseError(std::nullopt), VantoLicensingUpdatesParseError::feedNotFound);
  EXPECT_EQ(parseError(basis::writePropertyList(basis::Value(basis::Value::Array{}), basis::PropertyListFormat::Xml)),
            VantoLicensingUpdatesParseError::feedNotFound);
  EXPECT_EQ(parseError(QByteArray("<html>503</html>")), VantoLicensingUpdatesParseError::feedFailedToParse);
  EXPECT_THROW(VantoLicensingUpdatesFacade::makeFeedRequest(u"http://a b/"_qs, u"Zentact-3.0"_qs, 60),
               VantoLicensingUpdatesNetworkError);
}

TEST(ApplyExecutionResult, CallsOnlyTheMutationsAskedFor) {
  struct Row {
    const char* why;
    VantoLicensingUpdatesFeedPipelineApplicationResult application;
    const char* expectedCalls;
  };
  const Row rows[] = {
      {"nothing asked", {}, ""},
      {"everything asked", {true, true, true, D{{u"a"_qs, 1}}, 600.0}, "mark hide persist(1) sleep(600)"},
      {"an empty record and a zero interval still pass", {false, false, false, D{}, 0.0}, "persist(0) sleep(0)"},
  };
  for (const Row& row : rows) {
    QStringList calls;
    const VantoLicensingUpdatesFeedExecutionStateMutations mutations{
        [&] { calls << u"mark"_qs; }, [&] { calls << u"hide"_qs; },
        [&](const NewsDictionary& d) { calls << u"persist(%1)"_qs.arg(d.size()); },
        [&](double s) { calls << u"sleep(%1)"_qs.arg(s); }};
    VantoLicensingUpdatesFeedExecutionResult result;
    result.runOutput.evaluationResult.feed = {D{{u"type"_qs, u"news"_qs}}, D{}};
    result.runOutput.applicationResult = row.application;
    result.canProcessUpdateFeeds = true;
    QStringList lines;
    const auto processing = applyExecutionResultState(result, mutations, [&](const QString& l) { lines << l; });
    EXPECT_EQ(calls.join(u' '), QString::fromUtf8(row.expectedCalls)) << row.why;
    EXPECT_EQ(processing, (VantoLicensingUpdatesFeedExecutionProcessingResult{
                              row.application.didProcessSelectedUpdate, true, 2}))
        << row.why;
    EXPECT_EQ(lines, QStringList{u"[License] Update applyExecutionResultState completed didProcess=%1 feedCount=2"_qs.arg(
                         row.application.didProcessSelectedUpdate ? u"true"_qs : u"false"_qs)})
        << row.why;
  }
}

// ---- whole runs ---------------------------------------------------------------------

QByteArray feedBody(const basis::Value::Array& entries) {
  return basis::writePropertyList(basis::Value(entries), basis::PropertyListFormat::Binary);
}

// What the run's callbacks saw, in order.
struct Recorder {
  QStringList log;
  QStringList events;
  std::vector<FeedEntry> displayed;
  bool displayAnswer = true;

  VantoLicensingUpdatesLog sink() {
    return [this](const QString& line) { log << line; };
  }
  VantoUpdateFeedDisplayCallback display() {
    return [this](const FeedEntry& entry) {
      displayed.push_back(entry);
      return displayAnswer;
    };
  }
  VantoLicensingUpdatesFeedExecutionStateMutations mutations() {
    return {[this] { events << u"mark"_qs; }, [this] { events << u"hide"_qs; },
            [this](const NewsDictionary& d) { events << u"persist:"_qs + d.value(u"update"_qs).toString().value_or(QString()); },
            [this](double s) { events << u"sleep:"_qs + QString::number(s); }};
  }
  VantoLicensingUpdatesFeedExecutionHooks hooks() {
    return {[this](const VantoLicensingUpdatesFeedExecutionProcessingResult& r) {
              events << u"completed:%1/%2/%3"_qs.arg(r.didProcessSelectedUpdate).arg(r.canProcessUpdateFeeds).arg(r.feedCount);
            },
            [this](bool offline, bool canProcess) { events << u"fetchFailure:%1/%2"_qs.arg(offline).arg(canProcess); },
            [this](const VantoLicensingUpdatesFeedExecutionError& e) {
              events << u"map:"_qs + e.description();
              return std::make_exception_ptr(e);
            }};
  }
};

struct RunOutcome {
  bool done = false;
  std::optional<bool> value;
  std::exception_ptr error;

  std::optional<VantoLicensingUpdatesFeedExecutionError> executionError() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const VantoLicensingUpdatesFeedExecutionError& e) {
      return e;
    } catch (...) {
    }
    return std::nullopt;
  }
  bool cancelled() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const basis::CancellationError&) {
      return true;
    } catch (...) {
    }
    return false;
  }
};

basis::Task<void> capture(basis::Task<bool> task, RunOutcome* outcome) {
  try {
    outcome->value = co_await std::move(task);
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
}

// A scripted network whose servers' chains the system verifies.
std::shared_ptr<net::ScriptedTransport> trustedTransport() {
  auto transport = std::make_shared<net::ScriptedTransport>();
  net::ServerTrust trust;
  trust.certificateChain = {QByteArray("feeds.example.com")};
  trust.trustedBySystem = true;
  transport->setServerTrust(trust);
  return transport;
}

struct FeedRun : ::testing::Test {
  basis::TestLoop loop;
  Recorder recorder;

  VantoLicensingUpdatesFeedExecutionConfiguration configuration(Channel channel = Channel::direct) {
    return {hostContext(channel), VantoLicensingUpdatesFeedRunPreferenceSnapshot(D{}, u"update"_qs, std::nullopt, 24),
            false, VantoLicensingUpdatesFeedServerTrustPolicy()};
  }

  basis::TaskHandle<void> start(const QString& url, VantoLicensingUpdatesFeedExecutionConfiguration c,
                                RunOutcome* outcome, net::URLSessionConfiguration session = {}) {
    return basis::detach(capture(runFeedCheck(url, u"Zentact"_qs, std::move(c), 60, defaultVersionComparator(),
                                              recorder.display(), recorder.mutations(), recorder.hooks(),
                                              recorder.sink(), std::move(session)),
                                 outcome),
                         basis::DispatchQueue::main());
  }

  RunOutcome runAgainstLoopback(const QString& url, VantoLicensingUpdatesFeedExecutionConfiguration c) {
    RunOutcome outcome;
    auto handle = start(url, std::move(c), &outcome);
    EXPECT_TRUE(loop.pumpUntil([&] { return outcome.done; }, 30));
    return outcome;
  }

  RunOutcome runScripted(net::ScriptedResponse response,
                         VantoLicensingUpdatesFeedExecutionConfiguration c) {
    auto transport = trustedTransport();
    transport->enqueue(std::move(response));
    net::URLSessionConfiguration session;
    session.transport = transport;
    RunOutcome outcome;
    auto handle = start(u"https://feeds.example.com/news.plist"_qs, std::move(c), &outcome, session);
    EXPECT_TRUE(loop.runUntil([&] { return outcome.done; }, 120));
    return outcome;
  }
};

TEST_F(FeedRun, ASuccessfulRunShowsTheUpdateAndWritesItsState) {
  net::LoopbackServer server([](const net::LoopbackRequest&) {
    net::LoopbackResponse r;
    r.body = feedBody({D{{u"type"_qs, u"news"_qs}},
                       D{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"u-31"_qs}, {u"current"_qs, u"3.1"_qs},
                         {u"interval"_qs, u"3600"_qs}}});
    return r;
  });
  const RunOutcome outcome = runAgainstLoopback(server.url(u"/app/news.plist"_qs), configuration());
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(outcome.value, true);
  ASSERT_EQ(recorder.displayed.size(), 1u);
  EXPECT_EQ(feedString(recorder.displayed[0], u"id"_qs), u"u-31"_qs);
  EXPECT_EQ(recorder.events, (QStringList{u"hide"_qs, u"persist:u-31"_qs, u"sleep:3600"_qs, u"completed:1/1/2"_qs}));
  const QString url = server.url(u"/app/news.plist"_qs);
  EXPECT_EQ(recorder.log,
            (QStringList{
                u"[License] Update runFeedCheck start manual=false channel=direct resolvedURL="_qs + url,
                u"[License] Update executeFeedCheck start manual=false channel=direct canProcess=true"_qs,
                u"[License] Update fetchEvaluateAndApplyFeed start manual=false channel=direct canProcess=true resolvedURL="_qs + url,
                u"[License] Update fetchEvaluateAndApplyFeed completed feedCount=2 didProcess=true"_qs,
                u"[License] Update executeFeedCheck completed feedCount=2 didProcess=true"_qs,
                u"[License] Update applyExecutionResultState completed didProcess=true feedCount=2"_qs,
                u"[License] Update runFeedCheck completed didProcess=true"_qs,
            }));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].method, QByteArray("GET"));
  EXPECT_EQ(requests[0].header("User-Agent"), QByteArray("Zentact-3.0"));
}

TEST_F(FeedRun, FailuresBecomeOneExecutionErrorWithItsHooks) {
  using E = VantoLicensingUpdatesFeedExecutionError;
  struct Row {
    const char* why;
    net::ScriptedResponse response;
    E expected;
    const char* failureLine;
    QStringList events;
  };
  auto body = [](int status, QByteArray b) {
    net::ScriptedResponse r;
    r.statusCode = status;
    r.body = std::move(b);
    return r;
  };
  const Row rows[] = {
      {"offline", net::ScriptedResponse::failure(-1009), E::feedFailedToFetch(true),
       "executeFeedCheck failed requestFailed code=-1009",
       {u"fetchFailure:1/1"_qs, u"map:feedFailedToFetch(isOffline: true)"_qs}},
      {"timed out", net::ScriptedResponse::failure(net::URLError::TimedOut), E::feedFailedToFetch(false),
       "executeFeedCheck failed requestFailed code=-1001",
       {u"fetchFailure:0/1"_qs, u"map:feedFailedToFetch(isOffline: false)"_qs}},
      {"an HTML error page", body(500, "<html><body>oops</body></html>"), E::feedFailedToParse(),
       "executeFeedCheck failed parserError=feedFailedToParse", {u"map:feedFailedToParse"_qs}},
      {"an empty feed", body(200, feedBody({})), E::feedNotFound(), "executeFeedCheck failed parserError=feedNotFound",
       {u"map:feedNotFound"_qs}},
  };
  for (const Row& row : rows) {
    recorder = Recorder();
    const RunOutcome outcome = runScripted(row.response, configuration());
    EXPECT_EQ(outcome.executionError(), row.expected) << row.why;
    EXPECT_EQ(recorder.events, row.events) << row.why;
    EXPECT_TRUE(recorder.log.contains(u"[License] Update "_qs + QString::fromUtf8(row.failureLine))) << row.why;
    EXPECT_EQ(recorder.log.last().startsWith(u"[License] Update runFeedCheck"_qs), true) << row.why;
  }
}

TEST_F(FeedRun, AnAddressThatIsNoURLFailsWithTheResolvedAddress) {
  auto c = configuration();
  c.hostContext.isDebugBuild = true;
  const RunOutcome outcome = runAgainstLoopback(u"http://bad host/news.plist"_qs, c);
  EXPECT_EQ(outcome.executionError(),
            VantoLicensingUpdatesFeedExecutionError::invalidResolvedURL(u"http://bad host/debug.plist"_qs));
  EXPECT_EQ(recorder.events, QStringList{u"map:invalidResolvedURL(\"http://bad host/debug.plist\")"_qs});
}

TEST_F(FeedRun, AnUntrustedCertificateIsATransportFailure) {
  net::LoopbackServer server({}, net::LoopbackTLS{true, 0});
  const RunOutcome outcome = runAgainstLoopback(server.url(u"/news.plist"_qs), configuration());
  EXPECT_EQ(outcome.executionError(), VantoLicensingUpdatesFeedExecutionError::feedFailedToFetch(false));
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FeedRun, TheStoreEditionFetchesButSelectsNothing) {
  net::ScriptedResponse response;
  response.body = feedBody({D{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"u-31"_qs}, {u"current"_qs, u"3.1"_qs}}});
  const RunOutcome outcome = runScripted(response, configuration(Channel::appStore));
  EXPECT_EQ(outcome.value, false);
  EXPECT_TRUE(recorder.displayed.empty());
  EXPECT_EQ(recorder.events, QStringList{u"completed:0/0/1"_qs});
  EXPECT_TRUE(recorder.log.contains(
      u"[License] Update executeFeedCheck start manual=false channel=appStore canProcess=false"_qs));
}

TEST_F(FeedRun, ACancelledRunFinishesItsRequestButAppliesNothing) {
  auto transport = trustedTransport();
  net::ScriptedResponse response;
  response.delay = 5;
  response.body = feedBody({D{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"u-31"_qs}, {u"current"_qs, u"3.1"_qs}}});
  transport->enqueue(response);
  net::URLSessionConfiguration session;
  session.transport = transport;
  RunOutcome outcome;
  auto handle = start(u"https://feeds.example.com/news.plist"_qs, configuration(), &outcome, session);
  loop.drain();
  handle.cancel();
  ASSERT_TRUE(loop.runUntil([&] { return outcome.done; }, 60));
  EXPECT_TRUE(outcome.cancelled());
  EXPECT_EQ(recorder.displayed.size(), 1u) << "the application step still ran";
  EXPECT_TRUE(recorder.events.isEmpty()) << recorder.events.join(u',').toStdString();
  EXPECT_EQ(recorder.log.last(), u"[License] Update executeFeedCheck completed feedCount=1 didProcess=true"_qs);
}

TEST_F(FeedRun, TheHostEntryReadsAndWritesTheUserDefaults) {
  net::LoopbackServer server([](const net::LoopbackRequest&) {
    net::LoopbackResponse r;
    r.body = feedBody({D{{u"type"_qs, u"update"_qs}, {u"id"_qs, u"u-40"_qs}, {u"current"_qs, u"4.0"_qs}}});
    return r;
  });
  auto defaults = basis::UserDefaults::suite(u"feed-run-host"_qs);
  defaults->set(u"newsDict"_qs, basis::Value(D{{u"update"_qs, u"u-31"_qs}, {u"keep"_qs, true}}));
  VantoLicensingUpdatesRunPreferences preferences{defaults, {u"newsDict"_qs, u"newsDisplayedTime"_qs}, 24};
  VantoLicensingUpdatesRunEnvironment environment;
  environment.isManualCheck = true;
  environment.now = basis::Date(800'000'000);
  QStringList volatileEvents;
  VantoLicensingUpdatesRunVolatileStateMutations volatileState{
      [&] { volatileEvents << u"mark"_qs; }, [&] { volatileEvents << u"hide"_qs; },
      [&](double s) { volatileEvents << u"sleep:"_qs + QString::number(s); }};
  RunOutcome outcome;
  auto handle = basis::detach(
      capture(runFeedCheckForHost(server.url(u"/news.plist"_qs), u"Zentact"_qs,
                                  bundleWith(D{{u"CFBundleShortVersionString"_qs, u"3.0"_qs}}), environment,
                                  preferences, true, volatileState, recorder.display(), recorder.hooks(),
                                  recorder.sink()),
              &outcome),
      basis::DispatchQueue::main());
  ASSERT_TRUE(loop.pumpUntil([&] { return outcome.done; }, 30));
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(outcome.value, true);
  EXPECT_EQ(volatileEvents, (QStringList{u"mark"_qs, u"hide"_qs, u"sleep:72000"_qs}));
  EXPECT_EQ(basis::UserDefaults::persistentDomain(u"feed-run-host"_qs)->value(u"newsDict"_qs),
            basis::Value(D{{u"update"_qs, u"u-40"_qs}, {u"keep"_qs, true}}));
  EXPECT_EQ(server.requests().value(0).header("User-Agent"), QByteArray("Zentact-3.0"));
}

} // namespace
