#pragma once
// The small Microsoft Graph records that the larger ones nest: identities, error
// bodies, batch headers, extended properties and coloured tags, flags and removal
// markers, id translations, people, phones and postal addresses, e-mail addresses,
// websites and the user profile, item bodies and online-meeting details.

#include "ZentactModel/MicrosoftGraph/GraphCoding.h"
#include "ZentactModel/MicrosoftGraph/GraphEnums.h"
#include "ZentactModel/Shared/Utilities/FieldLabelType.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zentact {

using GraphText = std::optional<QString>;

// The access the account has to another user's folders (coded with the shared users).
enum class MSGraphSharedUserAccessType { none, unknown, readOnly, readWrite, owner };

// --- Identities ---------------------------------------------------------------------

struct MSGraphIdentity : GraphJsonValue<MSGraphIdentity, GraphCoderFamily::plain> {
  GraphText displayName;
  GraphText id;
  GraphText tenantID;
  static auto keys() {
    return std::make_tuple(graphKey("displayName", &MSGraphIdentity::displayName),
                           graphKey("id", &MSGraphIdentity::id),
                           graphKey("tenantId", &MSGraphIdentity::tenantID));
  }
};

struct MSGraphIdentitySet : GraphJsonValue<MSGraphIdentitySet, GraphCoderFamily::plain> {
  std::optional<MSGraphIdentity> application;
  std::optional<MSGraphIdentity> applicationInstance;
  std::optional<MSGraphIdentity> conversation;
  std::optional<MSGraphIdentity> conversationIdentityType;
  std::optional<MSGraphIdentity> device;
  std::optional<MSGraphIdentity> encrypted;
  std::optional<MSGraphIdentity> onPremises;
  std::optional<MSGraphIdentity> guest;
  std::optional<MSGraphIdentity> phone;
  std::optional<MSGraphIdentity> user;
  static auto keys() {
    using S = MSGraphIdentitySet;
    return std::make_tuple(graphKey("application", &S::application),
                           graphKey("applicationInstance", &S::applicationInstance),
                           graphKey("conversation", &S::conversation),
                           graphKey("conversationIdentityType", &S::conversationIdentityType),
                           graphKey("device", &S::device), graphKey("encrypted", &S::encrypted),
                           graphKey("onPremises", &S::onPremises), graphKey("guest", &S::guest),
                           graphKey("phone", &S::phone), graphKey("user", &S::user));
  }
};

// --- Error bodies -------------------------------------------------------------------

struct MSGraphInnerError {
  GraphText date;
  GraphText requestID;
  GraphText clientRequestID;
  static auto keys() {
    return std::make_tuple(graphKey("date", &MSGraphInnerError::date),
                           graphKey("request-id", &MSGraphInnerError::requestID),
                           graphKey("client-request-id", &MSGraphInnerError::clientRequestID));
  }
};

struct MSGraphErrorDetails : GraphJsonValue<MSGraphErrorDetails, GraphCoderFamily::plain> {
  QString code;
  QString message;
  GraphText responseCode;
  GraphText eventExistingEventID;
  std::optional<MSGraphInnerError> innerError;
  static auto keys() {
    using D = MSGraphErrorDetails;
    return std::make_tuple(graphKey("code", &D::code), graphKey("message", &D::message),
                           graphKey("responseCode", &D::responseCode),
                           graphKey("@event.existingEventId", &D::eventExistingEventID),
                           graphKey("innerError", &D::innerError));
  }
};

struct MSGraphError : GraphJsonValue<MSGraphError, GraphCoderFamily::plain> {
  MSGraphErrorDetails error;

  MSGraphError() = default;
  MSGraphError(QString code, QString message);
  // The body given to a failed batch sub-reply that came without one (status 400 or more).
  static MSGraphError forStatus(long long status);

  static auto keys() { return std::make_tuple(graphKey("error", &MSGraphError::error)); }
};

// --- Batch reply headers ------------------------------------------------------------

// Header names match in any letter case; numbers are kept as their text.
struct MSGraphHeaders : GraphJsonValue<MSGraphHeaders, GraphCoderFamily::plain> {
  GraphText cacheControl;
  GraphText contentType;
  GraphText retryAfter;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphHeaders& headers);
void jsonEncode(basis::JsonEncoder& out, const MSGraphHeaders& headers);

