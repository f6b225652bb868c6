#include "Confluxa/ConferenceDetector.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Validator = bool (ConferenceDetector::*)(const basis::Url&);

struct ValidatorRow {
  const char* what;
  Validator validator;
  const char* link;
  bool accepted;
};

class ValidatorTest : public ::testing::TestWithParam<ValidatorRow> {};

TEST_P(ValidatorTest, JudgesTheLink) {
  const ValidatorRow& row = GetParam();
  ConferenceDetector detector;
  const auto url = basis::Url::fromString(QString::fromUtf8(row.link));
  ASSERT_TRUE(url) << row.link;
  EXPECT_EQ((detector.*row.validator)(*url), row.accepted) << row.what << ": " << row.link;
}

using D = ConferenceDetector;
const ValidatorRow kRows[] = {
    {"kMeet room", &D::isValidKMeetURL, "https://kmeet.infomaniak.com/room", true},
    {"kMeet with a user", &D::isValidKMeetURL, "https://me@kmeet.infomaniak.com/room", false},
    {"kMeet two segments", &D::isValidKMeetURL, "https://kmeet.infomaniak.com/a/b", false},
    {"Feishu 9 digits", &D::isValidFeishuMeetingURL, "https://vc.feishu.cn/j/123456789", true},
    {"Feishu 8 digits", &D::isValidFeishuMeetingURL, "https://vc.feishu.cn/j/12345678", false},
    {"Feishu 10 digits", &D::isValidFeishuMeetingURL, "https://vc.feishu.cn/j/1234567890", false},
    {"Feishu upper J", &D::isValidFeishuMeetingURL, "https://vc.feishu.cn/J/123456789", false},
    {"Feishu over http", &D::isValidFeishuMeetingURL, "http://vc.feishu.cn/j/123456789", false},
    {"DingTalk app link", &D::isValidDingTalkMeetingURL,
     "https://meeting.dingtalk.com/app?roomCode=123&token=abc", true},
    {"DingTalk room code letter", &D::isValidDingTalkMeetingURL,
     "https://meeting.dingtalk.com/app?roomCode=12a&token=abc", false},
    {"DingTalk empty token", &D::isValidDingTalkMeetingURL,
     "https://meeting.dingtalk.com/app?roomCode=123&token=", false},
    {"DingTalk token with blank", &D::isValidDingTalkMeetingURL,
     "https://meeting.dingtalk.com/app?roomCode=123&token=a%20b", false},
    {"DingTalk no token", &D::isValidDingTalkMeetingURL,
     "https://meeting.dingtalk.com/app?roomCode=123", false},
    {"DingTalk j identifier", &D::isValidDingTalkMeetingURL,
     "https://meeting.dingtalk.com/j/ab_c-9", true},
    {"8x8 one segment", &D::isValidEightByEightURL, "https://8x8.vc/company", true},
    {"8x8 static", &D::isValidEightByEightURL, "https://8x8.vc/static/x", false},
    {"8x8 four segments", &D::isValidEightByEightURL, "https://8x8.vc/a/b/c/d", false},
    {"Signal key", &D::isValidSignalCallURL, "https://signal.link/call/#key=bcdf-ghkm", true},
    {"Signal dashes only", &D::isValidSignalCallURL, "https://signal.link/call/#key=---", false},
    {"Signal key outside alphabet", &D::isValidSignalCallURL, "https://signal.link/call/#key=bcda",
     false},
    {"Telemost digits", &D::isValidYandexTelemostURL, "https://telemost.yandex.ru/j/12345", true},
    {"Dialpad two segments", &D::isValidDialpadRoomURL, "https://meetings.dialpad.com/room/acme",
     true},
    {"Dialpad three segments www", &D::isValidDialpadRoomURL,
     "https://www.meetings.dialpad.com/room/acme/x", true},
    {"Dialpad four segments", &D::isValidDialpadRoomURL, "https://meetings.dialpad.com/room/a/b/c",
     false},
    {"Dialpad upper Room", &D::isValidDialpadRoomURL, "https://meetings.dialpad.com/Room/acme",
     false},
    {"Skype invite alone", &D::isValidSkypeMeetingURL, "https://join.skype.com/invite", false},
    {"Skype 5 characters", &D::isValidSkypeMeetingURL, "https://join.skype.com/abcde", false},
    {"Skype support page", &D::isValidSkypeMeetingURL, "https://join.skype.com/support", false},
    {"Skype invite id", &D::isValidSkypeMeetingURL, "https://join.skype.com/invite/abcdef", true},
    {"3CX bare domain", &D::isValid3CXMeetingURL, "https://3cx.net/webrtc/open/abc", false},
    {"3CX subdomain", &D::isValid3CXMeetingURL, "https://acme.3cx.net/webrtc/open/abc", true},
    {"Blackboard bare domain", &D::isValidBlackboardMeetingURL, "https://bbcollab.com/guest/abc",
     false},
    {"Blackboard region", &D::isValidBlackboardMeetingURL, "https://eu.bbcollab.com/guest/abc",
     true},
    {"Workplace bare domain", &D::isValidWorkplaceMeetingURL, "https://workplace.com/groupcall/x",
     false},
    {"Workplace company", &D::isValidWorkplaceMeetingURL, "https://acme.workplace.com/groupcall/x",
     true},
    {"Hopin three segments", &D::isValidHopinMeetingURL, "https://app.hopin.com/events/a/b", false},
    {"Hopin backstage", &D::isValidHopinMeetingURL, "https://app.hopin.com/events/a/backstage/b",
     true},
    {"MiTeam Arabic-Indic digits", &D::isValidMiTeamMeetingURL,
     "https://meet.mitel.io/meet/%D9%A1%D9%A2", true},
    {"Granola items any case", &D::isValidGranolaMeetingURL,
     "https://meet.granola.ai/j/abc?URI=x&Provider=y", true},
    {"Granola other item", &D::isValidGranolaMeetingURL, "https://meet.granola.ai/j/abc?utm=x",
     false},
    {"Net2Phone empty pin", &D::isValidNet2PhoneMeetingURL,
     "https://huddle.net2phone.com/x?pin=", false},
    {"Net2Phone pin after another item", &D::isValidNet2PhoneMeetingURL,
     "https://huddle.net2phone.com/x?a=1&PIN=42", true},
    {"RingCentral video join", &D::isValidRingCentralMeetingURL,
     "https://v.ringcentral.com/join/123", true},
    {"RingCentral events", &D::isValidRingCentralMeetingURL,
     "https://events.ringcentral.com/magic_links/x/accept", true},
    {"RingCentral other host", &D::isValidRingCentralMeetingURL, "https://ringcentral.com/j/123",
     false},
    {"Riverside pricing", &D::isValidRiversideMeetingURL, "https://riverside.fm/studio/pricing",
     false},
    {"Whereby user page", &D::isValidWherebyMeetingURL, "https://whereby.com/User", false},
};

INSTANTIATE_TEST_SUITE_P(Links, ValidatorTest, ::testing::ValuesIn(kRows));

TEST(GoogleMeetRoomPathTest, ThreeShortParts) {
  ConferenceDetector detector;
  EXPECT_TRUE(detector.isGoogleMeetRoomPath(QStringLiteral("/abc-defg-hij/")));
  EXPECT_FALSE(detector.isGoogleMeetRoomPath(QStringLiteral("/ab-defg-hij")));
  EXPECT_FALSE(detector.isGoogleMeetRoomPath(QStringLiteral("/abcde-defg-hij")));
  EXPECT_FALSE(detector.isGoogleMeetRoomPath(QStringLiteral("/abc-defg-hij-klm")));
}

} // namespace
} // namespace zentact
