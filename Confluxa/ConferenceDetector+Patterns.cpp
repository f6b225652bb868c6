// The static knowledge of the detector: each service's ordered expressions, the host
// table and the two generic link expressions. Built once by the constructor.

#include "Confluxa/ConferenceDetector.h"
#include "Confluxa/ConferenceHosts.h"
#include "Confluxa/DetectionCache.h"

#include "basis/text/CaseMapping.h"

#include <QSet>

namespace zentact {

using Type = ConferenceData::ConferenceType;
namespace hosts = conference_hosts;

namespace {

struct PatternRow {
  Type type;
  int group;
  const char16_t* pattern;
};

// Services' expressions, in list order within each service: an earlier, more specific
// entry shadows a later, broader one. Compiled case-insensitively, so "[A-Z0-9]" also
// takes lower-case letters; "[a-z]{2}tps?" takes "http" and "https".
const PatternRow
    kPatternRows[] =
        {
            // Zoom: links behind an invitation footer first, then bare links.
            {Type::zoom, 4,
             uR"re((-::~:~::~(:~){35}::~:~::-)([\s\S])*(([a-z]{2}tps?):\/\/([a-z0-9]+\.)?zoom\.us\/j\/\w+(\?pwd=\w+)?)([\s\S])*)re"},
            {Type::zoom, 4,
             uR"re((=::~:~::~(:~){35}::~:~::=)([\s\S])*(([a-z]{2}tps?):\/\/([a-z0-9]+\.)?zoom\.us\/j\/\w+(\?pwd=\w+)?)([\s\S])*)re"},
            {Type::zoom, 4,
             uR"re((~======(==){10}~)([\s\S])*(([a-z]{2}tps?):\/\/([a-z0-9]+\.)?zoom\.us\/j\/\w+(\?pwd=\w+)?)([\s\S])*)re"},
            {Type::zoom, 1,
             uR"re((([a-z]{2}tps?):\/\/([a-z0-9]+\.)?zoom\.us\/j\/\w+(\?pwd=\w+)?)([\s\S])*)re"},
            {Type::zoom, 1,
             uR"re(((https:\/\/([^\.\\\s]+\.)?zoom(gov)?\.(us|com)\/(((j|s|w)\/[0-9\-]+((\?pwd=[A-Z0-9!#$%^@\-_\*]+)|(\?tk=[A-Z0-9!#$%^@\-_\*\.]+(&pwd=[A-Z0-9!#$%^@\-_\*]+)?(&uuid=[A-Z0-9!#$%^@\-_\*]+)?))?)|(my\/[A-Z][A-Z0-9\.]{4,39}(\?pwd=[A-Z0-9!#$%^@\-_\*]+)?)))|((zoommtg|zoomus):\/\/zoom\.us\/(start|join)\?confno=[0-9\-]+&pwd=[A-Z0-9!#$%^@\-_\*]+)|((https:\/\/[^\.\\\s]+\.appointlet\.com\/zoom\/[A-Z0-9]{4}(\-[A-Z0-9]{4}){2}))|((https:\/\/[a-z0-9\-]+\.zoom\.us\/meeting\/register\/[A-Z0-9!#$%^@\-_\*]+))))re"},
            {Type::zoom, 1,
             uR"re((https?:\/\/(?:[-\w.]|(?:%[\da-fA-F]{2}))+zoom\.us\/j\/[A-Z0-9%\-\.:a-z_\/?=&]+))re"},
            {Type::zoom, 1,
             uR"re((https?:\/\/([a-z0-9\-]+\.)?zoom-x\.de\/(((j|s|w)\/[0-9\-]+(\?pwd=[A-Z0-9!#$%^@\-_\*]+)?)|(my\/[A-Z0-9\.\-_]{1,64}(\?pwd=[A-Z0-9!#$%^@\-_\*]+)?))))re"},

            {Type::googleMeet, 4,
             uR"re(([\~\:\-]{3,})([\s\S])*((([a-z]{2}tps?)\:\/\/([a-z0-9]+\.)?meet.google.com\/[a-zA-Z0-9]{3,4}\-[a-zA-Z0-9]{3,4}\-[a-zA-Z0-9]{3,4}))([\s\S])*)re"},
            {Type::googleMeet, 4,
             uR"re((-::~:~::~(:~){35}::~:~::-)+(\W|\w)*(([a-z]{2}tps?):\/\/([a-z0-9])*\.google\.com\/(hangouts\/)?((((?!\/).)+)(?:(\/.+\/))?(?:(((?!(\.|$|\?|#|\\|\s)).)+))?(?:(\.((?!(\?|$|#|\s|\\))\S)+))?(?:(\?((?!(\?|$|#|\s|\\))\S)+))?(?:(#.+))?)))re"},
            {Type::googleMeet, 1,
             uR"re((https?\:\/\/meet\.google\.com\/[a-zA-Z0-9]{3,4}\-[a-zA-Z0-9]{3,4}\-[a-zA-Z0-9]{3,4}))re"},
            {Type::googleMeet, 1,
             uR"re((http[s]?:\/\/((meet\.google\.com\/(?!linkredirect)[A-Z0-9_/\-]+)|(stream\.meet\.google\.com\/stream\/[A-Z0-9_/\-]+))))re"},
            {Type::googleMeet, 1, uR"re((http[s]?:\/\/hangouts\.google\.com\/[\w\/.]+))re"},

            {Type::webex, 1,
             uR"re((https:\/\/([a-zA-Z0-9\_\-]+\.)?webex\.com\/(\S+)(\/g)?\.php\?(\S*)))re"},
            {Type::webex, 1,
             uR"re((https:\/\/([^\.\\\s]+(\.[^\.\\\s]+)?)\.webex\.com\/(((\2)(-\w+)?\/(k2\/)?(((e|j)\.php)|(onstage\/g\.php))\?MTID=[A-Z0-9]++)|((join|meet)/[A-Z0-9_\-\.]++)))(?!>( to view host information|, um Gastgeberinformationen anzuzeigen\.)))re"},
            {Type::webex, 1,
             uR"re((https:\/\/([^\.\\\s]+(\.[^\.\\\s]+)?)\.webex\.com\/(\2)\/(k2\/)?(((e|j)\.php)|(onstage\/g\.php))\?MTID=[A-Z0-9]+)>( to view host information|, um Gastgeberinformationen anzuzeigen\.))re"},

            {Type::teams, 1,
             uR"re(https:\/\/[a-zA-Z0-9\-]+\.safelinks\.protection\.outlook\.com\/\?[^\s]+ (https:\/\/[a-zA-Z0-9\-]+\.safelinks\.protection\.outlook\.com\/ap\/t[^\s"]+))re"},
            {Type::teams, 1,
             uR"re((https:\/\/[a-zA-Z0-9\-]+\.safelinks\.protection\.outlook\.com\/ap\/t[^\s"]+))re"},
            {Type::teams, 1,
             uR"re(((https|msteams):\/\/(gov\.)?teams\.microsoft\.(com|us)\/.?l\/meetup-join\/[A-Z0-9%\-\.:a-z_\/?=]+[\S]+)([\s\S]+href=\".+\"\>)?)re"},
            {Type::teams, 1,
             uR"re((https?:\/\/(?:gov\.)?teams\.microsoft\.(?:com|us)\/meet\/[A-Z0-9%\-\.:a-z_\/?=&]+))re"},
            {Type::teams, 1, uR"re((https:\/\/teams.microsoft.com\/\S*join\/\S+))re"},
            {Type::teams, 1,
             uR"re(((https?:\/\/teams\.live\.com)\/meet\/[a-zA-Z0-9\-\_\@]*\/?\S+))re"},
            {Type::teams, 1,
             uR"re(((https|msteams):\/\/(gov\.)?teams\.microsoft\.(com|us)\/.?l\/meetup-join\/\d\d\S+))re"},
            {Type::teams, 1,
             uR"re(((?:https|msteams):\/\/(?:gov\.)?teams\.(?:microsoft|outlook|live)\.com\/\S+))re"},
            {Type::teams, 1,
             uR"re((https:\/\/(?:(?:[a-zA-Z0-9\_\-]+\.)?)*(?:outlook|microsoft|office|live)\.com\/(?:[a-zA-Z0-9%\-\.:a-z_\/?=&])*\S+))re"},

            {Type::faceTime, 1,
             uR"re((facetime(|-audio):\/\/[\d\w\@.\+\-\(\)]+|https:\/\/facetime.apple.com\/join(\/)?#[v|a]=\d+(&\w+=[^&=\n]+)+))re"},

            {Type::goToMeeting, 1,
             uR"re((https:\/\/((global\.gotomeeting\.com\/join)|((www\.)?gotomeet\.me))\/[A-Z0-9_-]+(\/[A-Z0-9_-]+)?))re"},
            {Type::goToMeeting, 0,
             uR"re(https:\/\/((join\.gotomeeting\.com\/join)\/[A-Za-z0-9_-]+(\/[A-Za-z0-9_-]+)?))re"},
            {Type::goToMeeting, 0,
             uR"re(https:\/\/((global\.gotomeeting\.com\/join)\/[A-Za-z0-9_-]+(\/[A-Za-z0-9_-]+)?))re"},
            {Type::goToMeeting, 0,
             uR"re(https:\/\/(www\.)?gotomeet\.me\/[A-Za-z0-9_-]+(\/[A-Za-z0-9_-]+)?)re"},
            {Type::goToMeeting, 0,
             uR"re(https\:\/\/meet\.goto\.com\/[A-Za-z0-9_-]+(\/[A-Za-z0-9_-]+)?)re"},

            {Type::goToWebinar, 1,
             uR"re((https:\/\/global\.gotowebinar\.com\/p?join\/[A-Z0-9]+(\/[A-Z0-9]+)?))re"},

            {Type::chime, 1,
             uR"re((https\:\/\/([a-zA-Z0-9\_\-]+\.)?chime\.aws\/((\S+)\/)?(\d*)))re"},
            {Type::chime, 1,
             uR"re((https:\/\/(chime\.aws|app\.chime\.in)\/(?!dialinnumbers)[A-Z0-9\-]+))re"},

            {Type::gatherTown, 1,
             uR"re((https\:\/\/([a-zA-Z0-9\-\_]+\.)?gather\.town\/([a-zA-Z0-9]+)\/(\S+)\?(\S+)))re"},
            {Type::gatherTown, 1,
             uR"re((https:\/\/gather\.town\/app\/[A-Z0-9\.\-\_]+\/[A-Z0-9\.\-\_]+))re"},

            {Type::around, 1, uR"re((https\:\/\/meet\.around\.co\/r\/(\S+)))re"},

            {Type::blueJeans, 1, uR"re((https\:\/\/bluejeans.com\/(\S+)\/?(webrtc)?))re"},
            {Type::blueJeans, 1,
             uR"re((https:\/\/events\.bluejeans\.com\/a2m\/live\-event\/[A-Z0-9]+))re"},

            {Type::coScreen, 1, uR"re((https\:\/\/join\.coscreen\.co\/(\S+)\/(\S+)))re"},

            // BigBlueButton runs on any host: after its own domain, room links on any host.
            {Type::bigBlueButton, 1,
             uR"re((https\:\/\/([a-zA-Z0-9\-\_]+)?\.?bigbluebutton\.org\/gl\/[a-zA-Z0-9]{3,}\-[a-zA-Z0-9]{3,}\-[a-zA-Z0-9]{3,}\-[a-zA-Z0-9]{3,}))re"},
            {Type::bigBlueButton, 1,
             uR"re((https:\/\/(?:[a-zA-Z0-9](?:[a-zA-Z0-9\-]{0,61}[a-zA-Z0-9])?\.)+[a-zA-Z]{2,}\/(?:b|gl)\/(?:[a-zA-Z0-9]{3,}\-){3}[a-zA-Z0-9]{3,}(?:\/moderator)?))re"},
            {Type::bigBlueButton, 1,
             uR"re((https:\/\/(?:meet\.|bbb\.|)(?:[a-zA-Z0-9](?:[a-zA-Z0-9\-]{0,61}[a-zA-Z0-9])?\.)+[a-zA-Z]{2,}\/(?:b|gl)\/(?:[a-zA-Z0-9]{2,}\-){3}[a-zA-Z0-9]{2,}(?:\/moderator)?))re"},
            {Type::bigBlueButton, 1,
             uR"re((https:\/\/meet\.(?:[a-zA-Z0-9](?:[a-zA-Z0-9\-]{0,61}[a-zA-Z0-9])?\.)+[a-zA-Z]{2,}\/[a-zA-Z0-9\.\-\_\/]+))re"},

            {Type::doxy, 1, uR"re((https\:\/\/([a-zA-Z0-9]+)\.doxy\.me\/(\S+)))re"},
            {Type::highFive, 1, uR"re((https\:\/\/([a-zA-Z0-9\-\_]+)\.highfive\.com\/(\S+)))re"},
            {Type::jitsi, 1, uR"re((https:\/\/meet\.jit\.si\/\S+))re"},
            {Type::lifesize, 1, uR"re(((https|lifesize):\/\/call\.lifesizecloud\.com\/[0-9]+))re"},
            {Type::net2Phone, 1, uR"re((https:\/\/huddle.net2phone.com\/[^?]*\?\w+=\w+))re"},

            // Anchored: the link must end the searched text (a final line break allowed).
            {Type::ringCentral, 1,
             uR"re((https:\/\/meetings\.ringcentral\.com\/(?:my|j)\/[A-Z0-9._-]+(?:\?pwd=[\w_-]+)?$))re"},
            {Type::ringCentral, 1,
             uR"re((https:\/\/(?:meetings\.ringcentral\.com\/(?:my|j)\/|v\.ringcentral.com\/join\/)[A-Z0-9._-]+(?:\?pwd=[\w_-]+)?$))re"},
            {Type::ringCentral, 1, uR"re((https:\/\/meetings\.ringcentral\.com\/j\/[0-9]+$))re"},
            {Type::ringCentral, 1,
             uR"re((https:\/\/events\.ringcentral\.com\/magic_links\/[A-Z0-9-]+\/accept$))re"},

            {Type::riverside, 1, uR"re((https\:\/\/riverside\.fm\/studio\/(\S+)))re"},
            {Type::simplePractice, 1, uR"re((https\:\/\/video\.simplepractice\.com\/(\S+)))re"},
            {Type::skype, 1, uR"re((https:\/\/join\.skype\.com\/(invite\/)?[A-Z0-9]+))re"},
            {Type::startMeeting, 1, uR"re((https\:\/\/(\S+)\.startmeeting\.com\/\S+))re"},
            {Type::starLeaf, 1, uR"re((https\:\/\/meet\.starleaf\.com\/([0-9]+)\/app))re"},
            {Type::theranest, 1,
             uR"re((https\:\/\/(\S+)\.theranest\.com\/virtualrooms\?token\=(\S+)))re"},
            {Type::uberConference, 1,
             uR"re(((?:https:\/\/)(?:www.|)uberconference.com\/[\w\.\-\/]+|(?:https:\/\/)(?:www.|)meetings.dialpad.com\/(room\/)?dialpad\/[\w\.\-\/]+))re"},
            {Type::vidyocloud, 1,
             uR"re((https:\/\/[^\.\\\s]+\.vidyocloud\.com\/join\/[a-z0-9]+))re"},
            {Type::vonage, 1, uR"re((https\:\/\/(\S+)\.vonage\.com\/room\/(\S+)))re"},
            {Type::vonage, 1, uR"re((https:\/\/meetings\.vonage\.com\/[A-Z0-9]+))re"},
            {Type::voov, 1, uR"re((https:\/\/(voovmeeting|meeting\.tencent)\.com\/(\S+)))re"},
            {Type::vowel, 1, uR"re((https:\/\/[a-z0-9]+.vowel.com\/#\/g\/[a-z0-9]+))re"},
            {Type::whereby, 1, uR"re((https\:\/\/whereby\.com\/(\S+)))re"},
            {Type::whereby, 1,
             uR"re((https:\/\/([A-Z0-9\-\_]+\.)?whereby\.com\/((((information|user)[^\/\s])[\S]*)|((?!information|user)[\S]+)|(roomname\?[A-Z0-9\-\_]+))))re"},
            {Type::yourCircuit, 1,
             uR"re(((https|circuit):\/\/eu\.yourcircuit\.com\/guest\?token=[a-z0-9\-]+))re"},
            {Type::huawei, 1, uR"re((https:\/\/(meeting\.huaweicloud)\.com\/(\S+)))re"},
            {Type::appleEvent, 1,
             uR"re((((https?\:\/\/(www\.)?)apple\.com)(\/[a-z]*)?\/apple-events\/[a-zA-Z0-9\-\_\@]+\/?))re"},

            {Type::threeCX, 1,
             uR"re((https:\/\/[a-z0-9_-]+\.3cx\.net\/webrtc\/open\/[A-Za-z0-9]+$))re"},
            {Type::blackboard, 1, uR"re((https:\/\/[a-z]{2}\.bbcollab\.com\/guest\/[a-z0-9]+$))re"},
            {Type::hopin, 1,
             uR"re((https:\/\/app\.hopin\.com\/events\/[A-Z0-9\-_]+(?:\/(?:stages|backstage)\/[A-Z0-9\-_]+)?$))re"},
            {Type::miTeam, 1, uR"re((https:\/\/meet\.mitel\.io\/meet\/[0-9]+$))re"},
            {Type::workplace, 1,
             uR"re((https:\/\/[a-z0-9]+\.workplace\.com\/groupcall\/[A-Za-z0-9:]+\/?$))re"},
            {Type::psychologyToday, 1,
             uR"re((https:\/\/sessions\.psychologytoday\.com\/[\w\-]+$))re"},
            {Type::granola, 1,
             uR"re((https:\/\/meet\.granola\.ai\/j\/[\w\-]+(?:\?uri=[\w\-]+(?:&provider=[\w\-]+)?)?$))re"},
};

