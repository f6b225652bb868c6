#include "ZentactModel/GoogleLabels/GoogleContactLabelsClient.h"

#include "ZentactModel/GoogleLabels/GooglePeopleRedirectPolicy.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncRequestTrace.h"
#include "ZentactModel/live-sync-guard/GoogleContactLabelsMutationAuthority.h"
#include "ZentactModel/live-sync-guard/GoogleLabelRequestClassification.h"
#include "basis/data/Uuid.h"

#include <algorithm>

namespace zentact {

namespace {

using Err = GoogleContactLabelsAPIError;
using Query = QList<basis::UrlQueryItem>;

const QString kGroupFields = QStringLiteral("metadata,groupType,name");
const QString kGroupFieldsWithClientData = QStringLiteral("metadata,groupType,name,clientData");
const QString kRosterGroupFields = QStringLiteral("metadata,groupType,name,memberCount");
const QString kPersonFields = QStringLiteral("metadata,memberships");
const QString kContactSources = QStringLiteral("READ_SOURCE_TYPE_CONTACT");
const QString kContactGroupsPrefix = QStringLiteral("contactGroups");
const QString kContactGroupsPath = QStringLiteral("contactGroups");
const QString kConnectionsPath = QStringLiteral("people/me/connections");
constexpr double kRequestTimeout = 60.0;
constexpr int kConflictStatus = 409;
constexpr int kGoneStatus = 410;

basis::UrlQueryItem item(const char* name, const QString& value) {
  return basis::UrlQueryItem{QString::fromLatin1(name), value};
}

template <class T>
T decodeBody(const QByteArray& body) {
  return basis::decodeJsonBytes<T>(body);
}

QStringList sorted(const QSet<QString>& names) {
  QStringList list(names.begin(), names.end());
  std::sort(list.begin(), list.end());
  return list;
}

QString quotedList(const QStringList& names) {
  QStringList quoted;
  for (const QString& name : names) quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

GoogleContactLabelsClient::GoogleContactLabelsClient(QString accessToken,
                                                     GooglePeopleSettings settings,
                                                     LiveTestGates gates,
                                                     std::shared_ptr<net::Transport> transport)
    : accessToken_(std::move(accessToken)),
      settings_(std::move(settings)),
      gates_(std::move(gates)) {
  net::URLSessionConfiguration configuration;
  configuration.transport = std::move(transport);
  session_ = std::make_unique<net::URLSession>(
      configuration,
      std::make_shared<GooglePeopleRedirectPolicy>(settings_.trustedServerCertificates),
      basis::DispatchQueue(QStringLiteral("zentact.google-labels.session")));
}

GoogleContactLabelsClient::~GoogleContactLabelsClient() {
  session_->invalidateAndCancel();
}

basis::Task<QByteArray> GoogleContactLabelsClient::sendRequest(QString method, QString path,
                                                               std::optional<Query> queryItems,
                                                               std::optional<QByteArray> body) {
  co_await basis::checkCancellation();

  basis::UrlComponents components = basis::UrlComponents::fromUrl(settings_.peopleAPIBaseURL, true);
  const bool pathSet = components.setPercentEncodedPath(QStringLiteral("/v1/") + path);
  if (queryItems) {
    components.setQueryItems(*queryItems);
    components.setPercentEncodedQuery(components.percentEncodedQuery().value_or(QString()).replace(
        QLatin1Char('+'), QStringLiteral("%2B")));
  }
  components.setFragment(std::nullopt);
  const std::optional<basis::Url> url = pathSet ? components.url() : std::nullopt;
  if (!url)
    throw Err::invalidRequest(QStringLiteral("Invalid Google People API path ") + path +
                              QLatin1Char('.'));

  net::URLRequest request(*url, kRequestTimeout);
  request.setHttpMethod(method);
  request.setValue(QStringLiteral("application/json"), QStringLiteral("Accept"));
  if (body) {
    request.setHttpBody(*body);
    request.setValue(QStringLiteral("application/json; charset=utf-8"),
                     QStringLiteral("Content-Type"));
  }

  bool approved = false;
  if (gates_.networkBoundary) {
    if (auto refusal = gates_.networkBoundary->testOnlyValidationError(request)) {
      throw basis::ErrorException(*refusal);
    }
  }
  if (gates_.mutationAuthority) {
    co_await gates_.mutationAuthority->testOnlyAuthorizeRequest(request);
    approved = true;
  } else if (gates_.networkBoundary && method != QStringLiteral("GET")) {
    throw Err(Err::MissingLiveMutationAuthority{});
  }
  if (accessToken_.isEmpty()) throw Err(Err::MissingAuthorization{});
  co_await basis::checkCancellation();
  if (gates_.trace) gates_.trace->testOnlyRecord(request);

  net::URLRequest authorized = request;
  authorized.setValue(QStringLiteral("Bearer ") + accessToken_, QStringLiteral("Authorization"));
  std::optional<net::DataResponse> answer;
  try {
    answer = co_await session_->data(authorized);
  } catch (const basis::ErrorException& failure) {
    if (gates_.trace) {
      gates_.trace->testOnlyRecordResponse(request, std::nullopt, std::nullopt, failure.error());
    }
    throw;
  }
  if (gates_.trace) {
    gates_.trace->testOnlyRecordResponse(request, answer->response, answer->body, std::nullopt);
  }

  const int status = answer->response.statusCode();
  if (status >= 200 && status <= 299) {
    if (approved)
      gates_.mutationAuthority->testOnlyObserveResponse(request, answer->response, answer->body);
    co_return answer->body;
  }
  QSet<QString> reasons = googlePeopleErrorReasons(answer->body);
  if (status == kConflictStatus) {
    logInfo([&] {
      return QStringLiteral("Google Contacts reported a label conflict method=") + method +
             QStringLiteral(" path=") + request.url().percentEncodedPath() +
             QStringLiteral(" status=") + QString::number(status);
    });
  }
  throw Err(Err::Http{status, std::move(reasons), QString::fromUtf8(answer->body)});
}

template <class Page>
basis::Task<GooglePeopleList<typename decltype(Page::items)::value_type>>
GoogleContactLabelsClient::fetchAllPages(QString path, Query queryItems,
                                         std::optional<QString> syncToken) {
  Query base = queryItems;
  base.append(item("pageSize", QString::number(kPageSize)));
  if (syncToken) base.append(item("syncToken", *syncToken));
  GooglePeopleList<typename decltype(Page::items)::value_type> result;
  QSet<QString> seenPageTokens;
  std::optional<QString> pageToken;
  while (true) {
    Query query = base;
    if (pageToken) query.append(item("pageToken", *pageToken));
    QByteArray body;
    std::optional<Err> expired;
    try {
      body = co_await sendRequest(QStringLiteral("GET"), path, query, std::nullopt);
    } catch (const Err& failure) {
      const auto* http = failure.as<Err::Http>();
      if (!syncToken || !http ||
          (http->status != kGoneStatus &&
           !http->reasons.contains(QStringLiteral("EXPIRED_SYNC_TOKEN")))) {
        throw;
      }
      expired = Err(Err::ExpiredSyncToken{QStringLiteral("Google Contacts sync cursor expired. ") +
                                          http->body});
    }
    if (expired) throw *expired;
    Page page = decodeBody<Page>(body);
    result.items.append(page.items);
    if (page.nextPageToken && !page.nextPageToken->isEmpty()) {
      if (seenPageTokens.contains(*page.nextPageToken)) {
        throw Err::invalidResponse(QStringLiteral("Google repeated a page token for ") + path +
                                   QLatin1Char('.'));
      }
      seenPageTokens.insert(*page.nextPageToken);
      pageToken = page.nextPageToken;
      continue;
    }
    if (!page.nextSyncToken || page.nextSyncToken->isEmpty()) {
      throw Err::invalidResponse(QStringLiteral("Google omitted the final sync token for ") + path +
                                 QLatin1Char('.'));
    }
    result.syncToken = *page.nextSyncToken;
    co_return result;
  }
}

template basis::Task<GooglePeopleList<GoogleContactLabelGroup>>
    GoogleContactLabelsClient::fetchAllPages<GroupPage>(QString, Query, std::optional<QString>);
template basis::Task<GooglePeopleList<GoogleContactLabelPerson>>
    GoogleContactLabelsClient::fetchAllPages<PersonPage>(QString, Query, std::optional<QString>);

basis::Task<GooglePeopleList<GoogleContactLabelGroup>> GoogleContactLabelsClient::listGroups(
    std::optional<QString> syncToken) {
  const Query query{item("groupFields", kGroupFields)};
  co_return co_await fetchAllPages<GroupPage>(kContactGroupsPath, query, syncToken);
}

basis::Task<QList<GoogleContactLabelGroup>>
GoogleContactLabelsClient::listGroupsWithRestorationIDs() {
  const Query query{item("groupFields", kGroupFieldsWithClientData)};
  auto list = co_await fetchAllPages<GroupPage>(kContactGroupsPath, query, std::nullopt);
  co_return list.items;
}

basis::Task<GooglePeopleList<GoogleContactLabelPerson>> GoogleContactLabelsClient::listPeople(
    std::optional<QString> syncToken) {
  const Query query{item("personFields", kPersonFields), item("sources", kContactSources),
                    item("requestSyncToken", QStringLiteral("true"))};
  co_return co_await fetchAllPages<PersonPage>(kConnectionsPath, query, syncToken);
}

basis::Task<GoogleContactLabelGroup> GoogleContactLabelsClient::fetchGroup(QString resourceName) {
  const QString path = validatedResourceName(resourceName, kContactGroupsPrefix);
  const Query query{item("groupFields", kGroupFieldsWithClientData)};
  const QByteArray body = co_await sendRequest(QStringLiteral("GET"), path, query, std::nullopt);
  co_return decodeBody<GoogleContactLabelGroup>(body);
}

basis::Task<GooglePeopleGroupRoster> GoogleContactLabelsClient::readRoster(QString resourceName,
                                                                           int maxMembers) {
  const Query query{item("groupFields", kRosterGroupFields),
                    item("maxMembers", QString::number(maxMembers))};
  const QByteArray body =
      co_await sendRequest(QStringLiteral("GET"), resourceName, query, std::nullopt);
  GooglePeopleGroupRoster roster = decodeBody<GooglePeopleGroupRoster>(body);
  if (roster.group.resourceName != resourceName || !roster.group.isUserGroup ||
      roster.group.isDeleted || !roster.memberCount || *roster.memberCount < 0) {
    throw Err::invalidResponse(
        QStringLiteral("Google did not identify a live user group's membership count for ") +
        resourceName + QLatin1Char('.'));
  }
  co_return roster;
}

basis::Task<QSet<QString>> GoogleContactLabelsClient::fetchGroupMembers(QString resourceName) {
  const QString path = validatedResourceName(resourceName, kContactGroupsPrefix);
  const auto membersOf = [&](const GooglePeopleGroupRoster& roster) {
    const QStringList names = roster.memberResourceNames.value_or(QStringList());
    QSet<QString> members;
    for (const QString& name : names)
      members.insert(validatedResourceName(name, QStringLiteral("people")));
    if (members.size() < names.size()) {
      throw Err::invalidResponse(QStringLiteral("Google repeated a member in its roster for ") +
                                 resourceName + QLatin1Char('.'));
    }
    return members;
  };
  GooglePeopleGroupRoster roster = co_await readRoster(path, kFirstRosterMembers);
  QSet<QString> members = membersOf(roster);
  if (*roster.memberCount > kFirstRosterMembers && members.size() < *roster.memberCount) {
    roster = co_await readRoster(path, *roster.memberCount);
    members = membersOf(roster);
  }
  if (members.size() != *roster.memberCount) {
    throw Err::invalidResponse(
        QStringLiteral("Google returned an incomplete membership roster for ") + resourceName +
        QStringLiteral(". total=") + QString::number(*roster.memberCount) +
        QStringLiteral(" received=") + QString::number(members.size()));
  }
  co_return members;
}

basis::Task<QMap<QString, GoogleContactLabelPerson>> GoogleContactLabelsClient::verifyPeople(
    QSet<QString> resourceNames) {
  QStringList names = validatedPersonResourceNames(resourceNames);
  std::sort(names.begin(), names.end());
  QMap<QString, GoogleContactLabelPerson> result;
  for (qsizetype start = 0; start < names.size(); start += kPeoplePerBatchGet) {
    const QStringList chunk = names.mid(start, kPeoplePerBatchGet);
    Query query{item("personFields", kPersonFields), item("sources", kContactSources)};
    for (const QString& name : chunk) query.append(item("resourceNames", name));
    const QByteArray body = co_await sendRequest(
        QStringLiteral("GET"), QStringLiteral("people:batchGet"), query, std::nullopt);
    const GooglePeopleBatch batch = decodeBody<GooglePeopleBatch>(body);
    QSet<QString> expected(chunk.begin(), chunk.end());
    for (const GooglePeopleBatch::Entry& entry : batch.responses) {
      std::optional<QString> key = entry.requestedResourceName;
      if (!key && entry.person) key = entry.person->resourceName;
      if (!key || !expected.remove(*key)) {
        throw Err::invalidResponse(QStringLiteral(
            "Google returned an unexpected or repeated person during direct verification."));
      }
      if (entry.person) result.insert(*key, *entry.person);
    }
    if (!expected.isEmpty()) {
      throw Err::invalidResponse(
          QStringLiteral("Google omitted contacts during direct verification. people=") +
          quotedList(sorted(expected)));
    }
  }
  co_return result;
}

basis::Task<GoogleContactLabelGroup> GoogleContactLabelsClient::createGroup(
    QString name, std::optional<QString> restorationID) {
  GroupWrite write{{name, std::nullopt, std::nullopt, std::nullopt}, kGroupFields, std::nullopt};
  if (restorationID) {
    if (restorationID->size() != 36 || !basis::Uuid::fromString(*restorationID)) {
      throw Err::invalidRequest(QStringLiteral("Invalid Google label restoration ID."));
    }
    const GoogleContactGroupClientData entry{googlelabels::kLabelRestorationKey, restorationID};
    write.contactGroup.clientData = QList<GoogleContactGroupClientData>{entry};
    write.readGroupFields = kGroupFieldsWithClientData;
  }
  const QByteArray body = co_await sendRequest(QStringLiteral("POST"), kContactGroupsPath, Query{},
                                               basis::encodeJsonBytes(write));
  GoogleContactLabelGroup group = decodeBody<GoogleContactLabelGroup>(body);
  if (restorationID && group.restorationID != restorationID) {
    throw Err::invalidResponse(
        QStringLiteral("Google did not confirm the restoration ID for label ") +
        group.resourceName + QLatin1Char('.'));
  }
  co_return group;
}

basis::Task<GoogleContactLabelGroup> GoogleContactLabelsClient::renameGroup(
    QString resourceName, QString name, std::optional<QString> etag) {
  const QString path = validatedResourceName(resourceName, kContactGroupsPrefix);
  const GroupWrite write{
      {name, resourceName, etag, std::nullopt}, kGroupFields, QStringLiteral("name")};
  const QByteArray body =
      co_await sendRequest(QStringLiteral("PUT"), path, Query{}, basis::encodeJsonBytes(write));
  co_return decodeBody<GoogleContactLabelGroup>(body);
}

basis::Task<void> GoogleContactLabelsClient::deleteGroup(QString resourceName) {
  const QString path = validatedResourceName(resourceName, kContactGroupsPrefix);
  const Query query{item("deleteContacts", QStringLiteral("false"))};
  co_await sendRequest(QStringLiteral("DELETE"), path, query, std::nullopt);
}

basis::Task<void> GoogleContactLabelsClient::modifyMembers(QString groupResourceName,
                                                           QSet<QString> add,
                                                           QSet<QString> remove) {
  const QString path = validatedResourceName(groupResourceName, kContactGroupsPrefix) +
                       QStringLiteral("/members:modify");
  if (add.intersects(remove)) {
    throw Err::invalidRequest(QStringLiteral("Conflicting memberships for Google contact group ") +
                              groupResourceName + QLatin1Char('.'));
  }
  QStringList additions = validatedPersonResourceNames(add);
  QStringList removals = validatedPersonResourceNames(remove);
  std::sort(additions.begin(), additions.end());
  std::sort(removals.begin(), removals.end());
  qsizetype nextAdd = 0;
  qsizetype nextRemove = 0;
  while (nextAdd < additions.size() || nextRemove < removals.size()) {
    MemberWrite write;
    write.resourceNamesToAdd = additions.mid(nextAdd, kNamesPerMemberWrite);
    nextAdd += write.resourceNamesToAdd.size();
    write.resourceNamesToRemove =
        removals.mid(nextRemove, kNamesPerMemberWrite - write.resourceNamesToAdd.size());
    nextRemove += write.resourceNamesToRemove.size();
    const QByteArray body =
        co_await sendRequest(QStringLiteral("POST"), path, Query{}, basis::encodeJsonBytes(write));
    const MemberWriteResult result = decodeBody<MemberWriteResult>(body);
    const QStringList notFound = result.notFoundResourceNames.value_or(QStringList());
    const QStringList lastGroup =
        result.canNotRemoveLastContactGroupResourceNames.value_or(QStringList());
    if (!notFound.isEmpty() || !lastGroup.isEmpty()) {
      throw Err(Err::PartialMembership{QSet<QString>(notFound.begin(), notFound.end()),
                                       QSet<QString>(lastGroup.begin(), lastGroup.end())});
    }
  }
}

} // namespace zentact
