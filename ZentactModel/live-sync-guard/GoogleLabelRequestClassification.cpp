#include "ZentactModel/live-sync-guard/GoogleLabelRequestClassification.h"

#include "basis/data/Uuid.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <initializer_list>

namespace zentact::googlelabels {

namespace {

using basis::Json;
using basis::UrlQueryItem;

const QString kContactGroups = QStringLiteral("contactGroups");
const QString kPeople = QStringLiteral("people");
const QString kMembersSuffix = QStringLiteral("/members:modify");
constexpr qsizetype kMaxMembershipNames = 1000;

bool namesAmong(const QList<UrlQueryItem>& items, std::initializer_list<const char*> allowed) {
  for (const UrlQueryItem& item : items) {
    bool found = false;
    for (const char* name : allowed) found = found || item.name == QLatin1String(name);
    if (!found) return false;
  }
  return true;
}

bool keysAmong(const Json& object, std::initializer_list<const char*> allowed) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const char* key : allowed) found = found || it.key() == key;
    if (!found) return false;
  }
  return true;
}

bool keysExactly(const Json& object, std::initializer_list<const char*> keys) {
  return object.size() == keys.size() && keysAmong(object, keys);
}

std::optional<QString> stringMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Scheme, host, port, user information and fragment, then the path after "/v1/".
std::optional<QString> requestPath(const basis::UrlComponents& c, const basis::Url& base) {
  if (c.scheme() != QStringLiteral("https")) return std::nullopt;
  const std::optional<QString> host = c.host();
  if (!host || host->toLower() != base.host().value_or(QString()).toLower()) return std::nullopt;
  const std::optional<int> basePort = base.port();
  if (!basePort || *basePort == 443) {
    if (c.port() && *c.port() != 443) return std::nullopt;
  } else if (c.port() != basePort) {
    return std::nullopt;
  }
  if (c.user() || c.password() || c.fragment()) return std::nullopt;
  const QString path = c.percentEncodedPath();
  if (!path.startsWith(QStringLiteral("/v1/"))) return std::nullopt;
  return path.mid(4);
}

std::optional<Operation> classifyRead(const QString& path, const QList<UrlQueryItem>& query,
                                      bool hasBody) {
  if (hasBody) return std::nullopt;
  if (!namesAmong(query,
                  {"groupFields", "personFields", "sources", "pageSize", "pageToken", "syncToken",
                   "requestSyncToken", "fields", "prettyPrint", "resourceNames", "maxMembers"})) {
    return std::nullopt;
  }
  if (path == kContactGroups || path == QStringLiteral("people/me/connections") ||
      path == QStringLiteral("people:batchGet") || isResourceName(path, kPeople) ||
      isResourceName(path, kContactGroups)) {
    return ReadOperation{};
  }
  return std::nullopt;
}

std::optional<Operation> classifyCreate(const std::optional<Json>& body, bool formatOnly) {
  if (!formatOnly || !body || !keysAmong(*body, {"contactGroup", "readGroupFields"})) {
    return std::nullopt;
  }
  const auto group = body->find("contactGroup");
  if (group == body->end() || !group->is_object()) return std::nullopt;
  const std::optional<QString> name = stringMember(*group, "name");
  if (!name) return std::nullopt;
  if (keysExactly(*group, {"name"})) return CreateOperation{*name, std::nullopt};
  if (!keysExactly(*group, {"name", "clientData"})) return std::nullopt;
  const std::optional<QString> restoration = restorationID(*group);
  if (!restoration) return std::nullopt;
  return CreateOperation{*name, restoration};
}

std::optional<Operation> classifyMembership(const QString& path, const std::optional<Json>& body,
                                            bool formatOnly) {
  if (!path.endsWith(kMembersSuffix) || !formatOnly) return std::nullopt;
  const QString group = path.chopped(kMembersSuffix.size());
  if (!isResourceName(group, kContactGroups)) return std::nullopt;
  if (!body || body->empty() ||
      !keysAmong(*body, {"resourceNamesToAdd", "resourceNamesToRemove"})) {
    return std::nullopt;
  }
  QStringList names;
  for (const Json& list : *body) {
    if (!list.is_array()) return std::nullopt;
    for (const Json& name : list) {
      if (!name.is_string()) return std::nullopt;
      names.append(QString::fromStdString(name.get<std::string>()));
    }
  }
  if (names.isEmpty() || names.size() > kMaxMembershipNames) return std::nullopt;
  QSet<QString> people;
  for (const QString& name : names) {
    if (!isResourceName(name, kPeople)) return std::nullopt;
    people.insert(name);
  }
  return MembershipOperation{group, people};
}

