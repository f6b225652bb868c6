#pragma once
// Contact photo metadata and photo batch replies, push subscriptions and their batch
// replies, change notifications, and shared users.

#include "ZentactModel/MicrosoftGraph/MSGraphValues.h"

#include "basis/time/Clock.h"

#include <QByteArray>
#include <QVariantMap>

#include <memory>
#include <variant>

namespace zentact {

// --- Photo metadata and photo batches -----------------------------------------------

struct MSGraphPhotoMetadata : GraphJsonValue<MSGraphPhotoMetadata, GraphCoderFamily::plain> {
  GraphText odataContext;
  GraphText odataId;
  GraphText odataMediaContentType;
  GraphText odataMediaEtag;
  QString id;
  long long height = 0;
  long long width = 0;
  // When the value was made (decoded values: when they were decoded); never coded.
  basis::Date fetchDate = basis::Clock::current().now();

  bool isJPEG() const;
  bool isPNG() const;
  // width × height × 4; none when that overflows.
  std::optional<long long> approximateByteSize() const;
  bool isLargePhoto() const;
  bool hasValidPhoto() const;
  bool isStale(double olderThanSeconds) const;

  // By id, media entity tag, width and height; the rest takes no part.
  bool operator==(const MSGraphPhotoMetadata& other) const;

  static auto keys() {
    using M = MSGraphPhotoMetadata;
    return std::make_tuple(graphKey("@odata.context", &M::odataContext),
                           graphKey("@odata.id", &M::odataId),
                           graphKey("@odata.mediaContentType", &M::odataMediaContentType),
                           graphKey("@odata.mediaEtag", &M::odataMediaEtag), graphKey("id", &M::id),
                           graphKey("height", &M::height), graphKey("width", &M::width));
  }
};

// A photo sub-reply's body: html text, a Graph error, or the photo bytes.
struct MSGraphPhotoResponseBody {
  struct Html {
    QString text;
  };
  struct Photo {
    QByteArray bytes;
  };
  std::variant<Html, MSGraphError, Photo> value;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphPhotoResponseBody& body);
void jsonEncode(basis::JsonEncoder& out, const MSGraphPhotoResponseBody& body);

struct MSGraphPhotoResponse : GraphJsonValue<MSGraphPhotoResponse, GraphCoderFamily::plain> {
  GraphText id;
  std::optional<long long> status;
  std::optional<MSGraphHeaders> headers;
  std::optional<MSGraphPhotoResponseBody> body;

  // A failed sub-reply (status 400 or more) that came without a body gets the error body
  // of its status; any other sub-reply is left as it is.
  void fillMissingErrorBody();