// --- Extended properties and coloured tags ------------------------------------------

struct MSGraphExtendedProperty : GraphJsonValue<MSGraphExtendedProperty, GraphCoderFamily::plain> {
  enum class Type { string, boolean, integer };
  static std::optional<Type> typeFromRawValue(const QString& text);
  static QString rawValue(Type type);

  GraphText id;
  GraphText value;

  static const QString& bookingsEventUIDPropertyID();
  // "<Type> {<GUID>} Name <name>", nothing checked or trimmed.
  static QString ID(const QString& name, Type type, const QString& nameSpace);
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphExtendedProperty& property);
void jsonEncode(basis::JsonEncoder& out, const MSGraphExtendedProperty& property);

struct MSGraphExtendedColoredTag
    : GraphJsonValue<MSGraphExtendedColoredTag, GraphCoderFamily::plain> {
  GraphText name;
  GraphText colorHex;
  static auto keys() {
    return std::make_tuple(graphKey("name", &MSGraphExtendedColoredTag::name),
                           graphKey("colorHex", &MSGraphExtendedColoredTag::colorHex));
  }
};

struct MSGraphExtendedColoredTagCollection
    : GraphJsonValue<MSGraphExtendedColoredTagCollection, GraphCoderFamily::plain> {
  std::optional<std::vector<MSGraphExtendedColoredTag>> tags;
  static auto keys() {
    return std::make_tuple(graphKey("tags", &MSGraphExtendedColoredTagCollection::tags));
  }
};

// --- Flags and removal markers ------------------------------------------------------

struct MSGraphFlag : GraphJsonValue<MSGraphFlag, GraphCoderFamily::plain> {
  GraphText flagStatus;
  static auto keys() { return std::make_tuple(graphKey("flagStatus", &MSGraphFlag::flagStatus)); }
};

enum class MSGraphRemovalReason { changed, deleted };
std::optional<MSGraphRemovalReason> removalReasonFromRawValue(const QString& text);
QString rawValue(MSGraphRemovalReason reason);
void jsonDecode(const basis::JsonDecoder& in, MSGraphRemovalReason& reason);
void jsonEncode(basis::JsonEncoder& out, const MSGraphRemovalReason& reason);

struct MSGraphRemoved {
  std::optional<MSGraphRemovalReason> reason;
  static auto keys() { return std::make_tuple(graphKey("reason", &MSGraphRemoved::reason)); }
};

// --- Item bodies and online meetings ------------------------------------------------

enum class MSGraphContentType { text, html };
std::optional<MSGraphContentType> contentTypeFromRawValue(const QString& text);
QString rawValue(MSGraphContentType type);
void jsonDecode(const basis::JsonDecoder& in, MSGraphContentType& type);
void jsonEncode(basis::JsonEncoder& out, const MSGraphContentType& type);

struct MSGraphBody : GraphJsonValue<MSGraphBody, GraphCoderFamily::plain> {
  GraphText content;
  std::optional<MSGraphContentType> contentType;
  static auto keys() {
    return std::make_tuple(graphKey("content", &MSGraphBody::content),
                           graphKey("contentType", &MSGraphBody::contentType));
  }
};

struct MSGraphPatchConfCallRequest
    : GraphJsonValue<MSGraphPatchConfCallRequest, GraphCoderFamily::plain> {
  std::optional<MSGraphBody> body;
  GraphText onlineMeetingProvider;
  std::optional<bool> isOnlineMeeting;
  static auto keys() {
    using P = MSGraphPatchConfCallRequest;
    return std::make_tuple(graphKey("body", &P::body),
                           graphKey("onlineMeetingProvider", &P::onlineMeetingProvider),
                           graphKey("isOnlineMeeting", &P::isOnlineMeeting));
  }
};

struct MSGraphTeamsMeeting : GraphJsonValue<MSGraphTeamsMeeting, GraphCoderFamily::plain> {
  GraphText joinURL;
  GraphText conferenceID;
  GraphText tollNumber;
  static auto keys() {
    return std::make_tuple(graphKey("joinUrl", &MSGraphTeamsMeeting::joinURL),
                           graphKey("conferenceId", &MSGraphTeamsMeeting::conferenceID),
                           graphKey("tollNumber", &MSGraphTeamsMeeting::tollNumber));
  }
};

// --- Id translation -----------------------------------------------------------------

