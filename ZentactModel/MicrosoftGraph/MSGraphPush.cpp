#include "ZentactModel/MicrosoftGraph/MSGraphPush.h"

#include "basis/data/Base64.h"

#include <array>
#include <limits>

namespace zentact {

// --- Photo metadata -----------------------------------------------------------------

bool MSGraphPhotoMetadata::isJPEG() const {
  return odataMediaContentType && odataMediaContentType->toLower().contains(u"jpeg");
}

bool MSGraphPhotoMetadata::isPNG() const {
  return odataMediaContentType && odataMediaContentType->toLower().contains(u"png");
}

std::optional<long long> MSGraphPhotoMetadata::approximateByteSize() const {
  long long pixels = 0;
  long long bytes = 0;
  if (__builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, 4LL, &bytes))
    return std::nullopt;
  return bytes;
}

bool MSGraphPhotoMetadata::isLargePhoto() const {
  return width > 300 || height > 300;
}

bool MSGraphPhotoMetadata::hasValidPhoto() const {
  return !id.isEmpty() && height > 0 && width > 0;
}

bool MSGraphPhotoMetadata::isStale(double olderThanSeconds) const {
  return basis::Clock::current().now().secondsSinceReferenceDate() -
             fetchDate.secondsSinceReferenceDate() >
         olderThanSeconds;
}

bool MSGraphPhotoMetadata::operator==(const MSGraphPhotoMetadata& other) const {
  return id == other.id && odataMediaEtag == other.odataMediaEtag && width == other.width &&
         height == other.height;
}

namespace {

bool looksLikeHtml(const QString& text) {
  return text.startsWith(u"<!DOCTYPE") || text.startsWith(u"<HTML") || text.startsWith(u"<html") ||
         text.contains(u"<body") || text.contains(u"<head");
}

[[noreturn]] void noForm(const basis::JsonDecoder& in, const char* type) {
  in.fail(QStringLiteral("Unable to decode %1").arg(QLatin1String(type)));
}

} // namespace

void jsonDecode(const basis::JsonDecoder& in, MSGraphPhotoResponseBody& body) {
  if (auto error = tryDecodeGraph<MSGraphError>(in)) {
    body.value = std::move(*error);
    return;
  }
  if (in.node().is_string()) {
    const QString text = in.get<QString>();
    std::optional<QByteArray> bytes;
    if (!looksLikeHtml(text)) bytes = basis::base64Decode(QStringView(text));
    if (bytes)
      body.value = MSGraphPhotoResponseBody::Photo{*bytes};
    else
      body.value = MSGraphPhotoResponseBody::Html{text};
    return;
  }
  noForm(in, "MSGraphPhotoResponseBody");
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphPhotoResponseBody& body) {
  encodeGraphOneOf(out, body.value);
}

void MSGraphPhotoResponse::fillMissingErrorBody() {
  if (body || !status || *status < 400) return;
  body = MSGraphPhotoResponseBody{MSGraphError::forStatus(*status)};
}

// --- Subscription replies -----------------------------------------------------------

void jsonDecode(const basis::JsonDecoder& in, MSGraphSubscriptionResponseBody& body) {
  if (in.node().is_string()) {
    body.value = MSGraphSubscriptionResponseBody::Html{in.get<QString>()};
  } else if (auto error = tryDecodeGraph<MSGraphError>(in)) {
    body.value = std::move(*error);
  } else if (auto subscription = tryDecodeGraph<MSGraphPushSubscription>(in)) {
    body.value = std::move(*subscription);
  } else {
    noForm(in, "MSGraphSubscriptionResponseBody");
  }
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphSubscriptionResponseBody& body) {
  encodeGraphOneOf(out, body.value);
}

// --- Shared users -------------------------------------------------------------------

namespace {
using Access = MSGraphSharedUserAccessType;
constexpr std::array<GraphEnumRow<Access>, 5> kAccessNames{{
    {Access::none, "none"},
    {Access::unknown, "unknown"},
    {Access::readOnly, "readOnly"},
    {Access::readWrite, "readWrite"},
    {Access::owner, "owner"},
}};

// A dictionary entry that is a number, read as a Boolean.
std::optional<bool> numberFlag(const QVariantMap& dictionary, const QString& key) {
  const auto it = dictionary.find(key);
  if (it == dictionary.end()) return std::nullopt;
  switch (it->typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return it->toDouble() != 0;
    default:
      return std::nullopt;
  }
}
} // namespace

void jsonDecode(const basis::JsonDecoder& in, MSGraphSharedUserAccessType& type) {
  if (!in.node().is_object()) in.expected("object");
  std::optional<Access> found;
  int count = 0;
  for (const auto& row : kAccessNames) {
    if (!in.contains(row.raw)) continue;
    ++count;
    found = row.value;
  }
  if (count != 1) in.fail(QStringLiteral("Invalid number of keys found, expected one."));
  const basis::JsonDecoder payload =
      in.child(closedGraphRaw<Access>(kAccessNames, *found).toStdString());
  if (!payload.node().is_object()) payload.expected("object");
  type = *found;
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphSharedUserAccessType& type) {
  out.node() = basis::Json::object();
  out.node()[closedGraphRaw<Access>(kAccessNames, type).toStdString()] = basis::Json::object();
}

std::shared_ptr<MSGraphSharedUser> MSGraphSharedUser::fromDictionary(
    const QVariantMap& dictionary) {
  const QVariant email = dictionary.value(QStringLiteral("email"));
  const QString address = email.typeId() == QMetaType::QString ? email.toString() : QString();
  const std::optional<bool> hasCals = numberFlag(dictionary, QStringLiteral("hasCals"));
  const std::optional<bool> readOnly = numberFlag(dictionary, QStringLiteral("read-only"));
  Access access = Access::unknown;
  if (hasCals == false)
    access = Access::none;
  else if (readOnly)
    access = *readOnly ? Access::readOnly : Access::readWrite;
  return std::make_shared<MSGraphSharedUser>(address, access);
}

QVariantMap MSGraphSharedUser::toDictionary() const {
  QVariantMap dictionary{{QStringLiteral("email"), email_}, {QStringLiteral("name"), QString()}};
  switch (containerAccessType_) {
    case Access::none:
      dictionary.insert(QStringLiteral("hasCals"), false);
      break;
    case Access::unknown:
      break;
    case Access::readOnly:
      dictionary.insert(QStringLiteral("hasCals"), true);
      dictionary.insert(QStringLiteral("read-only"), true);
      break;
    case Access::readWrite:
    case Access::owner:
      dictionary.insert(QStringLiteral("hasCals"), true);
      dictionary.insert(QStringLiteral("read-only"), false);
      break;
  }
  return dictionary;
}

MSGraphEmailAddress MSGraphSharedUser::toEmail() const {
  MSGraphEmailAddress address;
  address.address = email_;
  address.name = QString();
  return address;
}

void jsonDecode(const basis::JsonDecoder& in, std::shared_ptr<MSGraphSharedUser>& user) {
  if (!in.node().is_object()) in.expected("object");
  user = std::make_shared<MSGraphSharedUser>(
      in.get<QString>("email"), in.get<MSGraphSharedUserAccessType>("containerAccessType"));
}

void jsonEncode(basis::JsonEncoder& out, const std::shared_ptr<MSGraphSharedUser>& user) {
  if (!user) out.fail(QStringLiteral("no shared user"));
  out.node() = basis::Json::object();
  out.set("email", user->email());
  out.set("containerAccessType", user->containerAccessType());
}

} // namespace zentact
