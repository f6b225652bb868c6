#include "ZentactModel/MicrosoftGraph/MSGraphAttachments.h"

namespace zentact {

const GraphText& MSGraphAttachment::transCalendarOwnerEmail() const {
  static const GraphText kNone;
  return kNone;
}

void jsonDecode(const basis::JsonDecoder& in, MSGraphFetchAttachmentResponseBody& body) {
  if (in.node().is_string()) {
    body.value = MSGraphFetchAttachmentResponseBody::Html{in.get<QString>()};
  } else if (auto error = tryDecodeGraph<MSGraphError>(in)) {
    body.value = std::move(*error);
  } else if (auto attachment = tryDecodeGraph<MSGraphAttachment>(in)) {
    body.value = std::move(*attachment);
  } else {
    in.fail(QStringLiteral("Unable to decode MSGraphFetchAttachmentResponseBody"));
  }
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphFetchAttachmentResponseBody& body) {
  encodeGraphOneOf(out, body.value);
}

namespace {

// One element of a task attachment page: its metadata only.
MSGraphAttachment attachmentMetadata(const basis::JsonDecoder& in) {
  if (!in.node().is_object()) in.expected("object");
  MSGraphAttachment attachment;
  decodeGraphMember(in, "@odata.type", attachment.odataType);
  decodeGraphMember(in, "id", attachment.id);
  decodeGraphMember(in, "name", attachment.name);
  decodeGraphMember(in, "size", attachment.size);
  return attachment;
}

} // namespace

void jsonDecode(const basis::JsonDecoder& in, MSGraphTaskAttachmentsBody& body) {
  if (!in.node().is_object()) in.expected("object");
  body = MSGraphTaskAttachmentsBody{};
  decodeGraphMember(in, "@odata.context", body.odataContext);
  decodeGraphMember(in, "@odata.nextLink", body.nextLink);
  if (!in.contains("value") || in.child("value").isNull()) return;
  const basis::JsonDecoder list = in.child("value");
  const std::size_t count = list.size();
  body.value.emplace();
  body.value->reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    body.value->push_back(attachmentMetadata(list.element(i)));
}

void jsonDecode(const basis::JsonDecoder& in, MSGraphTaskAttachmentResponse& reply) {
  reply = MSGraphTaskAttachmentResponse{};
  const auto& requested = GraphCodingScope::current().requestedTaskAttachmentIDs;
  if (requested) {
    if (!in.node().is_object() || !in.contains("id")) return;
    const basis::JsonDecoder id = in.child("id");
    if (!id.node().is_string() || !requested->contains(id.get<QString>())) return;
  }
  if (!in.node().is_object()) in.expected("object");
  decodeGraphMember(in, "id", reply.id);
  decodeGraphMember(in, "status", reply.status);
  decodeGraphMember(in, "headers", reply.headers);
  if (reply.status && *reply.status >= 200 && *reply.status <= 299)
    decodeGraphMember(in, "body", reply.body);
}

MSGraphBatchTaskAttachmentsResponse MSGraphBatchTaskAttachmentsResponse::fromData(
    QByteArrayView data, const std::optional<QSet<QString>>& requestedIDs) {
  GraphCodingContext context;
  context.requestedTaskAttachmentIDs = requestedIDs;
  return GraphJsonValue::fromData(data, std::move(context));
}

} // namespace zentact
