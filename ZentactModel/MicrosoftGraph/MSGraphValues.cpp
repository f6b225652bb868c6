#include "ZentactModel/MicrosoftGraph/MSGraphValues.h"

#include <array>
#include <charconv>

namespace zentact {

QString capitalizedGraphWords(const QString& text) {
  QString result = text;
  bool atWordStart = true;
  for (QChar& c : result) {
    if (c.isSpace()) {
      atWordStart = true;
      continue;
    }
    c = atWordStart ? c.toUpper() : c.toLower();
    atWordStart = false;
  }
  return result;
}

// --- Error bodies -------------------------------------------------------------------

MSGraphError::MSGraphError(QString code, QString message) {
  error.code = std::move(code);
  error.message = std::move(message);
}

MSGraphError MSGraphError::forStatus(long long status) {
  switch (status) {
    case 400:
      return {QStringLiteral("BadRequest"),
              QStringLiteral("Bad Request - The request URL is invalid")};
    case 404:
      return {QStringLiteral("ItemNotFound"),
              QStringLiteral("Not Found - The resource could not be found")};
    case 429:
      return {QStringLiteral("QuotaExceeded"),
              QStringLiteral("Too Many Requests - Quota exceeded")};
    case 503:
    case 504:
      return {QStringLiteral("ServiceUnavailable"),
              QStringLiteral(
                  "Service Unavailable - The server is temporarily unable to handle the request")};
    default:
      return {QStringLiteral("UnknownError"),
              QStringLiteral("Unknown Error - Status code: ") + QString::number(status)};
  }
}

// --- Batch reply headers ------------------------------------------------------------

namespace {

constexpr std::array<std::pair<const char*, GraphText MSGraphHeaders::*>, 3> kHeaderNames{{
    {"Cache-Control", &MSGraphHeaders::cacheControl},
    {"Content-Type", &MSGraphHeaders::contentType},
    {"Retry-After", &MSGraphHeaders::retryAfter},
}};

// A header value as text: a string as it is, a number as its shortest decimal text.
GraphText headerText(const basis::Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_number_integer()) {
    return value.is_number_unsigned() ? QString::number(value.get<std::uint64_t>())
                                      : QString::number(value.get<std::int64_t>());
  }
  if (value.is_number_float()) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  }
  return std::nullopt;
}

} // namespace

void jsonDecode(const basis::JsonDecoder& in, MSGraphHeaders& headers) {
  if (!in.node().is_object()) in.expected("object");
  headers = MSGraphHeaders{};
  for (const auto& [name, member] : kHeaderNames) {
    const QString wanted = QString::fromLatin1(name).toLower();
    for (auto it = in.node().begin(); it != in.node().end(); ++it) {
      if (QString::fromStdString(it.key()).toLower() != wanted) continue;
      headers.*member = headerText(it.value());
      break;
    }
  }
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphHeaders& headers) {
  out.node() = basis::Json::object();
  for (const auto& [name, member] : kHeaderNames) out.setIfPresent(name, headers.*member);
}

// --- Extended properties ------------------------------------------------------------

namespace {
constexpr std::array<GraphEnumRow<MSGraphExtendedProperty::Type>, 3> kPropertyTypes{{
    {MSGraphExtendedProperty::Type::string, "String"},
    {MSGraphExtendedProperty::Type::boolean, "Boolean"},
    {MSGraphExtendedProperty::Type::integer, "Integer"},
}};
} // namespace

std::optional<MSGraphExtendedProperty::Type> MSGraphExtendedProperty::typeFromRawValue(
    const QString& text) {
  return closedGraphEnum<Type>(kPropertyTypes, text);
}

QString MSGraphExtendedProperty::rawValue(Type type) {
  return closedGraphRaw<Type>(kPropertyTypes, type);
}

const QString& MSGraphExtendedProperty::bookingsEventUIDPropertyID() {
  static const QString kID =
      QStringLiteral("String {B4982EBE-15E8-4252-A627-74CFCC9E9E0A} Name BookingsEventUID");
  return kID;
}

QString MSGraphExtendedProperty::ID(const QString& name, Type type, const QString& nameSpace) {
  return rawValue(type) + QStringLiteral(" {") + nameSpace + QStringLiteral("} Name ") + name;
}

