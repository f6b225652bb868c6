// The requests of address-book sharing, invitation replies and the me card, and the
// reading of server notification resources.

#include "CardDAVRequestClient.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/Utilities/XMLUtilities.h"

namespace zentact {

namespace {

const QString kHref = QStringLiteral("href");

basis::Value::Dictionary element(const QString& property, const std::optional<QString>& text = {},
                                 const basis::Value::Array& children = {}) {
  basis::Value::Dictionary dict{{QStringLiteral("property"), property}};
  if (text) dict.insert(QStringLiteral("value"), *text);
  if (!children.isEmpty()) dict.insert(QStringLiteral("sub properties"), children);
  return dict;
}

} // namespace

basis::Value::Array CardDAVRequestClient::sharePropertyDicts(
    const basis::Value::Array& setUsers, const basis::Value::Array& removeUsers) {
  const QString access = calendarServerName("access");
  const QStringList texts = {kHref, calendarServerName("common-name"),
                             calendarServerName("summary")};
  basis::Value::Array dicts;
  for (const auto& entry : setUsers) {
    const auto* user = entry.dictionaryIf();
    if (!user) continue;
    basis::Value::Array children;
    for (auto it = user->begin(); it != user->end(); ++it) {
      if (texts.contains(it.key()))
        children.append(element(it.key(), it.value().toString().value_or(QString())));
      else if (it.key() == access)
        if (auto level = it.value().toString(); level && !level->isEmpty())
          children.append(element(*level));
    }
    dicts.append(element(calendarServerName("set"), std::nullopt, children));
  }
  for (const auto& entry : removeUsers) {
    const auto* user = entry.dictionaryIf();
    basis::Value::Array children;
    if (auto href = user ? user->value(kHref).toString() : std::nullopt)
      children.append(element(kHref, *href));
    dicts.append(element(calendarServerName("remove"), std::nullopt, children));
  }
  return dicts;
}

void CardDAVRequestClient::shareAddressBook(const QString& url, const basis::Value::Array& setUsers,
                                            const basis::Value::Array& removeUsers,
                                            FetchCompletion completion, ErrorCallback onError) {
  detailedLogging = true;
  postXML(calendarServerName("share"), url, sharePropertyDicts(setUsers, removeUsers),
          std::move(completion), std::move(onError));
}

void CardDAVRequestClient::stopSharingAddressBook(const QString& url, FetchCompletion completion,
                                                  ErrorCallback onError) {
  detailedLogging = true;
  proppatchXML(url,
               {{QStringLiteral("resourcetype"),
                 basis::Value::Array{QStringLiteral("collection"), cardDAVName("addressbook")}}},
               std::move(completion), std::move(onError));
}

std::optional<basis::Value::Array> CardDAVRequestClient::inviteReplyPropertyDicts(
    const basis::Value::Dictionary& invite, bool accept) {
  const auto uid = invite.value(calendarServerName("uid")).toString();
  const auto href = invite.value(kHref).toString();
  const auto host = invite.value(calendarServerName("hosturl"));
  // The host may come as the text of its href or as the dictionary of its children.
  auto hostURL = host.toString();
  if (const auto* dict = host.dictionaryIf()) hostURL = dict->value(kHref).toString();
  if (!uid || !href || !hostURL) return std::nullopt;
  basis::Value::Array dicts = {
      element(calendarServerName("in-reply-to"), *uid), element(kHref, *href),
      element(calendarServerName(accept ? "invite-accepted" : "invite-declined")),
      element(calendarServerName("hosturl"), std::nullopt,
              basis::Value::Array{element(kHref, *hostURL)})};
  if (auto summary = invite.value(calendarServerName("summary")).toString())
    dicts.append(element(calendarServerName("summary"), *summary));
  return dicts;
}

bool CardDAVRequestClient::replyToInvitation(const QString& url,
                                             const basis::Value::Dictionary& invite, bool accept,
                                             FetchCompletion completion, ErrorCallback onError) {
  auto dicts = inviteReplyPropertyDicts(invite, accept);
  if (!dicts) return false;
  detailedLogging = true;
  postXML(calendarServerName("invite-reply"), url, *dicts, std::move(completion),
          std::move(onError));
  return true;
}

void CardDAVRequestClient::setPrincipalAddress(const QString& url,
                                               const std::optional<QString>& href,
                                               FetchCompletion completion, ErrorCallback onError) {
  const basis::Value value = href ? basis::Value(*href) : basis::Value();
  proppatchXML(url,
               {{cardDAVName("principal-address"), value}, {calendarServerName("me-card"), value}},
               std::move(completion), std::move(onError));
}

basis::Value CardDAVRequestClient::notificationDictFromXMLData(const QByteArray& data) {
  std::optional<basis::Error> error;
  auto document = XMLUtilities::xmlDocumentForData(data, 0, true, error);
  if (!document) {
    logWarn([&] {
      return QStringLiteral("CardDAVClient: error processing notification %1 (%2)")
          .arg(error ? error->localizedDescription() : QString(), QString::fromUtf8(data));
    });
    return basis::Value();
  }
  const auto& root = document->root();
  return valueForElement(root, qualifiedName(root));
}

} // namespace zentact
