#include "ZentactModel/GoogleLabels/GooglePeopleRecords.h"

#include "ZentactModel/live-sync-guard/GoogleLabelRequestClassification.h"
#include "basis/data/Uuid.h"

namespace zentact {

namespace {

constexpr int kRpcNotFound = 5;

QSet<QString> reasonsOf(const std::optional<QList<GooglePeopleErrorReason>>& details) {
  QSet<QString> reasons;
  if (!details) return reasons;
  for (const GooglePeopleErrorReason& entry : *details) {
    if (entry.reason) reasons.insert(*entry.reason);
  }
  return reasons;
}

template <class Page>
void decodePage(const basis::JsonDecoder& in, Page& page) {
  if (auto items =
          in.getIfPresent<QList<typename decltype(page.items)::value_type>>(Page::kItemsKey)) {
    page.items = std::move(*items);
  }
  page.nextPageToken = in.getIfPresent<QString>("nextPageToken");
  page.nextSyncToken = in.getIfPresent<QString>("nextSyncToken");
}

struct PersonMetadataSource {
  QString type;
  std::optional<QString> id;
};
void jsonDecode(const basis::JsonDecoder& in, PersonMetadataSource& source) {
  source.type = in.get<QString>("type");
  source.id = in.getIfPresent<QString>("id");
}

struct PersonMetadata {
  std::optional<QList<PersonMetadataSource>> sources;
  std::optional<QStringList> previousResourceNames;
  std::optional<bool> deleted;
};
void jsonDecode(const basis::JsonDecoder& in, PersonMetadata& metadata) {
  metadata.sources = in.getIfPresent<QList<PersonMetadataSource>>("sources");
  metadata.previousResourceNames = in.getIfPresent<QStringList>("previousResourceNames");
  metadata.deleted = in.getIfPresent<bool>("deleted");
}

struct PersonMembership {
  std::optional<QString> contactGroupResourceName;
};
void jsonDecode(const basis::JsonDecoder& in, PersonMembership& membership) {
  if (in.contains("contactGroupMembership") && !in.child("contactGroupMembership").isNull()) {
    membership.contactGroupResourceName =
        in.child("contactGroupMembership").get<QString>("contactGroupResourceName");
  }
}

struct GroupMetadata {
  std::optional<bool> deleted;
};
void jsonDecode(const basis::JsonDecoder& in, GroupMetadata& metadata) {
  metadata.deleted = in.getIfPresent<bool>("deleted");
}

} // namespace

void jsonEncode(basis::JsonEncoder& out, const GoogleContactGroupClientData& data) {
  if (!data.key && !data.value) out.node() = basis::Json::object();
  out.setIfPresent("key", data.key);
  out.setIfPresent("value", data.value);
}

void jsonDecode(const basis::JsonDecoder& in, GoogleContactGroupClientData& data) {
  data.key = in.getIfPresent<QString>("key");
  data.value = in.getIfPresent<QString>("value");
}

void jsonDecode(const basis::JsonDecoder& in, GoogleContactLabelGroup& group) {
  group.resourceName = in.get<QString>("resourceName");
  const auto metadata = in.getIfPresent<GroupMetadata>("metadata");
  const auto groupType = in.getIfPresent<QString>("groupType");
  group.name = in.getIfPresent<QString>("name");
  group.etag = in.getIfPresent<QString>("etag");
  const auto clientData = in.getIfPresent<QList<GoogleContactGroupClientData>>("clientData");
  group.isDeleted = metadata && metadata->deleted.value_or(false);
  group.isUserGroup = groupType == QStringLiteral("USER_CONTACT_GROUP");

  QList<GoogleContactGroupClientData> restorations;
  for (const GoogleContactGroupClientData& entry :
       clientData.value_or(QList<GoogleContactGroupClientData>())) {
    if (entry.key == googlelabels::kLabelRestorationKey) restorations.append(entry);
  }
  group.restorationID.reset();
  if (restorations.size() == 1 && restorations.first().value &&
      restorations.first().value->size() == 36 &&
      basis::Uuid::fromString(*restorations.first().value)) {
    group.restorationID = restorations.first().value;
  }

  const bool incomplete =
      !groupType || (group.isUserGroup && (!group.name || group.name->isEmpty()));
  if (!group.isDeleted && incomplete) {
    throw GoogleContactLabelsAPIError::invalidResponse(
        QStringLiteral("Google returned an incomplete contact group ") + group.resourceName +
        QLatin1Char('.'));
  }
}

void jsonDecode(const basis::JsonDecoder& in, GoogleContactLabelPerson& person) {
  person.resourceName = in.get<QString>("resourceName");
  const auto metadata = in.get<PersonMetadata>("metadata");
  const auto memberships = in.getIfPresent<QList<PersonMembership>>("memberships");
  for (const PersonMetadataSource& source :
       metadata.sources.value_or(QList<PersonMetadataSource>())) {
    if (source.type == QStringLiteral("CONTACT") && source.id)
      person.contactSourceIDs.insert(*source.id);
  }
  for (const PersonMembership& membership : memberships.value_or(QList<PersonMembership>())) {
    if (membership.contactGroupResourceName) {
      person.groupResourceNames.insert(*membership.contactGroupResourceName);
    }
  }
  for (const QString& name : metadata.previousResourceNames.value_or(QStringList())) {
    person.previousResourceNames.insert(name);
  }
  person.isDeleted = metadata.deleted.value_or(false);
}

void jsonDecode(const basis::JsonDecoder& in, GroupPage& page) {
  decodePage(in, page);
}

void jsonDecode(const basis::JsonDecoder& in, PersonPage& page) {
  decodePage(in, page);
}

void jsonDecode(const basis::JsonDecoder& in, GooglePeopleGroupRoster& roster) {
  roster.group = in.get<GoogleContactLabelGroup>();
  if (in.contains("memberResourceNames")) {
    roster.memberResourceNames = in.get<QStringList>("memberResourceNames");
  }
  if (in.contains("memberCount")) {
    roster.memberCount = in.get<int>("memberCount");
  } else if (!roster.memberResourceNames) {
    roster.memberCount = 0;
  }
}

void jsonEncode(basis::JsonEncoder& out, const GroupWrite::Fields& fields) {
  out.set("name", fields.name);
  out.setIfPresent("resourceName", fields.resourceName);
  out.setIfPresent("etag", fields.etag);
  out.setIfPresent("clientData", fields.clientData);
}

void jsonEncode(basis::JsonEncoder& out, const GroupWrite& write) {
  out.set("contactGroup", write.contactGroup);
  out.set("readGroupFields", write.readGroupFields);
  out.setIfPresent("updateGroupFields", write.updateGroupFields);
}

void jsonEncode(basis::JsonEncoder& out, const MemberWrite& write) {
  out.node() = basis::Json::object();
  out.node()["resourceNamesToAdd"] = basis::Json::array();
  out.node()["resourceNamesToRemove"] = basis::Json::array();
  for (const QString& name : write.resourceNamesToAdd)
    out.node()["resourceNamesToAdd"].push_back(name.toStdString());
  for (const QString& name : write.resourceNamesToRemove) {
    out.node()["resourceNamesToRemove"].push_back(name.toStdString());
  }
}

void jsonDecode(const basis::JsonDecoder& in, MemberWriteResult& result) {
  result.notFoundResourceNames = in.getIfPresent<QStringList>("notFoundResourceNames");
  result.canNotRemoveLastContactGroupResourceNames =
      in.getIfPresent<QStringList>("canNotRemoveLastContactGroupResourceNames");
}

void jsonDecode(const basis::JsonDecoder& in, GooglePeopleErrorReason& reason) {
  reason.reason = in.getIfPresent<QString>("reason");
}

void jsonDecode(const basis::JsonDecoder& in, GooglePeopleBatch::Entry::Status& status) {
  status.code = in.getIfPresent<int>("code");
  status.message = in.getIfPresent<QString>("message");
  status.details = in.getIfPresent<QList<GooglePeopleErrorReason>>("details");
}

void jsonDecode(const basis::JsonDecoder& in, GooglePeopleBatch::Entry& entry) {
  using Status = GooglePeopleBatch::Entry::Status;
  entry.requestedResourceName = in.getIfPresent<QString>("requestedResourceName");
  const std::optional<Status> status = in.getIfPresent<Status>("status");
  const std::optional<int> httpStatus = in.getIfPresent<int>("httpStatusCode");
  if (status && status->code && *status->code != 0) {
    if (*status->code == kRpcNotFound) return;
    throw GoogleContactLabelsAPIError(GoogleContactLabelsAPIError::PersonRead{
        entry.requestedResourceName.value_or(QString()), *status->code, reasonsOf(status->details),
        status->message.value_or(QString())});
  }
  if (!httpStatus || (*httpStatus >= 200 && *httpStatus <= 299)) {
    entry.person = in.get<GoogleContactLabelPerson>("person");
    return;
  }
  if (*httpStatus == 404) return;
  throw GoogleContactLabelsAPIError(GoogleContactLabelsAPIError::Http{
      *httpStatus, status ? reasonsOf(status->details) : QSet<QString>(),
      status ? status->message.value_or(QString()) : QString()});
}

void jsonDecode(const basis::JsonDecoder& in, GooglePeopleBatch& batch) {
  batch.responses = in.get<QList<GooglePeopleBatch::Entry>>("responses");
}

QSet<QString> googlePeopleErrorReasons(QByteArrayView body) {
  try {
    const basis::Json json = basis::parseJson(body);
    const basis::JsonDecoder root(json);
    const basis::JsonDecoder error = root.child("error");
    if (!error.node().is_object()) error.expected("object");
    QSet<QString> reasons =
        reasonsOf(error.getIfPresent<QList<GooglePeopleErrorReason>>("details"));
    reasons.unite(reasonsOf(error.getIfPresent<QList<GooglePeopleErrorReason>>("errors")));
    return reasons;
  } catch (const basis::Exception&) {
    return {};
  }
}

QString validatedResourceName(const QString& name, const QString& prefix) {
  const QStringList parts = name.split(QLatin1Char('/'));
  bool valid = parts.size() == 2 && parts[0] == prefix && !parts[1].isEmpty() &&
               parts[1] != QStringLiteral(".") && parts[1] != QStringLiteral("..");
  if (valid) {
    for (const char c : parts[1].toUtf8()) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 33 || byte > 126 || std::string_view("%?#:\\").find(c) != std::string_view::npos) {
        valid = false;
        break;
      }
    }
  }
  if (!valid) {
    throw GoogleContactLabelsAPIError::invalidRequest(QStringLiteral("Invalid Google ") + prefix +
                                                      QStringLiteral(" resource name ") + name +
                                                      QLatin1Char('.'));
  }
  return name;
}

QStringList validatedPersonResourceNames(const QSet<QString>& names) {
  QStringList validated;
  validated.reserve(names.size());
  for (const QString& name : names)
    validated.append(validatedResourceName(name, QStringLiteral("people")));
  return validated;
}

} // namespace zentact