struct MSGraphTranslatedIdRequest
    : GraphJsonValue<MSGraphTranslatedIdRequest, GraphCoderFamily::plain> {
  enum class TargetIDType { ewsId, restId, restImmutableEntryId };
  static std::optional<TargetIDType> targetIDTypeFromRawValue(const QString& text);
  static QString rawValue(TargetIDType type);

  QString targetIdType;
  QString sourceIdType;
  QStringList inputIds;

  MSGraphTranslatedIdRequest() = default;
  MSGraphTranslatedIdRequest(TargetIDType target, TargetIDType source, QStringList ids);

  static auto keys() {
    using R = MSGraphTranslatedIdRequest;
    return std::make_tuple(graphKey("targetIdType", &R::targetIdType),
                           graphKey("sourceIdType", &R::sourceIdType),
                           graphKey("inputIds", &R::inputIds));
  }
};

struct MSGraphTranslatedId : GraphJsonValue<MSGraphTranslatedId, GraphCoderFamily::plain> {
  GraphText sourceId;
  GraphText targetId;
  static auto keys() {
    return std::make_tuple(graphKey("sourceId", &MSGraphTranslatedId::sourceId),
                           graphKey("targetId", &MSGraphTranslatedId::targetId));
  }
};

struct MSGraphTranslatedIdResponse
    : GraphJsonValue<MSGraphTranslatedIdResponse, GraphCoderFamily::plain> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphTranslatedId>> value;
  static auto keys() {
    return std::make_tuple(graphKey("@odata.context", &MSGraphTranslatedIdResponse::odataContext),
                           graphKey("value", &MSGraphTranslatedIdResponse::value));
  }
};

// --- People -------------------------------------------------------------------------

struct MSGraphScoredEmailAddress
    : GraphJsonValue<MSGraphScoredEmailAddress, GraphCoderFamily::plain> {
  GraphText address;
  std::optional<long long> relevanceScore;
  GraphText selectionLikelihood;
  static auto keys() {
    using S = MSGraphScoredEmailAddress;
    return std::make_tuple(graphKey("address", &S::address),
                           graphKey("relevanceScore", &S::relevanceScore),
                           graphKey("selectionLikelihood", &S::selectionLikelihood));
  }
};

struct MSGraphPersonType : GraphJsonValue<MSGraphPersonType, GraphCoderFamily::plain> {
  GraphText personTypeClass;
  GraphText subclass;
  static auto keys() {
    return std::make_tuple(graphKey("class", &MSGraphPersonType::personTypeClass),
                           graphKey("subclass", &MSGraphPersonType::subclass));
  }
};

struct MSGraphPerson : GraphJsonValue<MSGraphPerson, GraphCoderFamily::plain> {
  GraphText id;
  GraphText displayName;
  GraphText givenName;
  GraphText surname;
  GraphText companyName;
  std::optional<std::vector<MSGraphScoredEmailAddress>> scoredEmailAddresses;
  std::optional<MSGraphPersonType> personType;
  static auto keys() {
    using P = MSGraphPerson;
    return std::make_tuple(graphKey("id", &P::id), graphKey("displayName", &P::displayName),
                           graphKey("givenName", &P::givenName), graphKey("surname", &P::surname),
                           graphKey("companyName", &P::companyName),
                           graphKey("scoredEmailAddresses", &P::scoredEmailAddresses),
                           graphKey("personType", &P::personType));
  }
};

struct MSGraphPeopleCollection : GraphJsonValue<MSGraphPeopleCollection, GraphCoderFamily::plain> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphPerson>> value;
  static auto keys() {
    return std::make_tuple(graphKey("@odata.context", &MSGraphPeopleCollection::odataContext),
                           graphKey("value", &MSGraphPeopleCollection::value));
  }
};

// --- Phones and postal addresses ----------------------------------------------------

enum class MSGraphPhoneTypeCase {
  custom, // unknownRawValue: the text in lower case
  home,
  business,
  mobile,
  other,
  assistant,
  homeFax,
  businessFax,
  otherFax,
  pager,
  radio,
};

struct MSGraphPhoneType : OpenGraphEnum<MSGraphPhoneTypeCase> {
  static MSGraphPhoneType fromText(const QString& text);
  QString rawValue() const;
  QString displayName() const;
  FieldLabelType toDXTLabelType() const;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphPhoneType& type);
