#pragma once
// Graph contacts, their pages (listings and delta queries) and the replies of contact
// batches.

#include "ZentactModel/MicrosoftGraph/MSGraphPush.h"
#include "ZentactModel/MicrosoftGraph/MSGraphValues.h"
#include "ZentactModel/Shared/Utilities/CodableValues.h"

#include <variant>

namespace zentact {

struct MSGraphContactItem {
  GraphText odataEtag;
  GraphText id;
  GraphText changeKey;
  // Local: the uid of the local contact this one belongs to, when known.
  GraphText transactionId;
  std::optional<basis::Date> createdDateTime;
  std::optional<basis::Date> lastModifiedDateTime;
  std::optional<QStringList> categories;
  GraphText parentFolderID;
  std::optional<basis::Date> birthday;
  GraphText fileAs;
  GraphText displayName;
  GraphText givenName;
  GraphText initials;
  GraphText middleName;
  GraphText nickName;
  GraphText surname;
  GraphText title;
  GraphText generation;
  std::optional<QStringList> imAddresses;
  GraphText jobTitle;
  GraphText companyName;
  GraphText department;
  GraphText officeLocation;
  GraphText profession;
  GraphText assistantName;
  GraphText manager;
  GraphText spouseName;
  GraphText personalNotes;
  std::optional<QStringList> children;
  // A calendar date; unreadable values read as none. Always written (none as null).
  NullableDateOnlyValue weddingAnniversary;
  GraphText gender;
  // Read from Booleans, words and 0/1. Always written (none as false).
  AnyKindOfBool isFavorite;
  std::optional<std::vector<MSGraphEmailAddress>> emailAddresses;
  std::optional<std::vector<MSGraphWebsite>> websites;
  std::optional<std::vector<MSGraphPhone>> phones;
  std::optional<std::vector<MSGraphPostalAddress>> postalAddresses;
  std::optional<MSGraphFlag> flag;
  GraphText yomiGivenName;
  GraphText yomiSurname;
  GraphText yomiCompanyName;
  // Present only on a delta entry that left the folder.
  std::optional<MSGraphRemoved> removed;
  std::optional<std::vector<MSGraphExtendedProperty>> singleValueExtendedProperties;
  // Local fields.
  GraphText transContainerId;
  GraphText transGroupID;
  std::optional<MSGraphEmailAddress> transOtherUserEmail;
  std::optional<MSGraphPhotoMetadata> photoMetadata;

  QString identifier() const { return graphIdentifier(id); }
  void setIdentifier(const QString& text) { id = text; }
  QString itemTitle() const { return displayName.value_or(QString()); }
  // The change key, else the entity tag.
  GraphText eTagKey() const { return changeKey ? changeKey : odataEtag; }

  // One contact from JSON bytes, date-aware.
  static MSGraphContactItem decoded(QByteArrayView data);

  static auto keys() {
    using C = MSGraphContactItem;
    return std::make_tuple(
        graphKey("@odata.etag", &C::odataEtag), graphKey("id", &C::id),
        graphKey("createdDateTime", &C::createdDateTime),
        graphKey("lastModifiedDateTime", &C::lastModifiedDateTime),
        graphKey("changeKey", &C::changeKey), graphKey("categories", &C::categories),
        graphKey("parentFolderId", &C::parentFolderID), graphKey("birthday", &C::birthday),
        graphKey("fileAs", &C::fileAs), graphKey("displayName", &C::displayName),
        graphKey("givenName", &C::givenName), graphKey("initials", &C::initials),
        graphKey("middleName", &C::middleName), graphKey("nickName", &C::nickName),
        graphKey("surname", &C::surname), graphKey("title", &C::title),
        graphKey("yomiGivenName", &C::yomiGivenName), graphKey("yomiSurname", &C::yomiSurname),
        graphKey("yomiCompanyName", &C::yomiCompanyName), graphKey("generation", &C::generation),
        graphKey("imAddresses", &C::imAddresses), graphKey("jobTitle", &C::jobTitle),
        graphKey("companyName", &C::companyName), graphKey("department", &C::department),
        graphKey("officeLocation", &C::officeLocation), graphKey("profession", &C::profession),
        graphKey("assistantName", &C::assistantName), graphKey("manager", &C::manager),
        graphKey("spouseName", &C::spouseName), graphKey("personalNotes", &C::personalNotes),
        graphKey("children", &C::children), graphKey("weddingAnniversary", &C::weddingAnniversary),
        graphKey("gender", &C::gender), graphKey("isFavorite", &C::isFavorite),
        graphKey("emailAddresses", &C::emailAddresses), graphKey("websites", &C::websites),
        graphKey("phones", &C::phones), graphKey("postalAddresses", &C::postalAddresses),
        graphKey("flag", &C::flag),
        graphKey("singleValueExtendedProperties", &C::singleValueExtendedProperties),
        graphKey("@removed", &C::removed));
  }
};

struct MSGraphContactItemCollection
    : GraphJsonValue<MSGraphContactItemCollection, GraphCoderFamily::dateAware> {
  GraphText odataContext;
  GraphText microsoftGraphTips;
  GraphText odataNextLink;
  GraphText odataDeltaLink;
  std::optional<std::vector<MSGraphContactItem>> value;
  static auto keys() {
    using C = MSGraphContactItemCollection;
    return std::make_tuple(graphKey("@odata.context", &C::odataContext),
                           graphKey("@odata.nextLink", &C::odataNextLink),
                           graphKey("@odata.deltaLink", &C::odataDeltaLink),
                           graphKey("@microsoft.graph.tips", &C::microsoftGraphTips),
                           graphKey("value", &C::value));
  }
};

// A contact sub-reply's body. Decoding tries text, error, photo metadata and contact, in
// that order, so any other object becomes a contact.
struct MSGraphContactItemResponseBody {
  struct Html {
    QString text;
  };
  std::variant<MSGraphContactItem, Html, MSGraphError, MSGraphPhotoMetadata> value;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphContactItemResponseBody& body);
void jsonEncode(basis::JsonEncoder& out, const MSGraphContactItemResponseBody& body);

struct MSGraphResponse {
  GraphText id;
  std::optional<long long> status;
  std::optional<MSGraphHeaders> headers;
  std::optional<MSGraphContactItemResponseBody> body;
  static auto keys() {
    using R = MSGraphResponse;
    return std::make_tuple(graphKey("id", &R::id), graphKey("status", &R::status),
                           graphKey("headers", &R::headers), graphKey("body", &R::body));
  }
};

struct MSGraphBatchContactResponse
    : GraphJsonValue<MSGraphBatchContactResponse, GraphCoderFamily::dateAware> {
  std::optional<std::vector<MSGraphResponse>> responses;
  static auto keys() {
    return std::make_tuple(graphKey("responses", &MSGraphBatchContactResponse::responses));
  }
};

} // namespace zentact
