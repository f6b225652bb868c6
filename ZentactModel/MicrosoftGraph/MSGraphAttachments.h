#pragma once
// Graph attachments, their pages, and the batch replies of attachment fetches and of
// task attachment lists.

#include "ZentactModel/MicrosoftGraph/MSGraphValues.h"

#include "basis/time/Clock.h"

#include <variant>

namespace zentact {

struct MSGraphAttachment : GraphJsonValue<MSGraphAttachment, GraphCoderFamily::dateAware> {
  GraphText odataContext;
  // Required on reading and always written, also when empty (a record that only reports
  // a failed batch item).
  QString odataType;
  GraphText id;
  GraphText contentId;
  GraphText name;
  GraphText odataMediaContentType;
  std::optional<long long> size;
  std::optional<bool> isInline;
  // Base64: standard alphabet, padded, no line breaks.
  GraphText contentBytes;
  std::optional<basis::Date> lastModifiedDateTime;
  // Local fields: what ties the attachment to its card, folder and local record, and the
  // failure a batch reply reported for it.
  GraphText transItemID;
  GraphText transContainerUID;
  GraphText transLocalAttachmentUID;
  std::optional<basis::Date> transFileModeTime;
  std::optional<long long> transErrorStatus;
  GraphText transErrorCode;
  GraphText transErrorMessage;

  // Set by nothing in the system.
  const GraphText& transCalendarOwnerEmail() const;

  static auto keys() {
    using A = MSGraphAttachment;
    return std::make_tuple(
        graphKey("@odata.context", &A::odataContext), graphKey("@odata.type", &A::odataType),
        graphKey("@odata.mediaContentType", &A::odataMediaContentType), graphKey("id", &A::id),
        graphKey("contentId", &A::contentId), graphKey("name", &A::name),
        graphKey("size", &A::size), graphKey("isInline", &A::isInline),
        graphKey("contentBytes", &A::contentBytes),
        graphKey("lastModifiedDateTime", &A::lastModifiedDateTime));
  }
};

struct MSGraphAttachmentCollection
    : GraphJsonValue<MSGraphAttachmentCollection, GraphCoderFamily::dateAware> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphAttachment>> value;
  // Local fields: a mark for when attachments are not available, and when the record
  // was made (for a decoded page: when its decoding started).
  bool notSupported = false;
  basis::Date fetchDate = basis::Clock::current().now();

  static auto keys() {
    return std::make_tuple(graphKey("@odata.context", &MSGraphAttachmentCollection::odataContext),
                           graphKey("value", &MSGraphAttachmentCollection::value));
  }
};

// --- Attachment fetch batches -------------------------------------------------------

struct MSGraphFetchAttachmentResponseBody {
  struct Html {
    QString text;
  };
  std::variant<Html, MSGraphError, MSGraphAttachment> value;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphFetchAttachmentResponseBody& body);
void jsonEncode(basis::JsonEncoder& out, const MSGraphFetchAttachmentResponseBody& body);

struct MSGraphFetchAttachmentResponse
    : GraphJsonValue<MSGraphFetchAttachmentResponse, GraphCoderFamily::dateAware> {
  GraphText id;
  std::optional<long long> status;
  std::optional<MSGraphHeaders> headers;
  std::optional<MSGraphFetchAttachmentResponseBody> body;
  static auto keys() {
    using R = MSGraphFetchAttachmentResponse;
    return std::make_tuple(graphKey("id", &R::id), graphKey("status", &R::status),
                           graphKey("headers", &R::headers), graphKey("body", &R::body));
  }
};

struct MSGraphBatchFetchAttachmentsResponse
    : GraphJsonValue<MSGraphBatchFetchAttachmentsResponse, GraphCoderFamily::dateAware> {
  std::optional<std::vector<MSGraphFetchAttachmentResponse>> responses;
  static auto keys() {
    return std::make_tuple(graphKey("responses", &MSGraphBatchFetchAttachmentsResponse::responses));
  }
};

// --- Task attachment batches --------------------------------------------------------

// A page of attachment metadata: each element keeps only its type, id, name and size.
struct MSGraphTaskAttachmentsBody
    : GraphJsonValue<MSGraphTaskAttachmentsBody, GraphCoderFamily::dateAware> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphAttachment>> value;
  GraphText nextLink;
  static auto keys() {
    using B = MSGraphTaskAttachmentsBody;
    return std::make_tuple(graphKey("@odata.context", &B::odataContext),
                           graphKey("value", &B::value), graphKey("@odata.nextLink", &B::nextLink));
  }
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphTaskAttachmentsBody& body);

// A reply whose status lies outside 200 to 299 keeps no body. When the decoding carries
// requested identifiers, a reply outside them (or without a usable id) stays empty.
struct MSGraphTaskAttachmentResponse
    : GraphJsonValue<MSGraphTaskAttachmentResponse, GraphCoderFamily::dateAware> {
  GraphText id;
  std::optional<long long> status;
  std::optional<MSGraphHeaders> headers;
  std::optional<MSGraphTaskAttachmentsBody> body;
  static auto keys() {
    using R = MSGraphTaskAttachmentResponse;
    return std::make_tuple(graphKey("id", &R::id), graphKey("status", &R::status),
                           graphKey("headers", &R::headers), graphKey("body", &R::body));
  }
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphTaskAttachmentResponse& reply);

struct MSGraphBatchTaskAttachmentsResponse
    : GraphJsonValue<MSGraphBatchTaskAttachmentsResponse, GraphCoderFamily::dateAware> {
  std::optional<std::vector<MSGraphTaskAttachmentResponse>> responses;

  // init(data:requestedIDs:): without a set every reply is read in full.
  static MSGraphBatchTaskAttachmentsResponse fromData(
      QByteArrayView data, const std::optional<QSet<QString>>& requestedIDs = std::nullopt);

  static auto keys() {
    return std::make_tuple(graphKey("responses", &MSGraphBatchTaskAttachmentsResponse::responses));
  }
};

} // namespace zentact
