#pragma once
// The JSON records of the People API label requests: groups, persons and their client
// data; the pages of the group and person lists; a group's member roster; the bodies of
// group and member writes and their answers; the answer of a batch person read; and
// the reasons of an error body. Keys are matched exactly; unknown keys are ignored; an
// optional key may be missing or null; a value of the wrong JSON type fails the whole
// body (basis::CodingException), and a group or batch entry that breaks the service's
// own rules fails with a GoogleContactLabelsAPIError.
//
// Thread-safety: value types.

#include "ZentactModel/GoogleLabels/GoogleContactLabelsAPIError.h"
#include "basis/values/JsonCoding.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

struct GoogleContactGroupClientData {
  std::optional<QString> key;
  std::optional<QString> value;
  bool operator==(const GoogleContactGroupClientData&) const = default;
};
void jsonEncode(basis::JsonEncoder& out, const GoogleContactGroupClientData& data);
void jsonDecode(const basis::JsonDecoder& in, GoogleContactGroupClientData& data);

struct GoogleContactLabelGroup {
  QString resourceName;
  std::optional<QString> name;
  std::optional<QString> etag;
  bool isDeleted = false;
  bool isUserGroup = false;
  // The label's restoration UUID text as written; the holder may replace it.
  std::optional<QString> restorationID;
};
void jsonDecode(const basis::JsonDecoder& in, GoogleContactLabelGroup& group);

struct GoogleContactLabelPerson {
  QString resourceName;
  QSet<QString> contactSourceIDs;
  QSet<QString> groupResourceNames;
  QSet<QString> previousResourceNames;
  bool isDeleted = false;
};
void jsonDecode(const basis::JsonDecoder& in, GoogleContactLabelPerson& person);

// One page of a list read; both pages share the paging of the labels client.
template <class Item>
struct GooglePeopleFeedPage {
  QList<Item> items;
  std::optional<QString> nextPageToken;
  std::optional<QString> nextSyncToken;
};
struct GroupPage : GooglePeopleFeedPage<GoogleContactLabelGroup> {
  static constexpr const char* kItemsKey = "contactGroups";
};
struct PersonPage : GooglePeopleFeedPage<GoogleContactLabelPerson> {
  static constexpr const char* kItemsKey = "connections";
};
void jsonDecode(const basis::JsonDecoder& in, GroupPage& page);
void jsonDecode(const basis::JsonDecoder& in, PersonPage& page);

struct GooglePeopleGroupRoster {
  GoogleContactLabelGroup group;
  // None: unknown (members listed without a count).
  std::optional<int> memberCount;
  std::optional<QStringList> memberResourceNames;
};
void jsonDecode(const basis::JsonDecoder& in, GooglePeopleGroupRoster& roster);

struct GroupWrite {
  struct Fields {
    QString name;
    std::optional<QString> resourceName;
    std::optional<QString> etag;
    std::optional<QList<GoogleContactGroupClientData>> clientData;
  };
  Fields contactGroup;
  QString readGroupFields;
  std::optional<QString> updateGroupFields;
};
void jsonEncode(basis::JsonEncoder& out, const GroupWrite::Fields& fields);
void jsonEncode(basis::JsonEncoder& out, const GroupWrite& write);

struct MemberWrite {
  QStringList resourceNamesToAdd;
  QStringList resourceNamesToRemove;
};
void jsonEncode(basis::JsonEncoder& out, const MemberWrite& write);

struct MemberWriteResult {
  std::optional<QStringList> notFoundResourceNames;
  std::optional<QStringList> canNotRemoveLastContactGroupResourceNames;
};
void jsonDecode(const basis::JsonDecoder& in, MemberWriteResult& result);

struct GooglePeopleErrorReason {
  std::optional<QString> reason;
};
void jsonDecode(const basis::JsonDecoder& in, GooglePeopleErrorReason& reason);

struct GooglePeopleBatch {
  struct Entry {
    struct Status {
      std::optional<int> code;
      std::optional<QString> message;
      std::optional<QList<GooglePeopleErrorReason>> details;
    };
    std::optional<QString> requestedResourceName;
    // None: the person was not found.
    std::optional<GoogleContactLabelPerson> person;
  };
  QList<Entry> responses;
};
void jsonDecode(const basis::JsonDecoder& in, GooglePeopleBatch::Entry::Status& status);
void jsonDecode(const basis::JsonDecoder& in, GooglePeopleBatch::Entry& entry);
void jsonDecode(const basis::JsonDecoder& in, GooglePeopleBatch& batch);

// The reasons named in an error body's "error.details" and "error.errors"; the empty
// set for a body that is not such an envelope.
QSet<QString> googlePeopleErrorReasons(QByteArrayView body);

// The name unchanged when it is "<prefix>/<id>" with a printable-ASCII id that is not
// "." or ".." and holds none of % ? # : \; else throws invalidRequest.
QString validatedResourceName(const QString& name, const QString& prefix);
// Every name checked against the "people" prefix; the first bad one throws.
QStringList validatedPersonResourceNames(const QSet<QString>& names);

} // namespace zentact