  static auto keys() {
    using R = MSGraphPhotoResponse;
    return std::make_tuple(graphKey("id", &R::id), graphKey("status", &R::status),
                           graphKey("headers", &R::headers), graphKey("body", &R::body));
  }
};

struct MSGraphBatchPhotoResponse
    : GraphJsonValue<MSGraphBatchPhotoResponse, GraphCoderFamily::plain> {
  std::optional<std::vector<MSGraphPhotoResponse>> responses;
  static auto keys() {
    return std::make_tuple(graphKey("responses", &MSGraphBatchPhotoResponse::responses));
  }
};

// --- Push subscriptions -------------------------------------------------------------

struct MSGraphPushSubscription
    : GraphJsonValue<MSGraphPushSubscription, GraphCoderFamily::dateAware> {
  GraphText odataContext;
  GraphText id;
  GraphText resource;
  GraphText applicationID;
  GraphText changeType;
  GraphText clientState;
  GraphText notificationURL;
  basis::Date expirationDateTime;
  GraphText creatorID;
  std::optional<bool> includeResourceData;
  GraphText latestSupportedTLSVersion;
  // The failure of the batch reply that answered this subscription; never coded.
  std::optional<long long> transErrorStatus;
  GraphText transErrorCode;
  GraphText transErrorMessage;

  static auto keys() {
    using S = MSGraphPushSubscription;
    return std::make_tuple(
        graphKey("@odata.context", &S::odataContext), graphKey("id", &S::id),
        graphKey("resource", &S::resource), graphKey("applicationId", &S::applicationID),
        graphKey("changeType", &S::changeType), graphKey("clientState", &S::clientState),
        graphKey("notificationUrl", &S::notificationURL),
        graphKey("expirationDateTime", &S::expirationDateTime),
        graphKey("creatorId", &S::creatorID),
        graphKey("includeResourceData", &S::includeResourceData),
        graphKey("latestSupportedTlsVersion", &S::latestSupportedTLSVersion));
  }
};

struct MSGraphSubscriptionResponseBody {
  struct Html {
    QString text;
  };
  std::variant<Html, MSGraphError, MSGraphPushSubscription> value;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphSubscriptionResponseBody& body);
void jsonEncode(basis::JsonEncoder& out, const MSGraphSubscriptionResponseBody& body);

struct MSGraphSubscriptionResponse
    : GraphJsonValue<MSGraphSubscriptionResponse, GraphCoderFamily::dateAware> {
  GraphText id;
  std::optional<long long> status;
  std::optional<MSGraphHeaders> headers;
  std::optional<MSGraphSubscriptionResponseBody> body;
  static auto keys() {
    using R = MSGraphSubscriptionResponse;
    return std::make_tuple(graphKey("id", &R::id), graphKey("status", &R::status),
                           graphKey("headers", &R::headers), graphKey("body", &R::body));
  }
};

struct MSGraphBatchSubscriptionResponse
    : GraphJsonValue<MSGraphBatchSubscriptionResponse, GraphCoderFamily::dateAware> {
  std::optional<std::vector<MSGraphSubscriptionResponse>> responses;
  static auto keys() {
    return std::make_tuple(graphKey("responses", &MSGraphBatchSubscriptionResponse::responses));
  }
};

// --- Change notifications -----------------------------------------------------------

struct MSGraphAps : GraphJsonValue<MSGraphAps, GraphCoderFamily::dateAware> {
  std::optional<long long> contentAvailable;
  static auto keys() {
    return std::make_tuple(graphKey("content-available", &MSGraphAps::contentAvailable));
  }
};

struct MSGraphPushNotificationResourceData
    : GraphJsonValue<MSGraphPushNotificationResourceData, GraphCoderFamily::dateAware> {
  GraphText odataType;
  GraphText id;
  GraphText odataID;
  GraphText odataEtag;
  static auto keys() {
    using D = MSGraphPushNotificationResourceData;
    return std::make_tuple(graphKey("@odata.type", &D::odataType), graphKey("id", &D::id),
                           graphKey("@odata.id", &D::odataID),
                           graphKey("@odata.etag", &D::odataEtag));
  }
};

struct MSGraphPushNotificationPayload
    : GraphJsonValue<MSGraphPushNotificationPayload, GraphCoderFamily::dateAware> {
  GraphText clientState;
  QString subscriptionID;
  GraphText resource;
  GraphText tenantID;
  std::optional<MSGraphPushNotificationResourceData> resourceData;
  std::optional<basis::Date> subscriptionExpirationDateTime;
  QString changeType;
  static auto keys() {
    using P = MSGraphPushNotificationPayload;
    return std::make_tuple(
        graphKey("clientState", &P::clientState), graphKey("subscriptionId", &P::subscriptionID),
        graphKey("resource", &P::resource), graphKey("tenantId", &P::tenantID),
        graphKey("resourceData", &P::resourceData),
        graphKey("subscriptionExpirationDateTime", &P::subscriptionExpirationDateTime),
        graphKey("changeType", &P::changeType));
  }
};

struct MSGraphPushNotification
    : GraphJsonValue<MSGraphPushNotification, GraphCoderFamily::dateAware> {
  MSGraphAps aps;
  std::vector<MSGraphPushNotificationPayload> value;
  QString serviceID;
  static auto keys() {
    return std::make_tuple(graphKey("aps", &MSGraphPushNotification::aps),
                           graphKey("value", &MSGraphPushNotification::value),
                           graphKey("serviceID", &MSGraphPushNotification::serviceID));
  }
};

// --- Shared users -------------------------------------------------------------------

// {"<case>":{}}: exactly one of the five case names counts.
void jsonDecode(const basis::JsonDecoder& in, MSGraphSharedUserAccessType& type);
void jsonEncode(basis::JsonEncoder& out, const MSGraphSharedUserAccessType& type);

// Shared by reference: the account settings and the sync hand the same record around.
class MSGraphSharedUser {
public:
  MSGraphSharedUser(QString email, MSGraphSharedUserAccessType type)
      : email_(std::move(email)), containerAccessType_(type) {}
  // The dictionary form of the account settings; never fails.
  static std::shared_ptr<MSGraphSharedUser> fromDictionary(const QVariantMap& dictionary);

  const QString& email() const { return email_; }
  MSGraphSharedUserAccessType containerAccessType() const { return containerAccessType_; }
  void setContainerAccessType(MSGraphSharedUserAccessType type) { containerAccessType_ = type; }

  QVariantMap toDictionary() const;
  MSGraphEmailAddress toEmail() const;

private:
  QString email_;
  MSGraphSharedUserAccessType containerAccessType_;
};
void jsonDecode(const basis::JsonDecoder& in, std::shared_ptr<MSGraphSharedUser>& user);
void jsonEncode(basis::JsonEncoder& out, const std::shared_ptr<MSGraphSharedUser>& user);

} // namespace zentact
