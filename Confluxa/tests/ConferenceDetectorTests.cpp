#include "Confluxa/ConferenceDetector.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Type = ConferenceData::ConferenceType;

basis::Url link(const QString& text) {
  return *basis::Url::fromString(text);
}
QString joinString(const ConferenceData& data) {
  return data.joiningURL(QString(), false).absoluteString();
}

struct DetectionRow {
  const char* what;
  const char* text;
  std::optional<Type> type;
  const char* link; // the detected link; null when no record is expected
};

class DetectionTest : public ::testing::TestWithParam<DetectionRow> {};

TEST_P(DetectionTest, FindsTheMeeting) {
  const DetectionRow& row = GetParam();
  ConferenceDetector detector;
  const auto found = detector.detectWithoutCache(QString::fromUtf8(row.text));
  if (!row.type) {
    EXPECT_FALSE(found) << row.what << ": " << (found ? joinString(*found).toStdString() : "");
    return;
  }
  ASSERT_TRUE(found) << row.what;
  EXPECT_EQ(found->type(), *row.type) << row.what;
  EXPECT_EQ(joinString(*found).toStdString(), row.link) << row.what;
}

const DetectionRow kDetectionRows[] = {
    {"zoom join link", "Join: https://us02web.zoom.us/j/85512345678?pwd=abcDEF123 thanks",
     Type::zoom, "https://us02web.zoom.us/j/85512345678?pwd=abcDEF123"},
    {"zoom personal room", "https://zoom.us/my/jane.doe", Type::zoom,
     "https://zoom.us/my/jane.doe"},
    {"zoom path in upper case", "see https://zoom.us/J/123456", Type::zoom,
     "https://zoom.us/J/123456"},
    {"zoom help page is no meeting", "https://zoom.us/download", std::nullopt, nullptr},
    {"meet code", "Meet at https://meet.google.com/abc-defg-hij.", Type::googleMeet,
     "https://meet.google.com/abc-defg-hij"},
    {"teams meetup-join",
     "Click https://teams.microsoft.com/l/meetup-join/19%3ameeting_ab%40thread.v2/0?context=%7b%7d "
     "here",
     Type::teams,
     "https://teams.microsoft.com/l/meetup-join/19%3ameeting_ab%40thread.v2/0?context=%7b%7d"},
    {"teams consumer", "https://teams.live.com/meet/9876543210", Type::teams,
     "https://teams.live.com/meet/9876543210"},
    {"webex site meeting", "https://acme.webex.com/acme/j.php?MTID=m0123abcd", Type::webex,
     "https://acme.webex.com/acme/j.php?MTID=m0123abcd"},
    {"webex meet room", "https://acme.webex.com/meet/jane", Type::webex,
     "https://acme.webex.com/meet/jane"},
    {"goto meeting", "Join https://global.gotomeeting.com/join/123456789", Type::goToMeeting,
     "https://global.gotomeeting.com/join/123456789"},
    {"goto webinar", "https://global.gotowebinar.com/join/1234/5678", Type::goToWebinar,
     "https://global.gotowebinar.com/join/1234/5678"},
    {"chime", "https://chime.aws/1234567890", Type::chime, "https://chime.aws/1234567890"},
    {"chime dial-in page", "https://chime.aws/dialinnumbers", std::nullopt, nullptr},
    {"jitsi", "https://meet.jit.si/OurStandup", Type::jitsi, "https://meet.jit.si/OurStandup"},
    {"whereby room", "https://whereby.com/team-room", Type::whereby,
     "https://whereby.com/team-room"},
    {"whereby information page", "https://whereby.com/information/pricing", std::nullopt, nullptr},
    {"skype invite", "https://join.skype.com/invite/AbCdEfGh", Type::skype,
     "https://join.skype.com/invite/AbCdEfGh"},
    {"ringcentral at the end", "Meeting: https://meetings.ringcentral.com/j/1234567890",
     Type::ringCentral, "https://meetings.ringcentral.com/j/1234567890"},
    {"hopin stage", "https://app.hopin.com/events/summit/stages/abc", Type::hopin,
     "https://app.hopin.com/events/summit/stages/abc"},
    {"kmeet by host", "https://kmeet.infomaniak.com/room42", Type::kMeet,
     "https://kmeet.infomaniak.com/room42"},
    {"signal call", "https://signal.link/call/#key=bcdf-ghkm", Type::signal,
     "https://signal.link/call/#key=bcdf-ghkm"},
    {"feishu before a full-width comma", "会议链接：https://vc.feishu.cn/j/123456789，请准时参加",
     Type::feishu, "https://vc.feishu.cn/j/123456789"},
    {"link in brackets loses them", "Meeting (https://meet.jit.si/Room).", Type::jitsi,
     "https://meet.jit.si/Room"},
    {"bracketed link keeps a balanced pair", "(https://meet.jit.si/Room(1))", Type::jitsi,
     "https://meet.jit.si/Room(1)"},
    {"google redirect", "https://www.google.com/url?q=https://meet.jit.si/Redirected&sa=D",
     Type::jitsi, "https://meet.jit.si/Redirected"},
    {"self-hosted bigbluebutton", "Room: https://bbb.example.org/b/abc-def-ghi-jkl",
     Type::bigBlueButton, "https://bbb.example.org/b/abc-def-ghi-jkl"},
    {"facetime application link", "FaceTime me: facetime://+15551234567", Type::faceTime,
     "facetime://+15551234567"},
    {"bare zoom host", "Dial in or use zoom.us/j/123456789 to join", Type::zoom,
     "https://zoom.us/j/123456789"},
    {"no link", "Lunch with Jane at noon", std::nullopt, nullptr},
    {"unknown host", "https://example.com/meeting/123", std::nullopt, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Texts, DetectionTest, ::testing::ValuesIn(kDetectionRows));

TEST(ConferenceDetectorTest, TablesAreComplete) {
  ConferenceDetector detector;
  int entries = 0;
  for (const Type type : ConferenceData::allCases()) {
    ASSERT_TRUE(detector.regularExpressions().contains(type));
    entries += detector.regularExpressions().value(type).size();
  }
  // Every row of the pattern table compiles.
  EXPECT_EQ(entries, 76);
  EXPECT_TRUE(detector.regularExpressions().value(Type::kMeet).isEmpty());
  EXPECT_TRUE(detector.quickURLPattern().has_value());
}

TEST(ConferenceDetectorTest, HostLookupWalksSuffixes) {
  ConferenceDetector detector;
  EXPECT_EQ(detector.conferenceTypes(QStringLiteral("US02WEB.ZOOM.US.")), QList<Type>{Type::zoom});
  // Its own key first, then the parent's.
  EXPECT_EQ(detector.conferenceTypes(QStringLiteral("facetime.apple.com")),
            (QList<Type>{Type::faceTime, Type::appleEvent}));
  EXPECT_EQ(detector.conferenceTypes(QStringLiteral("call.lifesizecloud.com")),
            QList<Type>{Type::lifesize});
  EXPECT_EQ(detector.conferenceTypes(QStringLiteral("kmeet.zoom.us")),
            (QList<Type>{Type::kMeet, Type::zoom}));
  EXPECT_TRUE(detector.conferenceTypes(QStringLiteral("...")).isEmpty());
  EXPECT_TRUE(detector.conferenceTypes(QStringLiteral("localhost")).isEmpty());
}

TEST(ConferenceDetectorTest, CacheHoldsMissesButNotShortTexts) {
  ConferenceDetector detector;
  EXPECT_FALSE(detector.detect(QStringLiteral("12345")));
  EXPECT_FALSE(detector.hasCachedDetectionEntry(QStringLiteral("12345")));
  EXPECT_FALSE(detector.detect(QStringLiteral("123456")));
  EXPECT_TRUE(detector.hasCachedDetectionEntry(QStringLiteral("123456")));
  EXPECT_FALSE(detector.cachedDetection(QStringLiteral("123456")));
  const QString text = QStringLiteral("https://meet.jit.si/Cached");
  EXPECT_TRUE(detector.detect(text));
  EXPECT_EQ(detector.cachedDetection(text)->type(), Type::jitsi);
}

TEST(ConferenceDetectorTest, FoldedLinesAreJoined) {
  ConferenceDetector detector;
  // A Signal key continued on the next, folded, calendar line.
  const auto signal = detector.detectWithoutCache(
      QStringLiteral("Call: https://signal.link/call/#key=bcdf\r\n -ghkm"));
  ASSERT_TRUE(signal);
  EXPECT_EQ(joinString(*signal), u"https://signal.link/call/#key=bcdf-ghkm");
  // A GoTo link broken inside its host beside a URL-only link: the GoTo record wins.
  const auto goTo = detector.detectWithoutCache(QStringLiteral(
      "https://global.goto\n meeting.com/join/123456789 or https://8x8.vc/company/room"));
  ASSERT_TRUE(goTo);
  EXPECT_EQ(goTo->type(), Type::goToMeeting);
}

TEST(ConferenceDetectorTest, ExtractionStepsKeepTheirRules) {
  ConferenceDetector detector;
  // 5 characters are not examined, 6 are.
  EXPECT_FALSE(detector.detectURL(QStringLiteral("ab.co"), Type::bigBlueButton));
  // Angle brackets inside the captured link are removed.
  const auto cleaned =
      detector.url(QStringLiteral("x https://a.example/<b>c"), QStringLiteral("(https://\\S+)"), 1);
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(cleaned->absoluteString(), u"https://a.example/bc");
  // A redirect without "meet" is no Meet link.
  EXPECT_FALSE(detector.detectHangoutsURL(QStringLiteral(
      "rel=noreferrer https://www.google.com/url?q=https://hangouts.google.com/call/x")));
  EXPECT_FALSE(detector.detectURLForType(QStringLiteral("https://kmeet.infomaniak.com/room42"),
                                         Type::kMeet));
}

TEST(ConferenceDetectorTest, FastDetectionAndValidation) {
  ConferenceDetector detector;
  EXPECT_FALSE(detector.fastDetectedURL(Type::zoom,
                                        link(QStringLiteral("https://zoom.us.evil.example/j/1"))));
  EXPECT_FALSE(detector.fastDetectedURL(
      Type::googleMeet, link(QStringLiteral("https://meet.google.com/linkredirect-abc-def"))));
  EXPECT_TRUE(detector.fastDetectedURL(Type::googleMeet,
                                       link(QStringLiteral("https://hangouts.google.com/call/x"))));
  EXPECT_FALSE(
      detector.fastDetectedURL(Type::webex, link(QStringLiteral("https://a.webex.com/a/j.php"))));
  EXPECT_FALSE(
      detector.fastDetectedURL(Type::webex, link(QStringLiteral("https://a.webex.com/a/j.php?"))));
  EXPECT_FALSE(detector.fastDetectedURL(
      Type::teams, link(QStringLiteral("https://teams.microsoft.com/x/meet/1"))));
  EXPECT_TRUE(detector.validatedDetectedURL(link(QStringLiteral("https://anything.example/")),
                                            Type::faceTime));

  struct ChimeRow {
    const char* link;
    bool accepted;
  };
  for (const ChimeRow& row :
       {ChimeRow{"https://chime.aws/meetings/123", true}, ChimeRow{"https://chime.aws/123", true},
        ChimeRow{"https://chime.aws/meetings/12a", false},
        ChimeRow{"https://chime.aws/a/b/c", false}, ChimeRow{"https://app.chime.in/anything", true},
        ChimeRow{"https://app.chime.in/dialinnumbers", false}})
    EXPECT_EQ(
        detector.validatedDetectedURL(link(QString::fromUtf8(row.link)), Type::chime).has_value(),
        row.accepted)
        << row.link;

  const auto wrapper = link(QStringLiteral(
      "https://nam12.safelinks.protection.outlook.com/"
      "?URL=https%3A%2F%2Fteams.microsoft.com%2Fl%2Fmeetup-join%2F19%253am%2F0&data=1"));
  EXPECT_TRUE(detector.isValidSafeLinksTeamsMeetingWrapper(wrapper));
  EXPECT_EQ(detector.validatedDetectedURL(wrapper, Type::teams), wrapper);
}

TEST(ConferenceDetectorTest, PreferredTextDecidesBetweenTwoLinks) {
  ConferenceDetector detector;
  const QString candidate = QStringLiteral("https://meet.jit.si/FromCandidate");
  const QString original = QStringLiteral("see https://meet.jit.si/FromOriginal");
  EXPECT_EQ(joinString(*detector.detectConferenceData(Type::jitsi, link(candidate), candidate,
                                                      original, true)),
            u"https://meet.jit.si/FromOriginal");
  EXPECT_EQ(joinString(*detector.detectConferenceData(Type::jitsi, link(candidate), candidate,
                                                      original, false)),
            candidate);
}

TEST(ConferenceDetectorTest, SchemeCompletion) {
  ConferenceDetector detector;
  EXPECT_FALSE(detector.textByAddingSchemesToKnownHosts(QStringLiteral("no links here")));
  EXPECT_FALSE(detector.textByAddingSchemesToKnownHosts(QStringLiteral("example.com/x")));
  EXPECT_FALSE(detector.textByAddingSchemesToKnownHosts(QStringLiteral("zoom.us without a path")));
  EXPECT_FALSE(detector.textByAddingSchemesToKnownHosts(QStringLiteral("mail jane@zoom.us/j/1")));
  EXPECT_EQ(detector.textByAddingSchemesToKnownHosts(
                QStringLiteral("😀 ZOOM.us/j/1 and meet.jit.si/Room, ok")),
            u"😀 https://ZOOM.us/j/1 and https://meet.jit.si/Room, ok");
  // Inside a link that already has a scheme: left alone, the next one is completed.
  EXPECT_EQ(detector.textByAddingSchemesToKnownHosts(
                QStringLiteral("(https://x.example/a)zoom.us/j/1 meet.jit.si/R")),
            u"(https://x.example/a)zoom.us/j/1 https://meet.jit.si/R");
}

TEST(ConferenceDetectorTest, DerivedDetectorReplacesAStep) {
  struct NoQuickScan : ConferenceDetector {
    int quickScans = 0;
    std::optional<basis::Url> firstQuickConferenceURL(const QString&) override {
      ++quickScans;
      return std::nullopt;
    }
  } detector;
  EXPECT_TRUE(detector.detectWithoutCache(QStringLiteral("https://zoom.us/j/123")));
  EXPECT_GT(detector.quickScans, 0);
}

} // namespace
} // namespace zentact