// The four most common services in one pass; the link runs to the first blank, "<", ">"
// or double quote.
const char16_t kQuickPattern[] =
    uR"re((https?://(([a-z0-9]+\.)?zoom\.us|teams\.(microsoft|live)\.com|meet\.google\.com|([a-z0-9]+\.)?webex\.com)/[^\s<>"]+))re";
const char16_t kExtractionPattern[] = uR"re(https?://[^\s<>"]+)re";

struct HostKey {
  const QString* host;
  Type type;
};

// 65 keys: each service's hosts; a subdomain of a key belongs to the key's service.
const HostKey kHostKeys[] = {
    {&hosts::kZoomPrimary, Type::zoom},
    {&hosts::kZoomSecondTld, Type::zoom},
    {&hosts::kZoomGov, Type::zoom},
    {&hosts::kZoomGovUs, Type::zoom},
    {&hosts::kZoomEuropeanPartner, Type::zoom},
    {&hosts::kGoogleMeet, Type::googleMeet},
    {&hosts::kHangouts, Type::googleMeet},
    {&hosts::kWebex, Type::webex},
    {&hosts::kTeamsBusiness, Type::teams},
    {&hosts::kTeamsBusinessUs, Type::teams},
    {&hosts::kTeamsConsumer, Type::teams},
    {&hosts::kTeamsGov, Type::teams},
    {&hosts::kTeamsGovUs, Type::teams},
    {&hosts::kSafeLinks, Type::teams},
    {&hosts::kFaceTime, Type::faceTime},
    {&hosts::kGoToMeetingDomain, Type::goToMeeting},
    {&hosts::kGoToShortLink, Type::goToMeeting},
    {&hosts::kGoToMeet, Type::goToMeeting},
    {&hosts::kGoToWebinarDomain, Type::goToWebinar},
    {&hosts::kChimeShort, Type::chime},
    {&hosts::kChimeCloud, Type::chime},
    {&hosts::kGather, Type::gatherTown},
    {&hosts::kAround, Type::around},
    {&hosts::kBlueJeans, Type::blueJeans},
    {&hosts::kCoScreen, Type::coScreen},
    {&hosts::kDoxy, Type::doxy},
    {&hosts::kHighfive, Type::highFive},
    {&hosts::kJitsi, Type::jitsi},
    {&hosts::kLifesizeCloud, Type::lifesize},
    {&hosts::kLifesizeCall, Type::lifesize},
    {&hosts::kNet2PhoneHuddle, Type::net2Phone},
    {&hosts::kRingCentralMeetings, Type::ringCentral},
    {&hosts::kRingCentralVideo, Type::ringCentral},
    {&hosts::kRingCentralEvents, Type::ringCentral},
    {&hosts::kRiverside, Type::riverside},
    {&hosts::kSimplePractice, Type::simplePractice},
    {&hosts::kSkypeJoin, Type::skype},
    {&hosts::kStartMeeting, Type::startMeeting},
    {&hosts::kStarLeaf, Type::starLeaf},
    {&hosts::kTheraNest, Type::theranest},
    {&hosts::kUberConference, Type::uberConference},
    {&hosts::kDialpadMeetings, Type::uberConference},
    {&hosts::kVidyoCloud, Type::vidyocloud},
    {&hosts::kVonage, Type::vonage},
    {&hosts::kVonageMeetings, Type::vonage},
    {&hosts::kVooV, Type::voov},
    {&hosts::kTencentMeeting, Type::voov},
    {&hosts::kVowel, Type::vowel},
    {&hosts::kWhereby, Type::whereby},
    {&hosts::kCircuitEurope, Type::yourCircuit},
    {&hosts::kHuaweiMeeting, Type::huawei},
    {&hosts::kApple, Type::appleEvent},
    {&hosts::kThreeCX, Type::threeCX},
    {&hosts::kBlackboard, Type::blackboard},
    {&hosts::kHopin, Type::hopin},
    {&hosts::kMiTeam, Type::miTeam},
    {&hosts::kWorkplace, Type::workplace},
    {&hosts::kPsychologyToday, Type::psychologyToday},
    {&hosts::kGranola, Type::granola},
    {&hosts::kKMeet, Type::kMeet},
    {&hosts::kEightByEight, Type::eightByEight},
    {&hosts::kSignal, Type::signal},
    {&hosts::kYandexTelemost, Type::yandexTelemost},
    {&hosts::kFeishu, Type::feishu},
    {&hosts::kDingTalk, Type::dingTalk},
};

