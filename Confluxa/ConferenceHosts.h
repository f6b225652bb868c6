#pragma once
// The host names of the conferencing services, from their published meeting-link forms.
// Every rule of the detector names hosts through these constants; hosts compare in
// lower case. The pattern table writes the same names with escaped dots.

#include <QString>

namespace zentact::conference_hosts {

// Zoom: the primary host, the main name on its second top-level domain, the
// government cloud on both, and the European partner service.
inline const QString kZoomPrimary = QStringLiteral("zoom.us");
inline const QString kZoomSecondTld = QStringLiteral("zoom.com");
inline const QString kZoomGov = QStringLiteral("zoomgov.com");
inline const QString kZoomGovUs = QStringLiteral("zoomgov.us");
inline const QString kZoomEuropeanPartner = QStringLiteral("zoom-x.de");
// Booking pages that hand out Zoom rooms.
inline const QString kZoomBookingService = QStringLiteral("appointlet.com");

inline const QString kGoogleMeet = QStringLiteral("meet.google.com");
inline const QString kGoogleMeetStream = QStringLiteral("stream.meet.google.com");
inline const QString kHangouts = QStringLiteral("hangouts.google.com");
// Also the host of Google's redirect links ("/url?q=").
inline const QString kGoogleBase = QStringLiteral("google.com");

inline const QString kWebex = QStringLiteral("webex.com");

inline const QString kTeamsBusiness = QStringLiteral("teams.microsoft.com");
inline const QString kTeamsBusinessUs = QStringLiteral("teams.microsoft.us");
inline const QString kTeamsConsumer = QStringLiteral("teams.live.com");
inline const QString kTeamsGov = QStringLiteral("gov.teams.microsoft.com");
inline const QString kTeamsGovUs = QStringLiteral("gov.teams.microsoft.us");
// The mail service's link wrapper.
inline const QString kSafeLinks = QStringLiteral("safelinks.protection.outlook.com");

inline const QString kFaceTime = QStringLiteral("facetime.apple.com");

inline const QString kGoToMeetingDomain = QStringLiteral("gotomeeting.com");
inline const QString kGoToMeetingGlobal = QStringLiteral("global.gotomeeting.com");
inline const QString kGoToMeetingJoin = QStringLiteral("join.gotomeeting.com");
inline const QString kGoToShortLink = QStringLiteral("gotomeet.me");
inline const QString kGoToMeet = QStringLiteral("meet.goto.com");
inline const QString kGoToWebinarDomain = QStringLiteral("gotowebinar.com");
inline const QString kGoToWebinarGlobal = QStringLiteral("global.gotowebinar.com");

inline const QString kChimeShort = QStringLiteral("chime.aws");
inline const QString kChimeCloud = QStringLiteral("app.chime.in");

inline const QString kGather = QStringLiteral("gather.town");
inline const QString kAround = QStringLiteral("meet.around.co");
inline const QString kBlueJeans = QStringLiteral("bluejeans.com");
inline const QString kBlueJeansEvents = QStringLiteral("events.bluejeans.com");
inline const QString kCoScreen = QStringLiteral("join.coscreen.co");
inline const QString kBigBlueButton = QStringLiteral("bigbluebutton.org");
inline const QString kDoxy = QStringLiteral("doxy.me");
inline const QString kHighfive = QStringLiteral("highfive.com");
inline const QString kJitsi = QStringLiteral("meet.jit.si");
inline const QString kLifesizeCloud = QStringLiteral("lifesizecloud.com");
inline const QString kLifesizeCall = QStringLiteral("call.lifesizecloud.com");
inline const QString kNet2PhoneHuddle = QStringLiteral("huddle.net2phone.com");
inline const QString kRingCentralMeetings = QStringLiteral("meetings.ringcentral.com");
inline const QString kRingCentralVideo = QStringLiteral("v.ringcentral.com");
inline const QString kRingCentralEvents = QStringLiteral("events.ringcentral.com");
inline const QString kRiverside = QStringLiteral("riverside.fm");
inline const QString kSimplePractice = QStringLiteral("video.simplepractice.com");
inline const QString kSkypeJoin = QStringLiteral("join.skype.com");
inline const QString kStartMeeting = QStringLiteral("startmeeting.com");
inline const QString kStarLeaf = QStringLiteral("meet.starleaf.com");
inline const QString kTheraNest = QStringLiteral("theranest.com");
inline const QString kUberConference = QStringLiteral("uberconference.com");
inline const QString kDialpadMeetings = QStringLiteral("meetings.dialpad.com");
inline const QString kVidyoCloud = QStringLiteral("vidyocloud.com");
inline const QString kVonage = QStringLiteral("vonage.com");
inline const QString kVonageMeetings = QStringLiteral("meetings.vonage.com");
inline const QString kVooV = QStringLiteral("voovmeeting.com");
inline const QString kTencentMeeting = QStringLiteral("meeting.tencent.com");
inline const QString kVowel = QStringLiteral("vowel.com");
inline const QString kWhereby = QStringLiteral("whereby.com");
inline const QString kCircuitEurope = QStringLiteral("eu.yourcircuit.com");
inline const QString kHuaweiMeeting = QStringLiteral("meeting.huaweicloud.com");
inline const QString kApple = QStringLiteral("apple.com");
inline const QString kThreeCX = QStringLiteral("3cx.net");
inline const QString kBlackboard = QStringLiteral("bbcollab.com");
inline const QString kHopin = QStringLiteral("app.hopin.com");
inline const QString kMiTeam = QStringLiteral("meet.mitel.io");
inline const QString kWorkplace = QStringLiteral("workplace.com");
inline const QString kPsychologyToday = QStringLiteral("sessions.psychologytoday.com");
inline const QString kGranola = QStringLiteral("meet.granola.ai");
// kMeet rooms live on "kmeet.<provider domain>"; the service label starts the host.
inline const QString kKMeetLabel = QStringLiteral("kmeet");
inline const QString kKMeet = QStringLiteral("kmeet.infomaniak.com");
inline const QString kEightByEight = QStringLiteral("8x8.vc");
inline const QString kSignal = QStringLiteral("signal.link");
inline const QString kYandexTelemost = QStringLiteral("telemost.yandex.ru");
inline const QString kFeishu = QStringLiteral("vc.feishu.cn");
inline const QString kDingTalk = QStringLiteral("meeting.dingtalk.com");

} // namespace zentact::conference_hosts
