#include "Confluxa/ConferenceData.h"

#include "Confluxa/ConferenceHosts.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/core/Error.h"
#include "basis/encoding/TextEncoding.h"
#include "basis/values/Json.h"
#include "os/Workspace.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace zentact {

using Type = ConferenceData::ConferenceType;

namespace {

const QString kClassName = QStringLiteral("ConferenceData");
const QString kUrlClassName = QStringLiteral("NSURL");
const QString kUrlKey = QStringLiteral("url");
const QString kTypeKey = QStringLiteral("type");

bool applicationOpens(const QString& probe) {
  const auto url = basis::Url::fromString(probe);
  return url && os::sharedWorkspace()->urlForApplicationToOpen(*url).has_value();
}

std::optional<basis::Url> withScheme(const basis::Url& url, const QString& scheme) {
  auto components = basis::UrlComponents::fromUrl(url, false);
  if (!components.setScheme(scheme)) return std::nullopt;
  return components.url();
}

} // namespace

const QString ConferenceData::kPlaceholderURL = QStringLiteral("file:///dev/null");

std::optional<Type> ConferenceData::typeFromRawValue(long long rawValue) {
  if (rawValue < 0 || rawValue >= kConferenceTypeCount) return std::nullopt;
  return static_cast<Type>(rawValue);
}

const QList<Type>& ConferenceData::allCases() {
  static const QList<Type> cases = [] {
    QList<Type> all;
    for (int raw = 0; raw < kConferenceTypeCount; ++raw) all.append(static_cast<Type>(raw));
    return all;
  }();
  return cases;
}

QString ConferenceData::joinStringToLocalize(Type type) {
  static const char* const kLabels[kConferenceTypeCount] = {
      "Join Zoom",
      "Join Google Meet",
      "Join WebEx",
      "Join Teams",
      "Join FaceTime",
      "GoTo Meeting",
      "GoTo Webinar",
      "Join Chime",
      "Join GatherTown",
      "Join Around",
      "BlueJeans Meeting",
      "Join CoScreen",
      "Join meeting",
      "Doxy Meeting",
      "HighFive Meeting",
      "Join JitSi",
      "Join Lifesize",
      "Join Net-2-Phone",
      "RingCentral Meeting",
      "Riverside Studio",
      "SimplePractice Meeting",
      "Join Skype",
      "Join Start Meeting",
      "StarLeaf Meeting",
      "TheraNest Session",
      "Join Uber Conference",
      "Join VidyoCloud",
      "Vonage Meeting",
      "Voov Meeting",
      "Vowel Meeting",
      "Whereby Meeting",
      "Your Circuit Meeting",
      "Wemeeting",
      "Watch Apple Event",
      "(null)",
      "3CX Conference",
      "Blackboard Meeting",
      "Hopin Session",
      "MiTeam Meeting",
      "Workplace Room",
      "PsychologyToday Session",
      "Granola Meeting",
      "Join kMeet",
      "8x8 Meeting",
      "Signal Call",
      "Join Telemost",
      "Join Feishu",
      "Join DingTalk",
  };
  const int raw = rawValue(type);
  if (raw < 0 || raw >= kConferenceTypeCount) return QString();
  return QString::fromLatin1(kLabels[raw]);
}

ConferenceData::ConferenceData(basis::Url url, ConferenceType type)
    : url_(std::move(url)), type_(type) {}

basis::Url ConferenceData::joiningURL(const QString& authUser, bool usingAppScheme) const {
  if (type_ == Type::teams && usingAppScheme) {
    const auto host = url_.host();
    if (!host || !host->contains(QStringLiteral("microsoft"))) return url_;
    if (!applicationOpens(QStringLiteral("msteams://"))) return url_;
    return withScheme(url_, QStringLiteral("msteams")).value_or(url_);
  }
  if (type_ == Type::zoom && usingAppScheme) {
    if (!applicationOpens(QStringLiteral("zoommtg://"))) return url_;
    QString text = url_.absoluteString();
    const QString primary = conference_hosts::kZoomPrimary;
    if (!text.contains(primary + QStringLiteral("/j/")) &&
        !text.contains(primary + QStringLiteral("/s/")) &&
        !text.contains(primary + QStringLiteral("/w/")))
      return url_;
    // The web link's path names the meeting; the application takes it as "confno", and
    // the web query (a password) follows as further items.
    text.replace(QLatin1Char('?'), QLatin1Char('&'));
    for (const char* segment : {"/j/", "/s/", "/w/"})
      text.replace(QLatin1String(segment), QStringLiteral("/join?confno="));
    const auto rewritten = basis::Url::fromString(text);
    if (!rewritten) return url_;
    return withScheme(*rewritten, QStringLiteral("zoommtg")).value_or(url_);
  }
  if (authUser.isEmpty()) return url_;
  if (type_ == Type::feishu || type_ == Type::dingTalk) return url_;
  auto components = basis::UrlComponents::fromString(url_.absoluteString());
  if (!components) return url_;
  auto items = components->queryItems().value_or(QList<basis::UrlQueryItem>());
  items.append({QStringLiteral("authuser"), authUser});
  components->setQueryItems(items);
  return components->url().value_or(url_);
}