std::optional<basis::Regex> compiled(const char16_t* pattern) {
  return basis::Regex::tryCompile(QString::fromUtf16(pattern), basis::Regex::CaseInsensitive);
}

} // namespace

void ConferenceDetector::setupExpressions(QHash<Type, QList<ExpressionEntry>>& expressions) {
  for (const Type type : ConferenceData::allCases()) expressions.insert(type, {});
  for (const auto& row : kPatternRows) {
    // A row that does not compile is dropped; the service keeps its other entries.
    auto expression = compiled(row.pattern);
    if (!expression) continue;
    const auto list = expressions.find(row.type);
    if (list != expressions.end()) list->append({std::move(*expression), row.group});
  }
}

ConferenceDetector::ConferenceDetector()
    : detectionCache_(std::make_unique<DetectionCache>(kCacheCountLimit)) {
  for (const auto& key : kHostKeys) domainToType_[*key.host].append(key.type);
  setupExpressions(regularExpressions_);
  quickURLPattern_ = compiled(kQuickPattern);
  urlExtractionPattern_ = compiled(kExtractionPattern);
}

QList<Type> ConferenceDetector::conferenceTypes(const QString& host) {
  const QString lowered = basis::toLower(host);
  const QStringList labels = lowered.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (labels.isEmpty()) return {};
  QList<Type> types;
  QSet<Type> taken;
  if (isKMeetHost(lowered)) {
    types.append(Type::kMeet);
    taken.insert(Type::kMeet);
  }
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const auto entry = domainToType_.constFind(labels.mid(i).join(QLatin1Char('.')));
    if (entry == domainToType_.constEnd()) continue;
    for (const Type type : *entry) {
      if (taken.contains(type)) continue;
      taken.insert(type);
      types.append(type);
    }
  }
  return types;
}

const std::optional<basis::Regex>& ConferenceDetector::quickURLPattern() const {
  return quickURLPattern_;
}

} // namespace zentact