void jsonDecode(const basis::JsonDecoder& in, MSGraphExtendedProperty& property) {
  property = MSGraphExtendedProperty{};
  decodeGraphMember(in, "id", property.id);
  // The bookings id is written by other clients with values of any kind; such a value
  // is dropped rather than failing the item that carries it.
  const bool lenient =
      property.id && property.id->compare(MSGraphExtendedProperty::bookingsEventUIDPropertyID(),
                                          Qt::CaseInsensitive) == 0;
  if (lenient) {
    try {
      decodeGraphMember(in, "value", property.value);
    } catch (const basis::CodingException&) {
      property.value.reset();
    }
  } else {
    decodeGraphMember(in, "value", property.value);
  }
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphExtendedProperty& property) {
  out.node() = basis::Json::object();
  out.setIfPresent("id", property.id);
  out.setIfPresent("value", property.value);
}

// --- Closed enumerations ------------------------------------------------------------

namespace {
constexpr std::array<GraphEnumRow<MSGraphRemovalReason>, 2> kRemovalReasons{{
    {MSGraphRemovalReason::changed, "changed"},
    {MSGraphRemovalReason::deleted, "deleted"},
}};
constexpr std::array<GraphEnumRow<MSGraphContentType>, 2> kContentTypes{{
    {MSGraphContentType::text, "text"},
    {MSGraphContentType::html, "html"},
}};
constexpr std::array<GraphEnumRow<MSGraphTranslatedIdRequest::TargetIDType>, 3> kTargetIDTypes{{
    {MSGraphTranslatedIdRequest::TargetIDType::ewsId, "ewsId"},
    {MSGraphTranslatedIdRequest::TargetIDType::restId, "restId"},
    {MSGraphTranslatedIdRequest::TargetIDType::restImmutableEntryId, "restImmutableEntryId"},
}};
} // namespace

std::optional<MSGraphRemovalReason> removalReasonFromRawValue(const QString& text) {
  return closedGraphEnum<MSGraphRemovalReason>(kRemovalReasons, text);
}
QString rawValue(MSGraphRemovalReason reason) {
  return closedGraphRaw<MSGraphRemovalReason>(kRemovalReasons, reason);
}
void jsonDecode(const basis::JsonDecoder& in, MSGraphRemovalReason& reason) {
  reason = decodeClosedGraphEnum<MSGraphRemovalReason>(in, kRemovalReasons);
}
void jsonEncode(basis::JsonEncoder& out, const MSGraphRemovalReason& reason) {
  out.setValue(rawValue(reason));
}

std::optional<MSGraphContentType> contentTypeFromRawValue(const QString& text) {
  return closedGraphEnum<MSGraphContentType>(kContentTypes, text);
}
QString rawValue(MSGraphContentType type) {
  return closedGraphRaw<MSGraphContentType>(kContentTypes, type);
}
void jsonDecode(const basis::JsonDecoder& in, MSGraphContentType& type) {
  type = decodeClosedGraphEnum<MSGraphContentType>(in, kContentTypes);
}
void jsonEncode(basis::JsonEncoder& out, const MSGraphContentType& type) {
  out.setValue(rawValue(type));
}

std::optional<MSGraphTranslatedIdRequest::TargetIDType>
MSGraphTranslatedIdRequest::targetIDTypeFromRawValue(const QString& text) {
  return closedGraphEnum<TargetIDType>(kTargetIDTypes, text);
}
QString MSGraphTranslatedIdRequest::rawValue(TargetIDType type) {
  return closedGraphRaw<TargetIDType>(kTargetIDTypes, type);
}

MSGraphTranslatedIdRequest::MSGraphTranslatedIdRequest(TargetIDType target, TargetIDType source,
                                                       QStringList ids)
    : targetIdType(rawValue(target)), sourceIdType(rawValue(source)), inputIds(std::move(ids)) {}

// --- Open enumerations --------------------------------------------------------------