bool ConferenceData::operator==(const ConferenceData& other) const {
  return url_ == other.url_ && type_ == other.type_;
}

QString ConferenceData::description() const {
  return QStringLiteral("<ConferenceData: 0x%1>; url:%2, type: %3")
      .arg(QString::number(reinterpret_cast<quintptr>(this), 16), url_.absoluteString(),
           QString::number(rawValue(type_)));
}

QByteArray ConferenceData::jsonData() const {
  basis::Json json = basis::Json::object();
  json["url"] = url_.absoluteString().toStdString();
  json["type"] = rawValue(type_);
  return basis::serializeJson(json);
}

std::optional<QString> ConferenceData::jsonString() const {
  try {
    return basis::decodeText(jsonData(), basis::TextEncoding::UTF8);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}

ConferenceData ConferenceData::fromJsonData(const QByteArray& data) {
  const basis::Json json = basis::parseJson(data);
  if (!json.is_object()) throw basis::JsonException(QStringLiteral("expected an object"));
  const auto url = json.find("url");
  if (url == json.end() || !url->is_string())
    throw basis::JsonException(QStringLiteral("url: expected a string"));
  const auto type = json.find("type");
  if (type == json.end() || !type->is_number_integer())
    throw basis::JsonException(QStringLiteral("type: expected an integer"));
  const auto link = basis::Url::fromString(QString::fromStdString(url->get<std::string>()));
  if (!link) throw basis::JsonException(QStringLiteral("url: invalid URL string"));
  const long long raw = type->is_number_unsigned()
                            ? static_cast<long long>(std::min<unsigned long long>(
                                  type->get<unsigned long long>(), 1ull << 62))
                            : type->get<long long>();
  return ConferenceData(*link, typeFromRawValue(raw).value_or(Type::zoom));
}

ConferenceData ConferenceData::fromJsonString(const QString& json, basis::TextEncoding encoding) {
  const auto bytes = basis::encodeText(json, encoding, basis::ConversionMode::Strict);
  if (!bytes) throw basis::ErrorException(basis::Error(QStringLiteral("JSONDecoding"), 0));
  return fromJsonData(*bytes);
}

struct ConferenceDataArchiving {
  static void encode(const ConferenceData& data, basis::KeyedArchiver& archiver) {
    archiver.encodeObject(kUrlKey, std::make_shared<basis::Url>(data.url_));
    archiver.encodeInt64(kTypeKey, ConferenceData::rawValue(data.type_));
  }
  static std::shared_ptr<ConferenceData> decode(basis::KeyedUnarchiver& unarchiver) {
    std::shared_ptr<basis::Url> url;
    try {
      url = unarchiver.decodeObject<basis::Url>(kUrlKey);
    } catch (const basis::ArchiveException&) {
      url = nullptr;
    }
    const auto type = ConferenceData::typeFromRawValue(unarchiver.decodeInt64(kTypeKey));
    return std::make_shared<ConferenceData>(
        url ? *url : *basis::Url::fromString(ConferenceData::kPlaceholderURL),
        type.value_or(Type::unknown));
  }
};

void ConferenceData::registerArchiveClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = basis::ArchiveRegistry::shared();
    if (!registry.entryForClassName(kUrlClassName)) {
      // The platform's URL object: "NS.base" (none here) and "NS.relative".
      registry.registerClass<basis::Url>(
          kUrlClassName, {},
          [](const basis::Url& url, basis::KeyedArchiver& archiver) {
            archiver.encodeObject(QStringLiteral("NS.base"), std::shared_ptr<basis::Url>());
            archiver.encodeString(QStringLiteral("NS.relative"), url.absoluteString());
          },
          [](basis::KeyedUnarchiver& unarchiver) {
            const auto relative = unarchiver.decodeString(QStringLiteral("NS.relative"));
            const auto url = relative ? basis::Url::fromString(*relative) : std::nullopt;
            if (!url)
              throw basis::ArchiveException(QStringLiteral("an archived URL holds no valid URL"));
            return std::make_shared<basis::Url>(*url);
          });
    }
    registry.registerClass<ConferenceData>(kClassName, {}, ConferenceDataArchiving::encode,
                                           ConferenceDataArchiving::decode);
  });
}

QByteArray ConferenceData::archivedData() const {
  registerArchiveClasses();
  return basis::KeyedArchiver::archivedData(std::make_shared<ConferenceData>(*this));
}

ConferenceData ConferenceData::fromArchivedData(const QByteArray& data) {
  registerArchiveClasses();
  const auto decoded =
      basis::KeyedUnarchiver::unarchivedObject<ConferenceData>(data, {kClassName, kUrlClassName});
  if (!decoded)
    throw basis::ArchiveException(QStringLiteral("the archive holds no ConferenceData"));
  return *decoded;
}

} // namespace zentact