void jsonEncode(basis::JsonEncoder& out, const MSGraphPhoneType& type);

// The Graph phone type of a card's phone label, and the instant-message key of an
// instant-message label.
MSGraphPhoneType toMSGraphPhoneType(FieldLabelType label);
QString toMSGraphIMAddress(FieldLabelType label);

struct MSGraphPhone : GraphJsonValue<MSGraphPhone, GraphCoderFamily::plain> {
  std::optional<MSGraphPhoneType> type;
  GraphText number;
  static auto keys() {
    return std::make_tuple(graphKey("type", &MSGraphPhone::type),
                           graphKey("number", &MSGraphPhone::number));
  }
};

enum class MSGraphPostalAddressTypeCase { custom, unknown, home, business, other };

struct MSGraphPostalAddressType : OpenGraphEnum<MSGraphPostalAddressTypeCase> {
  static MSGraphPostalAddressType fromText(const QString& text);
  QString rawValue() const;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphPostalAddressType& type);
void jsonEncode(basis::JsonEncoder& out, const MSGraphPostalAddressType& type);

struct MSGraphPostalAddress : GraphJsonValue<MSGraphPostalAddress, GraphCoderFamily::plain> {
  std::optional<MSGraphPostalAddressType> type;
  GraphText street;
  GraphText city;
  GraphText state;
  GraphText countryOrRegion;
  GraphText postalCode;
  static auto keys() {
    using A = MSGraphPostalAddress;
    return std::make_tuple(graphKey("type", &A::type), graphKey("street", &A::street),
                           graphKey("city", &A::city), graphKey("state", &A::state),
                           graphKey("countryOrRegion", &A::countryOrRegion),
                           graphKey("postalCode", &A::postalCode));
  }
};

// --- E-mail addresses, websites and the profile -------------------------------------

enum class MSGraphEmailTypeCase { custom, unknown, work, personal, main, other };

struct MSGraphEmailType : OpenGraphEnum<MSGraphEmailTypeCase> {
  static MSGraphEmailType fromText(const QString& text);
  QString rawValue() const;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphEmailType& type);
void jsonEncode(basis::JsonEncoder& out, const MSGraphEmailType& type);

struct MSGraphEmailAddress : GraphJsonValue<MSGraphEmailAddress, GraphCoderFamily::plain> {
  std::optional<MSGraphEmailType> type;
  GraphText address;
  GraphText name;
  GraphText otherLabel;
  static auto keys() {
    using E = MSGraphEmailAddress;
    return std::make_tuple(graphKey("type", &E::type), graphKey("address", &E::address),
                           graphKey("name", &E::name), graphKey("otherLabel", &E::otherLabel));
  }
};

enum class MSGraphWebsiteTypeCase { custom, other, home, work, blog, profile };

struct MSGraphWebsiteType : OpenGraphEnum<MSGraphWebsiteTypeCase> {
  static MSGraphWebsiteType fromText(const QString& text);
  QString rawValue() const;
  QString displayName() const;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphWebsiteType& type);
void jsonEncode(basis::JsonEncoder& out, const MSGraphWebsiteType& type);

struct MSGraphWebsite : GraphJsonValue<MSGraphWebsite, GraphCoderFamily::plain> {
  std::optional<MSGraphWebsiteType> type;
  GraphText address;
  static auto keys() {
    return std::make_tuple(graphKey("type", &MSGraphWebsite::type),
                           graphKey("address", &MSGraphWebsite::address));
  }
};

struct MSGraphUserProfile {
  GraphText odataContext;
  GraphText microsoftGraphTips;
  GraphText userPrincipalName;
  GraphText id;
  GraphText displayName;
  GraphText surname;
  GraphText givenName;
  GraphText preferredLanguage;
  GraphText dovi;
  static auto keys() {
    using U = MSGraphUserProfile;
    return std::make_tuple(graphKey("@odata.context", &U::odataContext),
                           graphKey("@microsoft.graph.tips", &U::microsoftGraphTips),
                           graphKey("userPrincipalName", &U::userPrincipalName),
                           graphKey("id", &U::id), graphKey("displayName", &U::displayName),
                           graphKey("surname", &U::surname), graphKey("givenName", &U::givenName),
                           graphKey("preferredLanguage", &U::preferredLanguage),
                           graphKey("dovi", &U::dovi));
  }
};

} // namespace zentact