namespace {

using PhoneCase = MSGraphPhoneTypeCase;
constexpr std::array<GraphEnumRow<PhoneCase>, 10> kPhoneTypes{{
    {PhoneCase::home, "home"},
    {PhoneCase::business, "business"},
    {PhoneCase::mobile, "mobile"},
    {PhoneCase::other, "other"},
    {PhoneCase::assistant, "assistant"},
    {PhoneCase::homeFax, "homeFax"},
    {PhoneCase::businessFax, "businessFax"},
    {PhoneCase::otherFax, "otherFax"},
    {PhoneCase::pager, "pager"},
    {PhoneCase::radio, "radio"},
}};

using AddressCase = MSGraphPostalAddressTypeCase;
constexpr std::array<GraphEnumRow<AddressCase>, 4> kAddressTypes{{
    {AddressCase::unknown, "unknown"},
    {AddressCase::home, "home"},
    {AddressCase::business, "business"},
    {AddressCase::other, "other"},
}};

using EmailCase = MSGraphEmailTypeCase;
constexpr std::array<GraphEnumRow<EmailCase>, 5> kEmailTypes{{
    {EmailCase::unknown, "unknown"},
    {EmailCase::work, "work"},
    {EmailCase::personal, "personal"},
    {EmailCase::main, "main"},
    {EmailCase::other, "other"},
}};

using WebsiteCase = MSGraphWebsiteTypeCase;
constexpr std::array<GraphEnumRow<WebsiteCase>, 5> kWebsiteTypes{{
    {WebsiteCase::other, "other"},
    {WebsiteCase::home, "home"},
    {WebsiteCase::work, "work"},
    {WebsiteCase::blog, "blog"},
    {WebsiteCase::profile, "profile"},
}};

// Phone words that Graph sends without a case of their own, and their labels.
struct PhoneWordLabel {
  const char* word;
  FieldLabelType label;
};
constexpr std::array<PhoneWordLabel, 7> kOtherPhoneWords{{
    {"callback", FieldLabel::kPhoneCallback},
    {"car", FieldLabel::kPhoneCar},
    {"companyMain", FieldLabel::kWork | FieldLabel::kPhoneMain},
    {"isdn", FieldLabel::kPhoneNone},
    {"primary", FieldLabel::kPhoneMain},
    {"telex", FieldLabel::kPhoneText},
    {"ttyTdd", FieldLabel::kPhoneTTY},
}};

constexpr std::array<std::pair<FieldLabelType, const char*>, 15> kIMKeys{{
    {FieldLabel::kIMAIM, "AIMInstant"},
    {FieldLabel::kIMJabber, "JabberInstant"},
    {FieldLabel::kIMMSN, "MSNInstant"},
    {FieldLabel::kIMYahoo, "YahooInstant"},
    {FieldLabel::kIMICQ, "ICQInstant"},
    {FieldLabel::kIMGoogleTalk, "GoogleTalkInstant"},
    {FieldLabel::kIMSkype, "SkypeInstant"},
    {FieldLabel::kIMQQ, "QQInstant"},
    {FieldLabel::kIMGaduGadu, "GaduGaduInstant"},
    {FieldLabel::kIMFacebook, "FacebookInstant"},
    {FieldLabel::kIMWhatsApp, "WhatsAppInstant"},
    {FieldLabel::kIMTikTok, "TikTokInstant"},
    {FieldLabel::kIMTelegram, "TelegramInstant"},
    {FieldLabel::kIMSignal, "SignalInstant"},
    {FieldLabel::kIMMicrosoftTeams, "MicrosoftTeamsInstant"},
}};

template <typename E, std::size_t N>
void decodeOpen(const basis::JsonDecoder& in, E& value,
                const std::array<GraphEnumRow<decltype(E::kind)>, N>& rows) {
  value = readOpenGraphEnum<E>(rows, in.get<QString>());
}

} // namespace

MSGraphPhoneType MSGraphPhoneType::fromText(const QString& text) {
  return readOpenGraphEnum<MSGraphPhoneType>(kPhoneTypes, text);
}
QString MSGraphPhoneType::rawValue() const {
  return openGraphRaw(std::span(kPhoneTypes), *this);
}
QString MSGraphPhoneType::displayName() const {
  return capitalizedGraphWords(rawValue());
}

FieldLabelType MSGraphPhoneType::toDXTLabelType() const {
  using namespace FieldLabel;
  switch (kind) {
    case PhoneCase::home:
      return kHome;
    case PhoneCase::business:
      return kWork;
    case PhoneCase::mobile:
      return kPhoneMobile;
    case PhoneCase::other:
      return kOther;
    case PhoneCase::assistant:
      return kPhoneAssistant;
    case PhoneCase::homeFax:
      return kHome | kPhoneFax;
    case PhoneCase::businessFax:
      return kWork | kPhoneFax;
    case PhoneCase::otherFax:
      return kOther | kPhoneFax;
    case PhoneCase::pager:
      return kPhonePager;
    case PhoneCase::radio:
      return kPhoneMobile;
    case PhoneCase::custom:
      for (const auto& row : kOtherPhoneWords)
        if (text.compare(QLatin1String(row.word), Qt::CaseInsensitive) == 0) return row.label;
      return kPhoneNone;
  }
  return kPhoneNone;
}

