#pragma once
// The answers of the People API's contact and directory searches, and the test that
// recognises the answer saying the directory search is not available to the account.
// Every key is optional on reading (absent or null gives none); a value of the wrong
// JSON type fails the whole answer; absent fields are left out when written.
//
// Thread-safety: value types and a pure function.

#include "basis/values/JsonCoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace zentact::peoplesearch {

struct Source {
  std::optional<QString> type;
  std::optional<QString> id;
};
struct NameMetadata {
  std::optional<bool> primary;
  std::optional<Source> source;
};
struct Name {
  std::optional<NameMetadata> metadata;
  std::optional<QString> displayName;
  std::optional<QString> familyName;
  std::optional<QString> givenName;
  std::optional<QString> displayNameLastFirst;
  std::optional<QString> unstructuredName;
};
struct EmailAddressMetadata {
  std::optional<bool> primary;
  std::optional<Source> source;
  std::optional<bool> sourcePrimary;
};
struct EmailAddress {
  std::optional<EmailAddressMetadata> metadata;
  std::optional<QString> value;
  std::optional<QString> type;
  std::optional<QString> formattedType;
};
struct Person {
  std::optional<QString> resourceName;
  std::optional<QString> etag;
  std::optional<QList<Name>> names;
  std::optional<QList<EmailAddress>> emailAddresses;
};
struct PeopleSearchResult {
  std::optional<Person> person;
};
struct PeopleSearchResponse {
  std::optional<QList<PeopleSearchResult>> results;
};
struct DirectorySearchResponse {
  std::optional<QList<Person>> people;
  std::optional<QString> nextPageToken;
  std::optional<std::int64_t> totalSize;
};

// Every record above, for declaring and defining their coding in one place.
#define ZENTACT_PEOPLE_SEARCH_RECORDS(X) \
  X(Source)                              \
  X(NameMetadata)                        \
  X(Name)                                \
  X(EmailAddressMetadata)                \
  X(EmailAddress)                        \
  X(Person)                              \
  X(PeopleSearchResult)                  \
  X(PeopleSearchResponse)                \
  X(DirectorySearchResponse)

#define ZENTACT_PEOPLE_SEARCH_DECLARE_CODING(Type)             \
  void jsonEncode(basis::JsonEncoder& out, const Type& value); \
  void jsonDecode(const basis::JsonDecoder& in, Type& value);
ZENTACT_PEOPLE_SEARCH_RECORDS(ZENTACT_PEOPLE_SEARCH_DECLARE_CODING)
#undef ZENTACT_PEOPLE_SEARCH_DECLARE_CODING

// The search client's errors; no text of their own.
enum class GoogleContactSearchError {
  unknown = 0,
  directoryUnavailableConfirmed = 1,
};

// A 400 answer whose error body says code 400, "FAILED_PRECONDITION" and "Must be a G
// Suite domain user." exactly.
bool isDirectoryUnavailableResponse(int status, const std::optional<QByteArray>& body);

} // namespace zentact::peoplesearch