std::optional<Operation> classifyRename(const QString& path, const std::optional<Json>& body,
                                        bool formatOnly) {
  if (!formatOnly || !isResourceName(path, kContactGroups)) return std::nullopt;
  if (!body || !keysAmong(*body, {"contactGroup", "updateGroupFields", "readGroupFields"})) {
    return std::nullopt;
  }
  if (body->contains("updateGroupFields") &&
      stringMember(*body, "updateGroupFields") != QStringLiteral("name")) {
    return std::nullopt;
  }
  const auto group = body->find("contactGroup");
  if (group == body->end() || !group->is_object() ||
      !keysAmong(*group, {"resourceName", "name", "etag"})) {
    return std::nullopt;
  }
  if (stringMember(*group, "resourceName") != path) return std::nullopt;
  const std::optional<QString> name = stringMember(*group, "name");
  if (!name) return std::nullopt;
  return RenameOperation{path, *name};
}

std::optional<Operation> classifyDelete(const QString& path, const QList<UrlQueryItem>& query,
                                        bool hasBody) {
  if (!isResourceName(path, kContactGroups) || hasBody) return std::nullopt;
  QList<std::optional<QString>> deleteContacts;
  for (const UrlQueryItem& item : query) {
    if (item.name == QStringLiteral("deleteContacts")) deleteContacts.append(item.value);
  }
  if (deleteContacts.size() != 1 || deleteContacts.first() != QStringLiteral("false")) {
    return std::nullopt;
  }
  if (!namesAmong(query, {"deleteContacts", "fields", "prettyPrint"})) return std::nullopt;
  return DeleteOperation{path};
}

} // namespace

std::optional<Operation> operation(const net::URLRequest& request,
                                   const basis::Url& peopleAPIBaseURL) {
  const basis::UrlComponents components = basis::UrlComponents::fromUrl(request.url(), false);
  const std::optional<QString> path = requestPath(components, peopleAPIBaseURL);
  if (!path) return std::nullopt;
  if (request.valueForHTTPHeaderField(QStringLiteral("X-HTTP-Method-Override")) ||
      request.valueForHTTPHeaderField(QStringLiteral("X-Method-Override"))) {
    return std::nullopt;
  }
  const QList<UrlQueryItem> query = components.queryItems().value_or(QList<UrlQueryItem>());
  const bool hasBody = request.httpBody().has_value() || request.httpBodyFile().has_value();
  std::optional<Json> body;
  if (request.httpBody()) {
    try {
      Json parsed = basis::parseJson(*request.httpBody());
      if (parsed.is_object()) body = std::move(parsed);
    } catch (const basis::JsonException&) {}
  }
  const bool formatOnly = namesAmong(query, {"fields", "prettyPrint"});
  const QString& method = request.httpMethod();
  if (method == QStringLiteral("GET")) return classifyRead(*path, query, hasBody);
  if (method == QStringLiteral("POST")) {
    if (*path == kContactGroups) return classifyCreate(body, formatOnly);
    return classifyMembership(*path, body, formatOnly);
  }
  if (method == QStringLiteral("PUT")) return classifyRename(*path, body, formatOnly);
  if (method == QStringLiteral("DELETE")) return classifyDelete(*path, query, hasBody);
  return std::nullopt;
}

bool isResourceName(const QString& text, const QString& collection) {
  const QString prefix = collection + QLatin1Char('/');
  if (!text.startsWith(prefix) || text.size() <= prefix.size()) return false;
  const QByteArray id = text.mid(prefix.size()).toUtf8();
  for (const char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<QString> restorationID(const Json& group) {
  if (!group.is_object()) return std::nullopt;
  const auto clientData = group.find("clientData");
  if (clientData == group.end() || !clientData->is_array() || clientData->size() != 1) {
    return std::nullopt;
  }
  for (const Json& entry : *clientData) {
    if (!entry.is_object()) return std::nullopt;
    for (const Json& value : entry) {
      if (!value.is_string()) return std::nullopt;
    }
  }
  const Json& entry = clientData->front();
  if (!keysExactly(entry, {"key", "value"})) return std::nullopt;
  if (stringMember(entry, "key") != kLabelRestorationKey) return std::nullopt;
  const std::optional<QString> value = stringMember(entry, "value");
  if (!value || value->size() != 36 || !basis::Uuid::fromString(*value)) return std::nullopt;
  return value;
}

} // namespace zentact::googlelabels
