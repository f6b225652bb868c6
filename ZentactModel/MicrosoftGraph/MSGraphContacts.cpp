#include "ZentactModel/MicrosoftGraph/MSGraphContacts.h"

namespace zentact {

MSGraphContactItem MSGraphContactItem::decoded(QByteArrayView data) {
  GraphCodingScope scope(GraphCodingContext{GraphCoderFamily::dateAware, std::nullopt});
  return basis::decodeJson<MSGraphContactItem>(basis::parseJson(data));
}

void jsonDecode(const basis::JsonDecoder& in, MSGraphContactItemResponseBody& body) {
  if (in.node().is_string()) {
    body.value = MSGraphContactItemResponseBody::Html{in.get<QString>()};
  } else if (auto error = tryDecodeGraph<MSGraphError>(in)) {
    body.value = std::move(*error);
  } else if (auto photo = tryDecodeGraph<MSGraphPhotoMetadata>(in)) {
    body.value = std::move(*photo);
  } else if (auto contact = tryDecodeGraph<MSGraphContactItem>(in)) {
    body.value = std::move(*contact);
  } else {
    in.fail(QStringLiteral("Unable to decode MSGraphContactItemResponseBody"));
  }
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphContactItemResponseBody& body) {
  encodeGraphOneOf(out, body.value);
}

} // namespace zentact