MSGraphPhoneType toMSGraphPhoneType(FieldLabelType label) {
  using namespace FieldLabel;
  const auto byModifier = [label](PhoneCase work, PhoneCase home, PhoneCase other) {
    if (label & kWork) return MSGraphPhoneType{work, {}};
    if (label & kHome) return MSGraphPhoneType{home, {}};
    return MSGraphPhoneType{other, {}};
  };
  switch (label & kBaseMask) {
    case kPhoneText:
    case kPhoneTTY:
    case kPhoneCallback:
      return {PhoneCase::other, {}};
    case kPhoneFax:
      return byModifier(PhoneCase::businessFax, PhoneCase::homeFax, PhoneCase::otherFax);
    case kPhoneMobile:
    case kPhoneIPhone:
    case kPhoneCar:
      return {PhoneCase::mobile, {}};
    case kPhonePager:
      return {PhoneCase::pager, {}};
    case kPhoneMain:
      return {PhoneCase::business, {}};
    case kPhoneAssistant:
      return {PhoneCase::assistant, {}};
    default:
      return byModifier(PhoneCase::business, PhoneCase::home, PhoneCase::other);
  }
}

QString toMSGraphIMAddress(FieldLabelType label) {
  using namespace FieldLabel;
  const FieldLabelType service = label & ~kModifierMask;
  for (const auto& [value, key] : kIMKeys)
    if (value == service) return QString::fromLatin1(key);
  if (label & kHome) return QStringLiteral("ImAddress1");
  if (label & kWork) return QStringLiteral("ImAddress2");
  if (label & kOther) return QStringLiteral("ImAddress3");
  return QStringLiteral("ImAddress1");
}

void jsonDecode(const basis::JsonDecoder& in, MSGraphPhoneType& type) {
  decodeOpen(in, type, kPhoneTypes);
}
void jsonEncode(basis::JsonEncoder& out, const MSGraphPhoneType& type) {
  out.setValue(type.rawValue());
}

MSGraphPostalAddressType MSGraphPostalAddressType::fromText(const QString& text) {
  return readOpenGraphEnum<MSGraphPostalAddressType>(kAddressTypes, text);
}
QString MSGraphPostalAddressType::rawValue() const {
  return openGraphRaw(std::span(kAddressTypes), *this);
}
void jsonDecode(const basis::JsonDecoder& in, MSGraphPostalAddressType& type) {
  decodeOpen(in, type, kAddressTypes);
}
void jsonEncode(basis::JsonEncoder& out, const MSGraphPostalAddressType& type) {
  out.setValue(type.rawValue());
}

MSGraphEmailType MSGraphEmailType::fromText(const QString& text) {
  return readOpenGraphEnum<MSGraphEmailType>(kEmailTypes, text);
}
QString MSGraphEmailType::rawValue() const {
  return openGraphRaw(std::span(kEmailTypes), *this);
}
void jsonDecode(const basis::JsonDecoder& in, MSGraphEmailType& type) {
  decodeOpen(in, type, kEmailTypes);
}
void jsonEncode(basis::JsonEncoder& out, const MSGraphEmailType& type) {
  out.setValue(type.rawValue());
}

MSGraphWebsiteType MSGraphWebsiteType::fromText(const QString& text) {
  return readOpenGraphEnum<MSGraphWebsiteType>(kWebsiteTypes, text);
}
QString MSGraphWebsiteType::rawValue() const {
  return openGraphRaw(std::span(kWebsiteTypes), *this);
}
QString MSGraphWebsiteType::displayName() const {
  return capitalizedGraphWords(rawValue());
}
void jsonDecode(const basis::JsonDecoder& in, MSGraphWebsiteType& type) {
  decodeOpen(in, type, kWebsiteTypes);
}
void jsonEncode(basis::JsonEncoder& out, const MSGraphWebsiteType& type) {
  out.setValue(type.rawValue());
}

} // namespace zentact
