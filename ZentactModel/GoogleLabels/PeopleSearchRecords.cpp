#include "ZentactModel/GoogleLabels/PeopleSearchRecords.h"

namespace zentact::peoplesearch {

namespace {

// Each record names its keys once; reading and writing walk the same list.
template <class Visit>
void fields(Visit&& v, auto& r) {
  using R = std::remove_const_t<std::remove_reference_t<decltype(r)>>;
  if constexpr (std::is_same_v<R, Source>) {
    v("type", r.type), v("id", r.id);
  } else if constexpr (std::is_same_v<R, NameMetadata>) {
    v("primary", r.primary), v("source", r.source);
  } else if constexpr (std::is_same_v<R, Name>) {
    v("metadata", r.metadata), v("displayName", r.displayName), v("familyName", r.familyName),
        v("givenName", r.givenName), v("displayNameLastFirst", r.displayNameLastFirst),
        v("unstructuredName", r.unstructuredName);
  } else if constexpr (std::is_same_v<R, EmailAddressMetadata>) {
    v("primary", r.primary), v("source", r.source), v("sourcePrimary", r.sourcePrimary);
  } else if constexpr (std::is_same_v<R, EmailAddress>) {
    v("metadata", r.metadata), v("value", r.value), v("type", r.type),
        v("formattedType", r.formattedType);
  } else if constexpr (std::is_same_v<R, Person>) {
    v("resourceName", r.resourceName), v("etag", r.etag), v("names", r.names),
        v("emailAddresses", r.emailAddresses);
  } else if constexpr (std::is_same_v<R, PeopleSearchResult>) {
    v("person", r.person);
  } else if constexpr (std::is_same_v<R, PeopleSearchResponse>) {
    v("results", r.results);
  } else {
    static_assert(std::is_same_v<R, DirectorySearchResponse>);
    v("people", r.people), v("nextPageToken", r.nextPageToken), v("totalSize", r.totalSize);
  }
}

template <class R>
void encodeRecord(basis::JsonEncoder& out, const R& record) {
  out.node() = basis::Json::object();
  fields([&](const char* key, const auto& field) { out.setIfPresent(key, field); }, record);
}

template <class R>
void decodeRecord(const basis::JsonDecoder& in, R& record) {
  if (!in.node().is_object()) in.expected("object");
  fields(
      [&](const char* key, auto& field) {
        field = in.getIfPresent<typename std::remove_reference_t<decltype(field)>::value_type>(key);
      },
      record);
}

} // namespace

#define ZENTACT_PEOPLE_SEARCH_DEFINE_CODING(Type)               \
  void jsonEncode(basis::JsonEncoder& out, const Type& value) { \
    encodeRecord(out, value);                                   \
  }                                                             \
  void jsonDecode(const basis::JsonDecoder& in, Type& value) {  \
    decodeRecord(in, value);                                    \
  }
ZENTACT_PEOPLE_SEARCH_RECORDS(ZENTACT_PEOPLE_SEARCH_DEFINE_CODING)
#undef ZENTACT_PEOPLE_SEARCH_DEFINE_CODING

bool isDirectoryUnavailableResponse(int status, const std::optional<QByteArray>& body) {
  if (status != 400 || !body) return false;
  try {
    const basis::Json json = basis::parseJson(*body);
    const basis::JsonDecoder error = basis::JsonDecoder(json).child("error");
    const auto code = error.get<std::int64_t>("code");
    const auto message = error.get<QString>("message");
    const auto errorStatus = error.get<QString>("status");
    return code == 400 && errorStatus == QStringLiteral("FAILED_PRECONDITION") &&
           message == QStringLiteral("Must be a G Suite domain user.");
  } catch (const basis::Exception&) {
    return false;
  }
}

} // namespace zentact::peoplesearch
