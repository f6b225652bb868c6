#include "ZentactModel/MicrosoftGraph/MSGraphMailbox.h"

namespace zentact {

void jsonDecode(const basis::JsonDecoder& in, MSGraphEmailCollection& collection) {
  if (!in.node().is_object()) in.expected("object");
  collection = MSGraphEmailCollection{};
  decodeGraphMember(in, "@odata.context", collection.odataContext);
  decodeGraphMember(in, "value", collection.value);
  std::optional<bool> notSupported;
  decodeGraphMember(in, "notSupported", notSupported);
  collection.notSupported = notSupported.value_or(false);
  std::optional<basis::Date> fetchDate;
  decodeGraphMember(in, "fetchDate", fetchDate);
  if (fetchDate) collection.fetchDate = *fetchDate;
  decodeGraphMember(in, "authenticatedLogin", collection.authenticatedLogin);
}

void jsonEncode(basis::JsonEncoder& out, const MSGraphEmailCollection& collection) {
  out.node() = basis::Json::object();
  encodeGraphMember(out, "@odata.context", collection.odataContext);
  encodeGraphMember(out, "value", collection.value);
  encodeGraphMember(out, "notSupported", collection.notSupported);
  encodeGraphMember(out, "fetchDate", collection.fetchDate);
  encodeGraphMember(out, "authenticatedLogin", collection.authenticatedLogin);
}

} // namespace zentact
